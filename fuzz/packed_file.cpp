// Packed files: query, list, enumerate, back up, unpack, and unpack the backup again.
//
// The input is a byte of options, the file up to its directories, and those as a second piece.
#include <memory>

#include "install/listed_files.h"
#include "pack/codec/crc32.h"
#include "pack/codec/lzw_decoder.h"
#include "pack/format.h"
#include "pack/safe_name.h"
#include "support/rig.h"
#include "support/target.h"

namespace fuzz {
namespace {

using namespace pack;

// kAsItIs: no length and no CRC is put right. kAsList: it names the files of a trial product.
// The upper four bits shape the enumeration.
enum Option : u8 { kDoubleByte = 1, kAsItIs = 2, kAsList = 4 };

constexpr std::string_view kChange = R"(C:\CHANGE.PKG)";
constexpr std::string_view kBackup = R"(C:\CHANGE.BAK)";
constexpr std::string_view kNeverPacked = "/EA DATA. SF";
constexpr std::size_t kHeaderStart = sizeof kEndMark;

struct Subject : Rig {
  Subject() { remember(); }
};

// The caller sees to it that a whole T fits at the offset. The reference is no longer valid once
// the string is resized or inserted into.
template <class T>
T& record_at(std::string& file, std::size_t offset) {
  return *reinterpret_cast<T*>(&file[offset]);
}

// Takes a stream off `rest`, and makes its record's length and CRCs agree with it.
void mend_stream(std::string_view& rest, le32& length, u32 packed_length, le32& crc,
                 le32& packed_crc) {
  static const auto decoder = std::make_unique<LzwDecoder>();
  machine::ConstBytes stream = machine::as_bytes(take(rest, packed_length));
  const Source source = [&] { return std::exchange(stream, {}); };
  Crc32 sum;
  const Sink sink = [&](machine::ConstBytes piece) { return sum.add(piece), true; };
  // Equal CRCs mark a stream that is stored as it is, so the length and both CRCs are taken from
  // its bytes, and the CRCs stay equal.
  if (u32{crc} == packed_crc) {
    length = u32(copy_stream(source, sink));
    packed_crc = sum.value();
  } else {
    std::array<std::byte, 4096> block;
    // The length is the input's own, so it is capped. The result is ignored: a stream that breaks
    // off gets the CRC of what came out.
    decoder->LzwDecode(source, std::min<u32>(length, kDiskSize), block, sink);
  }
  crc = sum.value();
}

// Without this, hardly a changed name or stream would get past the first check.
void mend_entries(std::string& file) {
  const std::string magic = text_of(le32(EntryRecord::kMagic));
  constexpr std::size_t kMagicOffset = offsetof(EntryRecord, magic);
  // The search skips kMagicOffset bytes, so the record found cannot begin before at: neither ahead
  // of the file nor inside the record before it.
  for (std::size_t at = 0; (at = file.find(magic, at + kMagicOffset)) != file.npos;) {
    EntryRecord& r = record_at<EntryRecord>(file, at - kMagicOffset);
    at += sizeof r - kMagicOffset;
    const std::size_t name_end = file.find('\0', at);
    // If the file ends inside the record, at lies past its end and find gives npos. So this has to
    // come before r is read or written.
    if (name_end == file.npos) return;
    if (r.is_directory()) continue;
    r.record_length = u16(sizeof r + name_end + 1 - at);
    std::string_view rest = std::string_view(file).substr(name_end + 1);
    mend_stream(rest, r.length_b, r.packed_length_b, r.crc_b, r.packed_crc_b);
    mend_stream(rest, r.length_a, r.packed_length_a, r.crc_a, r.packed_crc_a);
  }
}

std::string mended(std::string_view input) {
  std::string file(take_piece(input));
  // A short first piece is padded with zeros, or the header written below would lie outside the
  // string.
  file.resize(std::max(file.size(), kHeaderStart + sizeof(Header)));
  mend_entries(file);
  Header& header = record_at<Header>(file, kHeaderStart);
  header.directories_length = u32(input.size());
  const std::size_t header_end = std::min(file.size(), kHeaderStart + header.length);
  // The older format has the directories right behind the header, the other at the end. The
  // header's length comes from the input, so header_end is clamped; insert throws on a position
  // past the end.
  file.insert(header.magic == Header::kOlderMagic ? header_end : file.size(), input);
  return file + text_of(Trailer(kHeaderStart));
}

void query_and_list() {
  QueryParameters query{kChange};
  call(function::kQuery, query);
  ListParameters list{kChange, query.answer.listing_size};
  call(function::kList, list);
}

// Whether it came to the end.
bool enumerate(u8 batch_size, u8 start_index) {
  std::vector<EnumeratedEntry> batch;
  EnumerateParameters parameters{kChange, &batch, 280, start_index};
  Request request{.function = function::kEnumerate, .parameters = &parameters};
  do {
    request.status = Status::go_on;
    parameters.batch_size = batch_size;
    Query2(request);
    // The given index applies to the first round alone; later rounds start at 0.
    parameters.start_index = 0;
    require(batch.size() <= batch_size, "a batch is larger than was asked for");
    for (const auto& entry : batch) require(is_safe_name(entry.path), "an unsafe path is listed");
  } while (request.status == Status::batch);
  return request.failure.reason == Reason::no_more_entries;
}

void change_and_undo(const Rig& rig) {
  // Taken once, before the first change, so put_back has to leave D as it was after each input.
  static const auto old_files = rig.files("D");
  BackupParameters backup{kChange, kBackup, Rig::kTarget};
  const bool backed_up = !call(function::kBackup, backup);
  require(backed_up == rig.exists(kBackup), "a backup's answer and its file disagree");

  UnpackParameters change{kChange, Rig::kTarget};
  // The result does not matter here: a change that stopped halfway has to be undone as well.
  call(function::kUnpack, change);
  UnpackParameters undo{kBackup, Rig::kTarget};
  if (backed_up && !call(function::kUnpack | function::kDeleteAfter, undo)) {
    auto files = rig.files("D");
    std::erase_if(files, [](auto& file) { return file.first.ends_with(kNeverPacked); });
    require(files == old_files, "the backup has not undone the change");
  }
}

}  // namespace

std::vector<std::string> seeds() {
  Subject rig;
  const std::string stamp = pack_item(item_option::kStampOnly, "README.TXT") +
                            pack_item(item_option::kReadOnly, R"(BIN\APP.EXE)");
  std::vector<std::string> inputs;
  for (std::string file :
       {rig.packed({}), rig.packed({.options = PackRecord::kCompress}),
        rig.packed(
            {.default_target = Rig::kTarget, .pack_list = stamp, .parameter_table = "table"})}) {
    inputs.push_back(char(kAsItIs) + file);
    // mended appends a trailer of its own.
    file.resize(file.size() - sizeof(Trailer));
    // The directories are now the last bytes: in 1000 bytes with 200 of directories, the mark goes
    // in at 800 and makes the two pieces that mended expects.
    file.insert(file.size() - record_at<Header>(file, kHeaderStart).directories_length, kMark);
    inputs.push_back('\0' + file);
    record_at<Header>(file, kHeaderStart).magic = Header::kOlderMagic;
    inputs.push_back(char(kAsList) + file);
  }
  return inputs;
}

void run(std::string_view input) {
  static Subject rig;
  const u8 options = take_byte(input);
  rig.write(kChange, options & kAsItIs ? std::string(input) : mended(input));
  rig.start(options & kDoubleByte);

  query_and_list();
  // Two bits each keep the batch size within 1 to 4 and the start index within 0 to 3. For 0xB4
  // they are 1 + 2 = 3 and 3.
  const bool listed = enumerate(1 + (options >> 6), options >> 4 & 3);
  // The install functions get the file only if its enumeration came to the end; otherwise even a
  // file marked kAsList is backed up and unpacked.
  if (listed && options & kAsList) {
    install::DelFileServDir(kChange, Rig::kTarget);
    install::RemovePackedDirs(kChange, Rig::kTarget);
  } else {
    change_and_undo(rig);
  }
  rig.put_back([](auto& path) {
    return is_within(path, "D/APP") || path == "C/CHANGE.PKG" || path == "C/CHANGE.BAK" ||
           path == "C/SKVR/MESSAGE.DAT" || path == "C/SKVR/ERROR.DAT";
  });
}

}  // namespace fuzz
