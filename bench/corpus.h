// What the benchmarks work on: real files of this machine.
#pragma once

#include <set>

#include "support/site.h"
#include "support/zip.h"

namespace bench {

// Every plain file, at any depth.
std::set<test::fs::path> files_under(const test::fs::path& folder);

// The headers of the C++ library in their directories, under names that DOS can hold.
const test::Tree& library_headers();

// The stream that a packed file holds for `content`.
test::ZipMember as_packed(const std::string& name, const std::string& content);

}  // namespace bench
