// The JavaScript face of ElementJsonFileReference. A search can find tens of thousands of
// entries, so its objects are plain JavaScript objects with the class's prototype, made in one
// call by the class's script; they share one string holding every text of the search and one
// Uint32Array of positions. No native object is wrapped per entry: an entry holds its file's
// JavaScript object and is collected like any other object once unreachable.
#include <cstring>

#include "binding/helpers.h"
#include "binding/typed.h"
#include "references/element_json_file_reference/element_json_file_reference.h"

namespace zelvo_project_detector::binding {
namespace {
using references::element_json_file_reference::PackedReferences;
}  // namespace

const ClassInfo kElementJsonFileReferenceClass{
    ClassId::ElementJsonFileReference, "ElementJsonFileReference",
    "zelvo_project_detector::references::element_json_file_reference::ElementJsonFileReference",
    false, nullptr};

namespace {

// Rows of PackedReferences: name start, name end, value start, value end (characters in the
// file), then where the type, the name and the value begin in the shared text. A value runs to
// the next row's name, the last one to the end of the text. A table is [file, text, rows].
constexpr char kScript[] = R"js((function (prototype, fail) {
  'use strict';
  const create = Object.create;
  const setPrototypeOf = Object.setPrototypeOf;
  const ArrayPrototype = Array.prototype;
  const uncurry = Function.prototype.bind.bind(Function.prototype.call);
  const slice = uncurry(String.prototype.slice);
  const codeAt = uncurry(String.prototype.charCodeAt);
  const needed = [create, setPrototypeOf, String.prototype.slice, String.prototype.charCodeAt];
  for (let i = 0; i < needed.length; i++) {
    if (typeof needed[i] !== 'function') throw new TypeError('a built-in is missing');
  }
  const COLUMNS = 8;
  // The base hands back the object it is given, so the derived class's private fields land on
  // an object made with the class's own prototype.
  class Stamp {
    constructor(object) {
      return object;
    }
  }
  // One leading and one trailing double quote off, each end tested on its own.
  const strip = (text, from, to) => {
    if (from < to && codeAt(text, from) === 34) from++;
    if (from < to && codeAt(text, to - 1) === 34) to--;
    return slice(text, from, to);
  };
  let is;
  class Reference extends Stamp {
    #t;
    #i;
    constructor(table, row) {
      super(create(prototype));
      this.#t = table;
      this.#i = row;
    }
    static {
      is = (value) => typeof value === 'object' && value !== null && #t in value;
    }
    #valueTo() {
      const rows = this.#t[2], next = this.#i + COLUMNS;
      return next < rows.length ? rows[next + 6] : this.#t[1].length;
    }
    getElementJsonFile() { if (!is(this)) fail(); return this.#t[0]; }
    #type() { const r = this.#t[2], i = this.#i; return strip(this.#t[1], r[i + 4], r[i + 5]); }
    #name() { const r = this.#t[2], i = this.#i; return strip(this.#t[1], r[i + 6], r[i + 7]); }
    getElementType() { if (!is(this)) fail(); return this.#type(); }
    getFullElementType() { if (!is(this)) fail(); const r = this.#t[2], i = this.#i; return slice(this.#t[1], r[i + 4], r[i + 5]); }
    getNameEnd() { if (!is(this)) fail(); return this.#t[2][this.#i + 1]; }
    getNameFullText() { if (!is(this)) fail(); const r = this.#t[2], i = this.#i; return slice(this.#t[1], r[i + 6], r[i + 7]); }
    getNameStart() { if (!is(this)) fail(); return this.#t[2][this.#i]; }
    getNameText() { if (!is(this)) fail(); return this.#name(); }
    getValueEnd() { if (!is(this)) fail(); return this.#t[2][this.#i + 3]; }
    getValueFullText() { if (!is(this)) fail(); return slice(this.#t[1], this.#t[2][this.#i + 7], this.#valueTo()); }
    getValueStart() { if (!is(this)) fail(); return this.#t[2][this.#i + 2]; }
    getValueText() { if (!is(this)) fail(); return strip(this.#t[1], this.#t[2][this.#i + 7], this.#valueTo()); }
    toEtsFormat() { if (!is(this)) fail(); return 'app.' + this.#type() + '.' + this.#name(); }
    toJsonFormat() { if (!is(this)) fail(); return '$' + this.#type() + ':' + this.#name(); }
  }
  const make = (file, text, rows) => {
    const table = [file, text, rows];
    const list = setPrototypeOf([], null);
    for (let i = 0, n = 0; i < rows.length; i += COLUMNS) list[n++] = new Reference(table, i);
    return setPrototypeOf(list, ArrayPrototype);
  };
  return [make, Reference.prototype, null];
}))js";

Result<napi_value> rows_to_js(napi_env env, const std::vector<std::uint32_t>& rows) {
  void* data = nullptr;
  napi_value buffer, array;
  const std::size_t bytes = rows.size() * sizeof(std::uint32_t);
  ZPD_CHECK(napi_create_arraybuffer(env, bytes, &data, &buffer), "Failed to create napi Array");
  if (bytes != 0) std::memcpy(data, rows.data(), bytes);
  ZPD_CHECK(napi_create_typedarray(env, napi_uint32_array, rows.size(), buffer, 0, &array),
            "Failed to create napi Array");
  return array;
}

Result<napi_value> find_all(napi_env env, const Args<1>& args) {
  using files::element_json_file::ElementJsonFile;
  // Taken to check the argument; the references hold the file's object itself.
  ZPD_TRY(LinkTo<ElementJsonFile> link, LinkTo<ElementJsonFile>::take(env, args.at[0]));
  const PackedReferences packed =
      references::element_json_file_reference::find_all_references(link.value());
  ZPD_TRY(napi_value maker, maker_of(env, kElementJsonFileReferenceClass));
  napi_value argv[3] = {args.at[0], nullptr, nullptr};
  napi_status made =
      packed.wide
          ? napi_create_string_utf16(env, packed.utf16.data(), packed.utf16.size(), &argv[1])
          : napi_create_string_latin1(env, packed.latin1.data(), packed.latin1.size(), &argv[1]);
  if (made != napi_ok) {
    return Error(made, "Failed to convert native owned string (std::string) to napi value");
  }
  ZPD_TRY(argv[2], rows_to_js(env, packed.rows));
  return call_helper(env, maker, 3, argv);
}

constexpr MethodDef kRows[] = {
    static_row<1, find_all>("findAll"),
    scripted("getElementJsonFile"),
    scripted("getElementType"),
    scripted("getFullElementType"),
    scripted("getNameEnd"),
    scripted("getNameFullText"),
    scripted("getNameStart"),
    scripted("getNameText"),
    scripted("getValueEnd"),
    scripted("getValueFullText"),
    scripted("getValueStart"),
    scripted("getValueText"),
    scripted("toEtsFormat"),
    scripted("toJsonFormat"),
};

}  // namespace

ZPD_SCRIPTED_CLASS_FACE(kElementJsonFileReferenceFace, kElementJsonFileReferenceClass, kRows,
                        kScript);

}  // namespace zelvo_project_detector::binding
