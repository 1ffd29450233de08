/*
 * Holds a child's count on its parent's napi reference. take() checks the parent's wrapped entry
 * and raises the count, copy() raises it again for a second holder, and reset() gives one back. A
 * filled link also retains the entry's record, whose alive flag decides whether env_ and ref_ may
 * still be used.
 */
#include "binding/parent_link.h"

#include <cstdio>
#include <string>

namespace zelvo_project_detector::binding {

ParentLink& ParentLink::operator=(ParentLink&& other) noexcept {
  if (this != &other) {
    // The old count must be given back before the fields are overwritten, or nothing could unref
    // it later.
    reset();
    native_ = other.native_;
    ref_ = other.ref_;
    env_ = other.env_;
    record_ = other.record_;
    // Emptying the source makes its destructor return early, so the one count moves over and is
    // not dropped twice.
    other.native_ = nullptr;
    other.ref_ = nullptr;
    other.env_ = nullptr;
    other.record_ = nullptr;
  }
  return *this;
}

Result<ParentLink> ParentLink::take(napi_env env, napi_value value, const ClassInfo& parent) {
  void* native = nullptr;
  const napi_status unwrapped = napi_unwrap(env, value, &native);
  const std::string unwrap_failed =
      std::string("Unwrap value [") + parent.qualified_name + "] from class Reference failed";
  if (unwrapped != napi_ok) return Error(unwrapped, unwrap_failed);
  WrappedEntry* entry = find_wrapped(env, native);
  if (entry == nullptr) {
    char address[32];
    std::snprintf(address, sizeof address, "%p", native);
    return Error(Status::InvalidArg, std::string("Class for Type ") + address + " not found");
  }
  // Classes are matched by the address of their ClassInfo, not by name.
  if (entry->cls != &parent || entry->ref == nullptr)
    return Error(Status::InvalidArg, unwrap_failed);
  uint32_t count = 0;
  ZPD_CHECK(napi_reference_ref(env, entry->ref, &count), "Failed to ref napi reference");
  ParentLink link;
  link.native_ = native;
  link.ref_ = entry->ref;
  link.env_ = env;
  link.record_ = entry->record;
  // Retained only once the count was raised, so a failed ref leaves nothing to undo; reset() does
  // the matching release.
  retain(link.record_);
  return link;
}

Result<ParentLink> ParentLink::copy() const {
  uint32_t count = 0;
  if (record_ == nullptr || !record_->alive) {
    return Error(Status::GenericFailure, "Failed to ref napi reference");
  }
  ZPD_CHECK(napi_reference_ref(env_, ref_, &count), "Failed to ref napi reference");
  ParentLink link;
  link.native_ = native_;
  link.ref_ = ref_;
  link.env_ = env_;
  link.record_ = record_;
  retain(record_);
  return link;
}

Result<napi_value> ParentLink::object() const {
  napi_value value = nullptr;
  if (record_ == nullptr || !record_->alive) {
    return Error(Status::GenericFailure, "Failed to get reference value");
  }
  ZPD_CHECK(napi_get_reference_value(env_, ref_, &value), "Failed to get reference value");
  if (value == nullptr) return Error(Status::GenericFailure, "Failed to get reference value");
  return value;
}

void ParentLink::reset() {
  if (record_ == nullptr) return;
  // With a dead record the unref is skipped, but the record is still released.
  if (record_->alive) {
    uint32_t count = 0;
    napi_reference_unref(env_, ref_, &count);
  }
  release(record_);
  native_ = nullptr;
  ref_ = nullptr;
  env_ = nullptr;
  record_ = nullptr;
}

}  // namespace zelvo_project_detector::binding
