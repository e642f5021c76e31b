#include "install/package_client.h"

#include "pack/service.h"

namespace install {
using namespace platform;
using machine::Error;
using pack::Reason;
namespace {

struct ReasonMeaning {
  Reason reason;
  Pair pair;
};

// clang-format off
constexpr ReasonMeaning kReasons[] = {
    {Reason::not_found,        kBadPackedFile},
    {Reason::path_not_found,   kBadPackedFile},
    {Reason::missing,          kBadPackedFile},
    {Reason::file_error,       kFailed},
    {Reason::write_failed,     kFailed},
    {Reason::create_failed,    kFailed},
    {Reason::close_failed,     kFailed},
    {Reason::delete_failed,    kFailed},
    {Reason::already_packed,   kFailed},
    {Reason::access_denied,    kFailed},
    {Reason::answer_too_small, kFailed},
    {Reason::no_match,         kFailed},
    {Reason::damaged,          kNotFound},
    {Reason::bad_name,         kBadTarget},
    {Reason::disk_full,        kExhausted},
};
// clang-format on

pack::Failure ask(u16 function, auto& parameters) {
  pack::Request request{.function = function, .parameters = &parameters};
  pack::Query2(request);
  return request.failure;
}

}  // namespace

Triple MapServiceFailure(const pack::Failure& failure) {
  const Error error = failure.system_error;
  if (error == Error::network_path_not_found || error == Error::network_access_denied) {
    return {kNetworkError, error};
  }
  for (const ReasonMeaning& row : kReasons) {
    if (row.reason == failure.reason) return {row.pair, error};
  }
  return {kSevere, error};
}

Triple ReadParameterTable(std::string_view packed_file, std::string& table) {
  pack::QueryParameters query{.packed_file = packed_file};
  if (const pack::Failure failure = ask(pack::function::kQuery, query)) {
    return MapServiceFailure(failure);
  }
  if (query.answer.mark != pack::QueryAnswer::kPacked) return kNotFound;

  pack::ListParameters list{.packed_file = packed_file, .buffer_length = query.answer.listing_size};
  if (const pack::Failure failure = ask(pack::function::kList, list)) {
    return MapServiceFailure(failure);
  }
  table = std::move(list.listing.parameter_table);
  return kOk;
}

}  // namespace install
