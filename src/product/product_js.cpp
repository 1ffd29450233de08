// The JavaScript face of Product.
#include "binding/children.h"
#include "binding/faces.h"
#include "binding/faces/uri_js.h"
#include "product/product.h"

namespace zelvo_project_detector::binding {
namespace {
using product::Product;
using Native = Linked<Product>;

const module::Module& module_of(const Native& native) {
  return native.parent.native<Linked<module::Module>>().value;
}
}  // namespace

const ClassInfo kProductClass{ClassId::Product, "Product", "zelvo_project_detector::product::Product",
                              true, &destroy_native<Native>};

namespace {

Result<napi_value> get_current_target_config(napi_env env, Native& native, const Args<0>&) {
  return json_to_js(env, native.value.current_target_config(module_of(native)));
}

Result<napi_value> get_name(napi_env env, Native& native, const Args<0>&) {
  return string_to_js(env, native.value.name);
}

Result<napi_value> get_resource_directories(napi_env env, Native& native, const Args<0>&) {
  return uris_to_js(env, native.value.resource_directories(module_of(native)));
}

Result<napi_value> get_source_directories(napi_env env, Native& native, const Args<0>&) {
  return uris_to_js(env, native.value.source_directories(module_of(native)));
}

constexpr MethodDef kRows[] = {
    {"findAll",
     &static_method<1, find_all_of<module::Module, kModuleClass, kProductClass,
                                   product::find_all_products>>,
     true},
    {"getCurrentTargetConfig",
     &instance_method<Native, kProductClass, 0, get_current_target_config>, false},
    {"getModule", parent_getter<Native, kProductClass>, false},
    {"getName", &instance_method<Native, kProductClass, 0, get_name>, false},
    {"getResourceDirectories", &instance_method<Native, kProductClass, 0, get_resource_directories>,
     false},
    {"getSourceDirectories", &instance_method<Native, kProductClass, 0, get_source_directories>,
     false},
};

}  // namespace

ZPD_CLASS_FACE(kProductFace, kProductClass, kRows);

}  // namespace zelvo_project_detector::binding
