// The calls that search a directory.
#include "platform/calls/files.h"
#include "platform/calls/gate.h"

namespace platform {
namespace {

using machine::FindData;
using machine::Function;
using machine::Registers;

// Runs a step of a search with a copy of `data` as the transfer area.
template <class Step>
Error with_transfer_area(FindData& data, Step step) {
  FindData& staged = data_segment().other_search;
  staged = data;
  Registers r{.ax = function(Function::set_transfer_address)};
  r.set_ds_dx(machine::address_of(&staged));
  machine::call_dos(r);
  const Error error = step();
  data = staged;
  return error;
}

// Concludes a step of the layer's own search.
Error hand_over(DataSegment& data, Error error, FindRecord& found) {
  data.searching = !failed(error);
  if (failed(error)) return error;
  const FindData& match = data.search;
  const machine::FileTime time{.date = match.date, .time = match.time};
  found = {{time, time, time, match.size, match.size, match.attributes},
           std::string(match.name.view())};
  return Error::none;
}

}  // namespace

Error DosIntFindFirst(std::string_view pattern, u16 attributes, FindData& data) {
  Registers r{.ax = function(Function::find_first), .cx = attributes};
  return with_transfer_area(data, [&] { return dos(r, pattern); });
}

Error DosIntFindNext(FindData& data) {
  Registers r{.ax = function(Function::find_next)};
  return with_transfer_area(data, [&] { return dos(r); });
}

Error DosFindFirst2(std::string_view pattern, u16 attributes, FindRecord& found, u16 level) {
  if (level != kStandardLevel) return Error::invalid_level;
  if (CheckName83(pattern) == NameForm::bad) return Error::name_not_8_3;
  DataSegment& data = data_segment();
  return hand_over(data, DosIntFindFirst(pattern, attributes, data.search), found);
}

Error DosFindNext(FindRecord& found) {
  DataSegment& data = data_segment();
  return hand_over(data, DosIntFindNext(data.search), found);
}

Error DosFindClose() {
  // A search that has ended is left alone: a server may have given its handle to another.
  const DataSegment& data = data_segment();
  for (FindRecord skipped; data.searching;) DosFindNext(skipped);
  return Error::none;
}

}  // namespace platform
