#include "binding/convert.h"

#include "binding/instance.h"

#include <charconv>
#include <vector>

namespace zelvo_project_detector::binding {
namespace {

Result<std::string> read_string(napi_env env, napi_value value, std::size_t length) {
  std::string text(length, '\0');
  std::size_t copied = 0;
  ZPD_CHECK(napi_get_value_string_utf8(env, value, text.data(), length + 1, &copied),
            "Failed to read JavaScript string");
  text.resize(copied);
  return text;
}

// How a value that is not a string is named in the conversion message.
Result<std::string> describe(napi_env env, napi_value value) {
  napi_valuetype type;
  ZPD_CHECK(napi_typeof(env, value, &type), "Failed to get type of napi value");
  switch (type) {
    case napi_undefined:
      return std::string("Undefined");
    case napi_null:
      return std::string("Null");
    case napi_string:
      return std::string("String");
    case napi_symbol:
      return std::string("Symbol");
    case napi_external:
      return std::string("External");
    case napi_boolean:
    case napi_number: {
      napi_value text;
      ZPD_CHECK(napi_coerce_to_string(env, value, &text), "Failed to coerce napi value to string");
      std::size_t length = 0;
      ZPD_CHECK(napi_get_value_string_utf8(env, text, nullptr, 0, &length), "Failed to read string");
      return read_string(env, text, length);
    }
    case napi_object: {
      napi_value global, json, stringify, text;
      ZPD_CHECK(napi_get_global(env, &global), "Failed to get global object");
      ZPD_CHECK(napi_get_named_property(env, global, "JSON", &json), "Failed to get `JSON`");
      ZPD_CHECK(napi_get_named_property(env, json, "stringify", &stringify),
                "Failed to get `JSON.stringify`");
      // A throwing toJSON leaves its exception pending: the status says so, and it is rethrown.
      ZPD_CHECK(napi_call_function(env, json, stringify, 1, &value, &text),
                "Failed to call `JSON.stringify`");
      napi_valuetype text_type;
      ZPD_CHECK(napi_typeof(env, text, &text_type), "Failed to get type of napi value");
      if (text_type != napi_string) return std::string("Object undefined");
      std::size_t length = 0;
      ZPD_CHECK(napi_get_value_string_utf8(env, text, nullptr, 0, &length), "Failed to read string");
      ZPD_TRY(std::string body, read_string(env, text, length));
      return "Object " + body;
    }
    case napi_function: {
      napi_value name;
      std::string text = "function ";
      ZPD_CHECK(napi_get_named_property(env, value, "name", &name), "Failed to get function name");
      napi_valuetype name_type;
      ZPD_CHECK(napi_typeof(env, name, &name_type), "Failed to get type of napi value");
      std::string function_name;
      if (name_type == napi_string) {
        std::size_t length = 0;
        ZPD_CHECK(napi_get_value_string_utf8(env, name, nullptr, 0, &length), "Failed to read string");
        ZPD_TRY(function_name, read_string(env, name, length));
      }
      text += function_name.empty() ? "anonymous" : function_name;
      text += "(..) ";
      return text;
    }
    default:
      return std::string("Unknown");
  }
}

const char* type_name(napi_env env, napi_value value) {
  napi_valuetype type;
  if (napi_typeof(env, value, &type) != napi_ok) return "Unknown";
  switch (type) {
    case napi_undefined:
      return "Undefined";
    case napi_null:
      return "Null";
    case napi_boolean:
      return "Boolean";
    case napi_number:
      return "Number";
    case napi_string:
      return "String";
    case napi_symbol:
      return "Symbol";
    case napi_object:
      return "Object";
    case napi_function:
      return "Function";
    case napi_external:
      return "External";
    default:
      return "Unknown";
  }
}

Error conversion_failed(napi_status status, const char* native_kind) {
  return Error(status, std::string("Failed to convert native ") + native_kind + " to napi value");
}

}  // namespace

Result<std::string> string_from_js(napi_env env, napi_value value) {
  // Most arguments are short: one copy into a stack buffer, and only a long one asks its length.
  char buffer[512];
  std::size_t copied = 0;
  if (napi_get_value_string_utf8(env, value, buffer, sizeof buffer, &copied) == napi_ok &&
      copied + 4 < sizeof buffer) {
    return std::string(buffer, copied);
  }
  std::size_t length = 0;
  const napi_status status = napi_get_value_string_utf8(env, value, nullptr, 0, &length);
  if (status != napi_ok) {
    ZPD_TRY(std::string description, describe(env, value));
    return Error(status, "Failed to convert JavaScript value `" + description +
                             "` into native UTF-8 string (std::string)");
  }
  return read_string(env, value, length);
}

Result<std::uint32_t> u32_from_js(napi_env env, napi_value value) {
  std::uint32_t result = 0;
  const napi_status status = napi_get_value_uint32(env, value, &result);
  if (status != napi_ok) {
    return Error(status, std::string("Failed to convert napi value ") + type_name(env, value) +
                             " into native unsigned 32-bit integer (uint32_t)");
  }
  return result;
}

Result<napi_value> string_to_js(napi_env env, std::string_view text) {
  napi_value result;
  const napi_status s = napi_create_string_utf8(env, text.data(), text.size(), &result);
  if (s != napi_ok) return conversion_failed(s, "owned string (std::string)");
  return result;
}

Result<napi_value> text_to_js(napi_env env, const char* text) {
  napi_value result;
  const napi_status s = napi_create_string_utf8(env, text, NAPI_AUTO_LENGTH, &result);
  if (s != napi_ok) return conversion_failed(s, "borrowed text (const char*)");
  return result;
}

Result<napi_value> bool_to_js(napi_env env, bool value) {
  napi_value result;
  const napi_status s = napi_get_boolean(env, value, &result);
  if (s != napi_ok) return conversion_failed(s, "boolean (bool)");
  return result;
}

Result<napi_value> u16_to_js(napi_env env, std::uint16_t value) {
  napi_value result;
  const napi_status s = napi_create_uint32(env, value, &result);
  if (s != napi_ok) return conversion_failed(s, "unsigned 16-bit integer (uint16_t)");
  return result;
}

Result<napi_value> u32_to_js(napi_env env, std::uint32_t value) {
  napi_value result;
  const napi_status s = napi_create_uint32(env, value, &result);
  if (s != napi_ok) return conversion_failed(s, "unsigned 32-bit integer (uint32_t)");
  return result;
}

Result<napi_value> null_to_js(napi_env env) {
  napi_value result;
  const napi_status s = napi_get_null(env, &result);
  if (s != napi_ok) return conversion_failed(s, "optional (std::optional)");
  return result;
}

Result<napi_value> undefined_to_js(napi_env env) {
  napi_value result;
  ZPD_CHECK(napi_get_undefined(env, &result), "Failed to create napi undefined value");
  return result;
}

Result<napi_value> new_array(napi_env env, std::size_t length) {
  napi_value result;
  ZPD_CHECK(napi_create_array_with_length(env, length, &result), "Failed to create napi Array");
  return result;
}

Result<Unit> set_element(napi_env env, napi_value array, std::uint32_t index, napi_value value) {
  ZPD_CHECK(napi_set_element(env, array, index, value),
            "Failed to set element with index `" + std::to_string(index) + "`");
  return Unit{};
}

Result<napi_value> cached_function(napi_env env, napi_ref& slot, const char* source,
                                   napi_value argument) {
  napi_value function = nullptr;
  if (slot != nullptr) {
    ZPD_CHECK(napi_get_reference_value(env, slot, &function), "Failed to get reference value");
    if (function != nullptr) return function;
  }
  napi_value script, factory, global;
  ZPD_CHECK(napi_create_string_utf8(env, source, NAPI_AUTO_LENGTH, &script),
            "Failed to create a helper function");
  ZPD_CHECK(napi_run_script(env, script, &factory), "Failed to create a helper function");
  ZPD_CHECK(napi_get_global(env, &global), "Failed to get global object");
  ZPD_CHECK(napi_call_function(env, global, factory, argument != nullptr ? 1 : 0, &argument,
                               &function),
            "Failed to create a helper function");
  if (slot != nullptr) napi_delete_reference(env, slot);
  ZPD_CHECK(napi_create_reference(env, function, 1, &slot), "Failed to create a helper function");
  return function;
}

Result<napi_value> array_of(napi_env env, const napi_value* items, std::size_t count) {
  // Setting elements one call at a time costs more than the objects themselves; one call into
  // a function whose rest parameter is the array does it at once. Huge lists go element by
  // element, keeping the argument list small.
  constexpr std::size_t kMaxArguments = 4096;
  ThreadState* state = thread_state(env);
  if (count < 2 || count > kMaxArguments || state == nullptr) {
    ZPD_TRY(napi_value array, new_array(env, count));
    for (std::size_t i = 0; i < count; ++i) {
      ZPD_DO(set_element(env, array, static_cast<std::uint32_t>(i), items[i]));
    }
    return array;
  }
  ZPD_TRY(napi_value builder,
          cached_function(env, state->array_builder, "(function () { return (...items) => items; })",
                          nullptr));
  napi_value undefined, array;
  ZPD_CHECK(napi_get_undefined(env, &undefined), "Failed to create napi undefined value");
  ZPD_CHECK(napi_call_function(env, undefined, builder, count, items, &array),
            "Failed to create napi Array");
  return array;
}

Result<napi_value> new_object(napi_env env) {
  napi_value result;
  ZPD_CHECK(napi_create_object(env, &result), "Failed to create napi Object");
  return result;
}

Result<Unit> set_field(napi_env env, napi_value object, std::string_view key, napi_value value) {
  napi_value name;
  ZPD_CHECK(napi_create_string_utf8(env, key.data(), key.size(), &name),
            "Failed to create property key with `" + std::string(key) + "`");
  if (key == "__proto__") {
    // A plain set would call the prototype setter; define the own property instead.
    napi_property_descriptor descriptor{nullptr, name,    nullptr, nullptr,
                                        nullptr, value,   napi_default_jsproperty, nullptr};
    ZPD_CHECK(napi_define_properties(env, object, 1, &descriptor),
              "Failed to set property with field `" + std::string(key) + "`");
    return Unit{};
  }
  ZPD_CHECK(napi_set_property(env, object, name, value),
            "Failed to set property with field `" + std::string(key) + "`");
  return Unit{};
}

Result<napi_value> json_to_js(napi_env env, const utils::json::Value& value) {
  using Kind = utils::json::Value::Kind;
  napi_value result = nullptr;
  switch (value.kind()) {
    case Kind::Null:
      ZPD_CHECK(napi_get_null(env, &result), "Failed to create napi null value");
      return result;
    case Kind::Bool:
      return bool_to_js(env, value.as_bool());
    case Kind::Int: {
      const napi_status s = napi_create_int64(env, value.as_int(), &result);
      if (s != napi_ok) return conversion_failed(s, "signed 64-bit integer (int64_t)");
      return result;
    }
    case Kind::Uint: {
      const std::uint64_t u = value.as_uint();
      if (u <= static_cast<std::uint64_t>(INT64_MAX)) {
        const napi_status s = napi_create_int64(env, static_cast<std::int64_t>(u), &result);
        if (s != napi_ok) return conversion_failed(s, "signed 64-bit integer (int64_t)");
        return result;
      }
      char digits[24];
      const auto end = std::to_chars(digits, digits + sizeof digits, u).ptr;
      return string_to_js(env, std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
    case Kind::Double: {
      const napi_status s = napi_create_double(env, value.as_double(), &result);
      if (s != napi_ok) return conversion_failed(s, "64-bit floating-point number (double)");
      return result;
    }
    case Kind::String:
      return string_to_js(env, value.as_string());
    case Kind::Array: {
      const auto& items = value.as_array();
      ZPD_TRY(napi_value array, new_array(env, items.size()));
      for (std::size_t i = 0; i < items.size(); ++i) {
        ZPD_TRY(napi_value item, json_to_js(env, items[i]));
        ZPD_DO(set_element(env, array, static_cast<std::uint32_t>(i), item));
      }
      return array;
    }
    case Kind::Object: {
      ZPD_TRY(napi_value object, new_object(env));
      for (const auto& [key, member] : value.as_object()) {
        ZPD_TRY(napi_value item, json_to_js(env, member));
        ZPD_DO(set_field(env, object, key, item));
      }
      return object;
    }
  }
  return Error(Status::GenericFailure, "Unknown JSON value kind");
}

}  // namespace zelvo_project_detector::binding
