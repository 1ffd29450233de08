#include "utils/uri/url_host.h"

#include <unicode/uidna.h>

#include <array>
#include <utility>

#include "utils/unicode/utf8.h"
#include "utils/uri/url_percent.h"

namespace zelvo_project_detector::utils::uri::detail {
namespace {

using unicode::append_utf8;

enum : std::uint8_t { kForbiddenHost = 1, kForbiddenDomain = 2 };

constexpr std::array<std::uint8_t, 256> make_forbidden_table() {
  std::array<std::uint8_t, 256> table{};
  for (int b = 0; b < 0x20; ++b) table[b] = kForbiddenDomain;
  table[0x7F] = kForbiddenDomain;
  table['%'] = kForbiddenDomain;
  for (char c : std::string_view("\0\t\n\r #/:<>?@[\\]^|", 18)) {
    table[static_cast<std::uint8_t>(c)] = kForbiddenHost | kForbiddenDomain;
  }
  return table;
}

/// Forbidden host code points and forbidden domain code points, by byte; non-ASCII bytes are
/// neither.
constexpr std::array<std::uint8_t, 256> kForbidden = make_forbidden_table();

bool has_forbidden(std::string_view text, std::uint8_t which) {
  for (char c : text) {
    if (kForbidden[static_cast<std::uint8_t>(c)] & which) return true;
  }
  return false;
}

// The IDNA processing the domain parser asks for: no STD3 rules, no hyphen or DNS length checks
// (ICU has no switch for those, so their errors are ignored below).
constexpr std::uint32_t kIdnaOptions = UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                       UIDNA_NONTRANSITIONAL_TO_ASCII |
                                       UIDNA_NONTRANSITIONAL_TO_UNICODE;
constexpr std::uint32_t kIgnoredIdnaErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

/// The process-wide UTS #46 instance (immutable, so shared by all threads); null if ICU could
/// not create it, which makes every non-ASCII domain invalid.
const UIDNA* uts46() {
  static const UIDNA* const instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* idna = uidna_openUTS46(kIdnaOptions, &status);
    return U_SUCCESS(status) ? idna : nullptr;
  }();
  return instance;
}

/// Unicode ToASCII of a UTF-8 domain, appended to `out`; false on an error that counts.
bool append_to_ascii(std::string& out, std::string_view domain) {
  const UIDNA* idna = uts46();
  if (idna == nullptr) return false;
  char stack_buffer[256];
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  UErrorCode status = U_ZERO_ERROR;
  const auto length = static_cast<std::int32_t>(domain.size());
  std::int32_t written = uidna_nameToASCII_UTF8(idna, domain.data(), length, stack_buffer,
                                                sizeof stack_buffer, &info, &status);
  std::string heap_buffer;
  const char* result = stack_buffer;
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    heap_buffer.resize(static_cast<std::size_t>(written));
    info = UIDNA_INFO_INITIALIZER;
    status = U_ZERO_ERROR;
    written = uidna_nameToASCII_UTF8(idna, domain.data(), length, heap_buffer.data(), written,
                                     &info, &status);
    result = heap_buffer.data();
  }
  if (U_FAILURE(status) || (info.errors & ~kIgnoredIdnaErrors) != 0) return false;
  const std::string_view ascii(result, static_cast<std::size_t>(written));
  // A domain is ASCII; ICU only leaves other text behind on errors that already failed.
  for (char c : ascii) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  out.append(ascii);
  return true;
}

/// A run of code points whose IDNA mapping changed in Unicode 15.1 to 17.0, as the domain
/// parser's tables have it. `delta` is added to each; `ignored` ones are dropped.
struct IdnaCorrection {
  char32_t first;
  char32_t last;
  std::int32_t delta;
  bool ignored;
};

// From a comparison of the Unicode 15.0 and 17.0 IDNA mapping tables, limited to code points
// assigned in 15.0 (the version an older ICU knows) and to the statuses this parser's options
// tell apart. Applying them before ICU gives the newer result with any ICU: every target is
// valid in both tables. Not covered: U+1806, disallowed before and valid now.
constexpr IdnaCorrection kIdnaCorrections[] = {
    {0x04C0, 0x04C0, 0x04CF - 0x04C0, false},
    {0x10A0, 0x10C5, 0x2D00 - 0x10A0, false},
    {0x115F, 0x1160, 0, true},
    {0x17B4, 0x17B5, 0, true},
    {0x180E, 0x180E, 0, true},
    {0x1E9E, 0x1E9E, 0x00DF - 0x1E9E, false},
    {0x2061, 0x2063, 0, true},
    {0x206A, 0x206F, 0, true},
    {0x2132, 0x2132, 0x214E - 0x2132, false},
    {0x2183, 0x2183, 0x2184 - 0x2183, false},
    {0x3164, 0x3164, 0, true},
    {0xFFA0, 0xFFA0, 0, true},
    {0x1D173, 0x1D17A, 0, true},
    {0x2F868, 0x2F868, 0x36FC - 0x2F868, false},
    {0x2F874, 0x2F874, 0x5F53 - 0x2F874, false},
    {0x2F91F, 0x2F91F, 0x243AB - 0x2F91F, false},
    {0x2F95F, 0x2F95F, 0x7AEE - 0x2F95F, false},
    {0x2F9BF, 0x2F9BF, 0x45D7 - 0x2F9BF, false},
};

