#pragma once

#include <node_api.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "binding/error.h"
#include "utils/json/value.h"

namespace zelvo_project_detector::binding {

/// A JavaScript string argument as UTF-8, with its full length (embedded NULs kept).
Result<std::string> string_from_js(napi_env env, napi_value value);

/// A JavaScript number argument as an unsigned 32-bit integer, as the host converts it.
Result<std::uint32_t> u32_from_js(napi_env env, napi_value value);

Result<napi_value> string_to_js(napi_env env, std::string_view text);
/// Constant text, such as an enumeration value.
Result<napi_value> text_to_js(napi_env env, const char* text);
Result<napi_value> bool_to_js(napi_env env, bool value);
Result<napi_value> u16_to_js(napi_env env, std::uint16_t value);
Result<napi_value> u32_to_js(napi_env env, std::uint32_t value);
Result<napi_value> null_to_js(napi_env env);
Result<napi_value> undefined_to_js(napi_env env);
Result<napi_value> new_array(napi_env env, std::size_t length);
/// A new array holding `items` in order, made without meeting any setter.
Result<napi_value> array_of(napi_env env, const napi_value* items, std::size_t count);
Result<napi_value> new_object(napi_env env);
/// One named field of a record object.
struct Field {
  std::string_view key;
  napi_value value = nullptr;
};
/// Defines the fields as own data properties, in order (never a setter: "__proto__" stays an
/// ordinary key, and no JavaScript runs).
Result<Unit> set_fields(napi_env env, napi_value object, const Field* fields, std::size_t count);

/// A JSON value as a fresh JavaScript value: object members in key order, integers above
/// 2^63-1 as their decimal string. Runs no JavaScript and uses bounded native stack.
Result<napi_value> json_to_js(napi_env env, const utils::json::Value& value);

}  // namespace zelvo_project_detector::binding
