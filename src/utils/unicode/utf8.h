#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelvo_project_detector::utils::unicode {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

/// Decodes the well-formed sequence of a non-ASCII scalar value at `p` (before `end`): its
/// length (2 to 4) with the value in *cp, or 0 when the bytes there are ill-formed (no
/// overlongs, no surrogates, nothing past U+10FFFF). decode_utf8("\xC3\xA9", ...) == 2, U+00E9.
std::size_t decode_utf8(const char* p, const char* end, char32_t* cp);

/// The code point of `text` at `*index`, moving `*index` past it: an ill-formed sequence gives
/// U+FFFD and is skipped one maximal subpart at a time, as a browser's decoder does.
char32_t next_code_point(std::string_view text, std::size_t* index);

/// True when `bytes` is well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

/// `bytes` with each ill-formed sequence replaced by U+FFFD, one replacement per maximal
/// subpart: to_valid_utf8("a\xFF" "b") == "a\uFFFDb".
std::string to_valid_utf8(std::string_view bytes);

/// Appends the UTF-8 encoding of the code point `cp` (at most U+10FFFF) to `out`.
void append_utf8(std::string& out, char32_t cp);

/// Number of Unicode scalar values in valid UTF-8 text: the bytes that are not
/// continuation bytes (0x80 to 0xBF).
std::size_t count_scalar_values(std::string_view utf8);

}  // namespace zelvo_project_detector::utils::unicode
