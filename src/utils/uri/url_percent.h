#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "utils/unicode/ascii.h"

namespace zelvo_project_detector::utils::uri::detail {

/// The URL percent-encode sets, as bits of kPercentEncodeSets. Each set holds the C0 controls,
/// U+007F and every byte of a non-ASCII code point (0x80 to 0xFF), plus what its row adds.
enum PercentEncodeSet : std::uint8_t {
  kC0ControlSet = 1 << 0,
  kFragmentSet = 1 << 1,      // + space " < > `
  kQuerySet = 1 << 2,         // + space " # < >
  kSpecialQuerySet = 1 << 3,  // query set + '
  kPathSet = 1 << 4,          // query set + ? ^ ` { }
  kUserinfoSet = 1 << 5,      // path set + / : ; = @ [ \ ] |
};

/// The table behind kPercentEncodeSets.
constexpr std::array<std::uint8_t, 256> make_percent_encode_sets() {
  std::array<std::uint8_t, 256> table{};
  constexpr std::uint8_t kAll =
      kC0ControlSet | kFragmentSet | kQuerySet | kSpecialQuerySet | kPathSet | kUserinfoSet;
  for (int b = 0; b < 0x20; ++b) table[b] = kAll;
  for (int b = 0x7F; b < 0x100; ++b) table[b] = kAll;
  auto add = [&](std::string_view chars, std::uint8_t sets) {
    for (char c : chars) table[static_cast<std::uint8_t>(c)] |= sets;
  };
  add(" \"<>", kFragmentSet | kQuerySet | kSpecialQuerySet | kPathSet | kUserinfoSet);
  add("`", kFragmentSet | kPathSet | kUserinfoSet);
  add("#", kQuerySet | kSpecialQuerySet | kPathSet | kUserinfoSet);
  add("'", kSpecialQuerySet);
  add("?^{}", kPathSet | kUserinfoSet);
  add("/:;=@[\\]|", kUserinfoSet);
  return table;
}

/// For each byte, the percent-encode sets that hold it.
inline constexpr std::array<std::uint8_t, 256> kPercentEncodeSets = make_percent_encode_sets();

/// Digits of a percent-encoded byte: "%C3", never "%c3".
inline constexpr char kUpperHex[] = "0123456789ABCDEF";

/// Appends `text` to `out`, each byte in `set` written as "%XX" (upper-case hex): the UTF-8
/// percent-encoding of a well-formed UTF-8 string. Runs of plain bytes are copied in one go.
inline void append_percent_encoded(std::string& out, std::string_view text, PercentEncodeSet set) {
  const char* data = text.data();
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(data[i]);
    if ((kPercentEncodeSets[byte] & set) == 0) continue;
    out.append(data + run, i - run);
    const char encoded[3] = {'%', kUpperHex[byte >> 4], kUpperHex[byte & 0xF]};
    out.append(encoded, 3);
    run = i + 1;
  }
  out.append(data + run, text.size() - run);
}

using unicode::hex_value;
using unicode::is_ascii_alpha;
using unicode::is_ascii_digit;
using unicode::is_ascii_hex_digit;
using unicode::to_ascii_lower;

}  // namespace zelvo_project_detector::utils::uri::detail
