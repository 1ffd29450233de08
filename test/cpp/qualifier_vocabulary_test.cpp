/*
 * Pins down the code tables and word recognisers that classify the pieces of a qualifier name.
 * Sweeps over small input spaces fix how many codes are accepted, while case tables fix the
 * spelling rules for single tokens. The sweeps and the checks of the stored lists support each
 * other, so a change to a table usually means changing numbers in more than one test. Text reaches
 * the recognisers through ExactCopy, mostly by way of the small helpers at the top.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "exact_buffer.h"
#include "utils/qualifier/language_code.h"
#include "utils/qualifier/mobile_code_tables.h"
#include "utils/qualifier/region_code_table.h"
#include "utils/qualifier/utils_impl.h"

namespace zelvo_project_detector::utils::qualifier {
namespace {

using ExactCopy = zpd_test::ExactBuffer;

// The temporary copy lives until the end of the full expression, so its view stays valid for the
// whole call. The same holds for the helpers below.
bool language(std::string_view value) { return is_language_code(ExactCopy(value).view()); }
bool region(std::string_view value) { return is_region_code(ExactCopy(value).view()); }
bool mcc_code(std::string_view value) { return is_mcc_code(ExactCopy(value).view()); }
bool mnc_code(std::string_view value, std::uint32_t mcc) {
  return is_mnc_code(ExactCopy(value).view(), mcc);
}

// The braces make a string of the two characters; parentheses would select the constructor taking
// a count and a character.
std::string two_letters(char first, char second) { return std::string{first, second}; }

TEST(MobileCodes, CountsOverAllThreeDigitNumbers) {
  int country_codes = 0;
  // The bool adds 0 or 1, so the sum is the number of accepted codes.
  for (std::uint32_t mcc = 0; mcc < 1000; ++mcc) country_codes += is_mcc(mcc);
  EXPECT_EQ(country_codes, 234);

  int pairs = 0;
  std::set<std::uint32_t> with_network_codes;
  // Numbers that are no country code are tried as well, so a network code attached to an unlisted
  // country is caught by the check inside.
  for (std::uint32_t mcc = 0; mcc < 1000; ++mcc) {
    for (std::uint32_t mnc = 0; mnc < 1000; ++mnc) {
      if (!is_mnc(mnc, mcc)) continue;
      ++pairs;
      with_network_codes.insert(mcc);
      EXPECT_TRUE(is_mcc(mcc)) << mcc;
    }
  }
  EXPECT_EQ(pairs, 1929);
  // The 25 countries listed below make up the difference: 209 + 25 = 234.
  EXPECT_EQ(with_network_codes.size(), 209u);

  const std::vector<std::uint32_t> without_network_codes = {
      213, 225, 290, 332, 340, 354, 358, 365, 412, 413, 424, 425, 430,
      431, 514, 534, 535, 543, 548, 550, 551, 653, 654, 742, 750};
  for (std::uint32_t mcc : without_network_codes) {
    EXPECT_TRUE(is_mcc(mcc)) << mcc;
    EXPECT_EQ(with_network_codes.count(mcc), 0u) << mcc;
  }
}

TEST(MobileCodes, CountryCodeListIsAscendingAndMatchesIsMcc) {
  const auto codes = mobile_country_codes();
  ASSERT_EQ(codes.size(), 234u);
  EXPECT_EQ(codes.front(), 202);
  EXPECT_EQ(codes.back(), 750);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    EXPECT_TRUE(is_mcc(codes[i]));
    if (i > 0) {
      // Strictly ascending also means free of duplicates. With 750 as the last entry, the list
      // holds 234 distinct codes below 1000, all accepted; since the sweep above accepts exactly
      // 234, list and recogniser agree.
      EXPECT_LT(codes[i - 1], codes[i]);
    }
  }
  // 201 lies just before the first code and 203 in a gap after it. 1202 ends in the digits of the
  // listed 202, so a lookup that dropped the thousands would be noticed.
  for (std::uint32_t outside : {0u, 201u, 203u, 999u, 1202u, 460000u, UINT32_MAX}) {
    EXPECT_FALSE(is_mcc(outside)) << outside;
  }
}

// The exact network code set of a country code, read back through is_mnc.
std::vector<std::uint32_t> network_codes_of(std::uint32_t mcc) {
  // The sweep runs upwards, so the result is sorted and can be compared directly with an ascending
  // list.
  std::vector<std::uint32_t> codes;
  for (std::uint32_t mnc = 0; mnc < 1000; ++mnc) {
    if (is_mnc(mnc, mcc)) codes.push_back(mnc);
  }
  return codes;
}

TEST(MobileCodes, RowsExpandTheirRanges) {
  using Codes = std::vector<std::uint32_t>;
  // The gaps matter as much as the members: 4, 8 and 10 are missing for 460. The parentheses
  // around the list keep the macro from splitting it at its commas.
  EXPECT_EQ(network_codes_of(460), (Codes{0, 1, 2, 3, 5, 6, 7, 9, 11, 15, 20}));
  // Some countries answer with the same set as another one: 461 as 460, 405 and 406 as 404, and
  // 316 as 310.
  EXPECT_EQ(network_codes_of(461), network_codes_of(460));
  EXPECT_EQ(network_codes_of(202), (Codes{1, 5, 9, 10}));
  EXPECT_EQ(network_codes_of(208), (Codes{0, 1, 2, 10, 11, 13, 14, 15, 20, 21, 22, 88}));
  EXPECT_EQ(network_codes_of(257), (Codes{1, 2, 3, 501}));
  EXPECT_EQ(network_codes_of(748), (Codes{1, 7, 10}));
  EXPECT_EQ(network_codes_of(342), (Codes{750}));
  EXPECT_EQ(network_codes_of(213), Codes{});
  EXPECT_EQ(network_codes_of(405), network_codes_of(404));
  EXPECT_EQ(network_codes_of(406), network_codes_of(404));
  EXPECT_EQ(network_codes_of(404).size(), 125u);
  EXPECT_EQ(network_codes_of(440).size(), 94u);
  EXPECT_EQ(network_codes_of(316), network_codes_of(310));
  EXPECT_EQ(network_codes_of(310).size(), 74u);
  EXPECT_EQ(network_codes_of(302).size(), 24u);
}

TEST(MobileCodes, PairsTakeNetworkCodeFirst) {
  struct Case {
    std::uint32_t mnc, mcc;
    bool expected;
  };
  // Both arguments are plain integers, so swapping them would compile. Mirrored rows such as 11
  // with 460 and 460 with 11 reveal a swap. Others sit on an edge, as 929 and 930 do for 406, and
  // 1011 must not be taken for 11.
  const Case cases[] = {
      {0, 208, true},
      {0, 202, false},
      {208, 0, false},
      {460, 0, false},
      {11, 460, true},
      {460, 11, false},
      {501, 257, true},
      {901, 262, true},
      {970, 316, true},
      {971, 310, false},
      {929, 406, true},
      {930, 406, false},
      {0, 440, true},
      {57, 440, false},
      {1011, 460, false},
      {11, 460000, false},
      {UINT32_MAX, UINT32_MAX, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_mnc(c.mnc, c.mcc), c.expected) << c.mnc << " with " << c.mcc;
  }
}

TEST(MobileCodes, CountryCodeTokens) {
  struct Case {
    std::string_view code;
    bool expected;
  };
  // The accepted rows read as if each "mcc" were removed and the rest parsed as decimal digits
  // after at most one plus sign: "mcc4mcc60" gives 460, and "mcc+mcc460" gives "+460". The token
  // must still start with "mcc" in small letters. Leading zeros do not count towards overflow,
  // however many there are. The last literal is split because the hex escape would otherwise take
  // the digits 60 as part of itself.
  const Case cases[] = {
      {"mcc460", true},
      {"mcc0460", true},
      {"mcc000460", true},
      {"mcc+460", true},
      {"mccmcc460", true},
      {"mcc4mcc60", true},
      {"mcc460mcc", true},
      {"mcc+mcc460", true},
      {"mcc213", true},
      {"mcc", false},
      {"mc", false},
      {"", false},
      {"Mcc460", false},
      {"MCC460", false},
      {"mcc46a", false},
      {"mcc-460", false},
      {"mcc 460", false},
      {"mcc460 ", false},
      {"mcc999", false},
      {"mcc++460", false},
      {"mcc4+60", false},
      {"mcc+", false},
      {"mcc4294967296", false},
      {"mcc00000000000000000460", true},
      {"mccmc460", false},
      {"460", false},
      {"xmcc460", false},
      {"mcc4294967295", false},
      {"mcc\xEF\xBC\x94"
       "60",
       false},
  };
  for (const Case& c : cases) EXPECT_EQ(mcc_code(c.code), c.expected) << c.code;
}

TEST(MobileCodes, NetworkCodeTokens) {
  struct Case {
    std::string_view code;
    std::uint32_t mcc;
    bool expected;
  };
  // The number decides, not the spelling: "mnc0", "mnc00" and "mnc000" all mean 0, which 208 has
  // and 202 lacks. "mnc1mnc1" reads as 11. 4294967296 is 2 to the power 32 and would wrap to 0, a
  // valid code of 460, so this row fails if overflow goes unnoticed.
  const Case cases[] = {
      {"mnc11", 460, true},    {"mnc011", 460, true}, {"mnc+11", 460, true},
      {"mnc4", 460, false},    {"mnc0", 208, true},   {"mnc00", 208, true},
      {"mnc000", 208, true},   {"mnc0", 202, false},  {"mncmnc11", 460, true},
      {"mnc1mnc1", 460, true}, {"Mnc11", 460, false}, {"mnc", 460, false},
      {"mnc-11", 460, false},  {"mcc11", 460, false}, {"mnc11", 461, true},
      {"mnc11", 0, false},     {"mnc501", 257, true}, {"mnc4294967296", 460, false},
      {"mnc1011", 460, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mnc_code(c.code, c.mcc), c.expected) << c.code << " with " << c.mcc;
  }
}

TEST(MobileCodes, CountryCodeWithoutNetworksAcceptsNoToken) {
  // 213 is a listed country code, so the refusal comes from its empty network set and not from an
  // unknown country.
  for (std::uint32_t mnc = 0; mnc < 1000; ++mnc) {
    EXPECT_FALSE(mnc_code("mnc" + std::to_string(mnc), 213)) << mnc;
  }
}

TEST(LanguageCodes, CountsOverAllAsciiPairs) {
  int lower = 0;
  for (char a = 'a'; a <= 'z'; ++a) {
    for (char b = 'a'; b <= 'z'; ++b) {
      const bool listed = language(two_letters(a, b));
      // Only the all-small spelling is counted, so each code adds one to the total.
      lower += listed;
      // Every spelling of a code is the same code.
      const char upper_a = static_cast<char>(a - 32);
      // Small and capital ASCII letters lie 32 apart. The three other spellings must get the same
      // answer as the small one, whether that is yes or no.
      const char upper_b = static_cast<char>(b - 32);
      EXPECT_EQ(language(two_letters(upper_a, b)), listed) << a << b;
      EXPECT_EQ(language(two_letters(upper_a, upper_b)), listed) << a << b;
      EXPECT_EQ(language(two_letters(a, upper_b)), listed) << a << b;
    }
  }
  EXPECT_EQ(lower, 183);
}

TEST(LanguageCodes, ListIsStoredCapitalThenSmall) {
  const auto codes = language_codes();
  ASSERT_EQ(codes.size(), 183u);
  EXPECT_EQ(codes.front(), "Aa");
  EXPECT_EQ(codes.back(), "Zu");
  for (std::string_view code : codes) {
    // Has to stop the test on failure, because the next lines index both characters.
    ASSERT_EQ(code.size(), 2u);
    EXPECT_TRUE(code[0] >= 'A' && code[0] <= 'Z') << code;
    EXPECT_TRUE(code[1] >= 'a' && code[1] <= 'z') << code;
    EXPECT_TRUE(language(code)) << code;
  }
}

TEST(LanguageCodes, CaseMappingKeepsTheFirstCharacterOfEachMapping) {
  struct Case {
    std::string_view value;
    bool expected;
  };
  // The first character is upper-cased, the second lower-cased, and the first character of each
  // result is kept. ß followed by a gives "SS" and "a", hence "Sa"; f followed by U+0130 gives "F"
  // and i with a combining dot, hence "Fi". Length is counted in characters, not bytes: a with the
  // KELVIN SIGN takes four bytes and still counts as two.
  const Case cases[] = {
      {"zh", true},
      {"Zh", true},
      {"ZH", true},
      {"zH", true},
      {"EN", true},
      {"bh", false},
      {"sh", false},
      {"SH", false},
      {"eng", false},
      {"zho", false},
      {"z", false},
      {"", false},
      {" zh", false},
      {"zh ", false},
      {"z1", false},
      {"a\u212A", true},   // KELVIN SIGN lower-cases to k: "Ak"
      {"\u212Ai", false},  // but upper-cases to itself, so it is no K as first letter
      {"Ki", true},
      {"\u00DF"
       "a",
       true},             // ß upper-cases to "SS": "Sa"
      {"\u00DF", false},  // one character only
      {"f\u0130", true},  // U+0130 lower-cases to i + U+0307: "Fi"
      {"\uFB00"
       "a",
       true},  // the ff ligature upper-cases to "FF": "Fa"
      {"\u0131"
       "a",
       true},  // dotless i upper-cases to I: "Ia"
      {"\u017F"
       "a",
       true},  // long s upper-cases to S: "Sa"
      {"\u0101"
       "a",
       false},                  // ā is no ASCII letter in either case
      {"z\u0301h", false},      // a combining mark is a character of its own
      {"\uFF5A\uFF48", false},  // full-width zh maps to full-width letters
      {"\uFFFD\uFFFD", false},
      {"\xFF"
       "h",
       false},               // ill-formed bytes are no letters
      {"z\xE4\xB8", false},  // truncated sequence at the end
      {"\xE4\xB8", false},
      {"\u212A\u212A\u212A", false},
  };
  for (const Case& c : cases) EXPECT_EQ(language(c.value), c.expected) << c.value;
}

TEST(RegionCodes, CountsOverAllAsciiPairs) {
  int upper = 0;
  for (char a = 'A'; a <= 'Z'; ++a) {
    for (char b = 'A'; b <= 'Z'; ++b) {
      upper += region(two_letters(a, b));
      // Unlike language codes, region codes have one spelling. A single small letter in either
      // place is enough for refusal, even where the capital pair is listed.
      EXPECT_FALSE(region(two_letters(static_cast<char>(a + 32), b)));
      EXPECT_FALSE(region(two_letters(a, static_cast<char>(b + 32))));
      EXPECT_FALSE(region(two_letters(static_cast<char>(a + 32), static_cast<char>(b + 32))));
    }
  }
  EXPECT_EQ(upper, 249);
}

TEST(RegionCodes, ExactBytesOnly) {
  struct Case {
    std::string_view value;
    bool expected;
  };
  const Case cases[] = {
      {"US", true},
      {"CN", true},
      {"AX", true},
      {"ZW", true},
      {"us", false},
      {"Cn", false},
      {"cN", false},
      {"XK", false},
      {"", false},
      {"U", false},
      {"USA", false},
      {"US ", false},
      {"\uFF35\uFF33", false},
  };
  for (const Case& c : cases) EXPECT_EQ(region(c.value), c.expected) << c.value;
  const auto codes = region_codes();
  ASSERT_EQ(codes.size(), 249u);
  // The stored order is not alphabetical by code, since AX stands before AL; these checks hold the
  // start and the end of it in place.
  EXPECT_EQ(std::vector<std::string_view>(codes.begin(), codes.begin() + 3),
            (std::vector<std::string_view>{"AF", "AX", "AL"}));
  EXPECT_EQ(codes.back(), "ZW");
  // A set drops repeats, so an unchanged size shows that the codes are all distinct.
  EXPECT_EQ(std::set<std::string_view>(codes.begin(), codes.end()).size(), 249u);
}

TEST(Words, LowerCaseTheWholeValue) {
  using Recogniser = bool (*)(std::string_view);
  // The function pointer lets one table cover four recognisers. The kind is there for the failure
  // message, where a pointer would say nothing.
  struct Case {
    Recogniser recogniser;
    const char* kind;
    std::string_view value;
    bool expected;
  };
  // The word must match from end to end after lower-casing. "vertica" and "verticall" are one
  // letter off in each direction, and "xxxxldpi" has one x more than the longest density.
  // Lower-casing is Unicode-aware, yet look-alike letters from other scripts stay different.
  const Case cases[] = {
      {is_orientation, "orientation", "vertical", true},
      {is_orientation, "orientation", "Vertical", true},
      {is_orientation, "orientation", "VERTICAL", true},
      {is_orientation, "orientation", "horizontal", true},
      {is_orientation, "orientation", "landscape", false},
      {is_orientation, "orientation", "portrait", false},
      {is_orientation, "orientation", "vertica", false},
      {is_orientation, "orientation", "verticall", false},
      {is_device_type, "device type", "phone", true},
      {is_device_type, "device type", "tablet", true},
      {is_device_type, "device type", "CAR", true},
      {is_device_type, "device type", "tv", true},
      {is_device_type, "device type", "Wearable", true},
      {is_device_type, "device type", "2in1", true},
      {is_device_type, "device type", "2IN1", true},
      {is_device_type, "device type", "watch", false},
      {is_device_type, "device type", "", false},
      {is_device_type, "device type", "dark", false},
      {is_color_mode, "colour mode", "dark", true},
      {is_color_mode, "colour mode", "Light", true},
      {is_color_mode, "colour mode", "DAR\u212A", true},  // KELVIN SIGN lower-cases to k
      {is_color_mode, "colour mode", "night", false},
      {is_color_mode, "colour mode", " dark", false},
      {is_color_mode, "colour mode", "dark ", false},
      {is_color_mode, "colour mode", "d\u0430rk", false},  // Cyrillic a
      {is_color_mode, "colour mode", "\uFF24\uFF21\uFF32\uFF2B", false},
      {is_color_mode, "colour mode", "dar\xFF", false},
      {is_color_mode, "colour mode", "dar\xE2\x84", false},  // truncated KELVIN SIGN
      {is_screen_density, "screen density", "sdpi", true},
      {is_screen_density, "screen density", "mdpi", true},
      {is_screen_density, "screen density", "ldpi", true},
      {is_screen_density, "screen density", "xldpi", true},
      {is_screen_density, "screen density", "xxldpi", true},
      {is_screen_density, "screen density", "XXXLDPI", true},
      {is_screen_density, "screen density", "hdpi", false},
      {is_screen_density, "screen density", "xhdpi", false},
      {is_screen_density, "screen density", "tvdpi", false},
      {is_screen_density, "screen density", "xxxxldpi", false},
      // U+0130 lower-cases to i plus a combining dot, which no word holds.
      {is_orientation, "orientation", "VERTICA\u0130", false},
  };
  for (const Case& c : cases) {
    // The recognisers are called directly here, so the copy is made on the spot; it lasts until
    // the comparison is done.
    EXPECT_EQ(c.recogniser(ExactCopy(c.value).view()), c.expected) << c.kind << ": " << c.value;
  }
}

TEST(Words, TypeNames) {
  // Listed in the numeric order of the enumeration, because the loop compares each value with its
  // index: MCC must be 0 and DeviceType 7. Reordering the enumerators fails the test even if the
  // names still match.
  const std::pair<QualifierType, std::string_view> names[] = {
      {QualifierType::MCC, "MCC"},
      {QualifierType::MNC, "MNC"},
      {QualifierType::RegionCode, "RegionCode"},
      {QualifierType::Orientation, "Orientation"},
      {QualifierType::ScreenDensity, "ScreenDensity"},
      {QualifierType::ColorMode, "ColorMode"},
      {QualifierType::LanguageCode, "LanguageCode"},
      {QualifierType::DeviceType, "DeviceType"},
  };
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(names[i].first), i);
    EXPECT_EQ(qualifier_type_name(names[i].first), names[i].second);
  }
}

TEST(Recognisers, AnyInputGivesAnAnswer) {
  const std::string huge(1 << 20, 'a');
  // 300000 bytes in which each three-byte character lower-cases to a one-byte k, so the mapped
  // text is much shorter than the input.
  const std::string huge_kelvin = [] {
    std::string s;
    for (int i = 0; i < 100000; ++i) s += "\u212A";
    return s;
  }();
  // The two NUL bytes need an explicit length, as a plain literal would end at the first one. F4
  // 90 80 80 would encode 0x110000, one past the last code point, and C0 AF is an overlong slash.
  // The long run of nines overflows any integer type.
  const std::string inputs[] = {"",
                                huge,
                                huge_kelvin,
                                "\uFFFD",
                                std::string("\0\0", 2),
                                "\xED\xA0\x80",  // an encoded surrogate: ill-formed
                                "\xF4\x90\x80\x80",
                                "\xC0\xAF",
                                "\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80",
                                "mcc" + std::string(100000, '9')};
  for (const std::string& input : inputs) {
    // A named copy, since the view is used by eight calls and must not dangle after the first.
    const ExactCopy copy(input);
    const std::string_view v = copy.view();
    EXPECT_FALSE(is_mcc_code(v));
    // 460 does have network codes, so the refusal is due to the token itself.
    EXPECT_FALSE(is_mnc_code(v, 460));
    EXPECT_FALSE(is_language_code(v));
    EXPECT_FALSE(is_region_code(v));
    EXPECT_FALSE(is_orientation(v));
    EXPECT_FALSE(is_device_type(v));
    EXPECT_FALSE(is_color_mode(v));
    EXPECT_FALSE(is_screen_density(v));
  }
}

}  // namespace
}  // namespace zelvo_project_detector::utils::qualifier
