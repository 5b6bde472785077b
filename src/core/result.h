#pragma once

#include <optional>
#include <string>
#include <utility>

namespace veka {

// What an operation gives when it worked: a value, or nothing more than that it worked.
struct Done {};

// A value, or the plain-words reason why there is none, for the few outside failures a back end
// can meet (a file that cannot be read, a shift state that cannot be watched).
template <typename T>
class Result {
 public:
  static Result Ok(T value) { return Result(std::move(value), {}); }
  static Result Failure(std::string why_not) { return Result(std::nullopt, std::move(why_not)); }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  // Empty when it worked.
  const std::string& why_not() const { return why_not_; }

 private:
  Result(std::optional<T> value, std::string why_not)
      : value_(std::move(value)), why_not_(std::move(why_not)) {}

  std::optional<T> value_;
  std::string why_not_;
};

}  // namespace veka
