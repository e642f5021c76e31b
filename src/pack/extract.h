// Carrying out one file entry or delete entry at its target.
//
// A file that exists is never written into. Its successor is completed beside it and the two
// change names, so a failure leaves the old file as it was. The two names in between are always
// the same, and so the next unpack finds and removes whatever a power cut has left of them.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "pack/archive.h"
#include "pack/codec/lzw_decoder.h"

namespace pack {

class Extractor {
 public:
  explicit Extractor(Archive& archive) : archive_(archive) {}

  // The archive stands after the entry's name, and is left after its data.
  Failure ExtractEntryFile(const EntryRecord& record, const std::string& path);

 private:
  struct Stream;

  Failure enter_directory_of(std::string_view path);
  Failure replace(const EntryRecord& record, const std::string& path, u8 old_attributes);
  Failure write_file(const EntryRecord& record, const std::string& path, Reason if_not_created);
  Failure UnpackStreams(const EntryRecord& record, const platform::FileHandle& file);
  Failure unpack_stream(const Stream& stream, const platform::FileHandle* file);

  Archive& archive_;
  std::unique_ptr<LzwDecoder> decoder_ = std::make_unique<LzwDecoder>();
  std::optional<std::string> directory_;  // of the last entry; it holds no leftovers
};

}  // namespace pack
