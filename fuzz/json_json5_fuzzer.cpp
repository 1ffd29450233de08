// The JSON5 reader on arbitrary bytes: it never crashes, rejects ill-formed UTF-8, reports
// errors at a position inside the text, and whatever it accepts is a well-formed value (sorted
// unique keys, UTF-8 strings, finite doubles) that survives a trip through to_json: the text
// reads back as the same value and writes again as the same text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "utils/json/json5_reader.h"
#include "utils/json/value.h"
#include "utils/unicode/utf8.h"

namespace {

namespace json = zelvo_project_detector::utils::json;
namespace unicode = zelvo_project_detector::utils::unicode;

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void check_value(const json::Value& value, std::size_t depth) {
  require(depth <= json::kMaxNestingDepth + 1, "nesting within the limit");
  switch (value.kind()) {
    case json::Value::Kind::Int:
      require(value.as_int() < 0, "Int holds negative integers only");
      break;
    case json::Value::Kind::Double:
      require(std::isfinite(value.as_double()), "doubles are finite");
      break;
    case json::Value::Kind::String:
      require(unicode::is_valid_utf8(value.as_string()), "strings are UTF-8");
      break;
    case json::Value::Kind::Array:
      for (const json::Value& element : value.as_array()) check_value(element, depth + 1);
      break;
    case json::Value::Kind::Object: {
      const json::Object& members = value.as_object();
      for (std::size_t i = 0; i < members.size(); ++i) {
        require(unicode::is_valid_utf8(members[i].first), "keys are UTF-8");
        require(i == 0 || members[i - 1].first < members[i].first, "keys ascending and unique");
        require(value.find(members[i].first) == &members[i].second, "find() finds each key");
        check_value(members[i].second, depth + 1);
      }
      break;
    }
    default:
      break;
  }
}

std::size_t line_count(std::string_view text) {
  std::size_t lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
      ++lines;
    }
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  json::ParseError error;
  const std::optional<json::Value> value = json::parse_json5(text, &error);
  if (!value) {
    require(error.line >= 1 && error.line <= line_count(text), "error line inside the text");
    require(error.column >= 1 && error.column <= size + 1, "error column inside the text");
    require(!error.reason.empty(), "error has a reason");
    return 0;
  }
  require(unicode::is_valid_utf8(text), "only UTF-8 text is accepted");
  check_value(*value, 0);

  const std::string written = json::to_json(*value);
  require(unicode::is_valid_utf8(written), "to_json writes UTF-8");
  const std::optional<json::Value> reread = json::parse_json5(written);
  require(reread.has_value(), "to_json text reads back");
  require(*reread == *value, "to_json text reads back as the same value");
  require(json::to_json(*reread) == written, "the text writes again the same");

  // A copy is a value of its own that equals the original and writes the same text.
  json::Value copy(*value);
  require(copy == *value && json::to_json(copy) == written, "a copy equals the original");
  copy = json::Value();
  require(json::to_json(*value) == written, "dropping a copy leaves the original");

  // White space around a complete text changes nothing.
  const std::string padded = "\xEF\xBB\xBF" + std::string(text) + " \n";
  const std::optional<json::Value> padded_value = json::parse_json5(padded);
  require(padded_value.has_value() && *padded_value == *value, "surrounding white space is inert");
  return 0;
}
