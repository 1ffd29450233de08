// The JavaScript face of the qualifier analysis: QualifierUtils, static methods only.
#include "binding/convert.h"
#include "binding/faces.h"
#include "binding/helpers.h"
#include "binding/instance.h"
#include "utils/qualifier/utils_impl.h"

namespace zelvo_project_detector::binding {

const ClassInfo kQualifierUtilsClass{ClassId::QualifierUtils, "QualifierUtils", "QualifierUtils",
                                     false, nullptr};

namespace {

namespace q = utils::qualifier;

// Building each record object through Node-API costs far more than the analysis itself, so the
// objects are made by a helper from flat (type name, value) arguments. Names with more records
// than this (only absurd ones) are built the plain way, keeping the argument list small.
constexpr std::size_t kMaxBuilderRecords = 64;

// Builds the records one by one, keeping their order. It serves the empty list as well, which
// array_of turns into an empty array without calling a helper.
Result<napi_value> records_to_js(napi_env env, const std::vector<q::Qualifier>& records) {
  std::vector<napi_value> items(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    ZPD_TRY(items[i], new_object(env));
    // text_to_js reads up to a NUL, so the names behind qualifier_type_name must be terminated
    // constants.
    ZPD_TRY(napi_value type, text_to_js(env, q::qualifier_type_name(records[i].type).data()));
    ZPD_TRY(napi_value value, string_to_js(env, records[i].value));
    const Field fields[] = {{"qualifierType", type}, {"qualifierValue", value}};
    ZPD_DO(set_fields(env, items[i], fields, std::size(fields)));
  }
  return array_of(env, items.data(), items.size());
}

Result<napi_value> analyze_qualifier(napi_env env, const Args<1>& args) {
  ZPD_TRY(std::string name, string_from_js(env, args.at[0]));
  const std::vector<q::Qualifier> records = q::analyze_qualifier(name);
  // 64 records still go through the builder, as 128 arguments; 65 take the plain way. Both ways
  // must give objects of the same shape, so a change to the record fields concerns the helper too.
  if (records.empty() || records.size() > kMaxBuilderRecords) return records_to_js(env, records);
  ZPD_TRY(napi_value builder, helper(env, Helper::QualifierRecords));
  // Record i fills slots 2i and 2i + 1, type before value. Only the filled part is passed on: 3
  // records make 6 arguments, and the rest stays uninitialized.
  napi_value argv[2 * kMaxBuilderRecords];
  for (std::size_t i = 0; i < records.size(); ++i) {
    ZPD_TRY(argv[2 * i], text_to_js(env, q::qualifier_type_name(records[i].type).data()));
    ZPD_TRY(argv[2 * i + 1], string_to_js(env, records[i].value));
  }
  return call_helper(env, builder, 2 * records.size(), argv);
}

// The test is a template argument, so each use is a separate function whose address static_method
// can take. A value that is not a string gives an error, not false.
template <bool (*Test)(std::string_view)>
Result<napi_value> text_test(napi_env env, const Args<1>& args) {
  ZPD_TRY(std::string value, string_from_js(env, args.at[0]));
  return bool_to_js(env, Test(value));
}

Result<napi_value> is_mcc(napi_env env, const Args<1>& args) {
  ZPD_TRY(std::uint32_t mcc, u32_from_js(env, args.at[0]));
  return bool_to_js(env, q::is_mcc(mcc));
}

// The mnc comes first and the mcc second, in JavaScript as in the native test. They are converted
// in that order, so with two bad arguments the first one is reported.
Result<napi_value> is_mnc(napi_env env, const Args<2>& args) {
  ZPD_TRY(std::uint32_t mnc, u32_from_js(env, args.at[0]));
  ZPD_TRY(std::uint32_t mcc, u32_from_js(env, args.at[1]));
  return bool_to_js(env, q::is_mnc(mnc, mcc));
}

// The code stays text, so a leading zero as in "01" reaches the test; a number would lose it.
Result<napi_value> is_mnc_code(napi_env env, const Args<2>& args) {
  ZPD_TRY(std::string code, string_from_js(env, args.at[0]));
  ZPD_TRY(std::uint32_t mcc, u32_from_js(env, args.at[1]));
  return bool_to_js(env, q::is_mnc_code(code, mcc));
}

// A new row must keep ascending byte order, where a prefix comes first: isMcc before isMccCode.
// The number given to static_method must match the Args size of the function beside it.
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

// Takes the array itself, not a pointer, because the macro counts the rows with sizeof.
ZPD_CLASS_FACE(kQualifierUtilsFace, kQualifierUtilsClass, kRows);

}  // namespace zelvo_project_detector::binding
