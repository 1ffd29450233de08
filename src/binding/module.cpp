// The module entry: QualifierType, then every class face.
#include <node_api.h>

#include <string>
#include <vector>

#include "binding/faces.h"
#include "binding/helpers.h"

namespace zelvo_project_detector::binding {
namespace {

napi_value default_constructor(napi_env env, napi_callback_info /*info*/) {
  ThreadState *state = thread_state(env);
  if (state == nullptr || !state->factory) {
    napi_throw_error(env, nullptr,
                     "Class contains no `constructor`, can not new it!");
  }
  return nullptr;
}

void throw_registration_error(napi_env env, napi_status status,
                              std::string reason) {
  throw_error(env, Error(status, std::move(reason)));
}

void register_qualifier_type(napi_env env, napi_value exports) {
  static constexpr const char *kMembers[] = {
      "MCC",           "MNC",       "RegionCode",   "Orientation",
      "ScreenDensity", "ColorMode", "LanguageCode", "DeviceType"};
  napi_value object;
  if (napi_status s = napi_create_object(env, &object); s != napi_ok) {
    throw_registration_error(env, s, "Failed to create napi object");
    return;
  }
  for (const char *member : kMembers) {
    napi_value value;
    napi_status s =
        napi_create_string_utf8(env, member, NAPI_AUTO_LENGTH, &value);
    if (s == napi_ok)
      s = napi_set_named_property(env, object, member, value);
    if (s != napi_ok) {
      throw_registration_error(env, s,
                               "Failed to defined enum `QualifierType`");
      return;
    }
  }
  if (napi_status s =
          napi_set_named_property(env, exports, "QualifierType", object);
      s != napi_ok) {
    throw_registration_error(env, s,
                             "Failed to register export `QualifierType`");
  }
}

} // namespace

void register_class(napi_env env, napi_value exports, const ClassDef &def) {
  const ClassInfo &cls = *def.info;
  const std::string failed =
      std::string("Failed to register class `") + cls.js_name + "`";
  // Static methods go through napi_define_class; instance methods are defined
  // on the prototype directly, so that a call with a foreign `this` reaches the
  // method and gets its own message.
  std::vector<napi_property_descriptor> statics, instances;
  for (std::size_t i = 0; i < def.count; ++i) {
    const MethodDef &row = def.methods[i];
    napi_property_descriptor descriptor{};
    descriptor.utf8name = row.name;
    descriptor.method = row.callback;
    descriptor.attributes =
        row.is_static
            ? napi_static
            : static_cast<napi_property_attributes>(
                  napi_writable | napi_enumerable | napi_configurable);
    (row.is_static ? statics : instances).push_back(descriptor);
  }
  napi_value ctor, prototype;
  napi_status s =
      napi_define_class(env, cls.js_name, NAPI_AUTO_LENGTH, default_constructor,
                        nullptr, statics.size(), statics.data(), &ctor);
  if (s == napi_ok)
    s = napi_get_named_property(env, ctor, "prototype", &prototype);
  if (s == napi_ok && !instances.empty()) {
    s = napi_define_properties(env, prototype, instances.size(),
                               instances.data());
  }
  napi_ref ref = nullptr;
  if (s == napi_ok)
    s = napi_create_reference(env, ctor, 1, &ref);
  if (s != napi_ok) {
    throw_registration_error(env, s, failed);
    return;
  }
  ThreadState *state = thread_state(env);
  napi_ref &slot = state->constructors[static_cast<std::size_t>(cls.id)];
  if (slot != nullptr)
    napi_delete_reference(env, slot);
  slot = ref;
  if (s = napi_set_named_property(env, exports, cls.js_name, ctor);
      s != napi_ok) {
    throw_registration_error(env, s, failed);
  }
}

} // namespace zelvo_project_detector::binding

extern "C" __attribute__((visibility("default"))) napi_value
napi_register_module_v1(napi_env env, napi_value exports) {
  using namespace zelvo_project_detector::binding;
  if (thread_state(env) == nullptr) {
    napi_throw_error(env, nullptr,
                     "Failed to set up the module's thread state");
    return exports;
  }
  register_qualifier_type(env, exports);
  if (Result<Unit> installed = install_helpers(env); !installed.ok()) {
    throw_error(env, Error(installed.error().status,
                           "Failed to install the module's helpers"));
  }
  static const ClassDef *const kFaces[] = {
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
  for (const ClassDef *face : kFaces)
    register_class(env, exports, *face);
  return exports;
}
