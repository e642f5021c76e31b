/*
 * Gathers real files from the machine and turns them into benchmark input. A sorted walk of a
 * directory feeds the tree of library headers, whose paths are shortened through one map that
 * lives as long as the walk. Packing is separate: it runs content through the encoder in memory
 * and falls back to the plain bytes.
 */
#include "corpus.h"

#include <cctype>
#include <memory>
#include <utility>

#include "folder/names.h"
#include "pack/codec/crc32.h"
#include "pack/codec/lzw_encoder.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// Each part keeps its first letters, and gets a number that makes it unique.
class ShortNames {
 public:
  fs::path of(const fs::path& path) {
    if (path.empty()) return {};
    const auto [known, is_new] = names_.try_emplace(path);
    if (is_new) {
      std::string name = path.stem();
      std::erase_if(name, [](u8 c) { return !std::isalpha(c); });
      // The map only grows and already holds this path, so its size is a new number. If
      // bits/stl_vector.h comes first, it becomes stlv1.h, and its directory, named by the
      // recursive call after that, bits2, both before upper. Iterators of a map survive insertion,
      // so `known` stays good across that call.
      name = name.substr(0, 4) + std::to_string(names_.size());
      name += path.extension().string().substr(0, 4);
      known->second = of(path.parent_path()) / folder::Charset().upper(name);
    }
    return known->second;
  }

 private:
  std::map<fs::path, fs::path> names_;
};

}  // namespace

std::set<fs::path> files_under(const fs::path& folder) {
  std::set<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && !entry.is_symlink()) files.insert(entry.path());
  }
  return files;
}

const test::Tree& library_headers() {
  static const test::Tree headers = [] {
    const fs::path library = "/usr/include/c++/" + std::to_string(_GLIBCXX_RELEASE);
    ShortNames names;
    test::Tree tree;
    for (const fs::path& file : files_under(library)) {
      tree[names.of(file.lexically_relative(library))] = test::read_file(file);
    }
    return tree;
  }();
  return headers;
}

test::ZipMember as_packed(const std::string& name, const std::string& content) {
  machine::ConstBytes unread = machine::as_bytes(content);
  pack::Crc32 crc;
  crc.add(unread);
  test::ZipMember member{.name = name, .length = u32(content.size()), .crc = crc.value()};

  const pack::Source source = [&] { return std::exchange(unread, {}); };
  const pack::Sink sink = [&](machine::ConstBytes piece) {
    member.stream += machine::as_text(piece);
    return true;
  };
  member.coded =
      std::make_unique<pack::LzwEncoder>()->LzwEncode(source, member.length, sink).has_value();
  // The sink may have taken some pieces before the encoder gave up; this replaces them.
  if (!member.coded) member.stream = content;
  return member;
}

}  // namespace bench
