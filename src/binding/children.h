#pragma once

#include <node_api.h>

#include <optional>
#include <vector>

#include "binding/class_face.h"
#include "binding/convert.h"
#include "binding/faces/uri_js.h"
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

/// The static `create(parent, path)`: the child that `Make(path)` finds, linked to the parent,
/// or null.
template <const ClassInfo& Parent, const ClassInfo& Child, auto Make>
Result<napi_value> create_from_path(napi_env env, const Args<2>& args) {
  ZPD_TRY(ParentLink link, ParentLink::take(env, args.at[0], Parent));
  ZPD_TRY(std::string path, string_from_js(env, args.at[1]));
  return child_to_js(env, std::move(link), Make(path), Child);
}

/// The static `findAll(parent)` of a class whose children `FindAll(parent value)` lists.
template <class ParentValue, const ClassInfo& Parent, const ClassInfo& Child, auto FindAll>
Result<napi_value> find_all_of(napi_env env, const Args<1>& args) {
  ZPD_TRY(ParentLink link, ParentLink::take(env, args.at[0], Parent));
  const ParentValue& parent = link.native<Linked<ParentValue>>().value;
  return children_to_js(env, link, FindAll(parent), Child);
}

/// `getUri()` of a class whose value has a `uri`: a new Uri object.
template <class Native>
Result<napi_value> get_uri(napi_env env, Native& native, const Args<0>&) {
  return uri_to_js(env, native.value.uri);
}

/// The native object of a `reload` argument.
template <class Native>
Result<Native*> reload_target(napi_env env, napi_value value, const ClassInfo& cls) {
  ZPD_TRY(void* native, unwrap_argument(env, value, cls));
  return static_cast<Native*>(native);
}

}  // namespace zelvo_project_detector::binding
