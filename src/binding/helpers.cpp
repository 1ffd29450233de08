/*
 * Builds the small JavaScript functions that fill arrays and qualifier records, and keeps them per
 * environment as strong references in the thread state. install_helpers evaluates the source,
 * calls the resulting factory and stores the functions it returns by index; helper turns a stored
 * reference back into a callable value, so it fails until installation has succeeded.
 * compile_function and call_helper are the two generic steps of that path, and class registration
 * runs its own scripts through them too.
 */
#include "binding/helpers.h"

#include "binding/instance.h"

namespace zelvo_project_detector::binding {
namespace {

// Arrays are filled while they have no prototype, so that no setter a program
// put on Array.prototype (or Object.prototype) is met; the result gets
// Array.prototype back at the end.
constexpr char kSharedSource[] = R"js((function () {
  'use strict';
  const setPrototypeOf = Object.setPrototypeOf;
  const ArrayPrototype = Array.prototype;
  if (typeof setPrototypeOf !== 'function') throw new TypeError('a built-in is missing');
  const begin = () => setPrototypeOf([], null);
  const append = (array, ...items) => {
    let at = array.length;
    for (let i = 0; i < items.length; i++) array[at++] = items[i];
    return array;
  };
  const end = (array) => setPrototypeOf(array, ArrayPrototype);
  const qualifierRecords = (...pairs) => {
    const records = begin();
    for (let i = 0; i + 1 < pairs.length; i += 2) {
      records[i >> 1] = { qualifierType: pairs[i], qualifierValue: pairs[i + 1] };
    }
    return end(records);
  };
  return [(...items) => items, begin, append, end, qualifierRecords];
}))js";

}  // namespace

// A script's result is the value of its last expression, so a source has to be a function in
// parentheses; a bare nameless function would be a syntax error. The result's type is not checked
// here: anything but a function fails later, in call_helper.
Result<napi_value> compile_function(napi_env env, const char* source) {
  napi_value script, factory;
  ZPD_CHECK(napi_create_string_utf8(env, source, NAPI_AUTO_LENGTH, &script),
            "Failed to create a helper function");
  ZPD_CHECK(napi_run_script(env, script, &factory), "Failed to create a helper function");
  return factory;
}

Result<napi_value> call_helper(napi_env env, napi_value function, std::size_t argc,
                               const napi_value* argv) {
  napi_value undefined, result;
  ZPD_CHECK(napi_get_undefined(env, &undefined), "Failed to create napi undefined value");
  ZPD_CHECK(napi_call_function(env, undefined, function, argc, argv, &result),
            "Failed to call a helper function");
  return result;
}

Result<Unit> install_helpers(napi_env env) {
  ThreadState* state = thread_state(env);
  if (state == nullptr) return Error(Status::GenericFailure, "Failed to get the thread state");
  ZPD_TRY(napi_value factory, compile_function(env, kSharedSource));
  ZPD_TRY(napi_value list, call_helper(env, factory, 0, nullptr));
  // The position in the returned list is the Helper value: `begin` is at 1, as is Helper::Begin.
  // The enum, the script's list and kHelperCount have to change together.
  for (std::size_t i = 0; i < kHelperCount; ++i) {
    napi_value function;
    ZPD_CHECK(napi_get_element(env, list, static_cast<std::uint32_t>(i), &function),
              "Failed to create a helper function");
    napi_ref& slot = state->helpers[i];
    if (slot != nullptr) napi_delete_reference(env, slot);
    // Cleared before the new reference is made, so that a failure leaves a null slot, which helper
    // reports, and not a deleted reference.
    slot = nullptr;
    ZPD_CHECK(napi_create_reference(env, function, 1, &slot), "Failed to create a helper function");
  }
  return Unit{};
}

Result<napi_value> helper(napi_env env, Helper which) {
  ThreadState* state = thread_state(env);
  napi_ref slot = state != nullptr ? state->helpers[static_cast<std::size_t>(which)] : nullptr;
  if (slot == nullptr) return Error(Status::GenericFailure, "Failed to get a helper function");
  napi_value function = nullptr;
  ZPD_CHECK(napi_get_reference_value(env, slot, &function), "Failed to get a helper function");
  // A reference whose target is gone yields napi_ok with a null value, so the status alone is not
  // enough.
  if (function == nullptr) return Error(Status::GenericFailure, "Failed to get a helper function");
  return function;
}

}  // namespace zelvo_project_detector::binding
