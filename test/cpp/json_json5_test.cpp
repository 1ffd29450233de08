/*
 * Runs texts through parse_json5 and compares the outcome with a fixed expectation. The tables of
 * accepted and rejected texts share one path: expect_json calls parsed_json, which calls parse,
 * and success or failure comes back as a single string. The number and round-trip tests compare
 * Value objects instead, because equality also tells integers from doubles. The nesting tests
 * build their texts with nested and derive their expectations from kMaxNestingDepth. PrintTo
 * stands outside the unnamed namespace because argument-dependent lookup, which GoogleTest relies
 * on, would not find it inside.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include "exact_buffer.h"
#include "small_stack.h"
#include "utils/json/json5_reader.h"
#include "utils/json/value.h"

namespace zelvo_project_detector::utils::json {
namespace {}  // namespace

// Lets GoogleTest print values as their JSON text.
void PrintTo(const Value& value, std::ostream* out) { *out << to_json(value); }

namespace {

// Parses a copy of `text` in a heap buffer of exactly its size, so that a sanitizer sees any
// read past the end.
std::optional<Value> parse(std::string_view text, ParseError* error = nullptr) {
  // The buffer is gone once this function returns, while callers go on reading the result, so the
  // returned Value must own its strings rather than point into the text.
  const zpd_test::ExactBuffer buffer(text);
  return parse_json5(buffer.view(), error);
}

// Folds both outcomes into one string, so a table row can expect either. "[,]" gives "error 1:2
// unexpected character". No JSON text begins with the letter e, so an error cannot be mistaken for
// a value.
std::string parsed_json(std::string_view text) {
  ParseError error;
  const std::optional<Value> value = parse(text, &error);
  if (!value) {
    return "error " + std::to_string(error.line) + ":" + std::to_string(error.column) + " " +
           error.reason;
  }
  return to_json(*value);
}

// The json field holds either the expected JSON text or the expected error string of parsed_json.
// Both views are made from plain literals and would stop at a raw NUL byte, so a text containing
// one needs an explicit length.
struct TextCase {
  const char* name;
  std::string_view text;
  std::string_view json;
};

// A mismatch is a non-fatal failure, so the rest of the table still runs; the row's name and text
// identify the culprit.
void expect_json(const TextCase& c) {
  EXPECT_EQ(parsed_json(c.text), c.json) << c.name << ": " << c.text;
}

// Expected texts follow what to_json writes, not the order of the input: object keys come out
// sorted by their bytes, so $ (0x24) precedes _ (0x5F) and a (0x61). A number with a point or an
// exponent stays a double and shows it, as 5. becomes 5.0 while +1 becomes 1.
TEST(Json5Reader, ReadsEveryJson5Feature) {
  // The surrogate rows pair a high half only with a low half right after it: D83D and DE00 give
  // 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600, and an unpaired half becomes U+FFFD. In 0xc8e4 the e
  // is a digit, not an exponent: 200 * 256 + 228 = 51428. Some literals are split in two because a
  // C++ \x escape swallows every hex digit that follows it.
  const TextCase cases[] = {
      {"line comments", "// first\n[1, // one\n2] // end", "[1,2]"},
      {"block comments", "/**/[/* a */1/***/,/* *\n/ */2]/* b **/", "[1,2]"},
      {"comment ended by CR", "[1, // x\r2]", "[1,2]"},
      {"comment ended by U+2028", "[1, // x\xE2\x80\xA8 2]", "[1,2]"},
      {"identifier keys", "{a: 1, $b: 2, _c: 3, d1: 4, $_$x9_$: 5}",
       R"({"$_$x9_$":5,"$b":2,"_c":3,"a":1,"d1":4})"},
      {"reserved words as keys", "{while: true, null: 1, true: 2}",
       R"({"null":1,"true":2,"while":true})"},
      {"non-ASCII identifier keys", "{\xC3\xBCml\xC3\xA5\xC3\xBBt: 1, \xE5\x90\x8D: 2}",
       "{\"\xC3\xBCml\xC3\xA5\xC3\xBBt\":1,\"\xE5\x90\x8D\":2}"},
      {"combining mark, ZWNJ and ZWJ inside a key", "{a\xCC\x81\xE2\x80\x8C\xE2\x80\x8D: 1}",
       "{\"a\xCC\x81\xE2\x80\x8C\xE2\x80\x8D\":1}"},
      {"escaped identifier keys", "{sig\\u03A3ma: 1, \\u0061b: 2, \\u0024: 3}",
       "{\"$\":3,\"ab\":2,\"sig\xCE\xA3ma\":1}"},
      {"quoted keys", R"({"a b": 1, 'c"d': 2, '': 3})", R"({"":3,"a b":1,"c\"d":2})"},
      {"single-quoted strings", R"(['it"s', "it's", 'it\'s'])", R"(["it\"s","it's","it's"])"},
      {"single escapes", R"('\b\f\n\r\t\v\0\'\"\\')", R"("\b\f\n\r\t\u000b\u0000'\"\\")"},
      {"hex escapes", R"('\x41\xe9\x00')", "\"A\xC3\xA9\\u0000\""},
      {"unicode escapes", R"('\u0041\u00E9\u2028\uFFFF')", "\"A\xC3\xA9\xE2\x80\xA8\xEF\xBF\xBF\""},
      {"surrogate pair escape", R"('\uD83D\uDE00')", "\"\xF0\x9F\x98\x80\""},
      {"lone high surrogate", R"('\uD83Dx')", "\"\xEF\xBF\xBDx\""},
      {"lone low surrogate", R"('\uDE00')", "\"\xEF\xBF\xBD\""},
      {"high surrogate then a non-surrogate escape", R"('\uD83D\u0041')",
       "\"\xEF\xBF\xBD"
       "A\""},
      {"low then high surrogate", R"('\uDE00\uD83D')", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"two high surrogates then a low one", R"('\uD83D\uD83D\uDE00')",
       "\"\xEF\xBF\xBD\xF0\x9F\x98\x80\""},
      {"other characters escape to themselves", "'\\q\\/\\ \\\t\\\xC3\xA9\\\xF0\x9F\x98\x80'",
       "\"q/ \\t\xC3\xA9\xF0\x9F\x98\x80\""},
      {"line continuations",
       "'a\\\nb\\\rc\\\r\nd\\\xE2\x80\xA8"
       "e\\\xE2\x80\xA9"
       "f'",
       R"("abcdef")"},
      {"raw U+2028, U+2029 and control characters", "'\xE2\x80\xA8\xE2\x80\xA9\x01\t\x7F'",
       "\"\xE2\x80\xA8\xE2\x80\xA9\\u0001\\t\x7F\""},
      {"hexadecimal", "[0x0, 0xc8, 0XC8, 0xDEADbeef, -0xC8, +0xC8, 0xc8e4]",
       "[0,200,200,3735928559,-200,200,51428]"},
      {"decimal points", "[.5, 5., -.5, +5., 5.e2, .5e-1, 0.]",
       "[0.5,5.0,-0.5,5.0,500.0,0.05,0.0]"},
      {"exponents", "[1e2, 1E+2, 2e-23, 5e0, 0e23, 1.5E3]", "[100.0,100.0,2e-23,5.0,0.0,1500.0]"},
      {"explicit plus", "[+1, +0, +1.5, +.5]", "[1,0,1.5,0.5]"},
      {"Infinity and NaN are null", "[Infinity, -Infinity, +Infinity, NaN, -NaN, +NaN]",
       "[null,null,null,null,null,null]"},
      {"literals", "[true, false, null]", "[true,false,null]"},
      {"trailing commas", "[[1,], {a: 1,}, [], {}]", R"([[1],{"a":1},[],{}])"},
      {"duplicate keys: the last wins", "{a: 1, b: 2, a: 3, 'a': 4}", R"({"a":4,"b":2})"},
      {"ASCII white space", "\t\n\v\f\r 1 \t\n\v\f\r", "1"},
      {"non-ASCII white space",
       "\xC2\xA0\xE2\x80\xA8\xE2\x80\xA9\xEF\xBB\xBF\xE1\x9A\x80\xE2\x80\x80\xE2\x80\x8A"
       "\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80[1,\xC2\xA0"
       "2]",
       "[1,2]"},
      {"byte order mark", "\xEF\xBB\xBF{a: 1}", R"({"a":1})"},
      {"byte order mark inside",
       "[1,\xEF\xBB\xBF"
       "2]",
       "[1,2]"},
      {"nested", "{a: [{b: {}}, [[]]], c: 'd'}", R"({"a":[{"b":{}},[[]]],"c":"d"})"},
      {"scalar top-level values", "'top'", R"("top")"},
  };
  for (const TextCase& c : cases) expect_json(c);
}

