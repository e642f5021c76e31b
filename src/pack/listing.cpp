// The query and the listing: what a packed file says of itself.
#include <algorithm>
#include <limits>

#include "pack/archive.h"
#include "pack/operations.h"

namespace pack {
namespace {

constexpr Failure kTooSmall{Error::none, Reason::answer_too_small};
constexpr u64 kListingHead = 48;  // what a listing's numbers count for, before its texts

u32 ListingSize(const Header& header, std::string_view name) {
  const u64 size = kListingHead + name.size() + 1 + header.default_target_length +
                   header.parameter_table_length + header.pack_list_length;
  return u32(std::min<u64>(size, std::numeric_limits<u32>::max()));
}

Failure query(QueryParameters& parameters) {
  if (parameters.answer_length < QueryAnswer::kSize) return kTooSmall;
  Archive archive;
  const Failure failure = archive.ReadArchiveDirectory(parameters.packed_file);
  if (failure && failure.reason != Reason::damaged) return failure;

  const Header& header = archive.header();
  parameters.answer =
      failure ? QueryAnswer{.mark = QueryAnswer::kNotPacked}
              : QueryAnswer{QueryAnswer::kPacked, header.magic, header.parameter_table_length,
                            ListingSize(header, parameters.packed_file)};
  return archive.close();
}

Failure add_up_entries(Archive& archive, u32& data_length) {
  const auto unreadable = [&] {
    const Error error = archive.error();
    return Failure{error, failed(error) ? Reason::file_error : Reason::cut_short};
  };
  while (archive.bytes_remain()) {
    EntryRecord record;
    if (const Failure failure = archive.read_record(record)) {
      return failure.reason == Reason::damaged ? failure : unreadable();
    }
    data_length += record.length_a + record.length_b;
    archive.skip_name(record);
    archive.skip_data(record);
  }
  // At least the trailer must follow the last entry's data.
  const bool whole = archive.data().position() + sizeof(Trailer) <= archive.status().size;
  return whole ? Failure{} : unreadable();
}

Failure list(ListParameters& parameters) {
  Archive archive;
  if (auto failure = archive.ReadArchiveDirectory(parameters.packed_file)) return failure;
  const Header& header = archive.header();
  if (parameters.buffer_length < ListingSize(header, parameters.packed_file)) return kTooSmall;

  Listing& listing = parameters.listing;
  listing = {.packed_file = std::string(parameters.packed_file),
             .written = archive.status().time,
             .attributes = archive.status().attributes,
             .default_target = archive.default_target(),
             .header_flags = header.flags,
             .entry_count = header.entry_count};
  if (auto failure = archive.read_areas(listing.parameter_table, listing.pack_list)) return failure;
  if (auto failure = add_up_entries(archive, listing.data_length)) return failure;
  return archive.close();
}

}  // namespace

Failure QueryArchive(QueryParameters& parameters) { return query(parameters).in(Detail::query); }

Failure ListEntries(ListParameters& parameters) { return list(parameters).in(Detail::list); }

}  // namespace pack
