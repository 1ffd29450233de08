// The JavaScript face of ElementJsonFileReference.
#include "binding/children.h"
#include "binding/faces.h"
#include "references/element_json_file_reference/element_json_file_reference.h"

namespace zelvo_project_detector::binding {
namespace {
using references::element_json_file_reference::ElementJsonFileReference;
using Native = Linked<ElementJsonFileReference>;
}  // namespace

const ClassInfo kElementJsonFileReferenceClass{
    ClassId::ElementJsonFileReference, "ElementJsonFileReference",
    "zelvo_project_detector::references::element_json_file_reference::ElementJsonFileReference",
    false, &destroy_native<Native>};

namespace {

template <std::string_view (ElementJsonFileReference::*Text)() const>
Result<napi_value> stripped(napi_env env, Native& native, const Args<0>&) {
  return string_to_js(env, (native.value.*Text)());
}

template <std::string references::element_json_file_reference::ElementRecord::*Field>
Result<napi_value> full_text(napi_env env, Native& native, const Args<0>&) {
  return string_to_js(env, native.value.record.*Field);
}

template <std::uint32_t references::element_json_file_reference::ElementRecord::*Field>
Result<napi_value> offset(napi_env env, Native& native, const Args<0>&) {
  return u32_to_js(env, native.value.record.*Field);
}

template <std::string (ElementJsonFileReference::*Format)() const>
Result<napi_value> format(napi_env env, Native& native, const Args<0>&) {
  return string_to_js(env, (native.value.*Format)());
}

template <InstanceFn<Native, 0> Fn>
constexpr MethodDef getter(const char* name) {
  return {name, &instance_method<Native, kElementJsonFileReferenceClass, 0, Fn>, false};
}

using references::element_json_file_reference::ElementRecord;

constexpr MethodDef kRows[] = {
    {"findAll",
     &static_method<1, find_all_of<files::element_json_file::ElementJsonFile, kElementJsonFileClass,
                                   kElementJsonFileReferenceClass,
                                   references::element_json_file_reference::find_all_references>>,
     true},
    {"getElementJsonFile", parent_getter<Native, kElementJsonFileReferenceClass>, false},
    getter<stripped<&ElementJsonFileReference::element_type>>("getElementType"),
    getter<full_text<&ElementRecord::full_element_type>>("getFullElementType"),
    getter<offset<&ElementRecord::name_end>>("getNameEnd"),
    getter<full_text<&ElementRecord::name_full_text>>("getNameFullText"),
    getter<offset<&ElementRecord::name_start>>("getNameStart"),
    getter<stripped<&ElementJsonFileReference::name_text>>("getNameText"),
    getter<offset<&ElementRecord::value_end>>("getValueEnd"),
    getter<full_text<&ElementRecord::value_full_text>>("getValueFullText"),
    getter<offset<&ElementRecord::value_start>>("getValueStart"),
    getter<stripped<&ElementJsonFileReference::value_text>>("getValueText"),
    getter<format<&ElementJsonFileReference::to_ets_format>>("toEtsFormat"),
    getter<format<&ElementJsonFileReference::to_json_format>>("toJsonFormat"),
};

}  // namespace

ZPD_CLASS_FACE(kElementJsonFileReferenceFace, kElementJsonFileReferenceClass, kRows);

}  // namespace zelvo_project_detector::binding
