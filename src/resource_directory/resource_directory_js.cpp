// The JavaScript face of ResourceDirectory.
#include "binding/children.h"
#include "binding/faces.h"
#include "binding/faces/uri_js.h"
#include "resource_directory/resource_directory.h"

namespace zelvo_project_detector::binding {
namespace {
using resource_directory::ResourceDirectory;
using Native = Linked<ResourceDirectory>;
}  // namespace

const ClassInfo kResourceDirectoryClass{ClassId::ResourceDirectory, "ResourceDirectory",
                                        "zelvo_project_detector::resource_directory::ResourceDirectory",
                                        true, &destroy_native<Native>};

namespace {

Result<napi_value> get_qualifiers(napi_env env, Native& native, const Args<0>&) {
  return json_to_js(env, native.value.qualifiers());
}

constexpr MethodDef kRows[] = {
    {"create",
     &static_method<2, create_from_path<kResourceClass, kResourceDirectoryClass,
                                        resource_directory::make_resource_directory>>,
     true},
    {"findAll",
     &static_method<1, find_all_of<resource::Resource, kResourceClass, kResourceDirectoryClass,
                                   resource_directory::find_all_resource_directories>>,
     true},
    {"getQualifiers", &instance_method<Native, kResourceDirectoryClass, 0, get_qualifiers>, false},
    {"getResource", parent_getter<Native, kResourceDirectoryClass>, false},
    {"getUri", &instance_method<Native, kResourceDirectoryClass, 0, get_uri<Native>>, false},
};

}  // namespace

ZPD_CLASS_FACE(kResourceDirectoryFace, kResourceDirectoryClass, kRows);

}  // namespace zelvo_project_detector::binding
