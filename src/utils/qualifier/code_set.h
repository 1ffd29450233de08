#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zelvo_project_detector::utils::qualifier {

/// A set of two-letter ASCII codes such as "Zh" or "CN", one bit per combination, so that a
/// lookup costs two subtractions instead of a scan of the list.
/// CodeSet::of(codes).contains('Z', 'h') is true when "Zh" is among `codes`.
class CodeSet {
 public:
  /// The set of `codes`; entries that are not two letters A-Z or a-z are ignored.
  static constexpr CodeSet of(std::span<const std::string_view> codes) {
    CodeSet set;
    for (std::string_view code : codes) {
      if (code.size() != 2) continue;
      const int index = index_of(code[0], code[1]);
      if (index < 0) continue;
      set.bits_[index / 64] |= std::uint64_t{1} << (index % 64);
    }
    return set;
  }

  /// True when the code `first` `second` is in the set; false for anything but ASCII letters.
  constexpr bool contains(char first, char second) const {
    const int index = index_of(first, second);
    return index >= 0 && (bits_[index / 64] >> (index % 64) & 1) != 0;
  }

  /// Number of codes in the set: fewer than the list it was made of when the list repeats one.
  constexpr std::size_t size() const {
    std::size_t count = 0;
    for (std::uint64_t word : bits_) {
      for (; word != 0; word &= word - 1) ++count;
    }
    return count;
  }

 private:
  // Capital and small letters get separate slots: "Zh" and "ZH" are different codes.
  static constexpr int letter_index(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return 26 + (c - 'a');
    return -1;
  }
  static constexpr int index_of(char first, char second) {
    const int a = letter_index(first);
    const int b = letter_index(second);
    return a < 0 || b < 0 ? -1 : a * 52 + b;
  }

  std::uint64_t bits_[(52 * 52 + 63) / 64] = {};
};

}  // namespace zelvo_project_detector::utils::qualifier
