/*
 * Turns the host part of a URL into its serialized form and appends it to the caller's string.
 * Bracketed text goes through the IPv6 parser and serializer, an opaque host is checked and
 * percent-encoded, and other text takes the domain route. That route writes the ASCII domain to
 * the output first, then replaces it with dotted decimal if its last label looks like a number. On
 * failure the output may keep partial text, so a caller that goes on using the string has to cut
 * it back to its old size.
 */
#include "utils/uri/url_host.h"

#include <array>
#include <utility>

#include "utils/unicode/ascii.h"
#include "utils/unicode/idna.h"
#include "utils/uri/url_percent.h"

namespace zelvo_project_detector::utils::uri::detail {
namespace {

// Separate bits, so one table entry can record both properties and a lookup tests either with a
// mask.
enum : std::uint8_t { kForbiddenHost = 1, kForbiddenDomain = 2 };

constexpr std::array<std::uint8_t, 256> make_forbidden_table() {
  std::array<std::uint8_t, 256> table{};
  for (int b = 0; b < 0x20; ++b) table[b] = kForbiddenDomain;
  table[0x7F] = kForbiddenDomain;
  // '%' is forbidden in domains but not in opaque hosts, which keep their percent escapes as
  // written.
  table['%'] = kForbiddenDomain;
  // The explicit length is needed because the literal starts with a NUL; without it the view would
  // be empty. This loop must follow the control-character loop, since it overwrites the entries
  // for NUL, tab, LF and CR with both bits.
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

/// True when a label of `domain` (ASCII) begins with "xn--" in any case: such a domain takes the
/// whole IDNA processing, which decodes and checks its Punycode.
bool has_ace_label(std::string_view domain) {
  for (std::size_t start = 0; start < domain.size();) {
    std::size_t end = domain.find('.', start);
    if (end == std::string_view::npos) end = domain.size();
    // The length test comes first so that the four indexed reads stay inside the label. In
    // "a.XN--b" the second label starts at 2 and matches.
    if (end - start >= 4 && to_ascii_lower(domain[start]) == 'x' &&
        to_ascii_lower(domain[start + 1]) == 'n' && domain[start + 2] == '-' &&
        domain[start + 3] == '-') {
      return true;
    }
    start = end + 1;
  }
  return false;
}

/// Appends `ascii` lowercased; false when it holds a forbidden domain code point.
bool append_ascii_domain(std::string& out, std::string_view ascii) {
  // Grows the string once and writes in place. Forbidden bits are gathered over the whole text
  // instead of stopping early, so on false the complete lowercased text is still in `out`.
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
    // A '%' without two hex digits after it is copied as it stands: "%41%4" becomes "A%4".
    // Decoding is a single pass, so "%2541" becomes "%41" and goes no further; the '%' left over
    // then fails the forbidden-domain check.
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
  // Owns the decoded bytes that `domain` may view, so it has to live as long as that view.
  std::string decoded;
  std::string_view domain = input;
  if (input.find('%') != std::string_view::npos) {
    decoded = percent_decode(input);
    domain = decoded;
  }
  // An ASCII domain without Punycode labels maps to its lower case and passes every check.
  if (unicode::is_ascii(domain) && !has_ace_label(domain)) {
    if (!append_ascii_domain(out, domain)) return std::nullopt;
  } else {
    if (!unicode::domain_to_ascii(domain, out)) return std::nullopt;
    const std::string_view result(out.data() + start, out.size() - start);
    // The check reads what the conversion wrote, not its input, so characters that appear only
    // after mapping are caught as well.
    if (result.empty() || has_forbidden(result, kForbiddenDomain)) return std::nullopt;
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
  // An empty part is an error, but a bare "0x" is not: its prefix is removed, no digits remain,
  // and the value is 0. "010" is octal and gives 8, "08" fails, and a lone "0" is read as decimal.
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
    // Clamping after each digit keeps the next multiplication far below the 64-bit limit however
    // long the input is. A clamped value stays clamped, because multiplying it by the radix
    // exceeds the limit again.
    if (value > 0xFFFFFFFFull) value = 0x100000000ull;
  }
  return true;
}

}  // namespace

bool ends_in_a_number(std::string_view domain) {
  // Just one trailing dot is ignored: "1.2.3.4." is judged by "4", whereas "a.." leaves an empty
  // last label and gives false.
  if (!domain.empty() && domain.back() == '.') domain.remove_suffix(1);
  const std::size_t dot = domain.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
  if (last.empty()) return false;
  // All digits is enough, even where the number is not valid octal. "1.09" counts as ending in a
  // number, and parse_ipv4 then rejects it, so the host fails.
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
  // Room for four numbers plus the empty part that a trailing dot produces.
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
  // Forgives one trailing dot: "1.2.3.4." splits into five parts and counts as four. A sole empty
  // part is kept, so that empty input fails in the number parser, as does the gap in "1..2".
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
  // Earlier numbers take the top bytes in order. For "0x7f.1" this adds 127 << 24 to 1, giving
  // 0x7f000001.
  for (std::size_t i = 0; i + 1 < count; ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(ipv4);
}

void append_ipv4(std::string& out, std::uint32_t address) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    const unsigned octet = (address >> shift) & 0xFF;
    if (octet >= 100) out.push_back(static_cast<char>('0' + octet / 100));
    // The test is on the octet, not on the tens digit, so the inner zero of 105 is written.
    if (octet >= 10) out.push_back(static_cast<char>('0' + octet / 10 % 10));
    out.push_back(static_cast<char>('0' + octet % 10));
    if (shift != 0) out.push_back('.');
  }
}

std::optional<Ipv6Pieces> parse_ipv6(std::string_view input) {
  // Zero-initialized on purpose: pieces covered by "::" are never written, and the IPv4 tail
  // builds its pieces up from 0.
  Ipv6Pieces address{};
  std::uint16_t* pieces = address.pieces;
  int piece_index = 0;
  // Index of the piece just after "::", or -1 while none has been seen. The "::" itself advances
  // piece_index by one, so it stands for at least one zero piece.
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
    // The separator after a piece has already been consumed below, so a ':' here is the second
    // colon of a "::". A second compression would be ambiguous and is rejected.
    if (c(pointer) == ':') {
      if (compress != -1) return std::nullopt;
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    // Reads at most four hex digits. A fifth is left in place and rejected by the separator check
    // below, so "12345" fails.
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
      // The digits just read as hex were really the first decimal number, so step back and read
      // them again in base 10.
      pointer -= length;
      // The IPv4 tail needs two pieces, so it can start at piece 6 at the latest.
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
          // -1 means no digit yet. A first digit of 0 allows no further digit, so "0" passes and
          // "01" fails; checking the limit after each digit also keeps the number from
          // overflowing.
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
        // Two numbers share a piece: 1 and then 2 give 0x0102. The index moves on after the second
        // and fourth numbers.
        pieces[piece_index] = static_cast<std::uint16_t>(pieces[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (c(pointer) == ':') {
      // A single ':' at the end is an error, as in "1:". In "1::" another colon follows, and the
      // next pass of the loop treats it as the compression.
      ++pointer;
      if (c(pointer) == -1) return std::nullopt;
    } else if (c(pointer) != -1) {
      return std::nullopt;
    }
    pieces[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  // Moves the pieces read after "::" to the end, last one first, leaving zeros in between. For
  // "1::2", compress is 2 and piece_index is 3, so one swap exchanges pieces 7 and 2 and gives {1,
  // 0, 0, 0, 0, 0, 0, 2}. Without "::" exactly eight pieces are required.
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
  // Starting at 1 means a lone zero piece is never compressed. The strict comparisons let the
  // first of equally long runs win: {1, 0, 0, 2, 0, 0, 3, 4} gives "1::2:0:0:3:4".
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
  // A run that reaches the last piece is not closed inside the loop, so it is compared here.
  const int compress = found_size > longest_size ? found_index : longest_index;
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    const std::uint16_t piece = address.pieces[i];
    if (ignore0 && piece == 0) continue;
    ignore0 = false;
    if (compress == i) {
      // A preceding piece has already written its own ':', so one more completes the "::". At
      // index 0 nothing precedes it and both are needed.
      out.append(i == 0 ? "::" : ":");
      ignore0 = true;
      continue;
    }
    static constexpr char kLowerHex[] = "0123456789abcdef";
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (piece >> shift) & 0xF;
      // Skips leading zero digits but keeps the last one: 0x0db8 gives "db8" and 0 gives "0".
      if (digit == 0 && !started && shift != 0) continue;
      started = true;
      out.push_back(kLowerHex[digit]);
    }
    if (i != 7) out.push_back(':');
  }
}

std::optional<HostKind> append_host(std::string& out, std::string_view input, bool is_opaque) {
  // Tested before is_opaque, so a bracketed host is parsed as IPv6 for special and non-special
  // schemes alike.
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
    // Encodes the remaining control and non-ASCII bytes, so "é" becomes "%C3%A9". '%' is in none
    // of the encode sets, so existing escapes are not encoded twice.
    append_percent_encoded(out, input, kC0ControlSet);
    return HostKind::Opaque;
  }
  return append_domain_host(out, input);
}

}  // namespace zelvo_project_detector::utils::uri::detail
