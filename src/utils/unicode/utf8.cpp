/*
 * Decodes, validates, repairs and encodes UTF-8. Decoding goes through one strict sequence
 * decoder, which reports either a length or how many bytes a single replacement character should
 * cover. Validation and repair step through the text with it, and repair runs only when validation
 * has failed.
 */
#include "utils/unicode/utf8.h"

#include "utils/unicode/ascii.h"

namespace zelvo_project_detector::utils::unicode {
namespace {

// Decodes the sequence at `p` (a non-ASCII lead byte): its length with the value in *cp, or 0
// when it is ill-formed, with the length of the maximal subpart to replace in *maximal.
std::size_t decode_sequence(const unsigned char* p, const unsigned char* end, char32_t* cp,
                            std::size_t* maximal) {
  // The lead byte is read without a bounds check, so `p` must be before `end`.
  const unsigned char lead = p[0];
  std::size_t need;
  // These bounds apply only to the first continuation byte; narrowing them for some leads rejects
  // overlongs (E0, F0), surrogates (ED) and values past U+10FFFF (F4) before the value is
  // complete.
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t value;
  // C0 and C1 could only start overlong forms, so they fall to the last branch together with stray
  // continuation bytes and leads above F4.
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;  // U+D800 to U+DFFF are not scalar values
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    value = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;  // nothing beyond U+10FFFF
  } else {
    *maximal = 1;
    return 0;
  }
  std::size_t i = 1;
  for (; i <= need; ++i) {
    if (p + i >= end) break;
    const unsigned char c = p[i];
    // The offending byte is not consumed: in E2 82 41 the loop stops at i = 2, so E2 82 is one
    // maximal subpart and 41 is read afresh.
    if (c < (i == 1 ? lo : 0x80) || c > (i == 1 ? hi : 0xBF)) break;
    value = (value << 6) | (c & 0x3F);
  }
  // The index gets past `need` only when every continuation byte was present and in range.
  if (i == need + 1) {
    *cp = value;
    return need + 1;
  }
  *maximal = i;
  return 0;
}

}  // namespace

std::size_t decode_utf8(const char* p, const char* end, char32_t* cp) {
  std::size_t maximal;
  return decode_sequence(reinterpret_cast<const unsigned char*>(p),
                         reinterpret_cast<const unsigned char*>(end), cp, &maximal);
}

// `*index` must be less than the size of `text`, as the first byte is read at once.
char32_t next_code_point(std::string_view text, std::size_t* index) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + *index;
  if (*p < 0x80) {
    ++*index;
    return *p;
  }
  char32_t cp;
  std::size_t maximal;
  const std::size_t length = decode_sequence(
      p, reinterpret_cast<const unsigned char*>(text.data()) + text.size(), &cp, &maximal);
  // The maximal subpart is at least one byte long, so the index advances on bad input too and
  // callers' loops end.
  if (length == 0) {
    *index += maximal;
    return kReplacementCharacter;
  }
  *index += length;
  return cp;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    // ASCII has to be stepped over first, because decode_utf8 returns 0 for a lead byte below
    // 0x80.
    i += ascii_prefix_length(bytes.substr(i));
    if (i == bytes.size()) return true;
    char32_t cp;
    const std::size_t length = decode_utf8(bytes.data() + i, bytes.data() + bytes.size(), &cp);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  // The reserve is only an estimate: a single bad byte grows to the three bytes of U+FFFD, so the
  // string may still reallocate.
  out.reserve(bytes.size() + 8);
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      out.push_back(bytes[i++]);
      continue;
    }
    char32_t cp;
    const std::size_t length = decode_utf8(bytes.data() + i, bytes.data() + bytes.size(), &cp);
    if (length != 0) {
      out.append(bytes.data() + i, length);
      i += length;
    } else {
      // decode_utf8 does not pass on the length of the bad part, so the sequence is decoded again
      // here just to move `i`.
      next_code_point(bytes, &i);  // skips the maximal subpart
      append_utf8(out, kReplacementCharacter);
    }
  }
  return out;
}

// The length is chosen from the value alone and surrogates are not filtered out, so the output is
// well-formed only for scalar values.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
    const char bytes[] = {static_cast<char>(0xC0 | (cp >> 6)),
                          static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(bytes, 2);
  } else if (cp < 0x10000) {
    const char bytes[] = {static_cast<char>(0xE0 | (cp >> 12)),
                          static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                          static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(bytes, 3);
  } else {
    const char bytes[] = {
        static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
        static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(bytes, 4);
  }
}

std::size_t count_scalar_values(std::string_view utf8) {
  std::size_t count = 0;
  // Continuation bytes have the top bits 10, so each sequence is counted once, at its lead: 61 C3
  // A9 counts 2.
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace zelvo_project_detector::utils::unicode
