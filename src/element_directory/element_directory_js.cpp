// The JavaScript face of ElementDirectory.
#include "binding/children.h"
#include "binding/faces.h"
#include "binding/faces/uri_js.h"
#include "element_directory/element_directory.h"

namespace zelvo_project_detector::binding {
namespace {
using element_directory::ElementDirectory;
using Native = Linked<ElementDirectory>;
}  // namespace

const ClassInfo kElementDirectoryClass{ClassId::ElementDirectory, "ElementDirectory",
                                       "zelvo_project_detector::element_directory::ElementDirectory",
                                       true, &destroy_native<Native>};

namespace {

Result<napi_value> from(napi_env env, const Args<1>& args) {
  ZPD_TRY(ParentLink link, ParentLink::take(env, args.at[0], kResourceDirectoryClass));
  const auto& directory = link.native<Linked<resource_directory::ResourceDirectory>>().value;
  auto element_directory = element_directory::element_directory_of(directory);
  return child_to_js(env, std::move(link), std::move(element_directory), kElementDirectoryClass);
}

constexpr MethodDef kRows[] = {
    {"from", &static_method<1, from>, true},
    {"getResourceDirectory", parent_getter<Native, kElementDirectoryClass>, false},
    {"getUri", &instance_method<Native, kElementDirectoryClass, 0, get_uri<Native>>, false},
};

}  // namespace

ZPD_CLASS_FACE(kElementDirectoryFace, kElementDirectoryClass, kRows);

}  // namespace zelvo_project_detector::binding
