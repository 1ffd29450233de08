#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utils/qualifier/utils_impl.h"

namespace zelvo_project_detector::utils::qualifier {

// Lets failures print records readably.
void PrintTo(const Qualifier& q, std::ostream* out) {
  *out << "(" << q.value << ", " << qualifier_type_name(q.type) << ")";
}
bool operator==(const Qualifier& a, const Qualifier& b) {
  return a.value == b.value && a.type == b.type;
}

namespace {

using Records = std::vector<Qualifier>;
using T = QualifierType;

// Analyses a heap copy of exactly the name's size, so that sanitizers see any read past its end.
Records analyze(std::string_view name) {
  auto bytes = std::make_unique<char[]>(name.size());
  if (!name.empty()) std::memcpy(bytes.get(), name.data(), name.size());
  return analyze_qualifier(std::string_view(bytes.get(), name.size()));
}

struct Case {
  std::string_view name;
  Records expected;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(analyze(c.name), c.expected) << "name: " << c.name;
}

TEST(QualifierAnalysis, EmptyAndNonQualifierNames) {
  expect_cases({
      {"", {}},
      {"-", {}},
      {"--", {}},
      {"base", {}},
      {"rawfile", {}},
      {"resfile", {}},
      {"media", {}},
      {"element", {}},
      {"cn", {}},
      {"Zh-", {{"Zh", T::LanguageCode}}},
  });
}

TEST(QualifierAnalysis, FirstPartWithoutUnderscore) {
  expect_cases({
      {"zh", {{"zh", T::LanguageCode}}},
      {"ZH", {{"ZH", T::LanguageCode}}},
      {"CN", {{"CN", T::RegionCode}}},
      // A language code in any case wins over a region code in capitals.
      {"DE", {{"DE", T::LanguageCode}}},
      {"TV", {{"TV", T::RegionCode}}},
      {"tv", {{"tv", T::DeviceType}}},
      {"dark", {{"dark", T::ColorMode}}},
      {"xxldpi", {{"xxldpi", T::ScreenDensity}}},
      {"DAR\u212A", {{"DAR\u212A", T::ColorMode}}},
      {"a\u212A", {{"a\u212A", T::LanguageCode}}},
      {"zho", {}},  // three-letter words are admitted only inside locale groups
      {"mcc460", {}},
  });
}

TEST(QualifierAnalysis, LocaleGroups) {
  expect_cases({
      {"zh_CN", {{"zh", T::LanguageCode}, {"CN", T::RegionCode}}},
      {"en_US", {{"en", T::LanguageCode}, {"US", T::RegionCode}}},
      {"en_GB", {{"en", T::LanguageCode}, {"GB", T::RegionCode}}},
      // BR, CA, DE and TW are also language codes, and that test comes first.
      {"pt_BR", {{"pt", T::LanguageCode}, {"BR", T::LanguageCode}}},
      {"fr_CA", {{"fr", T::LanguageCode}, {"CA", T::LanguageCode}}},
      {"de_DE", {{"de", T::LanguageCode}, {"DE", T::LanguageCode}}},
      {"zh_TW", {{"zh", T::LanguageCode}, {"TW", T::LanguageCode}}},
      {"zh_Hans_CN", {{"zh", T::LanguageCode}, {"Hans", T::LanguageCode}, {"CN", T::RegionCode}}},
      {"zho_CN", {{"zho", T::LanguageCode}, {"CN", T::RegionCode}}},
      {"CN_zh", {{"CN", T::RegionCode}, {"zh", T::LanguageCode}}},
      {"zh_en", {{"zh", T::LanguageCode}, {"en", T::LanguageCode}}},
      {"mcc_zh", {{"mcc", T::LanguageCode}, {"zh", T::LanguageCode}}},
      {"__zh__CN_", {{"zh", T::LanguageCode}, {"CN", T::RegionCode}}},
      {"_", {}},
      {"___", {}},
      {"_-dark", {{"dark", T::ColorMode}}},
      {"zh_CN-en_US",
       {{"zh", T::LanguageCode},
        {"CN", T::RegionCode},
        {"en", T::LanguageCode},
        {"US", T::RegionCode}}},
      {"zh-en_US", {{"zh", T::LanguageCode}, {"en", T::LanguageCode}, {"US", T::RegionCode}}},
      // Any three- or four-byte alphabetic piece counts, whatever its script.
      {"\u4E2D_CN", {{"\u4E2D", T::LanguageCode}, {"CN", T::RegionCode}}},
      {"\u00E9t_CN", {{"\u00E9t", T::LanguageCode}, {"CN", T::RegionCode}}},
      // Five bytes, so not a short alphabetic piece, but case mapping makes it "Fi".
      {"zh_\uFB00\u0130", {{"zh", T::LanguageCode}, {"\uFB00\u0130", T::LanguageCode}}},
      {"zh_419", {}},
      {"zh_Hant5", {}},
      {"zh_Latin", {}},
      {"zh_cn", {}},
      {"zh_C", {}},
      {"zh_\u4E2D\u6587", {}},  // six bytes
      {"zh_\uFFFD", {}},
      {"zh_\xFF\xFF\xFF", {}},
      {"zh_\xE4\xB8", {}},  // truncated sequence at the end
      // Inside a locale group a four-letter word is just letters, not a colour mode.
      {"zh_CN_dark", {{"zh", T::LanguageCode}, {"CN", T::RegionCode}, {"dark", T::LanguageCode}}},
  });
}

TEST(QualifierAnalysis, NetworkGroups) {
  expect_cases({
      {"mcc460_mnc11_zh_CN-vertical-phone-dark-xxldpi",
       {{"mcc460", T::MCC},
        {"mnc11", T::MNC},
        {"zh", T::LanguageCode},
        {"CN", T::RegionCode},
        {"vertical", T::Orientation},
        {"phone", T::DeviceType},
        {"dark", T::ColorMode},
        {"xxldpi", T::ScreenDensity}}},
      {"mcc460_mnc11", {{"mcc460", T::MCC}, {"mnc11", T::MNC}}},
      {"mcc0460_mnc011", {{"mcc0460", T::MCC}, {"mnc011", T::MNC}}},
      {"mcc+460_mnc+11", {{"mcc+460", T::MCC}, {"mnc+11", T::MNC}}},
      {"mccmcc460_mncmnc11", {{"mccmcc460", T::MCC}, {"mncmnc11", T::MNC}}},
      {"mcc208_mnc00", {{"mcc208", T::MCC}, {"mnc00", T::MNC}}},
      {"mcc460_mnc11_", {{"mcc460", T::MCC}, {"mnc11", T::MNC}}},
      {"mcc460_mnc11__zh", {{"mcc460", T::MCC}, {"mnc11", T::MNC}, {"zh", T::LanguageCode}}},
      {"mcc460_mnc11-zh_CN",
       {{"mcc460", T::MCC}, {"mnc11", T::MNC}, {"zh", T::LanguageCode}, {"CN", T::RegionCode}}},
      {"mcc460_mnc11-dark", {{"mcc460", T::MCC}, {"mnc11", T::MNC}, {"dark", T::ColorMode}}},
      {"mcc460_mnc4", {}},  // 4 is no network code of 460
      {"mcc213_mnc0", {}},  // 213 has no network codes
      {"mcc999_mnc11", {}},
      {"mcc460_zh_mnc11", {}},  // the network code must be the second piece
      {"mcc460__mnc11", {}},
      {"mcc460_mnc11_zh_419", {}},
      {"mcc460-zh_CN", {}},
      {"mcc460_zh", {}},
      {"mcc460_MNC11", {}},
      {"MCC460_mnc11", {}},
      {"mcc460_mnc11-mcc460_mnc11", {}},  // a later part is never a network group
      {"zh-mcc460_mnc11", {}},
      {"mnc11_mcc460", {}},
  });
}

TEST(QualifierAnalysis, TailOrder) {
  expect_cases({
      {"VERTICAL-Phone-DARK-XXLDPI",
       {{"VERTICAL", T::Orientation},
        {"Phone", T::DeviceType},
        {"DARK", T::ColorMode},
        {"XXLDPI", T::ScreenDensity}}},
      {"vertical-dark", {{"vertical", T::Orientation}, {"dark", T::ColorMode}}},
      {"phone-xxxldpi", {{"phone", T::DeviceType}, {"xxxldpi", T::ScreenDensity}}},
      {"zh-vertical", {{"zh", T::LanguageCode}, {"vertical", T::Orientation}}},
      {"-zh_CN--dark-", {{"zh", T::LanguageCode}, {"CN", T::RegionCode}, {"dark", T::ColorMode}}},
      {"vertical-zh_CN", {}},  // a locale group after an orientation
      {"dark-zh_CN", {}},
      {"dark-phone", {}},  // a device type after a colour mode
      {"vertical-vertical", {}},
      {"xxldpi-dark", {}},
      {"xxldpi-xxldpi", {}},
      {"zh-CN", {}},  // a later part is never a language or region code
      {"zh-en", {}},
      {"zh_CN-vertical-en_US", {}},
      {"vertical-landscape", {}},
      {"zh_CN- dark", {}},
  });
}

TEST(QualifierAnalysis, ValuesAreSubstringsInNameOrder) {
  const std::string name = "mcc0460_mnc011__zh_Hans_CN-en_US--Horizontal-2in1-Light-sdpi";
  const Records records = analyze(name);
  ASSERT_EQ(records.size(), 11u);
  std::size_t position = 0;
  for (const Qualifier& q : records) {
    const std::size_t found = name.find(q.value, position);
    ASSERT_NE(found, std::string::npos) << q.value;
    position = found + q.value.size();
  }
}

TEST(QualifierAnalysis, AnyNameGivesAResult) {
  std::string repeated_locale;
  for (int i = 0; i < 100000; ++i) repeated_locale += "zh_";
  EXPECT_EQ(analyze(repeated_locale).size(), 100000u);
  EXPECT_EQ(analyze(repeated_locale + "-dark").size(), 100001u);

  std::string mixed;
  for (int i = 0; i < 200000; ++i) mixed += "\u212A_\uFFFD-";
  EXPECT_TRUE(analyze(mixed).empty());

  const std::string rejected[] = {
      std::string(1 << 20, 'a'),
      std::string(1 << 20, '-') + "x",
      "mcc460_mnc" + std::string(1 << 20, '1'),
      std::string("zh\0CN", 5),
      "\xED\xA0\x80",  // an encoded surrogate: ill-formed
      "\uFFFD",
      "\uFFFD_\uFFFD-\uFFFD",
  };
  for (const std::string& name : rejected) EXPECT_TRUE(analyze(name).empty()) << name.size();
  EXPECT_TRUE(analyze(std::string(1 << 20, '-')).empty());
  EXPECT_TRUE(analyze(std::string(1 << 20, '_')).empty());
}

}  // namespace
}  // namespace zelvo_project_detector::utils::qualifier
