// The Unicode toolkit: UTF-8, ASCII helpers, case mapping, NFC, Punycode and
// the IDNA rules. The whole-range comparisons with independent implementations
// are in test/js/idna.test.mjs and test/js/unicode.test.mjs; these cases pin
// the edges.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "utils/unicode/ascii.h"
#include "utils/unicode/idna.h"
#include "utils/unicode/normalize.h"
#include "utils/unicode/properties.h"
#include "utils/unicode/punycode.h"
#include "utils/unicode/utf8.h"

namespace {

namespace unicode = zelvo_project_detector::utils::unicode;

std::string utf8(std::u32string_view text) {
  std::string out;
  for (const char32_t cp : text) unicode::append_utf8(out, cp);
  return out;
}

std::u32string decode_all(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) out.push_back(unicode::next_code_point(text, &i));
  return out;
}

TEST(UnicodeUtf8Test, DecodesScalarValuesAndReplacesEachMaximalSubpart) {
  const struct {
    std::string_view bytes;
    std::u32string_view code_points;
  } cases[] = {
      {"a\xC3\xA9", U"a\u00E9"},
      {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"\xF0\x9F\x98\x80!", U"\U0001F600!"},
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong: each byte on its own
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xF0\x9F\x98", U"\uFFFD"},                        // truncated: one maximal subpart
      {"\xE2\x82x", U"\uFFFDx"},
      {"\xFF\xBF", U"\uFFFD\uFFFD"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.bytes));
    EXPECT_EQ(decode_all(c.bytes), c.code_points);
    EXPECT_EQ(unicode::to_valid_utf8(c.bytes), utf8(c.code_points));
    EXPECT_EQ(unicode::is_valid_utf8(c.bytes),
              c.code_points.find(U'\uFFFD') == std::u32string::npos);
  }
  // A well-formed U+FFFD stays as it is; a three-byte maximal subpart becomes
  // one U+FFFD.
  EXPECT_EQ(unicode::to_valid_utf8("\xEF\xBF\xBD\xF0\x9F\x98"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(UnicodeAsciiTest, HexDigitsAndCase) {
  const std::string digits = "0123456789abcdefABCDEF";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    EXPECT_EQ(unicode::hex_value(digits[i]), static_cast<int>(i < 16 ? i : i - 6)) << digits[i];
  }
  for (const char c : std::string_view("gG/:@`\x80 -")) EXPECT_EQ(unicode::hex_value(c), -1) << c;
  EXPECT_EQ(unicode::to_ascii_lower('Q'), 'q');
  EXPECT_EQ(unicode::to_ascii_lower('['), '[');
  EXPECT_EQ(unicode::to_ascii_upper('q'), 'Q');
  EXPECT_EQ(unicode::to_ascii_upper('{'), '{');
  EXPECT_TRUE(unicode::is_ascii("plain text, long enough for the word loop"));
  EXPECT_FALSE(unicode::is_ascii("plain text, long enough for the word loop\xC3\xA9"));
}

TEST(UnicodeCaseTest, FullMappingsWithoutContext) {
  const struct {
    char32_t cp;
    std::u32string_view upper;
    std::u32string_view lower;
  } cases[] = {
      {U'a', U"A", U"a"},
      {U'\u00DF', U"SS", U"\u00DF"},
      {U'\u0130', U"\u0130", U"i\u0307"},
      {U'\u03A3', U"\u03A3", U"\u03C3"},  // no final-sigma context
      {U'\u212A', U"\u212A", U"k"},       // KELVIN SIGN
      {U'\uFB03', U"FFI", U"\uFB03"},
      {U'\u0390', U"\u0399\u0308\u0301", U"\u0390"},
      {U'\u1E9E', U"\u1E9E", U"\u00DF"},
      {U'\U00010400', U"\U00010400", U"\U00010428"},
      {U'1', U"1", U"1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.cp));
    EXPECT_EQ(unicode::to_upper_full(c.cp).view(), c.upper);
    EXPECT_EQ(unicode::to_lower_full(c.cp).view(), c.lower);
  }
  EXPECT_EQ(unicode::unicode_version(), "17.0.0");
}

TEST(UnicodePropertiesTest, AlphabeticBidiJoiningAndClasses) {
  EXPECT_TRUE(unicode::is_alphabetic(U'z'));
  EXPECT_FALSE(unicode::is_alphabetic(U'0'));
  EXPECT_TRUE(unicode::is_alphabetic(U'\u4E00'));
  EXPECT_TRUE(unicode::is_alphabetic(U'\u0345'));  // a mark that is Alphabetic
  EXPECT_FALSE(unicode::is_alphabetic(U'\u0301'));
  EXPECT_FALSE(unicode::is_alphabetic(0x110000));
  EXPECT_EQ(unicode::properties(U'\u05D0').bidi_class(), unicode::BidiClass::R);
  EXPECT_EQ(unicode::properties(U'\u0628').bidi_class(), unicode::BidiClass::AL);
  EXPECT_EQ(unicode::properties(U'\u0660').bidi_class(), unicode::BidiClass::AN);
  EXPECT_EQ(unicode::properties(U'\u0301').bidi_class(), unicode::BidiClass::NSM);
  EXPECT_EQ(unicode::properties(U'\U00010940').bidi_class(),
            unicode::BidiClass::R);  // new in 17
  EXPECT_EQ(unicode::properties(U'\u0628').joining_type(), unicode::JoiningType::D);
  EXPECT_EQ(unicode::properties(U'\u0627').joining_type(), unicode::JoiningType::R);
  EXPECT_EQ(unicode::properties(U'\u064B').joining_type(), unicode::JoiningType::T);
  EXPECT_EQ(unicode::properties(U'\u094D').combining_class(), 9u);
  EXPECT_EQ(unicode::properties(U'\u0301').combining_class(), 230u);
  EXPECT_NE(unicode::properties(U'\u1ACF').combining_class(),
            0u);  // a mark new in 17
  EXPECT_TRUE(unicode::properties(U'\u0301').is_mark());
  EXPECT_TRUE(unicode::properties(U'\u3000').is_space_separator());
  EXPECT_TRUE(unicode::properties(U'\u00AA').is_id_start());
  EXPECT_TRUE(unicode::properties(U'\u0301').is_id_continue());
  EXPECT_FALSE(unicode::properties(U'\u0301').is_id_start());
}

TEST(UnicodeNfcTest, ComposesReordersAndLeavesExclusions) {
  const struct {
    std::u32string_view input;
    std::u32string_view nfc;
  } cases[] = {
      {U"e\u0301", U"\u00E9"},
      {U"a\u0301\u0323", U"\u1EA1\u0301"},  // reordered below-mark first, then composed
      {U"\u1100\u1161\u11A8", U"\uAC01"},   // Hangul L V T
      {U"\uAC00\u11A8", U"\uAC01"},
      {U"\u212B", U"\u00C5"},               // singleton
      {U"\u0344", U"\u0308\u0301"},         // non-starter decomposition
      {U"\u0958", U"\u0915\u093C"},         // composition exclusion
      {U"\u0301e", U"\u0301e"},             // nothing before the mark
      {U"e\u0327\u0301", U"\u0229\u0301"},  // cedilla composes; no composite takes the acute
      {U"\u00E9", U"\u00E9"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(utf8(c.input));
    std::u32string text(c.input);
    unicode::to_nfc(text);
    EXPECT_EQ(text, c.nfc);
    EXPECT_TRUE(unicode::is_nfc(text));
    EXPECT_EQ(unicode::is_nfc(c.input), c.input == c.nfc);
  }
}

TEST(UnicodeNfcTest, LongRunsOfMarksAreSortedStably) {
  // 100,000 marks of alternating classes 230 and 220: the sort must not be
  // quadratic, and marks of one class keep their order.
  std::u32string text = U"a";
  for (int i = 0; i < 50000; ++i) text += i % 2 ? U"\u0301\u0316" : U"\u0300\u0317";
  unicode::to_nfc(text);
  ASSERT_EQ(text.size(),
            100000u);             // a plus U+0316 or U+0317 compose with nothing; U+0300 does
  EXPECT_EQ(text[0], U'\u00E0');  // à: the first class-230 mark joins once the
                                  // others sort after
  EXPECT_TRUE(std::is_sorted(text.begin() + 1, text.end(), [](char32_t x, char32_t y) {
    return unicode::properties(x).combining_class() < unicode::properties(y).combining_class();
  }));
  EXPECT_EQ(text[1], U'\u0317');
  EXPECT_EQ(text[2], U'\u0316');
}

TEST(UnicodePunycodeTest, KnownEncodingsBothWays) {
  const struct {
    std::u32string_view text;
    std::string_view encoded;
  } cases[] = {
      {U"m\u00FCnchen", "mnchen-3ya"},
      {U"\u00DF", "zca"},
      {U"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648"
       U"\u0634\u0639\u0631\u0628"
       U"\u064A\u061F",
       "egbpdaj6bu4bxfgehfvwxn"},
      {U"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587", "ihqwcrb4cv8a8dqg056pqjye"},
      {U"3\u5E74B\u7D44\u91D1\u516B\u5148\u751F", "3B-ww4c5e180e575a65lsy2b"},
      {U"Pro\u017Eprosti\u010Desky", "Proprostiesky-xvb20o"},
      {U"abc", "abc-"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.encoded));
    std::string encoded;
    ASSERT_TRUE(unicode::encode_punycode(c.text, encoded));
    EXPECT_EQ(encoded, c.encoded);
    std::u32string decoded;
    ASSERT_TRUE(
        unicode::decode_punycode(std::u32string(c.encoded.begin(), c.encoded.end()), decoded));
    EXPECT_EQ(decoded, c.text);
  }
}

TEST(UnicodePunycodeTest, RejectsInvalidDigitsTruncationAndOverflow) {
  for (const std::u32string_view bad :
       {U"99999999999", U"zz", U"-3ya", U"ls8h=", U"a-b_c", U"\u00FC"}) {
    std::u32string out;
    EXPECT_FALSE(unicode::decode_punycode(bad, out)) << utf8(bad);
  }
  // A delta beyond 2^31 - 1 cannot be encoded.
  std::u32string spread;
  for (int i = 0; i < 6000; ++i) spread += i % 2 ? U'\u00E9' : U'\U0010FFFD';
  std::string out;
  EXPECT_FALSE(unicode::encode_punycode(spread, out));
}

TEST(UnicodePunycodeTest, LongLabelsRoundTrip) {
  // Many distinct code points spread over a label of 100,000: the naive encoder
  // would scan the label once per distinct value and the naive decoder would
  // move the text at each insertion.
  std::u32string label;
  for (std::uint32_t i = 0; i < 100000; ++i) {
    label.push_back(i % 3 == 0 ? U'a' + i % 26
                               : static_cast<char32_t>(0x4E00 + (i * 7919) % 20000));
  }
  std::string encoded;
  ASSERT_TRUE(unicode::encode_punycode(label, encoded));
  std::u32string decoded;
  ASSERT_TRUE(unicode::decode_punycode(std::u32string(encoded.begin(), encoded.end()), decoded));
  EXPECT_EQ(decoded, label);
}

std::optional<std::string> to_ascii(std::string_view domain) {
  std::string out;
  if (!unicode::domain_to_ascii(domain, out)) return std::nullopt;
  return out;
}

TEST(UnicodeIdnaTest, DomainToAscii) {
  const struct {
    std::string_view domain;
    std::optional<std::string_view> ascii;
  } cases[] = {
      {"B\xC3\xBC"
       "cher.de",
       "xn--bcher-kva.de"},
      {"fa\xC3\x9F.de", "xn--fa-hia.de"},  // deviation kept
      {"\xE2\x84\xAA"
       "elvin",
       "kelvin"},  // mapped to ASCII
      {"a\xE3\x80\x82"
       "b",
       "a.b"},  // ideographic full stop separates
      {"a\xC2\xAD"
       "b",
       "ab"},                                              // soft hyphen ignored
      {"XN--ZCA.xn--bcher-kva", "xn--zca.xn--bcher-kva"},  // Punycode decoded and kept
      {"e\xCC\x81.com", "xn--9ca.com"},                    // NFC before encoding
      {"a..b.", "a..b."},                                  // empty labels allowed
      {"xn--a", std::nullopt},                             // does not decode
      {"xn--", std::nullopt},                              // decodes to nothing
      {"xn--abc-", std::nullopt},                          // decodes to ASCII only
      {"xn--t\xC3\xA9sla", std::nullopt},                  // Punycode label with non-ASCII
      {"\xCC\x81"
       "a",
       std::nullopt},                   // leading combining mark
      {"a\xEF\xBF\xBD", std::nullopt},  // disallowed
      {"\xFF", std::nullopt},           // ill-formed UTF-8
      {"a\xE2\x80\x8D"
       "b",
       std::nullopt},                                             // ZWJ without virama
      {"\xE0\xA4\x95\xE0\xA5\x8D\xE2\x80\x8D", "xn--11b6iy14e"},  // ZWJ after virama
      {"0a.\xD7\x90", std::nullopt},  // bidi domain: "0a" starts with EN
      {"a.\xD7\x90", "a.xn--4db"},
      {"\xD7\x90"
       "1",
       "xn--1-zhc"},
      {"\xD7\x90\xD9\xA0"
       "1",
       std::nullopt},  // EN and AN in one RTL label
      {"\xD7\x90"
       "a",
       std::nullopt},  // L in an RTL label
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.domain));
    EXPECT_EQ(to_ascii(c.domain), c.ascii);
  }
}