// An integer literal becomes Uint up to 2^64 - 1, or Int when negative down to -2^63; beyond that
// it becomes the nearest double. Negative zero is a double as well, since no integer can hold its
// sign. A result too large for a double is null, and one too small is a zero that keeps its sign.
TEST(Json5Reader, IntegerLiteralsKeepTheirValueUntilTheyDoNotFit) {
  struct Case {
    std::string text;
    Value expected;
  };
  // Taken from numeric_limits because -9223372036854775808 in C++ is a minus applied to a literal
  // that does not fit a signed 64-bit integer.
  constexpr auto kIntMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kUintMax = std::numeric_limits<std::uint64_t>::max();
  // 0x20000000000001000 is 2^65 + 4096, exactly halfway, and goes to the even neighbour 2^65; one
  // more tips it up to 2^65 + 8192. Between 2^64 and 2^65 the spacing is 4096, so an ending of 7FF
  // rounds down and 800 carries to 2^65. The decimal rows need digits and exponent weighed
  // together: 100000e-328 is 1e-323, still a double, although 1e-328 alone would vanish, and
  // 0.0000001e316 is 1e309, which overflows.
  const Case cases[] = {
      {"9223372036854775807", Value::unsigned_integer(9223372036854775807u)},
      {"9223372036854775808", Value::unsigned_integer(9223372036854775808u)},
      {"18446744073709551615", Value::unsigned_integer(kUintMax)},
      {"18446744073709551616", Value::number(18446744073709551616.0)},
      {"-9223372036854775807", Value::integer(-9223372036854775807)},
      {"-9223372036854775808", Value::integer(kIntMin)},
      {"-9223372036854775809", Value::number(-9223372036854775808.0)},
      {"-18446744073709551615", Value::number(-18446744073709551615.0)},
      {"0xFFFFFFFFFFFFFFFF", Value::unsigned_integer(kUintMax)},
      {"0x0000000000000000000000001", Value::unsigned_integer(1)},
      {"-0x8000000000000000", Value::integer(kIntMin)},
      {"-0x8000000000000001", Value::number(-9223372036854775808.0)},
      {"0x10000000000000000", Value::number(18446744073709551616.0)},
      // Hexadecimal beyond 64 bits rounds half to even: 2^65 plus halves of its 8192 spacing.
      {"0x20000000000001000", Value::number(0x1p65)},
      {"0x20000000000001001", Value::number(0x1p65 + 8192)},
      {"0x20000000000003000", Value::number(0x1p65 + 16384)},
      {"0x20000000000002fff", Value::number(0x1p65 + 8192)},
      {"0x1FFFFFFFFFFFFFFFF", Value::number(0x1p65)},
      {"0x1FFFFFFFFFFFFF7FF", Value::number(0x1.fffffffffffffp64)},
      {"0x1FFFFFFFFFFFFF800", Value::number(0x1p65)},
      {"-0", Value::number(-0.0)},
      {"-0x0", Value::number(-0.0)},
      {"-0.0", Value::number(-0.0)},
      {"-.0e5", Value::number(-0.0)},
      {"+0", Value::unsigned_integer(0)},
      {"0", Value::unsigned_integer(0)},
      {"9007199254740993", Value::unsigned_integer(9007199254740993u)},
      {"9007199254740993.0", Value::number(9007199254740992.0)},
      {"0.1", Value::number(0.1)},
      {"2.2250738585072011e-308", Value::number(2.2250738585072011e-308)},
      {"4.9e-324", Value::number(4.9e-324)},
      {"1.7976931348623157e308", Value::number(1.7976931348623157e308)},
      {"1e400", Value()},
      {"-1e400", Value()},
      {"0.0000001e316", Value()},
      {"1" + std::string(400, '0'), Value()},
      {"0x1" + std::string(300, '0'), Value()},
      {"1e-400", Value::number(0.0)},
      {"-1e-400", Value::number(-0.0)},
      {"100000e-328", Value::number(1e-323)},
      {"1" + std::string(400, '0') + "e-800", Value::number(0.0)},
      {"0." + std::string(400, '0') + "1e+800", Value()},
      {"1e-99999999999999999999", Value::number(0.0)},
      {"1e99999999999999999999", Value()},
  };
  for (const Case& c : cases) {
    const std::optional<Value> value = parse(c.text);
    // Must be fatal, because the next line dereferences the optional. The text is cut to 40
    // characters since some rows hold hundreds of zeros.
    ASSERT_TRUE(value.has_value()) << c.text.substr(0, 40);
    EXPECT_EQ(*value, c.expected) << c.text << " gave " << to_json(*value);
  }
}

