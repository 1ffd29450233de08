// The module entry: QualifierType, then every class face.
#include <node_api.h>

#include <string>
#include <vector>

#include "binding/faces.h"
#include "binding/helpers.h"

namespace zelvo_project_detector::binding {
namespace {

// Runs for every construction of a class, whether from make_instance or from a `new` in
// JavaScript; only the factory flag tells them apart. Returning nullptr keeps the object that the
// engine has already made as the result, for make_instance to wrap.
napi_value default_constructor(napi_env env, napi_callback_info /*info*/) {
  ThreadState* state = thread_state(env);
  if (state == nullptr || !state->factory) {
    napi_throw_error(env, nullptr, "Class contains no `constructor`, can not new it!");
  }
  return nullptr;
}

void throw_registration_error(napi_env env, napi_status status, std::string reason) {
  throw_error(env, Error(status, std::move(reason)));
}

// Each member's value is its own name, so `QualifierType.MCC` is the string "MCC". The object is
// exported only after all members are set; a failure on the way throws and leaves the export out.
void register_qualifier_type(napi_env env, napi_value exports) {
  static constexpr const char* kMembers[] = {"MCC",          "MNC",           "RegionCode",
                                             "Orientation",  "ScreenDensity", "ColorMode",
                                             "LanguageCode", "DeviceType"};
  napi_value object;
  if (napi_status s = napi_create_object(env, &object); s != napi_ok) {
    throw_registration_error(env, s, "Failed to create napi object");
    return;
  }
  for (const char* member : kMembers) {
    napi_value value;
    napi_status s = napi_create_string_utf8(env, member, NAPI_AUTO_LENGTH, &value);
    if (s == napi_ok) s = napi_set_named_property(env, object, member, value);
    if (s != napi_ok) {
      throw_registration_error(env, s, "Failed to defined enum `QualifierType`");
      return;
    }
  }
  if (napi_status s = napi_set_named_property(env, exports, "QualifierType", object);
      s != napi_ok) {
    throw_registration_error(env, s, "Failed to register export `QualifierType`");
  }
}

}  // namespace

// The thread state has to exist already, which the module entry ensures before it registers
// anything.
void report_registration_failure(napi_env env, Status status, const std::string& reason) {
  // A script that threw left its exception pending: the failure is reported as a registration
  // failure instead, and only the first one of a registration is.
  ThreadState* state = thread_state(env);
  if (state->registration_failed) return;
  state->registration_failed = true;
  bool pending = false;
  // Node-API refuses to throw while another exception is pending, so the script's own has to be
  // cleared first. Its text is dropped; the caller's `reason` takes its place.
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    napi_value ignored;
    napi_get_and_clear_last_exception(env, &ignored);
  }
  // With the exception cleared nothing is pending any more, so that status would no longer be true
  // of the environment.
  if (status == Status::PendingException) status = Status::GenericFailure;
  throw_error(env, Error(status, reason));
}

void throw_foreign_this(napi_env env, const ClassInfo& cls) {
  throw_error(env,
              Error(Status::InvalidArg, std::string("Failed to unwrap exclusive reference of `") +
                                            cls.js_name + "` type from napi value"));
}

