#pragma once

#include <node_api.h>

#include "binding/error.h"
#include "binding/instance.h"

namespace zelvo_project_detector::binding {

/// One counted reference from a child to its parent's JavaScript object: while the link
/// exists the parent cannot be collected, and the parent getters return that very object.
class ParentLink {
 public:
  ParentLink() = default;
  ParentLink(ParentLink&& other) noexcept { *this = std::move(other); }
  ParentLink& operator=(ParentLink&& other) noexcept;
  ParentLink(const ParentLink&) = delete;
  ParentLink& operator=(const ParentLink&) = delete;
  ~ParentLink() { reset(); }

  /// A link to `value`, which must be a wrapped instance of `parent`.
  static Result<ParentLink> take(napi_env env, napi_value value, const ClassInfo& parent);

  /// Another link to the same parent, with its own count.
  Result<ParentLink> copy() const;

  /// The parent's JavaScript object.
  Result<napi_value> object() const;

  /// Drops the count now (the destructor does the same).
  void reset();

 private:
  template <class Parent>
  friend class LinkTo;
  /// The parent's native value, of the type its class wraps (LinkTo knows which).
  template <class Native>
  Native& native() const {
    return *static_cast<Native*>(native_);
  }

  void* native_ = nullptr;
  napi_ref ref_ = nullptr;
  napi_env env_ = nullptr;
  FinalizeRecord* record_ = nullptr;
};

}  // namespace zelvo_project_detector::binding
