// The JavaScript face of ElementJsonFile.
#include "binding/children.h"
#include "binding/faces.h"
#include "binding/faces/uri_js.h"
#include "files/element_json_file/element_json_file.h"

namespace zelvo_project_detector::binding {
namespace {
using files::element_json_file::ElementJsonFile;
using Native = Linked<ElementJsonFile>;
}  // namespace

const ClassInfo kElementJsonFileClass{ClassId::ElementJsonFile, "ElementJsonFile",
                                      "zelvo_project_detector::files::element_json_file::ElementJsonFile",
                                      true, &destroy_native<Native>};

namespace {

Result<napi_value> reload(napi_env env, const Args<1>& args) {
  ZPD_TRY(Native * native, reload_target<Native>(env, args.at[0], kElementJsonFileClass));
  native->value.reload();
  return undefined_to_js(env);
}

Result<napi_value> get_content(napi_env env, Native& native, const Args<0>&) {
  return string_to_js(env, native.value.content);
}

Result<napi_value> parse(napi_env env, Native& native, const Args<0>&) {
  utils::json::ParseError error;
  std::optional<utils::json::Value> value = native.value.parse(&error);
  if (!value) {
    return Error(Status::GenericFailure,
                 "Failed to parse `" + native.value.uri.href() + "` as JSON5 at line " +
                     std::to_string(error.line) + ", column " + std::to_string(error.column) +
                     ": " + error.reason);
  }
  return json_to_js(env, *value);
}

constexpr MethodDef kRows[] = {
    {"create",
     &static_method<2, create_from_path<kElementDirectoryClass, kElementJsonFileClass,
                                        files::element_json_file::make_element_json_file>>,
     true},
    {"findAll",
     &static_method<1, find_all_of<element_directory::ElementDirectory, kElementDirectoryClass,
                                   kElementJsonFileClass,
                                   files::element_json_file::find_all_element_json_files>>,
     true},
    {"getContent", &instance_method<Native, kElementJsonFileClass, 0, get_content>, false},
    {"getElementDirectory", parent_getter<Native, kElementJsonFileClass>, false},
    {"getUri", &instance_method<Native, kElementJsonFileClass, 0, get_uri<Native>>, false},
    {"parse", &instance_method<Native, kElementJsonFileClass, 0, parse>, false},
    {"reload", &static_method<1, reload>, true},
};

}  // namespace

ZPD_CLASS_FACE(kElementJsonFileFace, kElementJsonFileClass, kRows);

}  // namespace zelvo_project_detector::binding
