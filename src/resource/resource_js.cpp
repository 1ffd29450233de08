// The JavaScript face of Resource.
#include "binding/typed.h"
#include "module/module.h"
#include "resource/resource.h"

namespace zelvo_project_detector::binding {
namespace {
using resource::Resource;
}  // namespace

const ClassInfo kResourceClass = wrapped_class<Resource>(
    ClassId::Resource, "Resource", "zelvo_project_detector::resource::Resource");

namespace {

// The link supplies both arguments of the native search: the product itself and, through its
// parent, the module. The same link is handed on with the results when they become JavaScript
// children.
Result<napi_value> find_all(napi_env env, const Args<1>& args) {
  ZPD_TRY(LinkTo<product::Product> link, LinkTo<product::Product>::take(env, args.at[0]));
  const Linked<product::Product>& product = link.native();
  return children_to_js<Resource>(
      env, link, resource::find_all_resources(product.value, product.parent.value()));
}

// `create` goes through make_resource and so applies its directory check, whereas `findAll` can
// yield a default folder that does not exist.
constexpr MethodDef kRows[] = {
    static_row<2, create_from_path<Resource, resource::make_resource>>("create"),
    static_row<1, find_all>("findAll"),
    parent_getter<Resource>("getProduct"),
    method<Resource, get_uri<Resource>>("getUri"),
};

}  // namespace

ZPD_CLASS_FACE(kResourceFace, kResourceClass, kRows);

}  // namespace zelvo_project_detector::binding
