// Directory searches. The server keeps each search, and DOS's search block keeps its handle.
#include "dbcs/text.h"
#include "machine/dos.h"
#include "redirector/names.h"
#include "redirector/operations.h"
#include "redirector/state.h"

namespace redirector {
namespace {

using wire::Type;
namespace attribute = machine::attribute;

enum class Kind : u16 { volume_label = 0, directory = 1, file = 2 };

// Records a find in both places where DOS looks, the search block and the found entry. The
// server's handle arrives in first_cluster, and find_next takes it from the search block to
// continue.
void hand_over(const Call& call, const machine::DirectoryEntry& found, Kind kind) {
  machine::SearchBlock& search = state.dos.search_block();
  search.drive = call.drive | machine::SearchBlock::kRemote;
  search.name = found.name;
  search.attributes = found.attributes;
  search.entry = u16(kind);
  search.handle = found.first_cluster;
  state.dos.found_entry() = found;
}

// The label of drive Z: is the server's name and "[Z]".
Error find_volume_label(const Call& call) {
  // Made up here without asking the server. For server SRV1 and drive E: the eleven characters are
  // "SRV1", four blanks and "[E]".
  machine::DirectoryEntry label{.attributes = attribute::kVolumeLabel};
  label.name.fill(state.session.server.view(), ' ');
  std::ranges::copy(std::array{'[', letter_of_drive(call.drive), ']'},
                    label.name.chars + wire::kNameLength);
  hand_over(call, label, Kind::volume_label);
  return Error::none;
}

// Callers join it to a directory's path, and must neither be led elsewhere nor round in a circle.
bool is_one_name(const machine::DirectoryName& name) {
  return name.whole().find_first_not_of(' ') != dbcs::npos &&
         dbcs::find_any(name.whole(), "\\/:") == dbcs::npos;
}

Error find(Call& call, wire::Search request) {
  request.entry_size = sizeof(wire::FoundFile);
  // One entry for each exchange, to match the single FoundFile that the resident reply buffer has
  // room for behind a message.
  request.info_level = request.count = 1;
  if (const Error error = call.IfsTransact(bytes_of(request), offsetof(wire::Search, unused));
      failed(error)) {
    return error;
  }
  const auto& reply = call.reply.as<wire::Search>();
  if (reply.count == 0) {
    // Marks the search as over. find_next has taken its own copy of the handle by now.
    state.dos.search_block().handle = 0;
    return Error::no_more_files;
  }

  // The found file lies in the reply behind as many bytes as the request was long.
  const std::size_t echoed = IfsRequestLength(state.resident->request);
  const machine::ConstBytes bytes = call.reply.bytes;
  const std::size_t name_at = echoed + offsetof(wire::FoundFile, name);
  // The view ends at the bytes received or at the end of the name field, whichever comes first.
  // min keeps the offset within a short reply, which then gives an empty text.
  const std::string_view name = machine::as_text(bytes.subspan(std::min(name_at, bytes.size())))
                                    .substr(0, sizeof(wire::FoundFile::name));
  // A NUL inside that view proves that the name is complete and that the reply reaches at least
  // this far into the FoundFile, which is read just below.
  if (name.find('\0') == name.npos) return kBadReply;

  const auto& file = call.reply.as<wire::FoundFile>(echoed);
  const machine::DirectoryName form = directory_form(file.name.view());
  if (!is_one_name(form)) return kBadReply;
  const u8 attributes = machine::low(file.attributes);
  hand_over(call,
            {.name = form,
             .attributes = attributes,
             .time = file.time,
             .date = file.date,
             .first_cluster = reply.handle,
             .size = file.size},
            attributes & attribute::kDirectory ? Kind::directory : Kind::file);
  return Error::none;
}

}  // namespace

Error find_first(Call& call) {
  const u8 attributes = state.dos.search_attributes();
  // Holds for the label attribute alone. Combined with others, the search goes to the server.
  if (attributes == attribute::kVolumeLabel) return find_volume_label(call);

  wire::PathText path = call.path_text(state.dos.first_name());
  // A bare "*" at the root has become this on its way through DOS, and means every name.
  constexpr std::string_view kAnyName = "????????";
  if (path.view().substr(wire::kDrivePrefix) == kAnyName) {
    std::ranges::copy(std::string_view(".???"), path.chars + path.view().size());
  }
  return find(call, {.header = Type::find_first,
                     .handle = wire::Search::kNew,
                     .attributes = attributes,
                     .path = path});
}

Error find_next(Call& call) {
  // Read before the search, which sets the handle in the search block to 0 when nothing is left.
  const u16 handle = state.dos.search_block().handle;
  const Error error = find(call, {.header = Type::find_next, .handle = handle});
  if (error == Error::no_more_files) {
    const wire::Search request{.header = Type::end_search, .handle = handle};
    // Tells the server to drop the search. Its answer is ignored, and the caller still gets
    // no_more_files.
    call.IfsTransact(bytes_of(request));
  }
  return error;
}

}  // namespace redirector
