// The JavaScript face of ElementJsonFile.
#include "binding/typed.h"
#include "files/element_json_file/element_json_file.h"

namespace zelvo_project_detector::binding {
namespace {
using files::element_json_file::ElementJsonFile;
using Native = Linked<ElementJsonFile>;
}  // namespace

// ClassOf<ElementJsonFile> binds to this object, so unwrapping and linking compare against this
// one address.
const ClassInfo kElementJsonFileClass = wrapped_class<ElementJsonFile>(
    ClassId::ElementJsonFile, "ElementJsonFile",
    "zelvo_project_detector::files::element_json_file::ElementJsonFile");

namespace {

// A static method that takes the object as its argument. reload_target yields a pointer to the
// wrapped value itself, so the new content is what later getContent and parse calls on that object
// see.
Result<napi_value> reload(napi_env env, const Args<1>& args) {
  ZPD_TRY(Native * native, reload_target<ElementJsonFile>(env, args.at[0]));
  native->value.reload();
  return undefined_to_js(env);
}

// Returns the stored text without touching the disk.
Result<napi_value> get_content(napi_env env, Native& native, const Args<0>&) {
  return string_to_js(env, native.value.content);
}

Result<napi_value> parse(napi_env env, Native& native, const Args<0>&) {
  utils::json::ParseError error;
  std::optional<utils::json::Value> value = native.value.parse(&error);
  if (!value) {
    return Error(Status::GenericFailure, "Failed to parse `" + native.value.uri.href() +
                                             "` as JSON5 at line " + std::to_string(error.line) +
                                             ", column " + std::to_string(error.column) + ": " +
                                             error.reason);
  }
  return json_to_js(env, *value);
}

// The number in each static row must equal the Args size of its function, or the row does not
// compile: create takes parent and path, findAll the parent.
constexpr MethodDef kRows[] = {
    static_row<2,
               create_from_path<ElementJsonFile, files::element_json_file::make_element_json_file>>(
        "create"),
    static_row<1,
               find_all_of<ElementJsonFile, files::element_json_file::find_all_element_json_files>>(
        "findAll"),
    method<ElementJsonFile, get_content>("getContent"),
    parent_getter<ElementJsonFile>("getElementDirectory"),
    method<ElementJsonFile, get_uri<ElementJsonFile>>("getUri"),
    method<ElementJsonFile, parse>("parse"),
    static_row<1, reload>("reload"),
};

}  // namespace

ZPD_CLASS_FACE(kElementJsonFileFace, kElementJsonFileClass, kRows);

}  // namespace zelvo_project_detector::binding
