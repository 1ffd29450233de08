/*
 * Brings UTF-32 text into Normalization Form C in three passes over a scratch string: full
 * decomposition, sorting of each run of marks by combining class, and recomposition into the
 * caller's string. The order matters, because composition decides what is blocked from the same
 * class array that the sorting pass keeps in step with the characters. is_nfc tries the cheap
 * quick check first and normalizes a copy only when that check gives no clear yes.
 */
#include "utils/unicode/normalize.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "utils/unicode/lookup.h"
#include "utils/unicode/properties.h"

namespace zelvo_project_detector::utils::unicode {
namespace {

// Hangul syllables compose and decompose by arithmetic.
constexpr char32_t kSBase = 0xAC00, kLBase = 0x1100, kVBase = 0x1161, kTBase = 0x11A7;
// kTBase lies one below the first trailing consonant, so trailing index 0 means "none" and kTCount
// includes that case.
constexpr char32_t kLCount = 19, kVCount = 21, kTCount = 28;
constexpr char32_t kNCount = kVCount * kTCount, kSCount = kLCount * kNCount;

// Code points below U+0300 all have class 0, which saves the table search for common text.
unsigned combining_class(char32_t cp) { return cp < 0x300 ? 0 : properties(cp).combining_class(); }

// The table holds full decompositions, so one lookup is enough and the result is not decomposed
// again.
void append_decomposition(std::u32string& out, char32_t cp) {
  if (cp < 0xC0) {
    out.push_back(cp);
    return;
  }
  // U+AC01 has index 1, which gives U+1100, U+1161 and the trailing U+11A8; U+AC00 has index 0 and
  // gives only the first two.
  if (cp >= kSBase && cp < kSBase + kSCount) {
    const char32_t index = cp - kSBase;
    out.push_back(kLBase + index / kNCount);
    out.push_back(kVBase + (index % kNCount) / kTCount);
    if (index % kTCount != 0) out.push_back(kTBase + index % kTCount);
    return;
  }
  const std::uint32_t value =
      detail::keyed_value(tables::kDecompositionKeys, tables::kDecompositionValues,
                          tables::kDecompositionKeysSize, cp, std::uint32_t{0});
  // A packed value with a nonzero length is never 0, so 0 can stand for "no decomposition".
  if (value == 0) {
    out.push_back(cp);
  } else {
    out.append(detail::pooled(value));
  }
}

// The primary composite of `first` and `second`, or 0.
char32_t compose(char32_t first, char32_t second) {
  if (first >= kLBase && first < kLBase + kLCount && second >= kVBase &&
      second < kVBase + kVCount) {
    return kSBase + ((first - kLBase) * kVCount + (second - kVBase)) * kTCount;
  }
  // Only a syllable without a trailing consonant (index divisible by 28) can take one, and kTBase
  // itself is excluded because it stands for none.
  if (first >= kSBase && first < kSBase + kSCount && (first - kSBase) % kTCount == 0 &&
      second > kTBase && second < kTBase + kTCount) {
    return first + (second - kTBase);
  }
  // 21 bits hold any code point up to U+10FFFF, so each pair has its own key.
  const std::uint64_t key = (static_cast<std::uint64_t>(first) << 21) | second;
  return detail::keyed_value(tables::kCompositionKeys, tables::kCompositionValues,
                             tables::kCompositionKeysSize, key, char32_t{0});
}

}  // namespace

bool NfcQuickCheck::add(char32_t cp) {
  if (cp < 0x300) {
    last_class_ = 0;
    return true;
  }
  const CodePointProperties p = properties(cp);
  const unsigned ccc = p.combining_class();
  // Class 0 is exempt from the order test and restarts it: classes 220, 230 pass, 230, 220 fail,
  // and 230, 0, 220 pass.
  if (p.may_change_in_nfc() || (ccc != 0 && last_class_ > ccc)) return false;
  last_class_ = ccc;
  return true;
}

bool passes_nfc_quick_check(std::u32string_view text) {
  NfcQuickCheck check;
  for (const char32_t cp : text) {
    if (!check.add(cp)) return false;
  }
  return true;
}

void to_nfc(std::u32string& text) {
  std::u32string decomposed;
  decomposed.reserve(text.size() + text.size() / 4);
  for (const char32_t cp : text) append_decomposition(decomposed, cp);

  // Canonical ordering: each run of non-starters sorted stably by combining class.
  std::vector<std::uint8_t> classes(decomposed.size());
  for (std::size_t i = 0; i < decomposed.size(); ++i) {
    classes[i] = static_cast<std::uint8_t>(combining_class(decomposed[i]));
  }
  std::vector<std::pair<std::uint8_t, char32_t>> run;
  for (std::size_t i = 0; i < decomposed.size();) {
    if (classes[i] == 0) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    bool sorted = true;
    while (end < decomposed.size() && classes[end] != 0) {
      sorted = sorted && classes[end - 1] <= classes[end];
      ++end;
    }
    // The sort must be stable, since marks of equal class block each other and their relative
    // order is significant. Runs already in order skip the copying.
    if (!sorted) {
      run.clear();
      for (std::size_t k = i; k < end; ++k) run.emplace_back(classes[k], decomposed[k]);
      std::stable_sort(run.begin(), run.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (std::size_t k = i; k < end; ++k) {
        // The classes move with their characters because the composition pass below reads them by
        // the same index.
        classes[k] = run[k - i].first;
        decomposed[k] = run[k - i].second;
      }
    }
    i = end;
  }

  // Canonical composition: each character joins the last starter unless it is blocked by a
  // character between them of class 0 or of a class not below its own.
  text.clear();
  std::size_t starter = std::u32string::npos;
  int last_class = -1;  // class of the last character kept after the starter; -1: none
  for (std::size_t i = 0; i < decomposed.size(); ++i) {
    const char32_t cp = decomposed[i];
    const int ccc = classes[i];
    // With U+0061 U+0323 U+0302 (classes 0, 220, 230), the first mark gives U+1EA1 and the second
    // then gives U+1EAD.
    if (starter != std::u32string::npos &&
        (last_class == -1 || (last_class != 0 && last_class < ccc))) {
      if (const char32_t composite = compose(text[starter], cp)) {
        text[starter] = composite;
        // An absorbed character is not kept, so last_class stays as it was and cannot block the
        // next one.
        continue;
      }
    }
    text.push_back(cp);
    if (ccc == 0) {
      starter = text.size() - 1;
      last_class = -1;
    } else {
      last_class = ccc;
    }
  }
}

bool is_nfc(std::u32string_view text) {
  if (passes_nfc_quick_check(text)) return true;
  std::u32string normalized(text);
  to_nfc(normalized);
  return normalized == text;
}

}  // namespace zelvo_project_detector::utils::unicode