// Lines and columns start at 1. A wrong character is reported where it stands and a premature end
// just past the last character, but a bad escape is reported at its backslash and a misspelt word
// at its first character, sign included: -Infinit fails at 1:1, not at its end.
TEST(Json5Reader, RejectsWhereTheTextBreaks) {
  const TextCase cases[] = {
      {"empty text", "", "error 1:1 unexpected end of text"},
      {"only white space", " \n ", "error 2:2 unexpected end of text"},
      {"only a line comment", "// nothing", "error 1:11 unexpected end of text"},
      {"only a block comment", "/*\n x\n*/", "error 3:3 unexpected end of text"},
      {"unterminated block comment", "true\n/* x", "error 2:5 unterminated comment"},
      {"a lone slash", "1 /", "error 1:3 unexpected character after value"},
      {"missing comma in array", "[\n    true\n    false\n]", "error 3:5 expected ',' or ']'"},
      {"missing comma in object", "{\n  \"foo\": \"bar\"\n  \"hello\": 1\n}",
       "error 3:3 expected ',' or '}'"},
      {"leading comma in array", "[\n    ,null\n]", "error 2:5 unexpected character"},
      {"lone comma in array", "[,]", "error 1:2 unexpected character"},
      {"double comma in array", "[1,,]", "error 1:4 unexpected character"},
      {"leading comma in object", "{\n    ,\"foo\": \"bar\"\n}", "error 2:5 expected a key"},
      {"lone comma in object", "{,}", "error 1:2 expected a key"},
      {"key starting with a digit", "{\n    10twenty: 1\n}", "error 2:5 expected a key"},
      {"key with a hyphen", "{\n    multi-word: 1\n}", "error 2:10 expected ':'"},
      {"number as key", "{1: 1}", "error 1:2 expected a key"},
      {"missing colon", "{a 1}", "error 1:4 expected ':'"},
      {"missing value", "{a: }", "error 1:5 unexpected character"},
      {"escaped digit as first key character", "{\\u0031a: 1}",
       "error 1:2 invalid character in key"},
      {"escaped hyphen in key", "{a\\u002D: 1}", "error 1:3 invalid character in key"},
      {"surrogate escape in key", "{\\uD835\\uDC00: 1}", "error 1:2 invalid character in key"},
      {"hex escape in key", "{\\x41: 1}", "error 1:2 invalid escape in key"},
      {"short unicode escape in key", "{a\\u41: 1}", "error 1:3 invalid escape in key"},
      {"line feed in string", "\"foo\nbar\"", "error 1:5 line break in string"},
      {"carriage return in string", "['a\rb']", "error 1:4 line break in string"},
      {"unterminated string", "'abc", "error 1:5 unterminated string"},
      {"string ending in a backslash", "'abc\\", "error 1:6 unterminated string"},
      {"mismatched quotes", "'abc\"", "error 1:6 unterminated string"},
      {"digit escape", "'a\\1'", "error 1:3 invalid escape"},
      {"\\0 before a digit", "'\\01'", "error 1:2 invalid escape"},
      {"\\9", "'\\9'", "error 1:2 invalid escape"},
      {"short hex escape", "'\\x4'", "error 1:2 invalid escape"},
      {"short unicode escape", "'\\u12'", "error 1:2 invalid escape"},
      {"non-hex unicode escape", "'\\u12G4'", "error 1:2 invalid escape"},
      {"braced unicode escape", "'\\u{41}'", "error 1:2 invalid escape"},
      {"octal", "010", "error 1:2 leading zero in number"},
      {"zero octal", "00", "error 1:2 leading zero in number"},
      {"signed octal", "-0123", "error 1:3 leading zero in number"},
      {"noctal", "080", "error 1:2 leading zero in number"},
      {"noctal with an octal digit", "[0780]", "error 1:3 leading zero in number"},
      {"empty hexadecimal", "0x", "error 1:3 unexpected end of text"},
      {"hexadecimal without digits", "0xg", "error 1:3 invalid number"},
      {"lone decimal point", ".\n", "error 1:2 invalid number"},
      {"lone sign", "[-]", "error 1:3 invalid number"},
      {"space after a sign", "- 1", "error 1:2 invalid number"},
      {"exponent without digits", "1e", "error 1:3 unexpected end of text"},
      {"exponent with a sign only", "1e+]", "error 1:4 invalid number"},
      {"float exponent", "1e2.3", "error 1:4 unexpected character after value"},
      {"hexadecimal exponent", "1e0x4", "error 1:4 unexpected character after value"},
      {"two points", "1.2.3", "error 1:4 unexpected character after value"},
      {"signed hexadecimal twice", "--1", "error 1:2 invalid number"},
      {"letters after a number", "[1a]", "error 1:3 expected ',' or ']'"},
      {"misspelt Infinity", "-Infinit", "error 1:1 invalid number"},
      {"Infinity continued", "+Infinityx", "error 1:1 invalid number"},
      {"NaN continued by a letter", "NaNa", "error 1:1 invalid value"},
      {"capitalised literal", "True", "error 1:1 invalid value"},
      {"null continued", "nullx", "error 1:1 invalid value"},
      {"escaped keyword", "tru\\u0065", "error 1:1 invalid value"},
      {"keyword continued by a non-ASCII letter", "null\xC3\xA9", "error 1:1 invalid value"},
      {"undefined", "undefined", "error 1:1 invalid value"},
      {"identifier value", "[$]", "error 1:2 invalid value"},
      {"two values", "1 2", "error 1:3 unexpected character after value"},
      {"two literals", "NaN NaN", "error 1:5 unexpected character after value"},
      {"text after an object", "{}}", "error 1:3 unexpected character after value"},
      {"unclosed array", "[1", "error 1:3 unexpected end of text"},
      {"unclosed object", "{a: 1", "error 1:6 unexpected end of text"},
      {"object ending after a key", "{a", "error 1:3 unexpected end of text"},
      {"NEL is not white space", "[1\xC2\x85]", "error 1:3 expected ',' or ']'"},
      {"columns count characters", "['\xC3\xA9\xF0\x9F\x98\x80', x]", "error 1:8 invalid value"},
      {"CRLF is one line break", "[\r\n1,\r\n\rx]", "error 4:1 invalid value"},
      {"U+2028 and U+2029 break lines", "[\xE2\x80\xA8\xE2\x80\xA9 x]", "error 3:2 invalid value"},
      {"byte order mark counts as a column", "\xEF\xBB\xBFx", "error 1:2 invalid value"},
  };
  for (const TextCase& c : cases) expect_json(c);
}

