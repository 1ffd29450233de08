#pragma once

#include <node_api.h>

#include <cstdint>
#include <utility>

#include "binding/error.h"
#include "binding/helpers.h"
#include "binding/pointer_table.h"

namespace zelvo_project_detector::binding {

/// The JavaScript classes, in no particular order; indexes the constructor table.
enum class ClassId : std::uint8_t {
  ProjectDetector,
  Project,
  Module,
  Product,
  Resource,
  ResourceDirectory,
  ElementDirectory,
  ElementJsonFile,
  ElementJsonFileReference,
  QualifierUtils,
  Uri,
};
inline constexpr std::size_t kClassCount = 11;

/// What the binding knows of a class: its JS name, the native type's qualified name (used in
/// messages), whether children link to its objects, and how to free a wrapped native value.
struct ClassInfo {
  ClassId id;
  const char* js_name;
  const char* qualified_name;
  /// Parents need the Node-API reference of their JS object. The leaves (Uri, references) are
  /// never wrapped: their scripts make them as plain objects, and `destroy` is null.
  bool is_parent;
  void (*destroy)(void* native);
};

/// Shared by a wrapped object's table entry and every link to it: tells a link whether the
/// object it points at has been finalized (which only happens first at environment teardown).
struct FinalizeRecord {
  std::uint32_t count = 1;
  bool alive = true;
};
void retain(FinalizeRecord* record);
void release(FinalizeRecord* record);

/// One wrapped native object of this thread.
struct WrappedEntry {
  const ClassInfo* cls = nullptr;
  napi_ref ref = nullptr;  // count 0 unless children hold links
  FinalizeRecord* record = nullptr;
};

/// Per-thread (per environment) state, kept as Node-API instance data.
struct ThreadState {
  napi_ref constructors[kClassCount] = {};
  bool factory = false;
  /// Set once a registration of this thread has thrown its first failure.
  bool registration_failed = false;
  /// The shared JavaScript helpers, indexed by Helper.
  napi_ref helpers[kHelperCount] = {};
  /// Per class whose objects JavaScript makes: the function that makes them.
  napi_ref makers[kClassCount] = {};
  /// The numbers the Uri script shares with the native side (kept alive by the script).
  std::int32_t* uri_numbers = nullptr;
  PointerTable<WrappedEntry> wrapped;
};

/// This environment's state, created on first use.
ThreadState* thread_state(napi_env env);

/// Wraps a heap-allocated native value of `cls` in a new instance of its class; frees it on
/// failure. The instance owns it from then on.
Result<napi_value> make_instance(napi_env env, const ClassInfo& cls, void* native);

/// `make_instance` for a native value that is moved to the heap first.
template <class Native>
Result<napi_value> make_instance_of(napi_env env, const ClassInfo& cls, Native&& value) {
  return make_instance(env, cls, new std::decay_t<Native>(std::forward<Native>(value)));
}

/// The native object behind `this` of an instance method of `cls`.
Result<void*> unwrap_this(napi_env env, napi_value value, const ClassInfo& cls);

/// The native object behind an argument that must be an instance of `cls`.
Result<void*> unwrap_argument(napi_env env, napi_value value, const ClassInfo& cls);

/// The table entry of a wrapped native address, or nullptr.
WrappedEntry* find_wrapped(napi_env env, const void* native);

/// Frees a native value of type T; the `destroy` of a ClassInfo.
template <class T>
void destroy_native(void* native) {
  delete static_cast<T*>(native);
}

}  // namespace zelvo_project_detector::binding
