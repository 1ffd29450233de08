#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// ASCII character classes, case conversions and hex digits on bytes: is_ascii_hex_digit('F'),
// to_ascii_lower('Q') == 'q', hex_value('b') == 11, hex_value('g') == -1.
namespace zelvo_project_detector::utils::unicode {

constexpr bool is_ascii_alpha(char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; }
constexpr bool is_ascii_upper(char c) { return static_cast<unsigned char>(c - 'A') < 26; }
constexpr bool is_ascii_lower(char c) { return static_cast<unsigned char>(c - 'a') < 26; }
constexpr bool is_ascii_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
constexpr bool is_ascii_hex_digit(char c) {
  return is_ascii_digit(c) || static_cast<unsigned char>((c | 0x20) - 'a') < 6;
}
constexpr char to_ascii_lower(char c) {
  return is_ascii_upper(c) ? static_cast<char>(c | 0x20) : c;
}
constexpr char to_ascii_upper(char c) {
  return is_ascii_lower(c) ? static_cast<char>(c & ~0x20) : c;
}

/// The value of a hex digit of either case, or -1 for any other byte.
constexpr int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  if (static_cast<unsigned char>((c | 0x20) - 'a') < 6) return (c | 0x20) - 'a' + 10;
  return -1;
}

/// Length of the leading run of ASCII bytes (below 0x80) of `text`, eight bytes at a time.
inline std::size_t ascii_prefix_length(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word & 0x8080808080808080ULL) break;
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

/// True when every byte of `text` is ASCII.
inline bool is_ascii(std::string_view text) { return ascii_prefix_length(text) == text.size(); }

}  // namespace zelvo_project_detector::utils::unicode