// Broken UTF-8 takes precedence over the error the same place would otherwise give: a truncated
// sequence at the end of an open string is not reported as an unterminated string. The position is
// that of the first bad byte, so after a backslash it is column 3, not the backslash at 2. F4 90
// 80 80 would decode to U+110000, one past the last code point.
TEST(Json5Reader, RejectsInvalidUtf8Anywhere) {
  const TextCase cases[] = {
      {"stray byte", "\xFF", "error 1:1 invalid UTF-8"},
      {"in a string",
       "'a\xFF"
       "b'",
       "error 1:3 invalid UTF-8"},
      {"truncated before the quote", "'\xE2\x82'", "error 1:2 invalid UTF-8"},
      {"truncated at the end", "'\xE2\x82", "error 1:2 invalid UTF-8"},
      {"overlong in a line comment", "// \xC0\x80\n1", "error 1:4 invalid UTF-8"},
      {"encoded surrogate in a block comment", "/* \xED\xA0\x80 */ 1", "error 1:4 invalid UTF-8"},
      {"after a backslash", "'\\\xFF'", "error 1:3 invalid UTF-8"},
      {"in a key", "{a\xC3: 1}", "error 1:3 invalid UTF-8"},
      {"starting a key", "{\x80: 1}", "error 1:2 invalid UTF-8"},
      {"starting a value", "[\xC3]", "error 1:2 invalid UTF-8"},
      {"after the value", "[1]\xF5", "error 1:4 invalid UTF-8"},
      {"beyond U+10FFFF", "1 \xF4\x90\x80\x80", "error 1:3 invalid UTF-8"},
      {"continuation byte in white space", "[1,\x80 2]", "error 1:4 invalid UTF-8"},
      {"after an array element", "[1\xE0\x80\x80]", "error 1:3 invalid UTF-8"},
      {"after a literal", "true\xC3", "error 1:5 invalid UTF-8"},
  };
  for (const TextCase& c : cases) expect_json(c);
}

