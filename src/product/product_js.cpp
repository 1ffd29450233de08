// The JavaScript face of Product.
#include "binding/typed.h"
#include "product/product.h"

namespace zelvo_project_detector::binding {
namespace {
using product::Product;
}  // namespace

const ClassInfo kProductClass =
    wrapped_class<Product>(ClassId::Product, "Product", "zelvo_project_detector::product::Product");

namespace {

// The product stores no module, so the linked parent supplies it. The config therefore comes from
// the profile that module holds now, not from the one the product was found in.
Result<napi_value> get_current_target_config(napi_env env, Linked<Product>& native,
                                             const Args<0>&) {
  return json_to_js(env, native.value.current_target_config(native.parent.value()));
}

// Read from the product itself, so the name is still available after its target has left the
// profile.
Result<napi_value> get_name(napi_env env, Linked<Product>& native, const Args<0>&) {
  return string_to_js(env, native.value.name);
}

// A target that is gone yields an empty list here, not an error.
Result<napi_value> get_resource_directories(napi_env env, Linked<Product>& native, const Args<0>&) {
  return uris_to_js(env, native.value.resource_directories(native.parent.value()));
}

Result<napi_value> get_source_directories(napi_env env, Linked<Product>& native, const Args<0>&) {
  return uris_to_js(env, native.value.source_directories(native.parent.value()));
}

// No row makes a single product from a name: products come from findAll, one per "targets" entry.
constexpr MethodDef kRows[] = {
    static_row<1, find_all_of<Product, product::find_all_products>>("findAll"),
    method<Product, get_current_target_config>("getCurrentTargetConfig"),
    parent_getter<Product>("getModule"),
    method<Product, get_name>("getName"),
    method<Product, get_resource_directories>("getResourceDirectories"),
    method<Product, get_source_directories>("getSourceDirectories"),
};

}  // namespace

ZPD_CLASS_FACE(kProductFace, kProductClass, kRows);

}  // namespace zelvo_project_detector::binding