namespace {

// Handed to a class's script as its `fail` function, so that a scripted method can raise the same
// message as a native one. The ClassInfo travels as the callback's data; the cast that drops its
// const is undone here.
napi_value foreign_this(napi_env env, napi_callback_info info) {
  void* data = nullptr;
  if (napi_get_cb_info(env, info, nullptr, nullptr, nullptr, &data) == napi_ok && data != nullptr) {
    throw_foreign_this(env, *static_cast<const ClassInfo*>(data));
  }
  return nullptr;
}

// The script's results: the methods and statics objects.
struct Scripted {
  napi_value methods;
  napi_value statics;
};

// Runs the class's script with its prototype; keeps the maker.
Result<Scripted> run_script(napi_env env, const ClassDef& def, napi_value prototype) {
  ZPD_TRY(napi_value factory, compile_function(env, def.script));
  // The order is fixed: prototype, `fail`, then an object of native functions. The script answers
  // with a list holding the maker at 0, the methods at 1 and the statics at 2.
  napi_value args[3] = {prototype, nullptr, nullptr};
  ZPD_CHECK(napi_create_function(env, "fail", NAPI_AUTO_LENGTH, foreign_this,
                                 const_cast<ClassInfo*>(def.info), &args[1]),
            "Failed to create a helper function");
  ZPD_CHECK(napi_create_object(env, &args[2]), "Failed to create a helper function");
  std::vector<napi_property_descriptor> natives(def.native_count);
  for (std::size_t i = 0; i < def.native_count; ++i) {
    natives[i] = napi_property_descriptor{
        def.natives[i].name, nullptr, def.natives[i].callback, nullptr, nullptr, nullptr,
        napi_default,        nullptr};
  }
  // Without natives the third argument stays an empty object, so a script can count on getting
  // one.
  if (!natives.empty()) {
    ZPD_CHECK(napi_define_properties(env, args[2], natives.size(), natives.data()),
              "Failed to create a helper function");
  }
  ZPD_TRY(napi_value pair, call_helper(env, factory, 3, args));
  napi_value maker;
  Scripted scripted{};
  ZPD_CHECK(napi_get_element(env, pair, 0, &maker), "Failed to create a helper function");
  ZPD_CHECK(napi_get_element(env, pair, 1, &scripted.methods),
            "Failed to create a helper function");
  ZPD_CHECK(napi_get_element(env, pair, 2, &scripted.statics),
            "Failed to create a helper function");
  ThreadState* state = thread_state(env);
  // The maker is held by a strong reference, since nothing else here keeps it alive after this
  // call. An older one, from an earlier registration in the same environment, is released first.
  napi_ref& slot = state->makers[static_cast<std::size_t>(def.info->id)];
  if (slot != nullptr) napi_delete_reference(env, slot);
  slot = nullptr;
  ZPD_CHECK(napi_create_reference(env, maker, 1, &slot), "Failed to create a helper function");
  // Runs after the maker is stored and gets the script's whole result. An error from it fails the
  // class, though the maker stays in its slot.
  if (def.installed != nullptr) ZPD_DO(def.installed(env, pair));
  return scripted;
}

// The class's constructor, its prototype holding every instance method.
Result<napi_value> define(napi_env env, const ClassDef& def) {
  const ClassInfo& cls = *def.info;
  // Static methods go through napi_define_class; instance methods are defined on the prototype
  // directly, so that a call with a foreign `this` reaches the method and gets its own message.
  std::vector<napi_property_descriptor> statics, instances;
  // Becomes true as soon as one static row has no native callback. With one native and one
  // scripted static, napi_define_class is given 0 statics and both are defined together further
  // down.
  bool scripted_statics = false;
  for (std::size_t i = 0; i < def.count; ++i) {
    const MethodDef& row = def.methods[i];
    napi_property_descriptor descriptor{};
    descriptor.utf8name = row.name;
    descriptor.method = row.callback;
    // Instance methods come out writable, enumerable and configurable, like properties set by
    // plain assignment.
    descriptor.attributes = row.is_static ? napi_static : napi_default_jsproperty;
    (row.is_static ? statics : instances).push_back(descriptor);
    scripted_statics = scripted_statics || (row.is_static && row.callback == nullptr);
  }
  // With scripted statics, every static is defined after the script ran, still in table order;
  // napi_static on a plain definition means neither writable, enumerable nor configurable, as
  // napi_define_class makes statics.
  napi_value ctor, prototype;
  ZPD_CHECK(napi_define_class(env, cls.js_name, NAPI_AUTO_LENGTH, default_constructor, nullptr,
                              scripted_statics ? 0 : statics.size(), statics.data(), &ctor),
            "Failed to define the class");
  ZPD_CHECK(napi_get_named_property(env, ctor, "prototype", &prototype),
            "Failed to get the prototype");
  if (def.script != nullptr) {
    ZPD_TRY(Scripted scripted, run_script(env, def, prototype));
    for (auto* list : {&instances, &statics}) {
      for (napi_property_descriptor& descriptor : *list) {
        // A row with a native callback is complete. For the others the function is fetched by name
        // from the script's methods or statics and becomes the descriptor's value. A name the
        // script doesn't return reads as undefined and is defined as such without an error, so
        // table and script have to agree on names.
        if (descriptor.method != nullptr) continue;
        const napi_value from = list == &instances ? scripted.methods : scripted.statics;
        ZPD_CHECK(napi_get_named_property(env, from, descriptor.utf8name, &descriptor.value),
                  "Failed to get a scripted method");
      }
    }
  }
  // Has to follow the loop above, which fills in the values these descriptors carry.
  if (scripted_statics) {
    ZPD_CHECK(napi_define_properties(env, ctor, statics.size(), statics.data()),
              "Failed to define the methods");
  }
  // The prototype gets its methods only now, after the script has run, so a script can't read them
  // from the prototype while it is being set up.
  if (!instances.empty()) {
    ZPD_CHECK(napi_define_properties(env, prototype, instances.size(), instances.data()),
              "Failed to define the methods");
  }
  return ctor;
}

}  // namespace

