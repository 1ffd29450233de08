// The JSON5 reference cases under ZPD_SHARED_DIR/conformance/json5: by file extension, .json and
// .json5 cases must parse, .js and .txt cases must be rejected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "conformance_data.h"
#include "exact_buffer.h"
#include "utils/json/json5_reader.h"
#include "utils/json/value.h"

namespace zelvo_project_detector::utils::json {

// Lets GoogleTest print values as their JSON text.
void PrintTo(const Value& value, std::ostream* out) { *out << to_json(value); }

namespace {

namespace fs = std::filesystem;

// Case names in the tests below are relative to this folder.
const fs::path kCasesDir = fs::path(ZPD_SHARED_DIR) / "conformance" / "json5";

// Binary mode keeps carriage returns as they are, which the new-line cases depend on. An empty
// file gives an empty string; only a file that cannot be opened gives nullopt.
std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Parses a copy of `text` in a heap buffer of exactly its size, so that a sanitizer sees any
// read past the end.
std::optional<Value> parse(std::string_view text, ParseError* error = nullptr) {
  // The buffer is destroyed on return, so the returned Value must hold its own copy of any text.
  const zpd_test::ExactBuffer buffer(text);
  return parse_json5(buffer.view(), error);
}

// An unreadable file and a rejected one both give nullopt, so either fails the has_value() checks
// of the callers.
std::optional<Value> parse_case(const std::string& relative) {
  const std::optional<std::string> text = read_file(kCasesDir / relative);
  if (!text) return std::nullopt;
  return parse(*text);
}

// The expected tables pick the helper by how the number is written: 15 is uint, -15 is
// Value::integer, and anything with a fraction or a decimal exponent is num. Negative zero is
// num(-0.0) even when written as an integer, because integers have no signed zero.
Value num(double d) { return Value::number(d); }
Value uint(std::uint64_t u) { return Value::unsigned_integer(u); }
Value str(const char* s) { return Value::string(s); }
Value boolean(bool b) { return Value::boolean(b); }

TEST(Json5Conformance, AcceptsValidCasesAndRejectsInvalidOnes) {
  // The error_code overloads report failures here instead of throwing out of the test.
  std::error_code ec;
  if (!fs::is_directory(kCasesDir, ec)) ZPD_SKIP_WITHOUT_CONFORMANCE_DATA("no " << kCasesDir);
  std::vector<fs::path> files;
  // An error while constructing or advancing the iterator ends the loop, and the assertion after
  // it then fails, so a partial listing does not pass for a complete one.
  for (fs::recursive_directory_iterator it(kCasesDir, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  ASSERT_FALSE(ec) << ec.message();
  // Directory order is not fixed; sorting makes failures appear in the same order on each run.
  std::sort(files.begin(), files.end());
  int checked = 0;
  for (const fs::path& path : files) {
    const std::string extension = path.extension().string();
    const bool valid = extension == ".json" || extension == ".json5";
    // Files with other extensions are skipped and not counted as checked.
    if (!valid && extension != ".js" && extension != ".txt") continue;
    const std::optional<std::string> text = read_file(path);
    ASSERT_TRUE(text.has_value()) << path;
    ParseError error;
    const std::optional<Value> value = parse(*text, &error);
    const std::string name = fs::relative(path, kCasesDir).string();
    if (valid) {
      EXPECT_TRUE(value.has_value())
          << name << " rejected at " << error.line << ":" << error.column << ": " << error.reason;
    } else {
      // The message is evaluated only when the expectation fails, which is when value holds
      // something, so the dereference is valid there.
      EXPECT_FALSE(value.has_value()) << name << " accepted as " << to_json(*value);
      // A rejection must also say where and why: lines and columns count from 1, and the reason
      // must not be empty.
      EXPECT_GE(error.line, 1u) << name;
      EXPECT_GE(error.column, 1u) << name;
      EXPECT_FALSE(error.reason.empty()) << name;
    }
    ++checked;
  }
  // Without this, a folder holding no cases would pass with nothing tested.
  EXPECT_GT(checked, 0) << "no cases under " << kCasesDir;
}

TEST(Json5Conformance, ReadsTheExpectedValues) {
  std::error_code ec;
  if (!fs::is_directory(kCasesDir, ec)) ZPD_SKIP_WITHOUT_CONFORMANCE_DATA("no " << kCasesDir);
  struct Case {
    const char* file;
    Value expected;
  };
  // Some expectations are easy to misread. In 0xc8e4 the "e" is a hexadecimal digit, not an
  // exponent, so the value is 51428. Negative infinity is expected as a default Value(), the same
  // as the element of the trailing-comma array. Duplicate keys collapse into one member. Escaped
  // line breaks inside strings vanish, leaving the text joined. Keys come out as UTF-8 whether
  // written directly or as an escape: \xCE\xA3 is U+03A3.
  const Case cases[] = {
      {"arrays/empty-array.json", Value::array({})},
      {"arrays/regular-array.json", Value::array({boolean(true), boolean(false), Value()})},
      {"arrays/trailing-comma-array.json5", Value::array({Value()})},
      {"comments/block-comment-in-string.json",
       str("This /* block comment */ isn't really a block comment.")},
      {"comments/inline-comment-in-string.json",
       str("This inline comment // isn't really an inline comment.")},
      {"comments/block-comment-following-array-element.json5", Value::array({boolean(false)})},
      {"comments/block-comment-with-asterisks.json5", boolean(true)},
      {"numbers/float-leading-zero.json", num(0.5)},
      {"numbers/float-with-integer-exponent.json", num(1200.0)},
      {"numbers/float.json", num(1.2)},
      {"numbers/integer-with-integer-exponent.json", num(2e23)},
      {"numbers/integer-with-negative-integer-exponent.json", num(2e-23)},
      {"numbers/integer-with-negative-zero-integer-exponent.json", num(5.0)},
      {"numbers/integer-with-positive-integer-exponent.json", num(100.0)},
      {"numbers/integer-with-positive-zero-integer-exponent.json", num(5.0)},
      {"numbers/integer-with-zero-integer-exponent.json", num(5.0)},
      {"numbers/integer.json", uint(15)},
      {"numbers/negative-float-leading-zero.json", num(-0.5)},
      {"numbers/negative-float.json", num(-1.2)},
      {"numbers/negative-integer.json", Value::integer(-15)},
      {"numbers/negative-zero-float.json", num(-0.0)},
      {"numbers/negative-zero-integer.json", num(-0.0)},
      {"numbers/zero-float.json", num(0.0)},
      {"numbers/zero-integer-with-integer-exponent.json", num(0.0)},
      {"numbers/zero-integer.json", uint(0)},
      {"numbers/float-trailing-decimal-point-with-integer-exponent.json5", num(5e4)},
      {"numbers/hexadecimal-with-integer-exponent.json5", uint(0xc8e4)},
      {"numbers/negative-hexadecimal.json5", Value::integer(-200)},
      {"numbers/negative-zero-hexadecimal.json5", num(-0.0)},
      {"numbers/negative-infinity.json5", Value()},
      {"numbers/positive-zero-float-leading-decimal-point.json5", num(0.0)},
      {"objects/duplicate-keys.json", Value::object({{"a", boolean(false)}})},
      {"objects/empty-object.json", Value::object({})},
      {"objects/unquoted-keys.json5", Value::object({{"hello", str("world")},
                                                     {"_", str("underscore")},
                                                     {"$", str("dollar sign")},
                                                     {"one1", str("numerals")},
                                                     {"_$_", str("multiple symbols")},
                                                     {"$_$hello123world_$_", str("mixed")}})},
      {"new-lines/escaped-cr.json5", Value::object({{"a", str("line 1 line 2")}})},
      {"new-lines/escaped-crlf.json5", Value::object({{"a", str("line 1 line 2")}})},
      {"new-lines/escaped-lf.json5", Value::object({{"a", str("line 1 line 2")}})},
      {"new-lines/comment-cr.json5", Value::object({})},
      {"misc/valid-whitespace.json5", Value::object({{"a", boolean(true)}})},
      {"strings/escaped-single-quoted-string.json5", str("I can't wait")},
      {"strings/multi-line-string.json5", str("hello world")},
      {"todo/unicode-escaped-unquoted-key.json5",
       Value::object({{"sig\xCE\xA3ma", str("the sum of all things")}})},
      {"todo/unicode-unquoted-key.json5",
       Value::object({{"\xC3\xBCml\xC3\xA5\xC3\xBBt",
                       str("that's not really an \xC3\xBCmla\xC3\xBCt, but this is")}})},
      {"misc/readme-example.json5",
       Value::object({{"foo", str("bar")},
                      {"while", boolean(true)},
                      {"this", str("is a multi-line string")},
                      {"here", str("is another")},
                      {"hex", uint(0xDEADBEEF)},
                      {"half", num(0.5)},
                      {"delta", uint(10)},
                      {"to", Value()},
                      {"finally", str("a trailing comma")},
                      {"oh", Value::array({str("we shouldn't forget"), str("arrays can have"),
                                           str("trailing commas too")})}})},
  };
  for (const Case& c : cases) {
    const std::optional<Value> value = parse_case(c.file);
    // Stops at the first case that does not parse, since the comparison below dereferences the
    // value.
    ASSERT_TRUE(value.has_value()) << c.file;
    EXPECT_EQ(*value, c.expected) << c.file;
  }
}

// The same package manifest written as JSON and as JSON5 reads as one value.
TEST(Json5Conformance, JsonAndJson5ManifestsAgree) {
  std::error_code ec;
  if (!fs::is_directory(kCasesDir, ec)) ZPD_SKIP_WITHOUT_CONFORMANCE_DATA("no " << kCasesDir);
  const std::optional<Value> json = parse_case("misc/npm-package.json");
  const std::optional<Value> json5 = parse_case("misc/npm-package.json5");
  ASSERT_TRUE(json.has_value());
  ASSERT_TRUE(json5.has_value());
  // Comparing the whole values lets the detailed checks below look at the JSON one alone.
  EXPECT_EQ(*json, *json5);
  // find() returns a pointer, null when the key is absent, so it is checked before the first use.
  ASSERT_NE(json->find("name"), nullptr);
  EXPECT_EQ(json->find("name")->as_string(), "npm");
  EXPECT_EQ(json->find("version")->as_string(), "1.1.22");
  const Value* config = json->find("publishConfig");
  ASSERT_NE(config, nullptr);
  // Compares the whole object, so an additional member would fail as well as a wrong value.
  EXPECT_EQ(*config, Value::object({{"proprietary-attribs", boolean(false)}}));
  EXPECT_EQ(json->find("keywords")->as_array().size(), 4u);
  EXPECT_EQ(json->find("bundleDependencies")->as_array().size(), 24u);
  EXPECT_EQ(json->find("dependencies")->as_object().size(), 24u);
  EXPECT_EQ(json->find("scripts")->find("test")->as_string(), "node ./test/run.js");
  // Refers into *json, which outlives it in this test.
  const Array& licenses = json->find("licenses")->as_array();
  // Must be an assertion that stops the test, because the next line indexes the first element.
  ASSERT_EQ(licenses.size(), 1u);
  EXPECT_EQ(licenses[0].find("type")->as_string(), "MIT +no-false-attribs");
}

}  // namespace
}  // namespace zelvo_project_detector::utils::json
