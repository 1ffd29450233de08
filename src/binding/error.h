#pragma once

#include <node_api.h>

#include <cstdint>
#include <string>
#include <utility>

namespace zelvo_project_detector::binding {

/// A Node-API status (0 to 22), or Unknown for anything else a call reports.
enum class Status : std::uint32_t {
  Ok = 0,
  InvalidArg = 1,
  ObjectExpected = 2,
  StringExpected = 3,
  NameExpected = 4,
  FunctionExpected = 5,
  NumberExpected = 6,
  BooleanExpected = 7,
  ArrayExpected = 8,
  GenericFailure = 9,
  PendingException = 10,
  Cancelled = 11,
  EscapeCalledTwice = 12,
  HandleScopeMismatch = 13,
  CallbackScopeMismatch = 14,
  QueueFull = 15,
  Closing = 16,
  BigintExpected = 17,
  DateExpected = 18,
  ArrayBufferExpected = 19,
  DetachableArraybufferExpected = 20,
  WouldDeadlock = 21,
  NoExternalBuffersAllowed = 22,
  Unknown = 1024,
};

/// The status of a failed Node-API call; values outside 1 to 22 become Unknown.
Status status_of(napi_status status);

/// The name thrown errors carry as `code`: status_name(Status::StringExpected) == "StringExpected".
const char* status_name(Status status);

/// A failure on its way to the callback boundary, where it is thrown once. When JavaScript code
/// threw during a step (an argument's toJSON), the status is PendingException and that very
/// exception stays pending, so it is what the caller sees.
struct Error {
  Status status = Status::Unknown;
  std::string reason;

  Error() = default;
  Error(Status s, std::string r) : status(s), reason(std::move(r)) {}
  Error(napi_status s, std::string r) : status(status_of(s)), reason(std::move(r)) {}
};

/// A value or an error: what every step of a callback returns.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : ok_(true) { new (&value_) T(std::move(value)); }  // NOLINT: implicit on purpose
  Result(Error error) : ok_(false) { new (&error_) Error(std::move(error)); }  // NOLINT
  Result(Result&& other) noexcept : ok_(other.ok_) {
    if (ok_) {
      new (&value_) T(std::move(other.value_));
    } else {
      new (&error_) Error(std::move(other.error_));
    }
  }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  Result& operator=(Result&&) = delete;
  ~Result() {
    if (ok_) {
      value_.~T();
    } else {
      error_.~Error();
    }
  }
  bool ok() const { return ok_; }
  T& value() { return value_; }
  T&& take() { return std::move(value_); }
  Error&& error() { return std::move(error_); }

 private:
  bool ok_;
  union {
    T value_;
    Error error_;
  };
};

/// The result of a step that yields nothing.
struct Unit {};

/// Throws `error` into JavaScript (or leaves an already pending exception in place).
void throw_error(napi_env env, Error error);

/// `error` as a JavaScript Error object with its `code`, without throwing; nullptr when that fails.
napi_value error_to_js(napi_env env, const Error& error);

/// Stops with an error unless `call` (a napi_status expression) succeeded.
#define ZPD_CHECK(call, message)                                               \
  do {                                                                         \
    const napi_status zpd_status_ = (call);                                    \
    if (zpd_status_ != napi_ok)                                                \
      return ::zelvo_project_detector::binding::Error(zpd_status_, (message)); \
  } while (0)

#define ZPD_CONCAT_INNER(a, b) a##b
#define ZPD_CONCAT(a, b) ZPD_CONCAT_INNER(a, b)

/// `ZPD_TRY(auto x, step())`: binds the value of a Result or hands its error up.
#define ZPD_TRY(decl, expr) ZPD_TRY_IMPL(ZPD_CONCAT(zpd_result_, __LINE__), decl, expr)
#define ZPD_TRY_IMPL(tmp, decl, expr) \
  auto tmp = (expr);                  \
  if (!tmp.ok()) return tmp.error();  \
  decl = tmp.take()

/// `ZPD_DO(step())`: runs a step that yields nothing, handing its error up.
#define ZPD_DO(expr)                               \
  do {                                             \
    auto zpd_done_ = (expr);                       \
    if (!zpd_done_.ok()) return zpd_done_.error(); \
  } while (0)

}  // namespace zelvo_project_detector::binding
