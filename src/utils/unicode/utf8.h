#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelvo_project_detector::utils::unicode {

/// True when `bytes` is well-formed UTF-8 (no overlongs, no surrogates, nothing past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

/// `bytes` with each ill-formed sequence replaced by U+FFFD, one replacement per maximal
/// subpart, as a browser's decoder does: to_valid_utf8("a\xFF" "b") == "a\uFFFDb".
std::string to_valid_utf8(std::string_view bytes);

/// Appends the UTF-8 encoding of the code point `cp` (at most U+10FFFF) to `out`.
void append_utf8(std::string& out, char32_t cp);

/// Number of Unicode scalar values in valid UTF-8 text: the bytes that are not
/// continuation bytes (0x80 to 0xBF).
std::size_t count_scalar_values(std::string_view utf8);

}  // namespace zelvo_project_detector::utils::unicode
