// The JavaScript face of ResourceDirectory.
#include "binding/typed.h"
#include "resource_directory/resource_directory.h"

namespace zelvo_project_detector::binding {
namespace {
using resource_directory::ResourceDirectory;
}  // namespace

const ClassInfo kResourceDirectoryClass = wrapped_class<ResourceDirectory>(
    ClassId::ResourceDirectory, "ResourceDirectory",
    "zelvo_project_detector::resource_directory::ResourceDirectory");

namespace {

// The result keeps the two shapes of qualifiers(): a special folder such as "base" gives its name
// as a string, a qualifier folder gives an array of objects.
Result<napi_value> get_qualifiers(napi_env env, Linked<ResourceDirectory>& native, const Args<0>&) {
  return json_to_js(env, native.value.qualifiers());
}

// The native functions are template arguments, so a change to the signature of
// make_resource_directory or find_all_resource_directories has to fit these rows too.
constexpr MethodDef kRows[] = {
    static_row<2, create_from_path<ResourceDirectory, resource_directory::make_resource_directory>>(
        "create"),
    static_row<1,
               find_all_of<ResourceDirectory, resource_directory::find_all_resource_directories>>(
        "findAll"),
    method<ResourceDirectory, get_qualifiers>("getQualifiers"),
    parent_getter<ResourceDirectory>("getResource"),
    method<ResourceDirectory, get_uri<ResourceDirectory>>("getUri"),
};

}  // namespace

ZPD_CLASS_FACE(kResourceDirectoryFace, kResourceDirectoryClass, kRows);

}  // namespace zelvo_project_detector::binding
