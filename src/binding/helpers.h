#pragma once

#include <node_api.h>

#include <cstddef>

#include "binding/error.h"

namespace zelvo_project_detector::binding {

/// The JavaScript helpers every thread compiles once, when the module
/// registers. Each takes the built-ins it uses while it is compiled, so a
/// program that later replaces `Array.prototype.push`, `Object.setPrototypeOf`
/// or `Symbol.iterator` changes none of their results and never gets a call
/// from them.
enum class Helper : std::uint8_t {
  /// (...items) => a new array of the items.
  List,
  /// () => an empty array without prototype, to be filled by Append and
  /// finished by End.
  Begin,
  /// (array, ...items) appends the items to an array from Begin.
  Append,
  /// (array) gives an array from Begin its ordinary prototype back and returns
  /// it.
  End,
  /// (...pairs) => qualifier records from (type name, value) pairs.
  QualifierRecords,
};
inline constexpr std::size_t kHelperCount = 5;

/// Compiles the shared helpers into this thread's state.
Result<Unit> install_helpers(napi_env env);

/// One of this thread's helpers; an error when registration could not install
/// it.
Result<napi_value> helper(napi_env env, Helper which);

/// Evaluates `source`, a function expression, and returns the function.
Result<napi_value> compile_function(napi_env env, const char* source);

/// Calls `function` with `this` undefined.
Result<napi_value> call_helper(napi_env env, napi_value function, std::size_t argc,
                               const napi_value* argv);

}  // namespace zelvo_project_detector::binding