TEST(UnicodeIdnaTest, JoinerRules) {
  const struct {
    std::u32string_view label;
    bool passes;
  } cases[] = {
      {U"\u0628\u200C\u0628", true},              // dual-joining on both sides
      {U"\u0628\u064B\u200C\u064B\u0627", true},  // transparent marks skipped, right-joining after
      {U"\u0627\u200C\u0628", false},             // right-joining before
      {U"\u0628\u200C", false},                   // nothing after
      {U"\u200C\u0628", false},                   // nothing before
      {U"\u0915\u094D\u200C", true},              // after a virama
      {U"\u0915\u094D\u200D", true},
      {U"\u0628\u200D\u0628", false},  // ZWJ needs the virama
      {U"abc", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(utf8(c.label));
    EXPECT_EQ(unicode::passes_joiner_rules(c.label), c.passes);
  }
}

TEST(UnicodeIdnaTest, BidiRule) {
  const struct {
    std::u32string_view label;
    bool passes;
  } cases[] = {
      {U"", true},
      {U"abc", true},
      {U"a1", true},
      {U"a\u0301", true},  // ends in L plus NSM
      {U"a-", false},      // LTR label ends in ES
      {U"1a", false},      // begins with EN
      {U"\u05D0\u05D1", true},
      {U"\u05D0\u0301", true},
      {U"\u05D01", true},
      {U"\u0628\u0660", true},
      {U"\u05D0-", false},             // RTL label ends in ES
      {U"\u05D0a", false},             // L in RTL
      {U"a\u05D0", false},             // R in LTR
      {U"\u05D0\u06601", false},       // AN and EN together
      {U"\u05D0\u0020\u05D1", false},  // WS is allowed in neither
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(utf8(c.label));
    EXPECT_EQ(unicode::passes_bidi_rule(c.label), c.passes);
  }
}

}  // namespace
