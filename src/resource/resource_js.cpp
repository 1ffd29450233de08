// The JavaScript face of Resource.
#include "binding/children.h"
#include "binding/faces.h"
#include "binding/faces/uri_js.h"
#include "resource/resource.h"

namespace zelvo_project_detector::binding {
namespace {
using resource::Resource;
using Native = Linked<Resource>;
}  // namespace

const ClassInfo kResourceClass{ClassId::Resource, "Resource",
                               "zelvo_project_detector::resource::Resource", true,
                               &destroy_native<Native>};

namespace {

Result<napi_value> find_all(napi_env env, const Args<1>& args) {
  ZPD_TRY(ParentLink link, ParentLink::take(env, args.at[0], kProductClass));
  const auto& product = link.native<Linked<product::Product>>();
  const auto& module = product.parent.native<Linked<module::Module>>().value;
  return children_to_js(env, link, resource::find_all_resources(product.value, module),
                        kResourceClass);
}

constexpr MethodDef kRows[] = {
    {"create",
     &static_method<2, create_from_path<kProductClass, kResourceClass, resource::make_resource>>,
     true},
    {"findAll", &static_method<1, find_all>, true},
    {"getProduct", parent_getter<Native, kResourceClass>, false},
    {"getUri", &instance_method<Native, kResourceClass, 0, get_uri<Native>>, false},
};

}  // namespace

ZPD_CLASS_FACE(kResourceFace, kResourceClass, kRows);

}  // namespace zelvo_project_detector::binding
