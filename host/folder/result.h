// A value, or the DOS error number that says why there is none.
#pragma once

#include <optional>
#include <utility>

#include "machine/errors.h"

namespace folder {

using machine::Error;

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Error error) : error_(error) {}

  explicit operator bool() const { return value_.has_value(); }
  Error error() const { return error_; }

  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  Error error_ = Error::none;
};

}  // namespace folder
