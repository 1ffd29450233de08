// The JavaScript face of Module.
#include "binding/build_profile_face.h"
#include "module/module.h"

namespace zelvo_project_detector::binding {
namespace {
using module::Module;
}  // namespace

// The parent link of a Product is checked against this object's address, through ClassOf<Module>.
const ClassInfo kModuleClass =
    wrapped_class<Module>(ClassId::Module, "Module", "zelvo_project_detector::module::Module");

namespace {

// The name comes from the snapshot taken at creation, so it stays the same after a reload.
Result<napi_value> get_module_name(napi_env env, Linked<Module>& native, const Args<0>&) {
  return string_to_js(env, native.value.module_name());
}

// create and findAll both go through make_module, which loads at ProfileLevel::Module; the reload
// row names the same level and has to stay in step with it.
constexpr MethodDef kRows[] = {
    static_row<2, create_from_path<Module, module::make_module>>("create"),
    static_row<1, find_all_of<Module, module::find_all_modules>>("findAll"),
    method<Module, get_build_profile_content<Module>>("getBuildProfileContent"),
    method<Module, get_build_profile_uri<Module>>("getBuildProfileUri"),
    method<Module, get_module_name>("getModuleName"),
    method<Module, get_parsed_build_profile<Module>>("getParsedBuildProfile"),
    parent_getter<Module>("getProject"),
    method<Module, get_uri<Module>>("getUri"),
    static_row<1, reload_build_profile<Module, project::ProfileLevel::Module>>("reload"),
};

}  // namespace

ZPD_CLASS_FACE(kModuleFace, kModuleClass, kRows);

}  // namespace zelvo_project_detector::binding
