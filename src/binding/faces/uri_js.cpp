// The JavaScript face of Uri. Uri objects are made often (every getUri, every parse), so they
// are plain JavaScript objects made by the class's script: each holds its serialization, its
// file-system path and its component positions, and the accessors slice the serialization
// without entering native code. The native side hands positions over through one Int32Array
// the script shares with it, and rebuilds the native value from them when a static method or
// isEqual needs it.
#include "binding/faces/uri_js.h"

#include "binding/convert.h"
#include "binding/helpers.h"

namespace zelvo_project_detector::binding {

namespace {
using utils::uri::HostKind;
using utils::uri::Uri;
using utils::uri::Url;

// The numbers of one Uri, in the shared Int32Array; absent positions and ports are -1.
enum Slot : std::uint8_t {
  kSchemeEnd,
  kUsernameStart,
  kUsernameEnd,
  kPasswordStart,
  kPasswordEnd,
  kHostStart,
  kHostEnd,
  kPort,
  kPathStart,
  kPathEnd,
  kQueryStart,
  kFragmentStart,
  kShape,  // host kind, plus 16 when the path is opaque
  kSlots,
};

constexpr char kScript[] = R"js((function (prototype, fail) {
  'use strict';
  const create = Object.create;
  const uncurry = Function.prototype.bind.bind(Function.prototype.call);
  const slice = uncurry(String.prototype.slice);
  const numbers = new Int32Array(13);
  // The base hands back the object it is given, so the derived class's private fields land on
  // an object made with the class's own prototype.
  class Stamp {
    constructor(object) {
      return object;
    }
  }
  let is, read;
  class Uri extends Stamp {
    #h; #f; #se; #us; #ue; #ps; #pe; #hs; #he; #port; #pa; #pz; #q; #fr; #shape;
    constructor(href, fsPath) {
      super(create(prototype));
      const n = numbers;
      this.#h = href;
      this.#f = fsPath;
      this.#se = n[0]; this.#us = n[1]; this.#ue = n[2]; this.#ps = n[3]; this.#pe = n[4];
      this.#hs = n[5]; this.#he = n[6]; this.#port = n[7]; this.#pa = n[8]; this.#pz = n[9];
      this.#q = n[10]; this.#fr = n[11]; this.#shape = n[12];
    }
    static {
      is = (value) => typeof value === 'object' && value !== null && #h in value;
      // The serialization of a Uri object, its numbers left in `numbers`; undefined for any
      // other value.
      read = (value) => {
        if (!is(value)) return undefined;
        const n = numbers;
        n[0] = value.#se; n[1] = value.#us; n[2] = value.#ue; n[3] = value.#ps; n[4] = value.#pe;
        n[5] = value.#hs; n[6] = value.#he; n[7] = value.#port; n[8] = value.#pa; n[9] = value.#pz;
        n[10] = value.#q; n[11] = value.#fr; n[12] = value.#shape;
        return value.#h;
      };
    }
    fragment() { if (!is(this)) fail(); const f = this.#fr; return f < 0 ? '' : slice(this.#h, f + 1); }
    fsPath() { if (!is(this)) fail(); return this.#f; }
    host() { if (!is(this)) fail(); return slice(this.#h, this.#hs, this.#he); }
    password() { if (!is(this)) fail(); return slice(this.#h, this.#ps, this.#pe); }
    path() { if (!is(this)) fail(); return slice(this.#h, this.#pa, this.#pz); }
    port() { if (!is(this)) fail(); const p = this.#port; return p < 0 ? 0 : p; }
    query() {
      if (!is(this)) fail();
      const q = this.#q;
      if (q < 0) return '';
      const f = this.#fr;
      return slice(this.#h, q + 1, f < 0 ? this.#h.length : f);
    }
    scheme() { if (!is(this)) fail(); return slice(this.#h, 0, this.#se); }
    toString() { if (!is(this)) fail(); return this.#h; }
    username() { if (!is(this)) fail(); return slice(this.#h, this.#us, this.#ue); }
  }
  const make = (href, fsPath) => new Uri(href, fsPath);
  return [make, Uri.prototype, read, numbers];
}))js";

// Keeps the reader and the shared numbers of this thread's script.
Result<Unit> installed(napi_env env, napi_value script_result) {
  ThreadState* state = thread_state(env);
  napi_value reader, numbers;
  ZPD_CHECK(napi_get_element(env, script_result, 2, &reader), "Failed to create a helper function");
  ZPD_CHECK(napi_get_element(env, script_result, 3, &numbers),
            "Failed to create a helper function");
  napi_typedarray_type type;
  std::size_t length = 0;
  void* data = nullptr;
  ZPD_CHECK(napi_get_typedarray_info(env, numbers, &type, &length, &data, nullptr, nullptr),
            "Failed to create a helper function");
  if (type != napi_int32_array || length != kSlots) {
    return Error(Status::GenericFailure, "Failed to create a helper function");
  }
  if (state->uri_reader != nullptr) napi_delete_reference(env, state->uri_reader);
  state->uri_reader = nullptr;
  // The reader's closure keeps the array, and with it `data`, alive.
  ZPD_CHECK(napi_create_reference(env, reader, 1, &state->uri_reader),
            "Failed to create a helper function");
  state->uri_numbers = static_cast<std::int32_t*>(data);
  return Unit{};
}

std::int32_t optional_position(const std::optional<std::uint32_t>& position) {
  return position ? static_cast<std::int32_t>(*position) : -1;
}

std::optional<std::uint32_t> position_or_none(std::int32_t value) {
  if (value < 0) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// A Uri object's native value, or nullopt when `value` is not a Uri object of this thread.
Result<std::optional<Uri>> uri_from_js(napi_env env, napi_value value) {
  ThreadState* state = thread_state(env);
  if (state == nullptr || state->uri_reader == nullptr || state->uri_numbers == nullptr) {
    return Error(Status::GenericFailure, "Failed to get a helper function");
  }
  napi_value reader, href;
  ZPD_CHECK(napi_get_reference_value(env, state->uri_reader, &reader),
            "Failed to get a helper function");
  ZPD_TRY(href, call_helper(env, reader, 1, &value));
  napi_valuetype type;
  ZPD_CHECK(napi_typeof(env, href, &type), "Failed to get type of napi value");
  if (type != napi_string) return std::optional<Uri>();
  Url url;
  ZPD_TRY(url.href, string_from_js(env, href));
  const std::int32_t* n = state->uri_numbers;
  const auto at = [n](Slot slot) { return static_cast<std::uint32_t>(n[slot]); };
  url.scheme_end = at(kSchemeEnd);
  url.username_start = at(kUsernameStart);
  url.username_end = at(kUsernameEnd);
  url.password_start = at(kPasswordStart);
  url.password_end = at(kPasswordEnd);
  url.host_start = at(kHostStart);
  url.host_end = at(kHostEnd);
  if (n[kPort] >= 0) url.port = static_cast<std::uint16_t>(n[kPort]);
  url.path_start = at(kPathStart);
  url.path_end = at(kPathEnd);
  url.query_start = position_or_none(n[kQueryStart]);
  url.fragment_start = position_or_none(n[kFragmentStart]);
  url.host_kind = static_cast<HostKind>(n[kShape] & 15);
  url.opaque_path = (n[kShape] & 16) != 0;
  return std::optional<Uri>(Uri::from_url(std::move(url)));
}

Error not_a_uri() {
  return Error(Status::InvalidArg, "Failed to recover `Uri` type from napi value");
}

Result<Uri> uri_argument(napi_env env, napi_value value) {
  ZPD_TRY(std::optional<Uri> uri, uri_from_js(env, value));
  if (!uri) return not_a_uri();
  return std::move(*uri);
}

}  // namespace

const ClassInfo kUriClass{ClassId::Uri, "Uri", "zelvo_project_detector::utils::uri::Uri", false,
                          nullptr};

Result<napi_value> uri_to_js(napi_env env, Uri uri) {
  ZPD_TRY(napi_value maker, maker_of(env, kUriClass));
  std::int32_t* n = thread_state(env)->uri_numbers;
  if (n == nullptr) return Error(Status::GenericFailure, "Failed to get a helper function");
  const Url& url = uri.url();
  napi_value argv[2];
  const napi_status made =
      is_ascii(url.href)
          ? napi_create_string_latin1(env, url.href.data(), url.href.size(), &argv[0])
          : napi_create_string_utf8(env, url.href.data(), url.href.size(), &argv[0]);
  if (made != napi_ok) {
    return Error(made, "Failed to convert native owned string (std::string) to napi value");
  }
  ZPD_TRY(argv[1], string_to_js(env, uri.fs_path()));
  // Written last: nothing else runs between here and the maker reading them.
  n[kSchemeEnd] = static_cast<std::int32_t>(url.scheme_end);
  n[kUsernameStart] = static_cast<std::int32_t>(url.username_start);
  n[kUsernameEnd] = static_cast<std::int32_t>(url.username_end);
  n[kPasswordStart] = static_cast<std::int32_t>(url.password_start);
  n[kPasswordEnd] = static_cast<std::int32_t>(url.password_end);
  n[kHostStart] = static_cast<std::int32_t>(url.host_start);
  n[kHostEnd] = static_cast<std::int32_t>(url.host_end);
  n[kPort] = url.port ? static_cast<std::int32_t>(*url.port) : -1;
  n[kPathStart] = static_cast<std::int32_t>(url.path_start);
  n[kPathEnd] = static_cast<std::int32_t>(url.path_end);
  n[kQueryStart] = optional_position(url.query_start);
  n[kFragmentStart] = optional_position(url.fragment_start);
  n[kShape] = static_cast<std::int32_t>(url.host_kind) | (url.opaque_path ? 16 : 0);
  return call_helper(env, maker, 2, argv);
}

Result<napi_value> uris_to_js(napi_env env, std::vector<Uri> uris) {
  std::vector<napi_value> items(uris.size());
  for (std::size_t i = 0; i < uris.size(); ++i) {
    ZPD_TRY(items[i], uri_to_js(env, std::move(uris[i])));
  }
  return array_of(env, items.data(), items.size());
}

namespace {

Result<napi_value> parse(napi_env env, const Args<1>& args) {
  ZPD_TRY(std::string text, string_from_js(env, args.at[0]));
  return uri_to_js(env, Uri::parse(text));
}

Result<napi_value> file(napi_env env, const Args<1>& args) {
  ZPD_TRY(std::string path, string_from_js(env, args.at[0]));
  return uri_to_js(env, Uri::from_file_path(path));
}

Result<napi_value> basename(napi_env env, const Args<1>& args) {
  ZPD_TRY(Uri uri, uri_argument(env, args.at[0]));
  return string_to_js(env, uri.basename());
}

Result<napi_value> dirname(napi_env env, const Args<1>& args) {
  ZPD_TRY(Uri uri, uri_argument(env, args.at[0]));
  return uri_to_js(env, uri.dirname());
}

napi_value is_equal(napi_env env, napi_callback_info info) {
  auto args = read_args<1>(env, info);
  if (!args.ok()) return finish(env, args.error());
  Result<std::optional<Uri>> self = uri_from_js(env, args.value().self);
  if (!self.ok()) return finish(env, self.error());
  if (!self.value()) {
    throw_foreign_this(env, kUriClass);
    return nullptr;
  }
  Result<Uri> other = uri_argument(env, args.value().at[0]);
  if (!other.ok()) return finish(env, other.error());
  return finish(env, bool_to_js(env, self.value()->is_equal(other.value())));
}

constexpr MethodDef kUriRows[] = {
    {"basename", &static_method<1, basename>, true},
    {"dirname", &static_method<1, dirname>, true},
    {"file", &static_method<1, file>, true},
    scripted("fragment"),
    scripted("fsPath"),
    scripted("host"),
    {"isEqual", &is_equal, false},
    {"parse", &static_method<1, parse>, true},
    scripted("password"),
    scripted("path"),
    scripted("port"),
    scripted("query"),
    scripted("scheme"),
    scripted("toString"),
    scripted("username"),
};

}  // namespace

ZPD_SCRIPTED_CLASS_FACE(kUriFace, kUriClass, kUriRows, kScript, &installed);

}  // namespace zelvo_project_detector::binding
