// ZIP files around streams of ours, so that unzip can judge them and be timed on them.
#pragma once

#include <string>
#include <vector>

#include "machine/bytes.h"

namespace test {

struct ZipMember {
  std::string name;
  std::string stream;
  u32 length = 0;  // of the data, as is the CRC
  u32 crc = 0;
  bool coded = true;  // by LZW, which is method 1; otherwise stored
};

std::string zip_file(const std::vector<ZipMember>& members);

}  // namespace test
