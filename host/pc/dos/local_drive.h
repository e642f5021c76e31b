// A drive whose disk is a folder of the host.
#pragma once

#include "folder/searches.h"
#include "pc/dos/critical_error.h"

namespace pc::dos {

// Made by the Kernel's constructor for each configured letter and owned by that Kernel, whose
// charset must be ready by then.
class LocalDrive : public FileSystem {
 public:
  LocalDrive(Kernel& kernel, u8 drive, const DriveConfig& config);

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
  // Defined in local_drive.cpp, so it can be used only there.
  template <class Attempt>
  auto attempt(Transfer transfer, const Attempt& action) -> decltype(action());

  Kernel& kernel_;
  u8 drive_;
  // False for an empty diskette; attempt then fails before it reaches folder_ or searches_.
  bool has_medium_;
  folder::Folder folder_;
  // Holds searches between find_first and find_next, under the handle in the program's FindData.
  folder::Searches searches_;
};

}  // namespace pc::dos
