#include "control/checkpoint.h"

#include "control/manager_calls.h"

namespace control::manager {
using namespace platform;
namespace {

Pair seek(Anchor& anchor, i32 offset) {
  anchor.file.seek(anchor.checkpoint_handle, offset);
  return judge_file_call(anchor, kSeekCall);
}

Pair write_blank(Anchor& anchor) {
  if (const Pair moved = seek(anchor, 0); moved != kOk) return moved;
  const Checkpoint blank{};
  anchor.file.write(anchor.checkpoint_handle, machine::bytes_of(blank));
  return judge_file_call(anchor, {"QXLCSPF3", "WRITE OPEN CHK"});
}

Pair open_file(Anchor& anchor) {
  anchor.path.service.fill(kName);
  anchor.path.build('\0', anchor.config->reqreply_drive, "QORSKVR2", "CCK");
  if (const Pair built = judge_path_call(anchor, "QXLCRPGX"); built != kOk) return built;
  anchor.config->checkpoint_path = anchor.path.full_path;

  const FileBlock::OpenMode mode{.size = sizeof(Checkpoint),
                                 .if_missing = FileBlock::IfMissing::create,
                                 .sharing = FileBlock::Sharing::deny_write,
                                 .access = FileBlock::Access::read_write};
  if (anchor.file.open(anchor.config->checkpoint_path, mode) == kOk) {
    anchor.checkpoint_handle = anchor.file.handle;
  }
  return judge_file_call(anchor, {"QXLCSPF0", "OPEN A CHKPOINT"});
}

}  // namespace

Pair open_checkpoint(Anchor& anchor, std::string& name) {
  name.clear();
  if (const Pair opened = open_file(anchor); opened != kOk) return opened;
  if (anchor.file.opened == FileBlock::Opened::created) return write_blank(anchor);

  Checkpoint checkpoint{};
  if (const Pair moved = seek(anchor, 0); moved != kOk) return moved;
  const Pair read = anchor.file.read(anchor.checkpoint_handle, machine::bytes_of(checkpoint));
  if (read == kShortRead) return write_blank(anchor);
  name = checkpoint.request.view();
  return judge_file_call(anchor, {"QXLCSPF2", "READ ON A FILE"});
}

Pair write_checkpoint(Anchor& anchor, std::string_view name) {
  Checkpoint checkpoint{};
  checkpoint.request.fill(name);
  if (const Pair moved = seek(anchor, offsetof(Checkpoint, request)); moved != kOk) return moved;
  anchor.file.write(anchor.checkpoint_handle, machine::bytes_of(checkpoint.request));
  return judge_file_call(anchor, {"QXLCSPF3", "WRITE ON A FILE"});
}

}  // namespace control::manager