// One message covers three cases: no thread state, no maker stored, as for a class without a
// script, and a failed lookup. The status of the lookup can be ignored because `maker` then stays
// null.
Result<napi_value> maker_of(napi_env env, const ClassInfo& cls) {
  ThreadState* state = thread_state(env);
  napi_ref slot = state != nullptr ? state->makers[static_cast<std::size_t>(cls.id)] : nullptr;
  napi_value maker = nullptr;
  if (slot != nullptr) napi_get_reference_value(env, slot, &maker);
  if (maker == nullptr) {
    return Error(Status::InvalidArg, std::string("Failed to get constructor of class `") +
                                         cls.js_name +
                                         "` while converting a native value to JavaScript");
  }
  return maker;
}

void register_class(napi_env env, napi_value exports, const ClassDef& def) {
  const ClassInfo& cls = *def.info;
  const std::string failed = std::string("Failed to register class `") + cls.js_name + "`";
  Result<napi_value> defined = define(env, def);
  if (!defined.ok()) {
    // Only the status of the underlying error is passed on; its message gives way to the one that
    // names the class.
    report_registration_failure(env, defined.error().status, failed);
    return;
  }
  napi_ref ref = nullptr;
  napi_status s = napi_create_reference(env, defined.value(), 1, &ref);
  if (s != napi_ok) {
    throw_registration_error(env, s, failed);
    return;
  }
  ThreadState* state = thread_state(env);
  // The old constructor is released only once the new one has its reference, so a failure before
  // this point leaves the slot as it was. The slot goes by the class id, which is how
  // make_instance finds it.
  napi_ref& slot = state->constructors[static_cast<std::size_t>(cls.id)];
  if (slot != nullptr) napi_delete_reference(env, slot);
  slot = ref;
  if (s = napi_set_named_property(env, exports, cls.js_name, defined.value()); s != napi_ok) {
    throw_registration_error(env, s, failed);
  }
}

}  // namespace zelvo_project_detector::binding

extern "C" __attribute__((visibility("default"))) napi_value napi_register_module_v1(
    napi_env env, napi_value exports) {
  using namespace zelvo_project_detector::binding;
  if (thread_state(env) == nullptr) {
    napi_throw_error(env, nullptr, "Failed to set up the module's thread state");
    return exports;
  }
  // The flag lives in the environment's state and so outlasts a registration; without the reset, a
  // failure in an earlier one would silence those of this one.
  thread_state(env)->registration_failed = false;
  register_qualifier_type(env, exports);
  // A failure here doesn't stop the registration, but it sets the flag, so that class failures
  // reported the same way afterwards don't replace it.
  if (Result<Unit> installed = install_helpers(env); !installed.ok()) {
    report_registration_failure(env, installed.error().status,
                                "Failed to install the module's helpers");
  }
  // The order decides only in which order the classes are registered and exported, since their
  // slots go by class id. A class left out would keep null slots, and make_instance and maker_of
  // would fail for it.
  static const ClassDef* const kFaces[] = {
      &kElementDirectoryFace,
      &kElementJsonFileFace,
      &kElementJsonFileReferenceFace,
      &kModuleFace,
      &kProductFace,
      &kProjectFace,
      &kProjectDetectorFace,
      &kQualifierUtilsFace,
      &kResourceFace,
      &kResourceDirectoryFace,
      &kUriFace,
  };
  for (const ClassDef* face : kFaces) register_class(env, exports, *face);
  return exports;
}
