#include "pack/service.h"

#include "pack/operations.h"

namespace pack {
namespace {

constexpr Failure kBadRequest{machine::Error::none, Reason::bad_request};
constexpr u16 kAnswered = 1;

u16 operation_of(const Request& request) { return request.function & function::kOperationMask; }

bool is_operation(u16 operation) {
  using namespace function;
  return operation == kQuery || operation == kEnumerate || operation == kList ||
         operation == kPack || operation == kUnpack;
}

// Null unless the request has a list of that kind.
template <class List>
List* list_of(const Request& request) {
  const auto* held = std::get_if<List*>(&request.parameters);
  return held ? *held : nullptr;
}

Failure run_to_the_end(const Request& request) {
  const u16 operation = operation_of(request);
  const bool backup = request.function & function::kBackupForm;
  if (auto* list = list_of<QueryParameters>(request); list && operation == function::kQuery) {
    return QueryArchive(*list);
  }
  if (auto* list = list_of<ListParameters>(request); list && operation == function::kList) {
    return ListEntries(*list);
  }
  if (auto* list = list_of<UnpackParameters>(request); list && operation == function::kUnpack) {
    return UnpackFiles(*list, request.function & function::kDeleteAfter);
  }
  if (operation != function::kPack) return kBadRequest;
  if (auto* list = list_of<BackupParameters>(request); list && backup) return PackBackup(*list);
  if (auto* list = list_of<PackRecord>(request); list && !backup) {
    return PackFiles(*list, PackForm::plain);
  }
  return kBadRequest;
}

bool is_acceptable(const Request& request) {
  const bool goes_on = request.status == Status::go_on;
  if (request.done == 0) return goes_on && is_operation(operation_of(request));
  return goes_on || request.status == Status::step_failed || request.done == kAnswered;
}

void ServiceDispatch(Request& request) {
  const bool first = request.done == 0;
  request.failure = {};
  request.done = kAnswered;
  if (auto* list = list_of<EnumerateParameters>(request);
      list && operation_of(request) == function::kEnumerate) {
    EnumerateEntries(request, first, *list);
  } else if (is_operation(operation_of(request))) {
    request.failure = run_to_the_end(request);
    request.status = Status::finished;
  }
}

}  // namespace

void Query2(Request& request) {
  if (is_acceptable(request)) return ServiceDispatch(request);
  request.status = request.done == 0 ? Status::finished : Status::batch;
  request.failure.reason = Reason::bad_request;
}

}  // namespace pack
