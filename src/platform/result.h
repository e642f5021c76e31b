// A value, or the DOS error that stood in its way.
#pragma once

#include <cassert>
#include <optional>
#include <utility>

#include "machine/errors.h"

namespace platform {

using machine::Error;
using machine::failed;

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Error error) : error_(error) { assert(failed(error)); }

  explicit operator bool() const { return value_.has_value(); }
  // Error::none when there is a value.
  Error error() const { return error_; }

  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T value_or(T other) const { return value_.value_or(std::move(other)); }

 private:
  std::optional<T> value_;
  Error error_ = Error::none;
};

}  // namespace platform
