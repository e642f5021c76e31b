// The codec beside unzip and compress, in processor time. Both sides read a file and drop their
// output, and ours computes the CRCs that the service does.
#include <ctime>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "corpus.h"
#include "pack/codec/crc32.h"
#include "pack/codec/lzw_decoder.h"
#include "pack/codec/lzw_encoder.h"
#include "pack/work_buffer.h"
#include "support/files.h"
#include "table.h"

namespace {

namespace fs = std::filesystem;
using machine::ConstBytes;

constexpr std::size_t kCorpusSize = 16 << 20;
constexpr std::size_t kMostOfOneFile = 1 << 20;
constexpr std::size_t kPieceSize = pack::WorkBuffer::kLargestTriple;

pack::Source pieces_of(const fs::path& path) {
  // A stream cannot be copied, so the shared pointer keeps the lambda copyable. Each call refills
  // the buffer, which makes a piece good only until the next call.
  return [file = std::make_shared<std::ifstream>(path, std::ios::binary),
          buffer = std::string(kPieceSize, '\0')]() mutable {
    file->read(buffer.data(), std::streamsize(buffer.size()));
    // The last read falls short, and gcount tells how much it did get. Later reads get 0 bytes, so
    // the source ends with an empty piece.
    return machine::as_bytes(buffer).first(file->gcount());
  };
}

// Real files of this machine that begin with `signature`, joined; as data, a stream and a ZIP file.
struct Corpus {
  Corpus(const fs::path& source, std::string_view signature) {
    const std::set<fs::path> files = bench::files_under(source);
    std::string content;
    // The set is sorted, so the same files join in the same order each time. The last one may
    // carry the content past 16 MiB, by less than 1 MiB.
    for (auto file = files.begin(); file != files.end() && content.size() < kCorpusSize; ++file) {
      const std::string one = test::read_file(*file);
      if (one.starts_with(signature)) content += one.substr(0, kMostOfOneFile);
    }
    if (content.size() < kCorpusSize) throw std::runtime_error("too little in " + source.string());
    test::write_file(data, content);

    const test::ZipMember member = bench::as_packed("DATA", content);
    length = member.length, crc = member.crc;
    test::write_file(stream, member.stream);
    test::write_file(zip, test::zip_file({member}));
  }

  // Members are initialized in this order, before the constructor's body: the folder must stand
  // before the paths that are built from it.
  test::TempFolder folder;
  fs::path data = folder / "data", stream = folder / "stream", zip = folder / "stream.zip";
  u32 length = 0;
  u32 crc = 0;
};

// Built on first use. The measures pass it as an argument, so it is complete before decode or
// encode reads the clock, and gathering the files is not timed.
const Corpus& text() {
  static const Corpus corpus("/usr/include", "");
  return corpus;
}
const Corpus& executables() {
  // The escape is octal because that ends after three digits; a hexadecimal one would take the E
  // as a further digit.
  static const Corpus corpus("/usr/bin", "\177ELF");
  return corpus;
}

// This counts our own process, not its children; unzip and compress are measured by
// bench::processor_time_of instead.
double processor_time() { return double(std::clock()) / CLOCKS_PER_SEC; }

pack::Sink into(pack::Crc32& crc) {
  return [&crc](ConstBytes piece) { return crc.add(piece), true; };
}

double decode(const Corpus& corpus) {
  const double start = processor_time();
  std::vector<std::byte> block(2 * kPieceSize);
  pack::Crc32 crc;
  std::make_unique<pack::LzwDecoder>()->LzwDecode(pieces_of(corpus.stream), corpus.length, block,
                                                  into(crc));
  if (crc.value() != corpus.crc) throw std::runtime_error("decoded wrongly");
  return processor_time() - start;
}

double encode(const Corpus& corpus) {
  const double start = processor_time();
  pack::Crc32 crc;
  pack::Crc32 packed_crc;
  const pack::Source file = pieces_of(corpus.data);
  // Adds each piece of plain data to the CRC as the encoder draws it, while the sink does the same
  // for the packed side. Neither sum is compared here, unlike in decode.
  const pack::Source source = [&] {
    const ConstBytes piece = file();
    return crc.add(piece), piece;
  };
  if (!std::make_unique<pack::LzwEncoder>()->LzwEncode(source, corpus.length, into(packed_crc))) {
    throw std::runtime_error("encoding was given up");
  }
  return processor_time() - start;
}

double unzip(const Corpus& corpus) {
  return bench::processor_time_of("unzip -tqq '" + corpus.zip.string() + "'");
}

double compress(const Corpus& corpus) {
  return bench::processor_time_of("compress -b13 < '" + corpus.data.string() + "' > /dev/null");
}

// clang-format off
const bench::Measures measures{
    {"decode/text",          [] { return decode(text()); }},
    {"unzip/text",           [] { return unzip(text()); }},
    {"decode/executables",   [] { return decode(executables()); }},
    {"unzip/executables",    [] { return unzip(executables()); }},
    {"encode/text",          [] { return encode(text()); }},
    {"compress/text",        [] { return compress(text()); }},
    {"encode/executables",   [] { return encode(executables()); }},
    {"compress/executables", [] { return compress(executables()); }},
};

// The peer's time is above the line for decoding and ours for encoding. With unzip at 200 ms and
// decoding at 80 ms the ratio is 2.5, which meets at_least(2); encoding at 120 ms against compress
// at 80 ms gives 1.5, which meets at_most(1.6).
const bench::Rows rows{
    {"codec: unzip -t / decoding, same streams, 16 MB text", "unzip/text",         "decode/text",          bench::at_least(2)},
    {"codec: the same, 16 MB of executables",               "unzip/executables",  "decode/executables",   bench::at_least(2)},
    {"codec: encoding / compress -b13, 16 MB of text",      "encode/text",        "compress/text",        bench::at_most(1.6)},
    {"codec: the same, 16 MB of executables",               "encode/executables", "compress/executables", bench::at_most(1.6)},
};
// clang-format on

}  // namespace
