/*
 * Turns failed Node-API calls into JavaScript errors. A raw status is mapped to the Status
 * enumeration, whose name becomes the `code` of the thrown object, with the reason as its message.
 * An exception that JavaScript raised itself takes precedence over an error built here.
 */
#include "binding/error.h"

namespace zelvo_project_detector::binding {

Status status_of(napi_status status) {
  const auto code = static_cast<std::uint32_t>(status);
  // Zero is left out too, so an Error built from napi_ok reads as Unknown.
  if (code >= 1 && code <= 22) return static_cast<Status>(code);
  return Status::Unknown;
}

const char* status_name(Status status) {
  static constexpr const char* kNames[] = {
      "Ok",
      "InvalidArg",
      "ObjectExpected",
      "StringExpected",
      "NameExpected",
      "FunctionExpected",
      "NumberExpected",
      "BooleanExpected",
      "ArrayExpected",
      "GenericFailure",
      "PendingException",
      "Cancelled",
      "EscapeCalledTwice",
      "HandleScopeMismatch",
      "CallbackScopeMismatch",
      "QueueFull",
      "Closing",
      "BigintExpected",
      "DateExpected",
      "ArrayBufferExpected",
      "DetachableArraybufferExpected",
      "WouldDeadlock",
      "NoExternalBuffersAllowed",
  };
  const auto code = static_cast<std::uint32_t>(status);
  // The table is indexed by code, so its order must follow the enumeration; Unknown is 1024,
  // beyond the 23 entries, and gets the fallback.
  return code < sizeof(kNames) / sizeof(kNames[0]) ? kNames[code] : "Unknown";
}

napi_value error_to_js(napi_env env, const Error& error) {
  napi_value code = nullptr;
  napi_value message = nullptr;
  napi_value result = nullptr;
  if (napi_create_string_utf8(env, status_name(error.status), NAPI_AUTO_LENGTH, &code) != napi_ok ||
      napi_create_string_utf8(env, error.reason.data(), error.reason.size(), &message) != napi_ok ||
      napi_create_error(env, code, message, &result) != napi_ok) {
    return nullptr;
  }
  return result;
}

void throw_error(napi_env env, Error error) {
  // The exception is already waiting in the environment and must reach the caller unchanged.
  if (error.status == Status::PendingException) return;
  bool pending = false;
  if (napi_is_exception_pending(env, &pending) != napi_ok) {
    napi_fatal_error("zelvo_project_detector", NAPI_AUTO_LENGTH, "Check exception status failed",
                     NAPI_AUTO_LENGTH);
  }
  if (pending) {
    napi_value exception = nullptr;
    if (napi_get_and_clear_last_exception(env, &exception) != napi_ok) {
      napi_fatal_error("zelvo_project_detector", NAPI_AUTO_LENGTH,
                       "Get and clear last exception failed", NAPI_AUTO_LENGTH);
    }
    // Puts the same exception back, dropping `error`.
    napi_throw(env, exception);
    return;
  }
  if (napi_value value = error_to_js(env, error)) napi_throw(env, value);
}

}  // namespace zelvo_project_detector::binding
