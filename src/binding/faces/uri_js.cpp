// The JavaScript face of Uri. Uri objects are made often (every getUri, every parse), so they
// are plain JavaScript objects made by the class's script: each holds its serialization, its
// file-system path and its component positions, and the accessors slice the serialization
// without entering native code. The static methods are written in the script too, so that
// Uri.parse is one call from JavaScript into native code and back, never from native code into
// JavaScript. Positions cross through one Int32Array the script shares with the native side,
// which rebuilds the native value from them when dirname or isEqual needs it.
#include "binding/faces/uri_js.h"

#include "binding/convert.h"
#include "binding/helpers.h"

namespace zelvo_project_detector::binding {

namespace {
using utils::uri::HostKind;
using utils::uri::Uri;
using utils::uri::Url;

// The numbers of one Uri, in the Int32Array shared with the script; absent positions and ports
// are -1.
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
  kShape,       // host kind, plus 16 when the path is opaque
  kHrefUnits,   // where the serialization ends in the text handed to the script
  kOther = 16,  // the second Uri's numbers, for isEqual
};
// The class script below reads and writes these slots by number (0 to 12, 13, 16, 32 in all).
static_assert(kSchemeEnd == 0 && kShape == 12 && kHrefUnits == 13 && kOther == 16,
              "the slots the class script uses by number");

constexpr char kScript[] = R"js((function (prototype, fail, natives) {
  'use strict';
  const failArgument = natives.failArgument, parseText = natives.parse, fileText = natives.file;
  const dirnameText = natives.dirname, equal = natives.equal;
  const create = Object.create;
  const uncurry = Function.prototype.bind.bind(Function.prototype.call);
  const slice = uncurry(String.prototype.slice);
  const lastIndexOf = uncurry(String.prototype.lastIndexOf);
  const codeAt = uncurry(String.prototype.charCodeAt);
  const needed = [create, String.prototype.slice, String.prototype.lastIndexOf,
    String.prototype.charCodeAt, failArgument, parseText, fileText, dirnameText, equal];
  for (let i = 0; i < needed.length; i++) {
    if (typeof needed[i] !== 'function') throw new TypeError('a built-in is missing');
  }
  // Two Uris' numbers (at 0 and at 16); slot 13 is where the serialization ends in the text the
  // native side hands over (serialization, then file-system path).
  const numbers = new Int32Array(32);
  // The base hands back the object it is given, so the derived class's private fields land on
  // an object made with the class's own prototype.
  class Stamp {
    constructor(object) {
      return object;
    }
  }
  let is, put;
  class Uri extends Stamp {
    #h; #f; #se; #us; #ue; #ps; #pe; #hs; #he; #port; #pa; #pz; #q; #fr; #shape;
    constructor(text) {
      super(create(prototype));
      const n = numbers, cut = n[13];
      if (cut === text.length) {
        this.#h = text;
        this.#f = '';
      } else {
        this.#h = slice(text, 0, cut);
        this.#f = slice(text, cut);
      }
      this.#se = n[0]; this.#us = n[1]; this.#ue = n[2]; this.#ps = n[3]; this.#pe = n[4];
      this.#hs = n[5]; this.#he = n[6]; this.#port = n[7]; this.#pa = n[8]; this.#pz = n[9];
      this.#q = n[10]; this.#fr = n[11]; this.#shape = n[12];
    }
    static {
      is = (value) => typeof value === 'object' && value !== null && #h in value;
      // Leaves the numbers of a Uri object at `at`; returns its serialization.
      put = (uri, at) => {
        const n = numbers;
        n[at] = uri.#se; n[at + 1] = uri.#us; n[at + 2] = uri.#ue; n[at + 3] = uri.#ps;
        n[at + 4] = uri.#pe; n[at + 5] = uri.#hs; n[at + 6] = uri.#he; n[at + 7] = uri.#port;
        n[at + 8] = uri.#pa; n[at + 9] = uri.#pz; n[at + 10] = uri.#q; n[at + 11] = uri.#fr;
        n[at + 12] = uri.#shape;
        return uri.#h;
      };
    }
    static basename(uri) {
      if (!is(uri)) failArgument();
      const h = uri.#h, from = uri.#pa, to = uri.#pz;
      if (from === to || codeAt(h, from) !== 47) return '';
      return slice(h, lastIndexOf(h, '/', to - 1) + 1, to);
    }
    static dirname(uri) {
      if (!is(uri)) failArgument();
      return new Uri(dirnameText(put(uri, 0)));
    }
    static file(path) { return new Uri(fileText(path)); }
    static parse(value) { return new Uri(parseText(value)); }
    fragment() { if (!is(this)) fail(); const f = this.#fr; return f < 0 ? '' : slice(this.#h, f + 1); }
    fsPath() { if (!is(this)) fail(); return this.#f; }
    host() { if (!is(this)) fail(); return slice(this.#h, this.#hs, this.#he); }
    isEqual(other) {
      if (!is(this)) fail();
      if (!is(other)) failArgument();
      put(other, 16);
      return equal(put(this, 0), other.#h);
    }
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
  const make = (text) => new Uri(text);
  return [make, Uri.prototype, Uri, numbers];
}))js";

// Keeps the numbers the script shares with the native side.
Result<Unit> installed(napi_env env, napi_value script_result) {
  napi_value numbers;
  ZPD_CHECK(napi_get_element(env, script_result, 3, &numbers),
            "Failed to create a helper function");
  napi_typedarray_type type;
  std::size_t length = 0;
  void* data = nullptr;
  ZPD_CHECK(napi_get_typedarray_info(env, numbers, &type, &length, &data, nullptr, nullptr),
            "Failed to create a helper function");
  if (type != napi_int32_array || length != 2 * kOther) {
    return Error(Status::GenericFailure, "Failed to create a helper function");
  }
  // The script's closures keep the array, and with it `data`, alive.
  thread_state(env)->uri_numbers = static_cast<std::int32_t*>(data);
  return Unit{};
}

Result<std::int32_t*> numbers(napi_env env) {
  ThreadState* state = thread_state(env);
  if (state == nullptr || state->uri_numbers == nullptr) {
    return Error(Status::GenericFailure, "Failed to get a helper function");
  }
  return state->uri_numbers;
}

std::int32_t optional_position(const std::optional<std::uint32_t>& position) {
  return position ? static_cast<std::int32_t>(*position) : -1;
}

std::optional<std::uint32_t> position_or_none(std::int32_t value) {
  if (value < 0) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// UTF-16 code units of valid UTF-8 (a serialization is ASCII, so this is its length).
std::int32_t utf16_units(std::string_view text) {
  std::int32_t units = 0;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    units += (b & 0xC0) != 0x80;
    units += b >= 0xF0;
  }
  return units;
}

// The text the script makes a Uri object from: serialization then file-system path, with the
// numbers written at 0.
Result<napi_value> uri_text(napi_env env, const Uri& uri) {
  ZPD_TRY(std::int32_t * n, numbers(env));
  const Url& url = uri.url();
  const std::string& fs_path = uri.fs_path();
  napi_value text;
  napi_status made;
  if (fs_path.empty()) {
    made = napi_create_string_utf8(env, url.href.data(), url.href.size(), &text);
  } else {
    std::string joined;
    joined.reserve(url.href.size() + fs_path.size());
    joined.append(url.href).append(fs_path);
    made = napi_create_string_utf8(env, joined.data(), joined.size(), &text);
  }
  if (made != napi_ok) {
    return Error(made, "Failed to convert native owned string (std::string) to napi value");
  }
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
  n[kHrefUnits] = utf16_units(url.href);
  return text;
}

// The native value of the Uri object whose serialization is `href` and whose numbers the script
// left at `at`.
Result<Uri> uri_at(napi_env env, napi_value href, std::size_t at) {
  ZPD_TRY(std::int32_t * all, numbers(env));
  const std::int32_t* n = all + at;
  Url url;
  ZPD_TRY(url.href, string_from_js(env, href));
  const auto pos = [n](Slot slot) { return static_cast<std::uint32_t>(n[slot]); };
  url.scheme_end = pos(kSchemeEnd);
  url.username_start = pos(kUsernameStart);
  url.username_end = pos(kUsernameEnd);
  url.password_start = pos(kPasswordStart);
  url.password_end = pos(kPasswordEnd);
  url.host_start = pos(kHostStart);
  url.host_end = pos(kHostEnd);
  if (n[kPort] >= 0) url.port = static_cast<std::uint16_t>(n[kPort]);
  url.path_start = pos(kPathStart);
  url.path_end = pos(kPathEnd);
  url.query_start = position_or_none(n[kQueryStart]);
  url.fragment_start = position_or_none(n[kFragmentStart]);
  url.host_kind = static_cast<HostKind>(n[kShape] & 15);
  url.opaque_path = (n[kShape] & 16) != 0;
  return Uri::from_url(std::move(url));
}

}  // namespace

const ClassInfo kUriClass{ClassId::Uri, "Uri", "zelvo_project_detector::utils::uri::Uri", false,
                          nullptr};

Result<napi_value> uri_to_js(napi_env env, Uri uri) {
  ZPD_TRY(napi_value maker, maker_of(env, kUriClass));
  ZPD_TRY(napi_value text, uri_text(env, uri));
  return call_helper(env, maker, 1, &text);
}

Result<napi_value> uris_to_js(napi_env env, std::vector<Uri> uris) {
  std::vector<napi_value> items(uris.size());
  for (std::size_t i = 0; i < uris.size(); ++i) {
    ZPD_TRY(items[i], uri_to_js(env, std::move(uris[i])));
  }
  return array_of(env, items.data(), items.size());
}

namespace {

// The native helpers of the script: each hands back the text of a new Uri object, its numbers
// left at 0.
Result<napi_value> parse(napi_env env, const Args<1>& args) {
  ZPD_TRY(std::string text, string_from_js(env, args.at[0]));
  return uri_text(env, Uri::parse(text));
}

Result<napi_value> file(napi_env env, const Args<1>& args) {
  ZPD_TRY(std::string path, string_from_js(env, args.at[0]));
  return uri_text(env, Uri::from_file_path(path));
}

Result<napi_value> dirname(napi_env env, const Args<1>& args) {
  ZPD_TRY(Uri uri, uri_at(env, args.at[0], 0));
  return uri_text(env, uri.dirname());
}

// Whether the Uri objects with serializations (this, other) and numbers at 0 and at 16 are equal.
Result<napi_value> equal(napi_env env, const Args<2>& args) {
  ZPD_TRY(Uri uri, uri_at(env, args.at[0], 0));
  ZPD_TRY(Uri other, uri_at(env, args.at[1], kOther));
  return bool_to_js(env, uri.is_equal(other));
}

Result<napi_value> fail_argument(napi_env, const Args<0>&) {
  return Error(Status::InvalidArg, "Failed to recover `Uri` type from napi value");
}

constexpr MethodDef kNatives[] = {
    {"dirname", &static_method<1, dirname>, true},
    {"equal", &static_method<2, equal>, true},
    {"failArgument", &static_method<0, fail_argument>, true},
    {"file", &static_method<1, file>, true},
    {"parse", &static_method<1, parse>, true},
};

constexpr MethodDef kUriRows[] = {
    scripted_static("basename"),
    scripted_static("dirname"),
    scripted_static("file"),
    scripted("fragment"),
    scripted("fsPath"),
    scripted("host"),
    scripted("isEqual"),
    scripted_static("parse"),
    scripted("password"),
    scripted("path"),
    scripted("port"),
    scripted("query"),
    scripted("scheme"),
    scripted("toString"),
    scripted("username"),
};

}  // namespace

ZPD_SCRIPTED_CLASS_FACE(kUriFace, kUriClass, kUriRows, kScript, &installed, kNatives,
                        std::size(kNatives));

}  // namespace zelvo_project_detector::binding
