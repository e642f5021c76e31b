// libFuzzer's entries. With --seeds=FOLDER a target writes its seeds there and ends.
#include <cstdlib>
#include <random>

#include "support/files.h"
#include "support/target.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  constexpr std::string_view kOption = "--seeds=";
  // The option counts only as the sole argument; with others beside it, fuzzing starts as usual.
  const std::string_view argument = *argc == 2 ? (*argv)[1] : "";
  if (!argument.starts_with(kOption)) return 0;

  const test::fs::path folder = argument.substr(kOption.size());
  int count = 0;
  for (const std::string& seed : fuzz::seeds()) {
    test::write_file(folder / ("seed-" + std::to_string(++count)), seed);
  }
  // Leaves before libFuzzer begins to run inputs.
  std::exit(0);
}

extern "C" std::size_t LLVMFuzzerMutate(u8* data, std::size_t size, std::size_t room);

// Mostly it changes one piece, so that the marks survive and a short piece gets its turn.
extern "C" std::size_t LLVMFuzzerCustomMutator(u8* data, std::size_t size, std::size_t room,
                                               unsigned seed) {
  // The generator depends on libFuzzer's seed alone, so the same seed picks the same piece.
  std::minstd_rand random(seed);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> pieces;
  for (std::string_view rest = input; !rest.empty();) pieces.push_back(fuzz::take_piece(rest));
  // One time in eight the whole input is changed, which is how pieces can be added or marks
  // broken. An empty or full input has to go this way too.
  if (pieces.empty() || size >= room || random() % 8 == 0)
    return LLVMFuzzerMutate(data, size, room);

  const std::string_view piece = pieces[random() % pieces.size()];
  const std::size_t start = piece.data() - input.data();
  // A copy, because the mutation may grow the piece over what follows it.
  const std::string tail(input.substr(start + piece.size()));
  // The piece may use all room that is not taken by the rest. With a size of 100, a room of 120
  // and a piece of 30 it may become 50 long, and the 70 other bytes still fit.
  const std::size_t end =
      start + LLVMFuzzerMutate(data + start, piece.size(), room - size + piece.size());
  std::ranges::copy(tail, data + end);
  return end + tail.size();
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  fuzz::run({reinterpret_cast<const char*>(data), size});
  return 0;
}
