// libFuzzer's entries. With --seeds=FOLDER a target writes its seeds there and ends.
#include <cstdlib>

#include "support/files.h"
#include "support/target.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  constexpr std::string_view kOption = "--seeds=";
  const std::string_view argument = *argc == 2 ? (*argv)[1] : "";
  if (!argument.starts_with(kOption)) return 0;

  const test::fs::path folder = argument.substr(kOption.size());
  int count = 0;
  for (const std::string& seed : fuzz::seeds()) {
    test::write_file(folder / ("seed-" + std::to_string(++count)), seed);
  }
  std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  fuzz::run({reinterpret_cast<const char*>(data), size});
  return 0;
}
