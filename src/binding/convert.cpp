/*
 * Moves values between JavaScript and native code through Node-API, reporting a failed call as an
 * Error inside a Result. Incoming strings and numbers are read by the host's own conversion, and a
 * refused value is named in the message. Outgoing lists and records are assembled from handles
 * that were converted beforehand. The JSON conversion builds on those pieces and works bottom-up,
 * because a container is made only once its members exist as handles. No handle scope is opened
 * here, so handles kept in vectors stay valid only as long as the caller's scope.
 */
#include "binding/convert.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "binding/helpers.h"
#include "binding/instance.h"

namespace zelvo_project_detector::binding {
namespace {

// `length` is the UTF-8 byte count without the terminator. Node-API also writes a NUL, hence the
// capacity of `length + 1`: that extra byte lands on the string's own terminator, where writing a
// zero is allowed.
Result<std::string> read_string(napi_env env, napi_value value, std::size_t length) {
  std::string text(length, '\0');
  std::size_t copied = 0;
  ZPD_CHECK(napi_get_value_string_utf8(env, value, text.data(), length + 1, &copied),
            "Failed to read JavaScript string");
  // Trims to what was really written, so no padding zeros remain if fewer bytes than `length`
  // arrive.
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
    // Coercing these primitives runs no user code and gives their usual text, such as `true` or
    // `1.5`.
    case napi_boolean:
    case napi_number: {
      napi_value text;
      ZPD_CHECK(napi_coerce_to_string(env, value, &text), "Failed to coerce napi value to string");
      std::size_t length = 0;
      ZPD_CHECK(napi_get_value_string_utf8(env, text, nullptr, 0, &length),
                "Failed to read string");
      return read_string(env, text, length);
    }
    // Objects are shown by their JSON text, so `{a: 1}` becomes `Object {"a":1}`. This can run
    // user code, for instance a toJSON method or a getter.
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
      // JSON.stringify may return undefined rather than a string, for instance when toJSON returns
      // undefined; reading that as a string would fail and hide the conversion error being
      // described.
      if (text_type != napi_string) return std::string("Object undefined");
      std::size_t length = 0;
      ZPD_CHECK(napi_get_value_string_utf8(env, text, nullptr, 0, &length),
                "Failed to read string");
      ZPD_TRY(std::string body, read_string(env, text, length));
      return "Object " + body;
    }
    case napi_function: {
      napi_value name;
      std::string text = "function ";
      ZPD_CHECK(napi_get_named_property(env, value, "name", &name), "Failed to get function name");
      // A function's `name` can be redefined to anything, for instance by a static member of a
      // class, so its type is checked before it is read. A non-string or empty name ends up as
      // `function anonymous(..) `.
      napi_valuetype name_type;
      ZPD_CHECK(napi_typeof(env, name, &name_type), "Failed to get type of napi value");
      std::string function_name;
      if (name_type == napi_string) {
        std::size_t length = 0;
        ZPD_CHECK(napi_get_value_string_utf8(env, name, nullptr, 0, &length),
                  "Failed to read string");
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

// Unlike describe, this looks only at the type: it runs no JavaScript, cannot fail, and returns a
// literal that needs no freeing.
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

// Tries the stack buffer first, then asks for the length and reads into an exact allocation. A
// value that is not a string fails both reads, and the status of the second goes into the error.
Result<std::string> string_from_js(napi_env env, napi_value value) {
  // Most arguments are short: one copy into a stack buffer, and only a long one asks its length.
  char buffer[512];
  std::size_t copied = 0;
  // The host cuts long text at a whole character, and a UTF-8 character has up to 4 bytes. Of the
  // 511 usable bytes a cut text therefore fills at least 508, so 507 or fewer prove that nothing
  // was lost. A text of exactly 508 bytes takes the slow path although it fits.
  if (napi_get_value_string_utf8(env, value, buffer, sizeof buffer, &copied) == napi_ok &&
      copied + 4 < sizeof buffer) {
    return std::string(buffer, copied);
  }
  std::size_t length = 0;
  const napi_status status = napi_get_value_string_utf8(env, value, nullptr, 0, &length);
  if (status != napi_ok) {
    // If describing the value itself fails, as when its toJSON throws, that error is returned
    // instead, so the pending exception is the one the caller sees.
    ZPD_TRY(std::string description, describe(env, value));
    return Error(status, "Failed to convert JavaScript value `" + description +
                             "` into native UTF-8 string (std::string)");
  }
  return read_string(env, value, length);
}

// Only a value that is not a number is refused. Other numbers are wrapped or truncated by the
// host, so -1 arrives as 4294967295 and 1.9 as 1; callers that care about the range must check it
// themselves.
Result<std::uint32_t> u32_from_js(napi_env env, napi_value value) {
  std::uint32_t result = 0;
  const napi_status status = napi_get_value_uint32(env, value, &result);
  if (status != napi_ok) {
    return Error(status, std::string("Failed to convert napi value ") + type_name(env, value) +
                             " into native unsigned 32-bit integer (uint32_t)");
  }
  return result;
}

// The size is passed explicitly, so the view needs no terminator and embedded NULs are kept.
Result<napi_value> string_to_js(napi_env env, std::string_view text) {
  napi_value result;
  const napi_status s = napi_create_string_utf8(env, text.data(), text.size(), &result);
  if (s != napi_ok) return conversion_failed(s, "owned string (std::string)");
  return result;
}

// The host finds the end by itself, so `text` must be NUL-terminated.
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

// The failure message speaks of an optional because null stands for an absent value here.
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

// The array starts with `length` holes, not values; array_of passes 0 and lets defining element 0
// raise the length to 1.
Result<napi_value> new_array(napi_env env, std::size_t length) {
  napi_value result;
  ZPD_CHECK(napi_create_array_with_length(env, length, &result), "Failed to create napi Array");
  return result;
}

// Picks one of three ways by `count`: define directly for 0 or 1, one helper call up to 4096, and
// Begin, Append and End beyond that. `items` is not read when `count` is 0.
Result<napi_value> array_of(napi_env env, const napi_value* items, std::size_t count) {
  // One call into a helper whose rest parameter is the array costs far less than setting the
  // elements one call at a time, and meets no setter. Huge lists go in chunks, keeping each
  // argument list small.
  constexpr std::size_t kMaxArguments = 4096;
  if (count <= 1) {
    // No call into JavaScript for the commonest lists: the element is defined, never set.
    ZPD_TRY(napi_value array, new_array(env, 0));
    if (count == 1) {
      napi_property_descriptor element{
          "0", nullptr, nullptr, nullptr, nullptr, items[0], napi_default_jsproperty, nullptr};
      ZPD_CHECK(napi_define_properties(env, array, 1, &element),
                "Failed to set element with index `0`");
    }
    return array;
  }
  if (count <= kMaxArguments) {
    ZPD_TRY(napi_value list, helper(env, Helper::List));
    return call_helper(env, list, count, items);
  }
  // All three helpers are fetched before Begin runs, so a missing one fails before any list is
  // started.
  ZPD_TRY(napi_value begin, helper(env, Helper::Begin));
  ZPD_TRY(napi_value append, helper(env, Helper::Append));
  ZPD_TRY(napi_value end, helper(env, Helper::End));
  ZPD_TRY(napi_value array, call_helper(env, begin, 0, nullptr));
  std::vector<napi_value> chunk;
  // One slot more than a full chunk, because the array itself travels as the first argument of
  // each Append call.
  chunk.reserve(kMaxArguments + 1);
  for (std::size_t at = 0; at < count; at += kMaxArguments) {
    // The last chunk takes what is left: 10000 items go as 4096, 4096 and 1808.
    const std::size_t n = std::min(kMaxArguments, count - at);
    chunk.assign(1, array);
    chunk.insert(chunk.end(), items + at, items + at + n);
    ZPD_DO(call_helper(env, append, chunk.size(), chunk.data()));
  }
  // The list handed out is what End returns, not the handle that Begin gave.
  return call_helper(env, end, 1, &array);
}

Result<napi_value> new_object(napi_env env) {
  napi_value result;
  ZPD_CHECK(napi_create_object(env, &result), "Failed to create napi Object");
  return result;
}

Result<Unit> set_fields(napi_env env, napi_value object, const Field* fields, std::size_t count) {
  // Own data properties, defined in one call: no setter on Object.prototype runs, and
  // "__proto__" stays an ordinary key.
  std::vector<napi_property_descriptor> descriptors(count);
  for (std::size_t i = 0; i < count; ++i) {
    napi_value name;
    // Keys are string views without a guaranteed terminator, so each is made into a JavaScript
    // string by length instead of using the descriptor's C-string name.
    ZPD_CHECK(napi_create_string_utf8(env, fields[i].key.data(), fields[i].key.size(), &name),
              "Failed to create property key with `" + std::string(fields[i].key) + "`");
    descriptors[i] = napi_property_descriptor{
        nullptr, name, nullptr, nullptr, nullptr, fields[i].value, napi_default_jsproperty,
        nullptr};
  }
  if (napi_status s = napi_define_properties(env, object, count, descriptors.data());
      s != napi_ok) {
    // All fields are defined by one call, so a failure cannot be tied to a particular one and the
    // message names the first. An empty list has no first field to read.
    const std::string key = count == 0 ? std::string() : std::string(fields[0].key);
    return Error(s, "Failed to set property with field `" + key + "`");
  }
  return Unit{};
}

namespace {

using utils::json::Value;

// A scalar JSON value as a JavaScript value.
Result<napi_value> scalar_to_js(napi_env env, const Value& value) {
  using Kind = Value::Kind;
  napi_value result = nullptr;
  switch (value.kind()) {
    case Kind::Null:
      ZPD_CHECK(napi_get_null(env, &result), "Failed to create napi null value");
      return result;
    case Kind::Bool:
      return bool_to_js(env, value.as_bool());
    case Kind::Int: {
      // The result is a JavaScript number, exact only up to 2^53 in magnitude: 9007199254740993
      // becomes 9007199254740992.
      const napi_status s = napi_create_int64(env, value.as_int(), &result);
      if (s != napi_ok) return conversion_failed(s, "signed 64-bit integer (int64_t)");
      return result;
    }
    case Kind::Uint: {
      const std::uint64_t u = value.as_uint();
      // 9223372036854775807 still becomes a number, while 9223372036854775808 no longer fits
      // int64_t and goes out as decimal text.
      if (u <= static_cast<std::uint64_t>(INT64_MAX)) {
        const napi_status s = napi_create_int64(env, static_cast<std::int64_t>(u), &result);
        if (s != napi_ok) return conversion_failed(s, "signed 64-bit integer (int64_t)");
        return result;
      }
      // The largest 64-bit value has 20 digits, so to_chars cannot run out of room and its error
      // code needs no check.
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
    // json_to_js sends containers to frames and never here; reaching this point yields the error
    // below.
    case Kind::Array:
    case Kind::Object:
      break;
  }
  return Error(Status::GenericFailure, "Unknown JSON value kind");
}

bool is_container(const Value& value) {
  return value.kind() == Value::Kind::Array || value.kind() == Value::Kind::Object;
}

// Valid only for containers: whatever is not an array is read as an object.
std::size_t size_of(const Value& value) {
  return value.kind() == Value::Kind::Array ? value.as_array().size() : value.as_object().size();
}

// One array or object being converted, with its members converted so far.
struct Frame {
  // Borrowed, like the key views below, so the source value must outlive the conversion.
  const Value* value;
  // Index of the next member to visit; it already points past a child container that is still
  // being converted.
  std::size_t next = 0;
  std::vector<napi_value> items;
  std::vector<std::string_view> keys;  // objects only
};

// The JavaScript container of a frame whose members are all converted.
Result<napi_value> finish_frame(napi_env env, Frame& frame) {
  // By now each key has its item at the same index, which the pairing below relies on.
  if (frame.value->kind() == Value::Kind::Array) {
    return array_of(env, frame.items.data(), frame.items.size());
  }
  ZPD_TRY(napi_value object, new_object(env));
  std::vector<Field> fields(frame.items.size());
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i] = Field{frame.keys[i], frame.items[i]};
  ZPD_DO(set_fields(env, object, fields.data(), fields.size()));
  return object;
}

}  // namespace

// Converts depth first. For `{"a":[1,2],"b":3}` the object frame notes key a and pushes an array
// frame; that frame collects 1 and 2, is finished and popped, and its handle becomes the object's
// first item. Then b adds 3 and the object is finished.
Result<napi_value> json_to_js(napi_env env, const Value& value) {
  if (!is_container(value)) return scalar_to_js(env, value);
  // An explicit stack instead of recursion: the native stack stays bounded whatever the
  // nesting, also in a worker called deep below its stack limit.
  std::vector<Frame> stack;
  stack.push_back(Frame{&value, 0, {}, {}});
  for (;;) {
    Frame& top = stack.back();
    // Also true at once for an empty container, which is finished without visiting anything.
    if (top.next == size_of(*top.value)) {
      // Must come before the pop, which destroys the frame `top` refers to. The finished handle
      // then goes to the new top, the parent.
      ZPD_TRY(napi_value done, finish_frame(env, top));
      stack.pop_back();
      if (stack.empty()) return done;
      stack.back().items.push_back(done);
      continue;
    }
    const Value* member;
    if (top.value->kind() == Value::Kind::Array) {
      member = &top.value->as_array()[top.next];
    } else {
      const auto& entry = top.value->as_object()[top.next];
      top.keys.push_back(entry.first);
      member = &entry.second;
    }
    // Advanced before a child is pushed, since the push may move the frames and leave `top`
    // dangling. It also makes the parent resume after the child.
    ++top.next;
    if (is_container(*member)) {
      stack.push_back(Frame{member, 0, {}, {}});
      continue;
    }
    ZPD_TRY(napi_value item, scalar_to_js(env, *member));
    top.items.push_back(item);
  }
}

}  // namespace zelvo_project_detector::binding