// Repeats open and close depth times around inner: "{a:", "0", "}" and 2 give {a:{a:0}}. An empty
// close leaves the containers open. An open that starts two containers yields twice depth levels.
std::string nested(std::string_view open, std::string_view inner, std::string_view close,
                   std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(Json5Reader, LimitsNesting) {
  for (const auto& [open, close] : {std::pair{"[", "]"}, std::pair{"{a:", "}"}}) {
    const std::string at_limit = nested(open, "0", close, kMaxNestingDepth);
    const std::optional<Value> value = parse(at_limit);
    ASSERT_TRUE(value.has_value()) << open;
    // Shows that no level was lost: arrays come back at the same length, while each object level
    // gains the two quotes around its key, as {a:0} becomes {"a":0}.
    EXPECT_EQ(to_json(*value).size(),
              at_limit.size() + (open[0] == '{' ? 2 * kMaxNestingDepth : 0));

    ParseError error;
    EXPECT_FALSE(parse(nested(open, "0", close, kMaxNestingDepth + 1), &error).has_value());
    EXPECT_EQ(error.reason, "nesting too deep");
    EXPECT_EQ(error.line, 1u);
    // The error points at the opening bracket that exceeds the limit, which comes right after
    // kMaxNestingDepth complete copies of open.
    EXPECT_EQ(error.column, kMaxNestingDepth * std::strlen(open) + 1);

    // Far beyond the limit, closed or not, the reader has to return an error instead of following
    // the nesting down and running out of stack.
    EXPECT_FALSE(parse(nested(open, "0", close, 100000)).has_value());
    EXPECT_FALSE(parse(nested(open, "", "", 100000)).has_value());
  }
  // Mixed containers count together.
  EXPECT_TRUE(parse(nested("[{a:", "0", "}]", kMaxNestingDepth / 2)).has_value());
  // The pairs already open kMaxNestingDepth containers, so the inner [] is one too many, while a 0
  // in its place adds no level. This relies on an even limit; with an odd one the halving would
  // leave room for the [].
  EXPECT_FALSE(parse(nested("[{a:", "[]", "}]", kMaxNestingDepth / 2)).has_value());
}

TEST(Json5Reader, NestingAtTheLimitTakesNoDeepStack) {
  // Texts nested as deep as allowed, read on a thread whose stack is far smaller than one frame
  // per level would need; each keeps its depth, and the failures still fail where they should.
  const std::size_t half = kMaxNestingDepth / 2;
  // For a row that must fail, depth is not looked at and stays 0.
  struct Case {
    std::string text;
    bool valid;
    std::size_t depth;
  };
  // The third row opens half - 1 pairs plus the inner array, hence 2 * half - 1 levels, with
  // comments and trailing commas on the way. The last two rows end while kMaxNestingDepth
  // containers are still open.
  const std::vector<Case> cases = {
      {nested("[", "0", "]", kMaxNestingDepth), true, kMaxNestingDepth},
      {nested("{a:", "0", "}", kMaxNestingDepth), true, kMaxNestingDepth},
      {nested("[ /* c */ {'k' : ", "[1, 2,]", ", }, ]", half - 1), true, 2 * half - 1},
      {nested("[", "0", "]", kMaxNestingDepth + 1), false, 0},
      {nested("[{a:", "", "", half), false, 0},
      {nested("[", "0", "", kMaxNestingDepth), false, 0},
  };
  // Sized beforehand so that the small stack only has to carry the parsing; the checks run
  // afterwards on the normal one.
  std::vector<std::optional<Value>> results(cases.size());
  ASSERT_TRUE(zpd_test::run_on_small_stack(96 * 1024, [&] {
    for (std::size_t i = 0; i < cases.size(); ++i) results[i] = parse(cases[i].text);
  }));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ASSERT_EQ(results[i].has_value(), cases[i].valid) << i;
    if (!cases[i].valid) continue;
    std::size_t depth = 0;
    // Steps into the first element or the first member's value until a scalar is reached, counting
    // one per container. An empty container would break front(), so each valid row must have
    // something at every level.
    for (const Value* v = &*results[i]; v->is_array() || v->is_object(); ++depth) {
      v = v->is_array() ? &v->as_array().front() : &v->as_object().front().second;
    }
    EXPECT_EQ(depth, cases[i].depth) << i;
  }
}

