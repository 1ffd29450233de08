// The JavaScript face of the qualifier analysis: QualifierUtils, static methods only.
#include "binding/convert.h"
#include "binding/faces.h"
#include "binding/instance.h"
#include "utils/qualifier/utils_impl.h"

namespace zelvo_project_detector::binding {

const ClassInfo kQualifierUtilsClass{ClassId::QualifierUtils, "QualifierUtils", "QualifierUtils",
                                     false, nullptr};

namespace {

namespace q = utils::qualifier;

constexpr q::QualifierType kTypes[] = {
    q::QualifierType::MCC,           q::QualifierType::MNC,       q::QualifierType::RegionCode,
    q::QualifierType::Orientation,   q::QualifierType::ScreenDensity, q::QualifierType::ColorMode,
    q::QualifierType::LanguageCode,  q::QualifierType::DeviceType};

// Building each record object through Node-API costs far more than the analysis itself, so the
// objects are made by a small JavaScript function, compiled once per thread, from flat
// (type ordinal, value) arguments.
constexpr char kRecordBuilderSource[] = R"js((function (types) {
  return function () {
    const records = [];
    for (let i = 0; i + 1 < arguments.length; i += 2) {
      records[i >> 1] = { qualifierType: types[arguments[i]], qualifierValue: arguments[i + 1] };
    }
    return records;
  };
}))js";

// Names with more records than this (only absurd ones) are built the plain way, keeping the
// argument list of the builder small.
constexpr std::size_t kMaxBuilderRecords = 64;

Result<napi_value> record_builder(napi_env env) {
  ThreadState* state = thread_state(env);
  if (state == nullptr) return Error(Status::GenericFailure, "Failed to get the thread state");
  if (state->qualifier_record_builder == nullptr) {
    ZPD_TRY(napi_value types, new_array(env, std::size(kTypes)));
    for (std::size_t i = 0; i < std::size(kTypes); ++i) {
      ZPD_TRY(napi_value name, text_to_js(env, q::qualifier_type_name(kTypes[i]).data()));
      ZPD_DO(set_element(env, types, static_cast<std::uint32_t>(i), name));
    }
    return cached_function(env, state->qualifier_record_builder, kRecordBuilderSource, types);
  }
  return cached_function(env, state->qualifier_record_builder, kRecordBuilderSource, nullptr);
}

std::uint32_t ordinal_of(q::QualifierType type) {
  for (std::uint32_t i = 0; i < std::size(kTypes); ++i) {
    if (kTypes[i] == type) return i;
  }
  return 0;
}

Result<napi_value> records_to_js(napi_env env, const std::vector<q::Qualifier>& records) {
  ZPD_TRY(napi_value array, new_array(env, records.size()));
  for (std::size_t i = 0; i < records.size(); ++i) {
    ZPD_TRY(napi_value object, new_object(env));
    ZPD_TRY(napi_value type, text_to_js(env, q::qualifier_type_name(records[i].type).data()));
    ZPD_DO(set_field(env, object, "qualifierType", type));
    ZPD_TRY(napi_value value, string_to_js(env, records[i].value));
    ZPD_DO(set_field(env, object, "qualifierValue", value));
    ZPD_DO(set_element(env, array, static_cast<std::uint32_t>(i), object));
  }
  return array;
}

Result<napi_value> analyze_qualifier(napi_env env, const Args<1>& args) {
  ZPD_TRY(std::string name, string_from_js(env, args.at[0]));
  const std::vector<q::Qualifier> records = q::analyze_qualifier(name);
  if (records.empty() || records.size() > kMaxBuilderRecords) return records_to_js(env, records);
  ZPD_TRY(napi_value builder, record_builder(env));
  napi_value argv[2 * kMaxBuilderRecords];
  for (std::size_t i = 0; i < records.size(); ++i) {
    ZPD_TRY(argv[2 * i], u32_to_js(env, ordinal_of(records[i].type)));
    ZPD_TRY(argv[2 * i + 1], string_to_js(env, records[i].value));
  }
  napi_value result, undefined;
  ZPD_CHECK(napi_get_undefined(env, &undefined), "Failed to create napi undefined value");
  ZPD_CHECK(napi_call_function(env, undefined, builder, 2 * records.size(), argv, &result),
            "Failed to build the analysis records");
  return result;
}

template <bool (*Test)(std::string_view)>
Result<napi_value> text_test(napi_env env, const Args<1>& args) {
  ZPD_TRY(std::string value, string_from_js(env, args.at[0]));
  return bool_to_js(env, Test(value));
}

Result<napi_value> is_mcc(napi_env env, const Args<1>& args) {
  ZPD_TRY(std::uint32_t mcc, u32_from_js(env, args.at[0]));
  return bool_to_js(env, q::is_mcc(mcc));
}

Result<napi_value> is_mnc(napi_env env, const Args<2>& args) {
  ZPD_TRY(std::uint32_t mnc, u32_from_js(env, args.at[0]));
  ZPD_TRY(std::uint32_t mcc, u32_from_js(env, args.at[1]));
  return bool_to_js(env, q::is_mnc(mnc, mcc));
}

Result<napi_value> is_mnc_code(napi_env env, const Args<2>& args) {
  ZPD_TRY(std::string code, string_from_js(env, args.at[0]));
  ZPD_TRY(std::uint32_t mcc, u32_from_js(env, args.at[1]));
  return bool_to_js(env, q::is_mnc_code(code, mcc));
}

constexpr MethodDef kRows[] = {
    {"analyzeQualifier", &static_method<1, analyze_qualifier>, true},
    {"isColorMode", &static_method<1, text_test<q::is_color_mode>>, true},
    {"isDeviceType", &static_method<1, text_test<q::is_device_type>>, true},
    {"isLanguageCode", &static_method<1, text_test<q::is_language_code>>, true},
    {"isMcc", &static_method<1, is_mcc>, true},
    {"isMccCode", &static_method<1, text_test<q::is_mcc_code>>, true},
    {"isMnc", &static_method<2, is_mnc>, true},
    {"isMncCode", &static_method<2, is_mnc_code>, true},
    {"isOrientation", &static_method<1, text_test<q::is_orientation>>, true},
    {"isRegionCode", &static_method<1, text_test<q::is_region_code>>, true},
    {"isScreenDensity", &static_method<1, text_test<q::is_screen_density>>, true},
};

}  // namespace

ZPD_CLASS_FACE(kQualifierUtilsFace, kQualifierUtilsClass, kRows);

}  // namespace zelvo_project_detector::binding
