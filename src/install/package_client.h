// One-call operations on a packed file, for the steps. Nothing is reported here.
#pragma once

#include <string>

#include "pack/failure.h"
#include "platform/blocks/pair.h"

namespace install {

// The pair that stands for a failure of the packed-file service, with its system error.
platform::Triple MapServiceFailure(const pack::Failure& failure);

// Reads the table that control/parameters.h looks keys up in; it is empty when the file has none.
// A file that is no packed file gives kNotFound.
platform::Triple ReadParameterTable(std::string_view packed_file, std::string& table);

// After a failure the target tree is removed if it holds no file.
platform::Triple UnpackPackedFile(std::string_view packed_file, std::string_view target);

// Packs what unpacking `change_file` into `target` would replace. It has failures of its own.
platform::Triple QXLACCBI(std::string_view change_file, std::string_view backup_file,
                          std::string_view target);

}  // namespace install