const IdnaCorrection* find_idna_correction(char32_t cp) {
  for (const IdnaCorrection& correction : kIdnaCorrections) {
    if (cp < correction.first) return nullptr;
    if (cp <= correction.last) return &correction;
  }
  return nullptr;
}


/// `domain` (well-formed UTF-8) with kIdnaCorrections applied; nullopt when none applies.
std::optional<std::string> apply_idna_corrections(std::string_view domain) {
  std::optional<std::string> corrected;
  std::size_t copied = 0;  // bytes of `domain` already in `corrected`
  for (std::size_t i = 0; i < domain.size();) {
    const auto lead = static_cast<unsigned char>(domain[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(domain[i + k]) & 0x3F);
    }
    if (const IdnaCorrection* correction = find_idna_correction(cp)) {
      if (!corrected) corrected.emplace().reserve(domain.size());
      corrected->append(domain.substr(copied, i - copied));
      if (!correction->ignored) {
        append_utf8(*corrected,
                    static_cast<char32_t>(static_cast<std::int32_t>(cp) + correction->delta));
      }
      copied = i + length;
    }
    i += length;
  }
  if (corrected) corrected->append(domain.substr(copied));
  return corrected;
}

/// Appends `ascii` lowercased; false when it holds a forbidden domain code point.
bool append_ascii_domain(std::string& out, std::string_view ascii) {
  const std::size_t start = out.size();
  out.resize(start + ascii.size());
  char* dest = out.data() + start;
  std::uint8_t forbidden = 0;
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    const char c = ascii[i];
    forbidden |= kForbidden[static_cast<std::uint8_t>(c)];
    dest[i] = to_ascii_lower(c);
  }
  return (forbidden & kForbiddenDomain) == 0;
}

/// The percent-decoding of `input`.
std::string percent_decode(std::string_view input) {
  std::string bytes;
  bytes.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size() && is_ascii_hex_digit(input[i + 1]) &&
        is_ascii_hex_digit(input[i + 2])) {
      bytes.push_back(static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
      i += 2;
    } else {
      bytes.push_back(input[i]);
    }
  }
  return bytes;
}

/// The domain parser (not strict) on the host text, then the ends-in-a-number checker and the
/// IPv4 parser.
std::optional<HostKind> append_domain_host(std::string& out, std::string_view input) {
  const std::size_t start = out.size();
  bool plain = true;  // ASCII without percent-encoded bytes: nothing to decode, no IDNA
  for (char c : input) {
    if (c == '%' || static_cast<unsigned char>(c) >= 0x80) {
      plain = false;
      break;
    }
  }
  if (plain) {
    if (!append_ascii_domain(out, input)) return std::nullopt;
  } else {
    const std::string domain = percent_decode(input);
    bool ascii = true;
    for (char c : domain) {
      if (static_cast<unsigned char>(c) >= 0x80) {
        ascii = false;
        break;
      }
    }
    if (ascii) {
      if (!append_ascii_domain(out, domain)) return std::nullopt;
    } else {
      // Ill-formed UTF-8 decodes to U+FFFD, which IDNA disallows.
      if (!unicode::is_valid_utf8(domain)) return std::nullopt;
      const std::optional<std::string> corrected = apply_idna_corrections(domain);
      if (!append_to_ascii(out, corrected ? *corrected : domain)) return std::nullopt;
      const std::string_view result(out.data() + start, out.size() - start);
      if (result.empty() || has_forbidden(result, kForbiddenDomain)) return std::nullopt;
    }
  }
  const std::string_view ascii_domain(out.data() + start, out.size() - start);
  if (!ends_in_a_number(ascii_domain)) return HostKind::Domain;
  const std::optional<std::uint32_t> address = parse_ipv4(ascii_domain);
  if (!address) return std::nullopt;
  out.resize(start);
  append_ipv4(out, *address);
  return HostKind::Ipv4;
}

/// The IPv4 number parser, saturating at 2^32 (every caller rejects that).
bool parse_ipv4_number(std::string_view input, std::uint64_t& value) {
  if (input.empty()) return false;
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  value = 0;
  for (char c : input) {
    unsigned digit;
    if (radix == 16) {
      if (!is_ascii_hex_digit(c)) return false;
      digit = static_cast<unsigned>(hex_value(c));
    } else {
      if (!is_ascii_digit(c)) return false;
      digit = static_cast<unsigned>(c - '0');
      if (digit >= radix) return false;
    }
    value = value * radix + digit;
    if (value > 0xFFFFFFFFull) value = 0x100000000ull;
  }
  return true;
}

}  // namespace