TEST(Json5Reader, ReportsNoErrorWhenNotAsked) {
  EXPECT_FALSE(parse("[").has_value());
  ParseError error;
  EXPECT_TRUE(parse("[1]", &error).has_value());
  EXPECT_EQ(error.line, 0u);
  EXPECT_TRUE(error.reason.empty());
}

// Whatever to_json writes reads back as the same value, doubles included.
TEST(Json5Reader, ReadsBackWhatToJsonWrites) {
  // A fixed seed gives the same doubles on each run, so a failure can be repeated.
  std::mt19937_64 random(20240611);
  Array doubles;
  for (int i = 0; i < 20000; ++i) {
    // Random bits read as a double reach the whole range of exponents, subnormals included.
    // Infinities and NaN are left out because Value::number turns them into null.
    const std::uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d)) doubles.push_back(Value::number(d));
    // Shifting by 0 to 63 gives whole numbers of every size, down to 0 or -1. They matter because
    // to_json must mark them as doubles; 5.0 written as 5 would read back as an integer and
    // compare unequal.
    doubles.push_back(
        Value::number(static_cast<double>(static_cast<std::int64_t>(bits) >> (i % 64))));
  }
  // Adds values that random bits would hardly hit: both zeros, the borders of the 64-bit integers
  // as doubles, and the extremes of the double range.
  for (const double d : {0.0, -0.0, 1.0, -1.0, 0x1p63, -0x1p63, 0x1p64, 1e21, 1e-7, 5e-324,
                         std::numeric_limits<double>::max(), std::numeric_limits<double>::min()}) {
    doubles.push_back(Value::number(d));
  }
  // The length of 8 is needed because the string starts with a NUL byte, where a plain literal
  // would end.
  const Value values[] = {
      Value::array(std::move(doubles)),
      Value::object({{"k\x01\"\\", Value::string(std::string("\0\x1F\x7F\xC3\xA9\xE2\x80\xA8", 8))},
                     {"", Value::array({Value(), Value::boolean(false), Value::integer(-1)})},
                     {"u", Value::unsigned_integer(std::numeric_limits<std::uint64_t>::max())},
                     {"i", Value::integer(std::numeric_limits<std::int64_t>::min())}}),
  };
  for (const Value& value : values) {
    const std::string json = to_json(value);
    const std::optional<Value> read = parse(json);
    ASSERT_TRUE(read.has_value()) << json.substr(0, 200);
    // Compares values rather than texts, so a number that came back with another kind fails. The
    // array of doubles is huge, hence only 200 characters in the message.
    EXPECT_EQ(*read, value) << json.substr(0, 200);
  }
}

}  // namespace
}  // namespace zelvo_project_detector::utils::json
