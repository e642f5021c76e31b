// The calls that name a directory or a closed file, and the one about the disk.
#include "redirector/names.h"
#include "redirector/operations.h"
#include "redirector/state.h"

namespace redirector {
namespace {

using wire::Type;

Error send_directory(Call& call, Type type) {
  const wire::DirectoryRequest request{.header = type,
                                       .path = call.path_text(state.dos.first_name())};
  return call.IfsTransact(bytes_of(request));
}

}  // namespace

Error make_directory(Call& call) { return send_directory(call, Type::make_directory); }

Error remove_directory(Call& call) { return send_directory(call, Type::remove_directory); }

Error change_directory(Call& call) {
  if (const Error error = send_directory(call, Type::change_directory); failed(error)) return error;
  machine::CurrentDirectory& directory = state.dos.directory(call.drive);
  std::string_view path = state.dos.first_name();
  if (path.size() > directory.root_length && last_part(path).empty()) path.remove_suffix(1);
  return directory.path.assign(path) ? Error::none : Error::path_not_found;
}

Error remove_file(Call& call) {
  const wire::FileRequest request{.header = Type::remove,
                                  .path = call.path_text(state.dos.first_name())};
  return call.IfsTransact(bytes_of(request));
}

Error rename_file(Call& call) {
  const wire::RenameRequest request{.from = call.path_text(state.dos.first_name()),
                                    .to = call.path_text(state.dos.second_name())};
  return call.IfsTransact(bytes_of(request));
}

Error get_attributes(Call& call) {
  const wire::AttributesRequest request{.header = Type::attributes,
                                        .path = call.path_text(state.dos.first_name())};
  const Error error = call.IfsTransact(bytes_of(request), sizeof(wire::AttributesReply));
  if (!failed(error)) call.registers.ax = call.reply.as<wire::AttributesReply>().attributes;
  return error;
}

Error set_attributes(Call& call) {
  const wire::AttributesRequest request{.header = Type::attributes,
                                        .set = 1,
                                        .attributes = call.registers.parameter,
                                        .path = call.path_text(state.dos.first_name())};
  return call.IfsTransact(bytes_of(request));
}

Error disk_space(Call& call) {
  const wire::SpaceRequest request{.drive = letter_of_drive(call.drive)};
  if (const Error error = call.IfsTransact(bytes_of(request), sizeof(wire::SpaceReply));
      failed(error)) {
    return error;
  }
  // DOS counts clusters in 16 bits, so a large disk is shown with larger clusters.
  constexpr u32 kMostClusters = 0xFFFF;
  const auto& reply = call.reply.as<wire::SpaceReply>();
  u8 sectors = reply.sectors_per_cluster;
  u32 total = reply.total_clusters;
  u32 free = reply.free_clusters;
  while (total > kMostClusters && sectors < wire::SpaceReply::kMostSectors) {
    sectors *= 2;
    total /= 2;
    free /= 2;
  }
  RegisterRecord& registers = call.registers;
  registers.ax = machine::word(machine::high(registers.ax), sectors);
  registers.bx = u16(std::min(total, kMostClusters));
  registers.cx = wire::SpaceReply::kSectorSize;
  registers.dx = u16(std::min(free, kMostClusters));
  return Error::none;
}

}  // namespace redirector
