/*
 * Turns a UTF-8 domain name into its ASCII form, rejecting it when a label breaks the IDNA rules.
 * The text is mapped one code point at a time, brought to NFC if the quick check fails, and then
 * split at dots. Punycode labels are decoded into a second buffer, and each label is validated on
 * its own. The bidi rule waits until all labels have been seen, because one right-to-left
 * character subjects the whole domain to it. Output is written last, with non-ASCII labels encoded
 * again.
 */
#include "utils/unicode/idna.h"

#include <cstdint>
#include <vector>

#include "utils/unicode/ascii.h"
#include "utils/unicode/lookup.h"
#include "utils/unicode/normalize.h"
#include "utils/unicode/properties.h"
#include "utils/unicode/punycode.h"
#include "utils/unicode/utf8.h"

namespace zelvo_project_detector::utils::unicode {
namespace {

// IDNA statuses as the generator writes them.
enum Status : std::uint32_t {
  // The status sits in the low three bits of a table value; a mapped entry also keeps its length
  // in the five bits above.
  kValid = 0,
  kMapped = 1,
  kDeviation = 2,
  kIgnored = 3,
  kDisallowed = 4
};

constexpr char32_t kZwnj = 0x200C, kZwj = 0x200D;
constexpr unsigned kVirama = 9;

std::uint32_t idna_value(char32_t cp) {
  return detail::range_value(tables::kIdnaStarts, tables::kIdnaValues, tables::kIdnaStartsSize, cp);
}

bool is_allowed(char32_t cp) {
  if (cp < 0x80) return !(cp >= 'A' && cp <= 'Z');
  // Deviation characters such as ß count as allowed, matching domain_to_ascii, which keeps them
  // unchanged.
  const std::uint32_t status = idna_value(cp) & 7;
  return status == kValid || status == kDeviation;
}

bool has_ace_prefix(std::u32string_view label) {
  return label.size() >= 4 && label[0] == 'x' && label[1] == 'n' && label[2] == '-' &&
         label[3] == '-';
}

bool is_rtl(BidiClass c) { return c == BidiClass::R || c == BidiClass::AL || c == BidiClass::AN; }

BidiClass bidi_class(char32_t cp) { return properties(cp).bidi_class(); }

// The validity criteria shared by every label. `check_statuses` is false when every code point
// is known to come straight from the mapping, whose results are all valid.
bool is_valid_label(std::u32string_view label, bool check_statuses, bool* rtl) {
  // Empty labels pass, so "a..b" and a trailing dot are accepted.
  if (label.empty()) return true;
  if (has_ace_prefix(label)) return false;
  if (label[0] >= 0x80 && properties(label[0]).is_mark()) return false;
  bool joiners = false;
  for (const char32_t cp : label) {
    if (cp < 0x80) {
      // Labels are split at dots beforehand, so a dot here can only come out of Punycode;
      // accepting it would smuggle in an extra label.
      if (cp == '.' || (check_statuses && cp >= 'A' && cp <= 'Z')) return false;
      continue;
    }
    if (check_statuses && !is_allowed(cp)) return false;
    joiners = joiners || cp == kZwnj || cp == kZwj;
    *rtl = *rtl || is_rtl(bidi_class(cp));
  }
  return !joiners || passes_joiner_rules(label);
}

// Holds offsets, not views, because the decoded buffer may reallocate as later labels are
// appended.
struct Label {
  bool decoded;       // the text lies in the decoded buffer, not in the mapped one
  std::size_t start;  // in its buffer
  std::size_t size;
};

}  // namespace

// A joiner directly after a virama is fine. Otherwise ZWJ fails, and ZWNJ needs a letter of
// joining type L or D before it and R or D after it, with transparent characters (T) skipped.
bool passes_joiner_rules(std::u32string_view label) {
  for (std::size_t k = 0; k < label.size(); ++k) {
    if (label[k] != kZwnj && label[k] != kZwj) continue;
    if (k > 0 && properties(label[k - 1]).combining_class() == kVirama) continue;
    if (label[k] == kZwj) return false;
    std::size_t left = k;
    // U remains if nothing precedes the joiner, so a leading ZWNJ is rejected.
    JoiningType type = JoiningType::U;
    while (left > 0) {
      type = properties(label[--left]).joining_type();
      if (type != JoiningType::T) break;
    }
    if (type != JoiningType::L && type != JoiningType::D) return false;
    type = JoiningType::U;
    for (std::size_t right = k + 1; right < label.size(); ++right) {
      type = properties(label[right]).joining_type();
      if (type != JoiningType::T) break;
    }
    if (type != JoiningType::R && type != JoiningType::D) return false;
  }
  return true;
}

// The first character fixes the direction, so a label such as "1a" fails here, its digit being
// neither L, R nor AL.
bool passes_bidi_rule(std::u32string_view label) {
  if (label.empty()) return true;
  const BidiClass first = bidi_class(label[0]);
  if (first != BidiClass::L && first != BidiClass::R && first != BidiClass::AL) return false;
  const bool rtl = first != BidiClass::L;
  bool en = false, an = false;
  for (const char32_t cp : label) {
    switch (bidi_class(cp)) {
      case BidiClass::L:
        if (rtl) return false;
        break;
      case BidiClass::R:
      case BidiClass::AL:
        if (!rtl) return false;
        break;
      case BidiClass::AN:
        if (!rtl) return false;
        an = true;
        break;
      case BidiClass::EN:
        en = true;
        break;
      case BidiClass::ES:
      case BidiClass::CS:
      case BidiClass::ET:
      case BidiClass::ON:
      case BidiClass::BN:
      case BidiClass::NSM:
        break;
      default:
        return false;
    }
  }
  if (rtl && en && an) return false;
  std::size_t last = label.size();
  while (last > 0 && bidi_class(label[last - 1]) == BidiClass::NSM) --last;
  if (last == 0) return false;
  const BidiClass end = bidi_class(label[last - 1]);
  if (rtl) {
    return end == BidiClass::R || end == BidiClass::AL || end == BidiClass::EN ||
           end == BidiClass::AN;
  }
  // "a1" may end a left-to-right label; "a-" may not, since the hyphen is ES.
  return end == BidiClass::L || end == BidiClass::EN;
}

// Appends to `out`. It stays untouched if a check fails, but a failed Punycode encoding can leave
// partial text there.
bool domain_to_ascii(std::string_view domain, std::string& out) {
  // Mapping; a disallowed code point (U+FFFD for ill-formed bytes among them) fails at once.
  std::u32string mapped;
  mapped.reserve(domain.size());
  NfcQuickCheck check;
  bool quick = true;  // the mapped text passes the NFC quick check so far
  for (std::size_t i = 0; i < domain.size();) {
    const auto byte = static_cast<unsigned char>(domain[i]);
    if (byte < 0x80) {
      const char32_t lower = static_cast<char32_t>(to_ascii_lower(static_cast<char>(byte)));
      mapped.push_back(lower);
      quick = quick && check.add(lower);
      ++i;
      continue;
    }
    const char32_t cp = next_code_point(domain, &i);
    const std::uint32_t value = idna_value(cp);
    switch (value & 7) {
      case kValid:
      case kDeviation:
        mapped.push_back(cp);
        break;
      case kMapped:
        mapped.append(detail::pooled(value));
        break;
      case kIgnored:
        // Continues the outer loop: nothing was appended, so the quick check has nothing to see.
        continue;
      default:
        return false;
    }
    // Must equal the number of code points just appended: a value of 17 has status 1 (mapped) and
    // length 17 >> 3 = 2.
    const std::size_t added = (value & 7) == kMapped ? ((value >> 3) & 0x1F) : 1;
    for (std::size_t k = mapped.size() - added; k < mapped.size() && quick; ++k) {
      quick = check.add(mapped[k]);
    }
  }
  if (!quick) to_nfc(mapped);
  // After NFC a code point may no longer be one that the mapping produced.
  const bool check_statuses = !quick;

  // Labels: Punycode ones decoded, then every label checked.
  std::vector<Label> labels;
  std::u32string decoded;
  bool rtl = false;
  for (std::size_t start = 0;;) {
    // Splitting follows mapping so that characters mapped to a dot, such as U+3002, also separate
    // labels.
    std::size_t end = mapped.find(U'.', start);
    if (end == std::u32string::npos) end = mapped.size();
    const std::u32string_view label(mapped.data() + start, end - start);
    if (has_ace_prefix(label)) {
      for (const char32_t cp : label) {
        if (cp >= 0x80) return false;
      }
      const std::size_t at = decoded.size();
      if (!decode_punycode(label.substr(4), decoded)) return false;
      const std::u32string_view text(decoded.data() + at, decoded.size() - at);
      bool ascii = true;
      for (const char32_t cp : text) ascii = ascii && cp < 0x80;
      // Text that is all ASCII, or empty, needed no Punycode, so "xn--abc-" is refused. Statuses
      // are checked because decoded text never went through the mapping.
      if (ascii || !is_nfc(text) || !is_valid_label(text, true, &rtl)) return false;
      labels.push_back({true, at, text.size()});
    } else {
      if (!is_valid_label(label, check_statuses, &rtl)) return false;
      labels.push_back({false, start, label.size()});
    }
    // Testing before advancing gives "a." a final empty label, which preserves its dot in the
    // output.
    if (end == mapped.size()) break;
    start = end + 1;
  }
  auto text_of = [&](const Label& label) {
    return std::u32string_view((label.decoded ? decoded : mapped).data() + label.start, label.size);
  };
  if (rtl) {
    for (const Label& label : labels) {
      if (!passes_bidi_rule(text_of(label))) return false;
    }
  }

  for (std::size_t k = 0; k < labels.size(); ++k) {
    if (k > 0) out.push_back('.');
    const std::u32string_view text = text_of(labels[k]);
    bool ascii = true;
    for (const char32_t cp : text) ascii = ascii && cp < 0x80;
    if (ascii) {
      for (const char32_t cp : text) out.push_back(static_cast<char>(cp));
    } else {
      out.append("xn--");
      if (!encode_punycode(text, out)) return false;
    }
  }
  return true;
}

}  // namespace zelvo_project_detector::utils::unicode