bool ends_in_a_number(std::string_view domain) {
  if (!domain.empty() && domain.back() == '.') domain.remove_suffix(1);
  const std::size_t dot = domain.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
  if (last.empty()) return false;
  bool digits = true;
  for (char c : last) digits = digits && is_ascii_digit(c);
  if (digits) return true;
  if (last.size() < 2 || last[0] != '0' || (last[1] | 0x20) != 'x') return false;
  for (char c : last.substr(2)) {
    if (!is_ascii_hex_digit(c)) return false;
  }
  return true;
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  std::string_view parts[5];
  std::size_t count = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = input.find('.', start);
    // A sixth part leaves more than four even when the last one is empty.
    if (count == 5) return std::nullopt;
    parts[count++] = input.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (parts[count - 1].empty() && count > 1) --count;
  if (count > 4) return std::nullopt;
  std::uint64_t numbers[4];
  for (std::size_t i = 0; i < count; ++i) {
    if (!parse_ipv4_number(parts[i], numbers[i])) return std::nullopt;
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  if (numbers[count - 1] >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
  std::uint64_t ipv4 = numbers[count - 1];
  for (std::size_t i = 0; i + 1 < count; ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(ipv4);
}

void append_ipv4(std::string& out, std::uint32_t address) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    const unsigned octet = (address >> shift) & 0xFF;
    if (octet >= 100) out.push_back(static_cast<char>('0' + octet / 100));
    if (octet >= 10) out.push_back(static_cast<char>('0' + octet / 10 % 10));
    out.push_back(static_cast<char>('0' + octet % 10));
    if (shift != 0) out.push_back('.');
  }
}

std::optional<Ipv6Pieces> parse_ipv6(std::string_view input) {
  Ipv6Pieces address{};
  std::uint16_t* pieces = address.pieces;
  int piece_index = 0;
  int compress = -1;
  std::size_t pointer = 0;
  const std::size_t size = input.size();
  // The code point at `at`, or -1 for the end of the input.
  auto c = [&](std::size_t at) { return at < size ? static_cast<unsigned char>(input[at]) : -1; };
  if (c(pointer) == ':') {
    if (c(pointer + 1) != ':') return std::nullopt;
    pointer += 2;
    compress = ++piece_index;
  }
  while (c(pointer) != -1) {
    if (piece_index == 8) return std::nullopt;
    if (c(pointer) == ':') {
      if (compress != -1) return std::nullopt;
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && pointer < size && is_ascii_hex_digit(input[pointer])) {
      value = value * 0x10 + static_cast<unsigned>(hex_value(input[pointer]));
      ++pointer;
      ++length;
    }
    if (c(pointer) == '.') {
      // An IPv4 address in the last two pieces.
      if (length == 0) return std::nullopt;
      pointer -= length;
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (c(pointer) != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (c(pointer) != '.' || numbers_seen >= 4) return std::nullopt;
          ++pointer;
        }
        if (pointer >= size || !is_ascii_digit(input[pointer])) return std::nullopt;
        while (pointer < size && is_ascii_digit(input[pointer])) {
          const int number = input[pointer] - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        pieces[piece_index] = static_cast<std::uint16_t>(pieces[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (c(pointer) == ':') {
      ++pointer;
      if (c(pointer) == -1) return std::nullopt;
    } else if (c(pointer) != -1) {
      return std::nullopt;
    }
    pieces[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress != -1) {
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(pieces[piece_index], pieces[compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

void append_ipv6(std::string& out, const Ipv6Pieces& address) {
  // Find the IPv6 address compressed piece index: the first longest run of 2+ zero pieces.
  int longest_index = -1;
  int longest_size = 1;
  int found_index = -1;
  int found_size = 0;
  for (int i = 0; i < 8; ++i) {
    if (address.pieces[i] != 0) {
      if (found_size > longest_size) {
        longest_index = found_index;
        longest_size = found_size;
      }
      found_index = -1;
      found_size = 0;
    } else {
      if (found_index == -1) found_index = i;
      ++found_size;
    }
  }
  const int compress = found_size > longest_size ? found_index : longest_index;
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    const std::uint16_t piece = address.pieces[i];
    if (ignore0 && piece == 0) continue;
    ignore0 = false;
    if (compress == i) {
      out.append(i == 0 ? "::" : ":");
      ignore0 = true;
      continue;
    }
    static constexpr char kLowerHex[] = "0123456789abcdef";
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (piece >> shift) & 0xF;
      if (digit == 0 && !started && shift != 0) continue;
      started = true;
      out.push_back(kLowerHex[digit]);
    }
    if (i != 7) out.push_back(':');
  }
}

std::optional<HostKind> append_host(std::string& out, std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return std::nullopt;
    const std::optional<Ipv6Pieces> address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    out.push_back('[');
    append_ipv6(out, *address);
    out.push_back(']');
    return HostKind::Ipv6;
  }
  if (is_opaque) {
    // opaque-host parser
    if (has_forbidden(input, kForbiddenHost)) return std::nullopt;
    append_percent_encoded(out, input, kC0ControlSet);
    return HostKind::Opaque;
  }
  return append_domain_host(out, input);
}

}  // namespace zelvo_project_detector::utils::uri::detail
