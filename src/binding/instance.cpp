/*
 * Ties native heap values to the JavaScript objects that own them and gets them back with a check
 * of their class. make_instance wraps a value and enters its address in the environment's table;
 * unwrap_this and unwrap_argument find that entry and compare its class; the finalizer destroys
 * the value and removes the entry. A parent's entry shares a counted FinalizeRecord with its
 * links, so that a link can outlast the entry and still see that the object is gone.
 */
#include "binding/instance.h"

#include <string>

namespace zelvo_project_detector::binding {

// The count is a plain integer, so a record has to stay on one thread. It starts at 1 for the
// table entry: with two links it stands at 3, and the last of the three to let go deletes it.
void retain(FinalizeRecord* record) { ++record->count; }

void release(FinalizeRecord* record) {
  if (--record->count == 0) delete record;
}

namespace {

// Drops a table entry's hold: its links learn that the object is gone.
void forget(napi_env env, WrappedEntry& entry) {
  if (entry.ref != nullptr) napi_delete_reference(env, entry.ref);
  if (entry.record != nullptr) {
    // Has to come before the release, which deletes the record when no link holds it.
    entry.record->alive = false;
    release(entry.record);
  }
}

void finalize_state(napi_env env, void* data, void* /*hint*/) {
  auto* state = static_cast<ThreadState*>(data);
  for (napi_ref& ctor : state->constructors) {
    if (ctor != nullptr) napi_delete_reference(env, ctor);
  }
  for (napi_ref helper : state->helpers) {
    if (helper != nullptr) napi_delete_reference(env, helper);
  }
  for (napi_ref maker : state->makers) {
    if (maker != nullptr) napi_delete_reference(env, maker);
  }
  // Objects still wrapped at this point are never finalized: forget their entries.
  state->wrapped.for_each([](const void*, WrappedEntry& entry) {
    if (entry.record != nullptr) {
      entry.record->alive = false;
      release(entry.record);
    }
  });
  delete state;
}

// Runs when the host collects a wrapped object (or tears the environment down).
void finalize_native(napi_env env, void* data, void* hint) {
  const auto* cls = static_cast<const ClassInfo*>(hint);
  // Destroying the value releases the links it holds to its parents.
  cls->destroy(data);
  // Read directly and not through thread_state, which would create a fresh state if none were left
  // during teardown.
  void* instance_data = nullptr;
  if (napi_get_instance_data(env, &instance_data) != napi_ok || instance_data == nullptr) return;
  auto* state = static_cast<ThreadState*>(instance_data);
  // The value is already destroyed here; its address serves only as the key.
  WrappedEntry* found = state->wrapped.find(data);
  if (found == nullptr) return;
  // Copied because the pointer leads into the table and the entry is about to be erased, while
  // forget still needs its reference and record.
  WrappedEntry entry = *found;
  state->wrapped.erase(data);
  forget(env, entry);
}

}  // namespace

ThreadState* thread_state(napi_env env) {
  void* data = nullptr;
  if (napi_get_instance_data(env, &data) == napi_ok && data != nullptr) {
    return static_cast<ThreadState*>(data);
  }
  auto* state = new ThreadState();
  // finalize_state frees the state with the environment. If it can't be attached, nothing would
  // own it, so it is deleted and callers get nullptr.
  if (napi_set_instance_data(env, state, finalize_state, nullptr) != napi_ok) {
    delete state;
    return nullptr;
  }
  return state;
}

// Takes ownership of `native` on entry: each failure path destroys it, and once napi_wrap has
// succeeded the finalizer does. A caller must not free or use the value after an error.
Result<napi_value> make_instance(napi_env env, const ClassInfo& cls, void* native) {
  ThreadState* state = thread_state(env);
  napi_ref ctor_ref =
      state != nullptr ? state->constructors[static_cast<std::size_t>(cls.id)] : nullptr;
  if (ctor_ref == nullptr) {
    cls.destroy(native);
    return Error(Status::InvalidArg, std::string("Failed to get constructor of class `") +
                                         cls.js_name +
                                         "` while converting a native value to JavaScript");
  }
  napi_value ctor = nullptr;
  if (napi_status s = napi_get_reference_value(env, ctor_ref, &ctor);
      s != napi_ok || ctor == nullptr) {
    cls.destroy(native);
    return Error(
        s == napi_ok ? napi_generic_failure : s,
        std::string("Failed to get constructor reference of class `") + cls.qualified_name + "`");
  }
  napi_value instance = nullptr;
  // default_constructor throws unless this flag is set, so a `new` written in JavaScript fails
  // while this one passes. It is cleared before the status is looked at, so that a failed
  // construction can't leave it set.
  state->factory = true;
  const napi_status constructed = napi_new_instance(env, ctor, 0, nullptr, &instance);
  state->factory = false;
  if (constructed != napi_ok) {
    cls.destroy(native);
    return Error(constructed,
                 std::string("Failed to construct class `") + cls.qualified_name + "`");
  }
  napi_ref ref = nullptr;
  const napi_status wrapped =
      napi_wrap(env, instance, native, finalize_native, const_cast<ClassInfo*>(&cls),
                cls.is_parent ? &ref : nullptr);
  if (wrapped != napi_ok) {
    cls.destroy(native);
    return Error(wrapped,
                 std::string("Failed to wrap native object of class `") + cls.qualified_name + "`");
  }
  bool inserted;
  // When the address is already in the table, the old entry has to be forgotten before it is
  // overwritten, or its reference and record would leak.
  WrappedEntry& entry = state->wrapped.insert(native, &inserted);
  if (!inserted) forget(env, entry);  // a stale entry for a reused address: its object is gone
  // Only parents need a finalize record: nothing links to a leaf.
  entry = WrappedEntry{&cls, ref, cls.is_parent ? new FinalizeRecord() : nullptr};
  return instance;
}

namespace {

// The native object of `value` when it is a wrapped instance of `cls`, else nullptr.
void* unwrap_checked(napi_env env, napi_value value, const ClassInfo& cls, napi_status* status) {
  void* native = nullptr;
  *status = napi_unwrap(env, value, &native);
  if (*status != napi_ok) return nullptr;
  // napi_unwrap also succeeds for objects of other classes, so the pointer can't be cast on its
  // word alone. The table entry has to name this very ClassInfo, compared by address; each class
  // therefore needs a single ClassInfo object. A mismatch becomes napi_invalid_arg, since the
  // unwrap itself reported napi_ok.
  const WrappedEntry* entry = find_wrapped(env, native);
  if (entry == nullptr || entry->cls != &cls) {
    *status = napi_invalid_arg;
    return nullptr;
  }
  return native;
}

}  // namespace

WrappedEntry* find_wrapped(napi_env env, const void* native) {
  ThreadState* state = thread_state(env);
  if (state == nullptr) return nullptr;
  return state->wrapped.find(native);
}

Result<void*> unwrap_this(napi_env env, napi_value value, const ClassInfo& cls) {
  napi_status status;
  if (void* native = unwrap_checked(env, value, cls, &status)) return native;
  return Error(status, std::string("Failed to unwrap exclusive reference of `") + cls.js_name +
                           "` type from napi value");
}

Result<void*> unwrap_argument(napi_env env, napi_value value, const ClassInfo& cls) {
  napi_status status;
  if (void* native = unwrap_checked(env, value, cls, &status)) return native;
  return Error(status, std::string("Failed to recover `") + cls.js_name + "` type from napi value");
}

}  // namespace zelvo_project_detector::binding
