#pragma once

#include <node_api.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "binding/error.h"
#include "binding/instance.h"
#include "binding/parent_link.h"

namespace zelvo_project_detector::binding {

/// One method of a class face. An instance method without callback is written in JavaScript:
/// the class's script defines it.
struct MethodDef {
  const char* name;
  napi_callback callback;
  bool is_static;
};

/// An instance method written in the class's script.
constexpr MethodDef scripted(const char* name) { return {name, nullptr, false}; }

/// A static method written in the class's script.
constexpr MethodDef scripted_static(const char* name) { return {name, nullptr, true}; }

/// A class as JavaScript sees it: its info and its methods in ascending byte order of name.
///
/// A class whose objects JavaScript makes has a script: a function expression that is called
/// once per thread at registration with the class's prototype, a function that throws the
/// class's foreign-`this` error and an object holding the class's native helpers (`natives`,
/// by name), and returns [maker, methods, statics, ...]. The maker makes the objects; `methods`
/// and `statics` hold the scripted instance and static methods under their names; anything after
/// them is the class's own business, handed to `installed`.
struct ClassDef {
  const ClassInfo* info;
  const MethodDef* methods;
  std::size_t count;
  const char* script = nullptr;
  Result<Unit> (*installed)(napi_env env, napi_value script_result) = nullptr;
  const MethodDef* natives = nullptr;
  std::size_t native_count = 0;
};

/// True when the rows are in ascending byte order of their names (checked at compile time).
template <std::size_t N>
constexpr bool names_ascending(const MethodDef (&rows)[N]) {
  for (std::size_t i = 1; i < N; ++i) {
    if (!(std::string_view(rows[i - 1].name) < std::string_view(rows[i].name))) return false;
  }
  return true;
}

/// The arguments of a call: `this` and the first N arguments, undefined where missing.
template <std::size_t N>
struct Args {
  napi_value self = nullptr;
  napi_value at[N == 0 ? 1 : N] = {};
};

template <std::size_t N>
Result<Args<N>> read_args(napi_env env, napi_callback_info info) {
  Args<N> args;
  std::size_t argc = N;
  ZPD_CHECK(napi_get_cb_info(env, info, &argc, N == 0 ? nullptr : args.at, &args.self, nullptr),
            "Failed to get callback info");
  return args;
}

/// Ends a callback: the value, or the error thrown into JavaScript and a null value.
inline napi_value finish(napi_env env, Result<napi_value> result) {
  if (result.ok()) return result.value();
  throw_error(env, result.error());
  return nullptr;
}

/// A static method taking N arguments.
template <std::size_t N, Result<napi_value> (*Fn)(napi_env, const Args<N>&)>
napi_value static_method(napi_env env, napi_callback_info info) {
  auto args = read_args<N>(env, info);
  if (!args.ok()) return finish(env, args.error());
  return finish(env, Fn(env, args.value()));
}

/// The body of an instance method: `this` unwrapped to the class's native type.
template <class Native, std::size_t N = 0>
using InstanceFn = Result<napi_value> (*)(napi_env, Native&, const Args<N>&);

template <class Native, const ClassInfo& Cls, std::size_t N, InstanceFn<Native, N> Fn>
napi_value instance_method(napi_env env, napi_callback_info info) {
  auto args = read_args<N>(env, info);
  if (!args.ok()) return finish(env, args.error());
  auto native = unwrap_this(env, args.value().self, Cls);
  if (!native.ok()) return finish(env, native.error());
  return finish(env, Fn(env, *static_cast<Native*>(native.value()), args.value()));
}

/// Defines the class on `exports` and records its constructor (and its maker) for this thread.
void register_class(napi_env env, napi_value exports, const ClassDef& def);

/// This thread's maker of `cls`, installed by its script at registration.
Result<napi_value> maker_of(napi_env env, const ClassInfo& cls);

/// Throws a failure of registration; after the first one of a registration, does nothing.
void report_registration_failure(napi_env env, Status status, const std::string& reason);

/// Throws the foreign-`this` error of `cls` (the error of `unwrap_this`).
void throw_foreign_this(napi_env env, const ClassInfo& cls);

}  // namespace zelvo_project_detector::binding
