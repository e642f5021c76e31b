// Adding entries to a packed file. Stream B is never written.
#pragma once

#include <memory>
#include <string>

#include "pack/codec/lzw_encoder.h"
#include "pack/format.h"
#include "pack/input.h"
#include "pack/output.h"
#include "pack/shared.h"

namespace pack {

// What the pack list says of an entry.
struct Placement {
  u32 directory;  // the offset among the packed file's directories
  u8 item_options;
};

// A failure has its detail, and leaves the output unfit for use.
class EntryWriter {
 public:
  // Files are read through `input_buffer`, which is the caller's.
  EntryWriter(OutputFile& output, machine::Bytes input_buffer, bool compress);

  Failure AddDirectoryEntry(Placement placement);
  Failure AddFileEntry(Placement placement, const std::string& path, const platform::Entry& file);
  Failure add_delete_entry(Placement placement, std::string_view name);
  // Directory entries are not counted.
  u32 count() const { return count_; }

 private:
  Failure write_head(EntryRecord& record, std::string_view name);
  Failure write_data(EntryRecord& record, const std::string& path);
  bool CompressEntryStreams(EntryRecord& record, Window& input);
  bool CopyStoredFile(EntryRecord& record, Window& input);

  OutputFile& output_;
  machine::Bytes input_buffer_;
  std::unique_ptr<LzwEncoder> encoder_;  // none when files are stored
  u32 count_ = 0;
};

}  // namespace pack
