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

Result<napi_value> create(napi_env env, const Args<2>& args) {
  ZPD_TRY(ParentLink link, ParentLink::take(env, args.at[0], kResourceClass));
  ZPD_TRY(std::string path, string_from_js(env, args.at[1]));
  return child_to_js(env, std::move(link), resource_directory::make_resource_directory(path),
                     kResourceDirectoryClass);
}

Result<napi_value> find_all(napi_env env, const Args<1>& args) {
  ZPD_TRY(ParentLink link, ParentLink::take(env, args.at[0], kResourceClass));
  const auto& resource = link.native<Linked<resource::Resource>>().value;
  return children_to_js(env, link, resource_directory::find_all_resource_directories(resource),
                        kResourceDirectoryClass);
}

Result<napi_value> get_qualifiers(napi_env env, Native& native, const Args<0>&) {
  return json_to_js(env, native.value.qualifiers());
}

Result<napi_value> get_uri(napi_env env, Native& native, const Args<0>&) {
  return uri_to_js(env, native.value.uri);
}

constexpr MethodDef kRows[] = {
    {"create", &static_method<2, create>, true},
    {"findAll", &static_method<1, find_all>, true},
    {"getQualifiers", &instance_method<Native, kResourceDirectoryClass, 0, get_qualifiers>, false},
    {"getResource", &parent_getter<Native, kResourceDirectoryClass>, false},
    {"getUri", &instance_method<Native, kResourceDirectoryClass, 0, get_uri>, false},
};

}  // namespace

ZPD_CLASS_FACE(kResourceDirectoryFace, kResourceDirectoryClass, kRows);

}  // namespace zelvo_project_detector::binding
