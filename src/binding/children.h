#pragma once

#include <node_api.h>

#include <optional>
#include <vector>

#include "binding/convert.h"
#include "binding/parent_link.h"

namespace zelvo_project_detector::binding {

/// A new instance of `cls` for each child, each with its own copy of `link`, as an array.
template <class Child>
Result<napi_value> children_to_js(napi_env env, const ParentLink& link, std::vector<Child> children,
                                  const ClassInfo& cls) {
  std::vector<napi_value> items(children.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    ZPD_TRY(ParentLink copy, link.copy());
    ZPD_TRY(items[i],
            make_instance_of(env, cls, Linked<Child>{std::move(children[i]), std::move(copy)}));
  }
  return array_of(env, items.data(), items.size());
}

/// A new instance of `cls` holding the child and `link`, or null when there is no child.
template <class Child>
Result<napi_value> child_to_js(napi_env env, ParentLink link, std::optional<Child> child,
                               const ClassInfo& cls) {
  if (!child) return null_to_js(env);
  return make_instance_of(env, cls, Linked<Child>{std::move(*child), std::move(link)});
}

/// The native object of a `reload` argument.
template <class Native>
Result<Native*> reload_target(napi_env env, napi_value value, const ClassInfo& cls) {
  ZPD_TRY(void* native, unwrap_argument(env, value, cls));
  return static_cast<Native*>(native);
}

}  // namespace zelvo_project_detector::binding
