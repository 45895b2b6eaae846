// Failures travel as values: a Status, or a Result<T> holding a value or a Status.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace campofix::platform {

enum class Errc {
  ok,
  not_found,  // no such file or directory
  exists,     // the name is taken
  access,     // permission denied or read-only
  busy,       // sharing violation: another process holds the file
  no_space,   // disk full or quota
  is_directory,
  not_directory,
  io,       // any other operating-system failure
  invalid,  // a bad argument from our own code
  corrupt,  // a file whose contents break its format
};

class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Errc code, int os_error = 0) : code_(code), os_error_(os_error) {}
  static Status ok() { return {}; }

  bool is_ok() const { return code_ == Errc::ok; }
  explicit operator bool() const { return is_ok(); }
  Errc code() const { return code_; }
  int os_error() const { return os_error_; }  // errno, 0 when none

 private:
  Errc code_ = Errc::ok;
  int os_error_ = 0;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)), status_(Status::ok()) {}
  Result(Status status) : status_(status) {}

  bool is_ok() const { return value_.has_value(); }
  explicit operator bool() const { return is_ok(); }
  const Status& status() const { return status_; }  // ok when a value is held
  // Reading the value of a failure is a fault of the caller: it throws instead of reading
  // whatever the memory holds.
  T& value() & { return value_.value(); }
  const T& value() const& { return value_.value(); }
  T value() && { return std::move(value_.value()); }  // by value: safe on a temporary
  T* operator->() { return &value_.value(); }
  T& operator*() { return value_.value(); }

 private:
  std::optional<T> value_;
  Status status_{Errc::invalid};
};

}  // namespace campofix::platform
