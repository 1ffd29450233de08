#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Unicode character properties and full case mapping, from the generated tables.
namespace zelvo_project_detector::utils::unicode {

/// The Unicode version of every table: "17.0.0".
std::string_view unicode_version();

enum class BidiClass : std::uint8_t {
  L,
  R,
  AL,
  EN,
  ES,
  ET,
  AN,
  CS,
  NSM,
  BN,
  B,
  S,
  WS,
  ON,
  LRE,
  LRO,
  RLE,
  RLO,
  PDF,
  LRI,
  RLI,
  FSI,
  PDI
};

enum class JoiningType : std::uint8_t { U, C, D, R, L, T };

/// The packed properties of one code point; read them with the accessors below.
struct CodePointProperties {
  std::uint32_t bits;

  unsigned combining_class() const { return bits & 0xFF; }
  BidiClass bidi_class() const { return static_cast<BidiClass>((bits >> 8) & 0x1F); }
  JoiningType joining_type() const { return static_cast<JoiningType>((bits >> 13) & 0x7); }
  bool is_mark() const { return bits & (1u << 16); }
  /// NFC_Quick_Check is No or Maybe.
  bool may_change_in_nfc() const { return bits & (1u << 17); }
  bool is_id_start() const { return bits & (1u << 18); }
  bool is_id_continue() const { return bits & (1u << 19); }
  /// General_Category Zs.
  bool is_space_separator() const { return bits & (1u << 20); }
  bool is_alphabetic() const { return bits & (1u << 21); }
};

/// The properties of `cp` (any value; past U+10FFFF those of an unassigned code point).
CodePointProperties properties(char32_t cp);

inline bool is_alphabetic(char32_t cp) {
  if (cp < 0x80) return static_cast<unsigned char>((cp | 0x20) - 'a') < 26;
  return properties(cp).is_alphabetic();
}

/// A full case mapping: one to three code points.
struct CaseMapping {
  char32_t chars[3];
  std::uint8_t size;

  std::u32string_view view() const { return {chars, size}; }
};

/// The full lower-case mapping of `cp` without context or language rules: U+0130 gives
/// "i\u0307", U+03A3 gives U+03C3, 'A' gives 'a', '1' gives '1'.
CaseMapping to_lower_full(char32_t cp);

/// The full upper-case mapping of `cp` without context or language rules: U+00DF gives "SS".
CaseMapping to_upper_full(char32_t cp);

}  // namespace zelvo_project_detector::utils::unicode
