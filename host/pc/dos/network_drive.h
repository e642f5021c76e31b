// A drive that a redirector has claimed in its current-directory entry.
//
// Each call goes to interrupt 2Fh function 11h, with its arguments where a redirector looks for
// them: in the swappable data area, in an open-file entry and in a word on DOS's stack. The answer
// is the redirector's, or error 1 when none serves the drive any more.
#pragma once

#include "pc/dos/kernel.h"

namespace pc::dos {

class NetworkDrive : public FileSystem {
 public:
  NetworkDrive(DataArea& data, u8 drive) : data_(data), drive_(drive) {}

  Result<std::unique_ptr<Stream>> open(const Path& path, OpenRequest& request,
                                       machine::OpenFile& entry) override;
  Result<u16> attributes(const Path& path) override;
  Error set_attributes(const Path& path, u16 attributes) override;
  Error remove(const Path& path) override;
  Error rename(const Path& from, const Path& to) override;
  Error make_directory(const Path& path) override;
  Error remove_directory(const Path& path) override;
  Error enter_directory(const Path& path) override;
  Error find_first(const Path& pattern, machine::FindData& found) override;
  Error find_next(machine::FindData& found) override;
  Result<DiskSpace> space() override;

 private:
  // Leaves the name in the swappable data area, and answers registers with ES:DI at the drive.
  Registers prepare(const Path& path);
  Error ask(machine::Redirected call, const Path& path, u16 parameter = 0);
  Error open_extended(const Path& path, OpenRequest& request, machine::OpenFile& entry);
  Error search(machine::Redirected call, Registers registers, machine::FindData& found);

  DataArea& data_;
  u8 drive_;
};

}  // namespace pc::dos
