// The JavaScript face of Module.
#include "binding/build_profile_face.h"
#include "binding/children.h"
#include "binding/faces.h"
#include "module/module.h"

namespace zelvo_project_detector::binding {
namespace {
using module::Module;
using Native = Linked<Module>;
}  // namespace

const ClassInfo kModuleClass{ClassId::Module, "Module", "zelvo_project_detector::module::Module",
                             true, &destroy_native<Native>};

namespace {

Result<napi_value> get_module_name(napi_env env, Native& native, const Args<0>&) {
  return string_to_js(env, native.value.module_name());
}

constexpr MethodDef kRows[] = {
    {"create", &static_method<2, create_from_path<kProjectClass, kModuleClass, module::make_module>>,
     true},
    {"findAll",
     &static_method<1, find_all_of<project::Project, kProjectClass, kModuleClass,
                                   module::find_all_modules>>,
     true},
    {"getBuildProfileContent",
     &instance_method<Native, kModuleClass, 0, get_build_profile_content<Native>>, false},
    {"getBuildProfileUri", &instance_method<Native, kModuleClass, 0, get_build_profile_uri<Native>>,
     false},
    {"getModuleName", &instance_method<Native, kModuleClass, 0, get_module_name>, false},
    {"getParsedBuildProfile",
     &instance_method<Native, kModuleClass, 0, get_parsed_build_profile<Native>>, false},
    {"getProject", parent_getter<Native, kModuleClass>, false},
    {"getUri", &instance_method<Native, kModuleClass, 0, get_uri<Native>>, false},
    {"reload",
     &static_method<1, reload_build_profile<Native, kModuleClass, project::ProfileLevel::Module>>, true},
};

}  // namespace

ZPD_CLASS_FACE(kModuleFace, kModuleClass, kRows);

}  // namespace zelvo_project_detector::binding
