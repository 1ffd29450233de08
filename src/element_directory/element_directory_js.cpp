// The JavaScript face of ElementDirectory.
#include "binding/typed.h"
#include "element_directory/element_directory.h"

namespace zelvo_project_detector::binding {
namespace {
using element_directory::ElementDirectory;
}  // namespace

// Defined outside the unnamed namespace because ClassOf<ElementDirectory> refers to it, and
// ParentLink::take compares its address.
const ClassInfo kElementDirectoryClass =
    wrapped_class<ElementDirectory>(ClassId::ElementDirectory, "ElementDirectory",
                                    "zelvo_project_detector::element_directory::ElementDirectory");

namespace {

// Returns null to JavaScript when the parent has no such folder; the link is then destroyed unused
// and its count on the parent dropped.
Result<napi_value> from(napi_env env, const Args<1>& args) {
  using Parent = ParentOf<ElementDirectory>;
  ZPD_TRY(LinkTo<Parent> link, LinkTo<Parent>::take(env, args.at[0]));
  // link.value() has to be read here, before the link is moved into the new object.
  auto element_directory = element_directory::element_directory_of(link.value());
  return child_to_js<ElementDirectory>(env, std::move(link), std::move(element_directory));
}

constexpr MethodDef kRows[] = {
    static_row<1, from>("from"),
    parent_getter<ElementDirectory>("getResourceDirectory"),
    method<ElementDirectory, get_uri<ElementDirectory>>("getUri"),
};

}  // namespace

ZPD_CLASS_FACE(kElementDirectoryFace, kElementDirectoryClass, kRows);

}  // namespace zelvo_project_detector::binding
