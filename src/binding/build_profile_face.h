#pragma once

// The accessors that Project and Module share: their build profile.
#include "binding/typed.h"
#include "project/build_profile.h"

namespace zelvo_project_detector::binding {

template <class T>
Result<napi_value> get_build_profile_content(napi_env env, NativeOf<T>& native, const Args<0>&) {
  return string_to_js(env, native.value.build_profile.content());
}

template <class T>
Result<napi_value> get_build_profile_uri(napi_env env, NativeOf<T>& native, const Args<0>&) {
  return uri_to_js(env, native.value.build_profile.uri);
}

template <class T>
Result<napi_value> get_parsed_build_profile(napi_env env, NativeOf<T>& native, const Args<0>&) {
  // The conversion runs no JavaScript; holding the snapshot as well keeps the value whole even if
  // that ever changes and JavaScript reloads the object meanwhile.
  const std::shared_ptr<const project::ProfileSnapshot> snapshot =
      native.value.build_profile.snapshot;
  return json_to_js(env, snapshot->parsed);
}

/// The static `reload(object)` of Project and Module: reads the build profile again.
template <class T, project::ProfileLevel Level>
Result<napi_value> reload_build_profile(napi_env env, const Args<1>& args) {
  ZPD_TRY(NativeOf<T> * native, reload_target<T>(env, args.at[0]));
  project::reload_build_profile(native->value.build_profile, native->value.uri, Level);
  return undefined_to_js(env);
}

}  // namespace zelvo_project_detector::binding
