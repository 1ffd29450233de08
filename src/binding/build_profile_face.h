#pragma once

// The accessors that Project and Module share: their build profile.
#include "binding/class_face.h"
#include "binding/convert.h"
#include "binding/faces/uri_js.h"

namespace zelvo_project_detector::binding {

template <class Native>
Result<napi_value> get_build_profile_content(napi_env env, Native& native, const Args<0>&) {
  return string_to_js(env, native.value.build_profile.content);
}

template <class Native>
Result<napi_value> get_build_profile_uri(napi_env env, Native& native, const Args<0>&) {
  return uri_to_js(env, native.value.build_profile.uri);
}

template <class Native>
Result<napi_value> get_parsed_build_profile(napi_env env, Native& native, const Args<0>&) {
  return json_to_js(env, native.value.build_profile.parsed);
}

}  // namespace zelvo_project_detector::binding
