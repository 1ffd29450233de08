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

Result<napi_value> create(napi_env env, const Args<2>& args) {
  ZPD_TRY(ParentLink link, ParentLink::take(env, args.at[0], kElementDirectoryClass));
  ZPD_TRY(std::string path, string_from_js(env, args.at[1]));
  return child_to_js(env, std::move(link), files::element_json_file::make_element_json_file(path),
                     kElementJsonFileClass);
}

Result<napi_value> find_all(napi_env env, const Args<1>& args) {
  ZPD_TRY(ParentLink link, ParentLink::take(env, args.at[0], kElementDirectoryClass));
  const auto& directory = link.native<Linked<element_directory::ElementDirectory>>().value;
  return children_to_js(env, link, files::element_json_file::find_all_element_json_files(directory),
                        kElementJsonFileClass);
}

Result<napi_value> reload(napi_env env, const Args<1>& args) {
  ZPD_TRY(Native * native, reload_target<Native>(env, args.at[0], kElementJsonFileClass));
  native->value.reload();
  return undefined_to_js(env);
}

Result<napi_value> get_content(napi_env env, Native& native, const Args<0>&) {
  return string_to_js(env, native.value.content);
}

Result<napi_value> get_uri(napi_env env, Native& native, const Args<0>&) {
  return uri_to_js(env, native.value.uri);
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
    {"create", &static_method<2, create>, true},
    {"findAll", &static_method<1, find_all>, true},
    {"getContent", &instance_method<Native, kElementJsonFileClass, 0, get_content>, false},
    {"getElementDirectory", &parent_getter<Native, kElementJsonFileClass>, false},
    {"getUri", &instance_method<Native, kElementJsonFileClass, 0, get_uri>, false},
    {"parse", &instance_method<Native, kElementJsonFileClass, 0, parse>, false},
    {"reload", &static_method<1, reload>, true},
};

}  // namespace

ZPD_CLASS_FACE(kElementJsonFileFace, kElementJsonFileClass, kRows);

}  // namespace zelvo_project_detector::binding
