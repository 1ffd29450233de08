#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "utils/json/value.h"

namespace zelvo_project_detector::utils::json {

/// Where and why a text failed to parse: 1-based line and column (column in characters), a short
/// reason. Lines end at LF, CR, CRLF, U+2028 and U+2029, as in the JSON5 grammar; a tab is one
/// column. parse_json5("[1 2]", &e) gives {line 1, column 4, "expected ',' or ']'"}.
struct ParseError {
  std::size_t line = 0;
  std::size_t column = 0;
  std::string reason;
};

/// How deep arrays and objects may nest: "[[0]]" has depth 2. A deeper text is rejected. The
/// reader keeps open containers on an explicit stack, so the depth costs heap, not native stack.
inline constexpr std::size_t kMaxNestingDepth = 1000;

/// Parses JSON5 text (all of JSON5 1.0.0: comments, identifier keys, single-quoted strings, line
/// continuations, hexadecimal numbers, leading and trailing decimal points, explicit plus
/// signs, Infinity and NaN, trailing commas, JSON5 white space, a leading BOM); nullopt when it
/// is not valid JSON5 or not valid UTF-8, filling *error when given. The empty text is invalid.
///
/// Integer literals that fit become Kind::Uint (0 to 18446744073709551615) or Kind::Int (down
/// to -9223372036854775808); "-0" and "-0x0" become the double -0.0; every other number becomes
/// the nearest double; Infinity, NaN and literals beyond the double range become null. Duplicate
/// keys: the last one wins. parse_json5("{b: 0x10, a: [.5, 'x',],}") gives
/// {"a": [0.5, "x"], "b": 16}.
std::optional<Value> parse_json5(std::string_view text, ParseError* error = nullptr);

}  // namespace zelvo_project_detector::utils::json
