#pragma once

// Each class's information given to its C++ type: which JavaScript class wraps a core type and
// which core type its parent is. The faces name core types only, so a face that names the wrong
// class or parent does not compile, and no face casts a parent's native value itself.
#include <node_api.h>

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/class_face.h"
#include "binding/convert.h"
#include "binding/faces.h"
#include "binding/faces/uri_js.h"
#include "binding/parent_link.h"

namespace zelvo_project_detector {
namespace project_detector {
struct ProjectDetector;
}
namespace project {
struct Project;
}
namespace module {
struct Module;
}
namespace product {
struct Product;
}
namespace resource {
struct Resource;
}
namespace resource_directory {
struct ResourceDirectory;
}
namespace element_directory {
struct ElementDirectory;
}
namespace files::element_json_file {
struct ElementJsonFile;
}
}  // namespace zelvo_project_detector

namespace zelvo_project_detector::binding {

/// The JavaScript class of a wrapped core type, and its parent's core type (void for none).
/// Only the types below have one.
template <class T>
struct ClassOf;

#define ZPD_CLASS_OF(Type, ParentType, Info)       \
  template <>                                      \
  struct ClassOf<Type> {                           \
    using Parent = ParentType;                     \
    static constexpr const ClassInfo& info = Info; \
  }

ZPD_CLASS_OF(project_detector::ProjectDetector, void, kProjectDetectorClass);
ZPD_CLASS_OF(project::Project, project_detector::ProjectDetector, kProjectClass);
ZPD_CLASS_OF(module::Module, project::Project, kModuleClass);
ZPD_CLASS_OF(product::Product, module::Module, kProductClass);
ZPD_CLASS_OF(resource::Resource, product::Product, kResourceClass);
ZPD_CLASS_OF(resource_directory::ResourceDirectory, resource::Resource, kResourceDirectoryClass);
ZPD_CLASS_OF(element_directory::ElementDirectory, resource_directory::ResourceDirectory,
             kElementDirectoryClass);
ZPD_CLASS_OF(files::element_json_file::ElementJsonFile, element_directory::ElementDirectory,
             kElementJsonFileClass);

#undef ZPD_CLASS_OF

template <class T>
using ParentOf = typename ClassOf<T>::Parent;

template <class Parent>
class LinkTo;

/// A native value of a class found from a parent: the core value and its link.
template <class T>
struct Linked {
  T value;
  LinkTo<ParentOf<T>> parent;
};

/// What an object of the class of T wraps: the core value, with its link when it has a parent.
template <class T>
using NativeOf = std::conditional_t<std::is_void_v<ParentOf<T>>, T, Linked<T>>;

/// The core value inside what an object of the class of T wraps.
template <class T>
const T& core_of(const NativeOf<T>& native) {
  if constexpr (std::is_void_v<ParentOf<T>>) {
    return native;
  } else {
    return native.value;
  }
}

/// A parent link to an object of the class of Parent; it reads the parent's core value.
template <class Parent>
class LinkTo {
 public:
  LinkTo() = default;

  /// A link to `value`, which must be an object of the class of Parent.
  static Result<LinkTo> take(napi_env env, napi_value value) {
    ZPD_TRY(ParentLink link, ParentLink::take(env, value, ClassOf<Parent>::info));
    return LinkTo(std::move(link));
  }

  Result<LinkTo> copy() const {
    ZPD_TRY(ParentLink link, link_.copy());
    return LinkTo(std::move(link));
  }

  Result<napi_value> object() const { return link_.object(); }

  /// What the parent object wraps: the link was taken from an object of its class.
  const NativeOf<Parent>& native() const { return link_.native<NativeOf<Parent>>(); }
  /// The parent's core value.
  const Parent& value() const { return core_of<Parent>(native()); }

 private:
  explicit LinkTo(ParentLink link) : link_(std::move(link)) {}
  ParentLink link_;
};

/// A new object of the class of T holding `native`.
template <class T>
Result<napi_value> make_object(napi_env env, NativeOf<T> native) {
  return make_instance_of(env, ClassOf<T>::info, std::move(native));
}

/// The class information of a wrapped core type, its name spelled once by the caller.
template <class T>
constexpr ClassInfo wrapped_class(ClassId id, const char* js_name, const char* qualified_name) {
  return ClassInfo{id, js_name, qualified_name, true, &destroy_native<NativeOf<T>>};
}

/// The native value of a `reload` argument, which must be an object of the class of T.
template <class T>
Result<NativeOf<T>*> reload_target(napi_env env, napi_value value) {
  ZPD_TRY(void* native, unwrap_argument(env, value, ClassOf<T>::info));
  return static_cast<NativeOf<T>*>(native);
}

/// A row: the instance method `Fn` of the class of T.
template <class T, InstanceFn<NativeOf<T>, 0> Fn>
constexpr MethodDef method(const char* name) {
  return {name, &instance_method<NativeOf<T>, ClassOf<T>::info, 0, Fn>, false};
}

/// A row: the static method `Fn`, taking N arguments.
template <std::size_t N, Result<napi_value> (*Fn)(napi_env, const Args<N>&)>
constexpr MethodDef static_row(const char* name) {
  return {name, &static_method<N, Fn>, true};
}

template <class T>
Result<napi_value> parent_object(napi_env, NativeOf<T>& native, const Args<0>&) {
  return native.parent.object();
}

/// A row: the parent getter of the class of T, which returns the very parent object.
template <class T>
constexpr MethodDef parent_getter(const char* name) {
  return method<T, parent_object<T>>(name);
}

/// A new object of the class of Child for each child, each with its own copy of `link`, as an
/// array.
template <class Child>
Result<napi_value> children_to_js(napi_env env, const LinkTo<ParentOf<Child>>& link,
                                  std::vector<Child> children) {
  std::vector<napi_value> items(children.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    ZPD_TRY(LinkTo<ParentOf<Child>> copy, link.copy());
    ZPD_TRY(items[i],
            make_object<Child>(env, Linked<Child>{std::move(children[i]), std::move(copy)}));
  }
  return array_of(env, items.data(), items.size());
}

/// A new object of the class of Child holding the child and `link`, or null when there is none.
template <class Child>
Result<napi_value> child_to_js(napi_env env, LinkTo<ParentOf<Child>> link,
                               std::optional<Child> child) {
  if (!child) return null_to_js(env);
  return make_object<Child>(env, Linked<Child>{std::move(*child), std::move(link)});
}

/// The static `create(parent, path)`: the child that `Make(path)` finds, linked to the parent,
/// or null.
template <class Child, auto Make>
Result<napi_value> create_from_path(napi_env env, const Args<2>& args) {
  ZPD_TRY(LinkTo<ParentOf<Child>> link, LinkTo<ParentOf<Child>>::take(env, args.at[0]));
  ZPD_TRY(std::string path, string_from_js(env, args.at[1]));
  return child_to_js<Child>(env, std::move(link), Make(path));
}

/// The static `findAll(parent)` of a class whose children `FindAll(parent value)` lists.
template <class Child, auto FindAll>
Result<napi_value> find_all_of(napi_env env, const Args<1>& args) {
  ZPD_TRY(LinkTo<ParentOf<Child>> link, LinkTo<ParentOf<Child>>::take(env, args.at[0]));
  return children_to_js<Child>(env, link, FindAll(link.value()));
}

/// `getUri()` of a class whose core value has a `uri`: a new Uri object.
template <class T>
Result<napi_value> get_uri(napi_env env, NativeOf<T>& native, const Args<0>&) {
  return uri_to_js(env, core_of<T>(native).uri);
}

}  // namespace zelvo_project_detector::binding
