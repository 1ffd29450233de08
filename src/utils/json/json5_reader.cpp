#include "utils/json/json5_reader.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "utils/unicode/ascii.h"
#include "utils/unicode/properties.h"
#include "utils/unicode/utf8.h"

namespace zelvo_project_detector::utils::json {
namespace {

using unicode::append_utf8;
using unicode::decode_utf8;
using unicode::hex_value;

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads `count` hex digits at `p` into *value; false when there are fewer.
bool read_hex(const char* p, const char* end, int count, char32_t* value) {
  if (end - p < count) return false;
  char32_t result = 0;
  for (int i = 0; i < count; ++i) {
    const int digit = hex_value(p[i]);
    if (digit < 0) return false;
    result = result * 16 + static_cast<char32_t>(digit);
  }
  *value = result;
  return true;
}

constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kLineSeparator = 0x2028;
constexpr char32_t kParagraphSeparator = 0x2029;
constexpr char32_t kReplacementCharacter = 0xFFFD;

// Byte tables for the ASCII fast paths. kStringStop marks what ends a run of plain string
// bytes: both quotes, the backslash, line terminators and every non-ASCII lead byte.
enum : unsigned char { kIdStart = 1, kIdPart = 2, kSpace = 4, kStringStop = 8 };
constexpr std::array<unsigned char, 256> kByteClass = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[c] = kIdStart | kIdPart;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = kIdStart | kIdPart;
  for (int c = '0'; c <= '9'; ++c) table[c] = kIdPart;
  table['$'] = table['_'] = kIdStart | kIdPart;
  for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'})
    table[static_cast<unsigned char>(c)] |= kSpace;
  for (const char c : {'"', '\'', '\\', '\n', '\r'})
    table[static_cast<unsigned char>(c)] |= kStringStop;
  for (int c = 0x80; c < 0x100; ++c) table[c] = kStringStop;
  return table;
}();

unsigned char byte_class(char c) { return kByteClass[static_cast<unsigned char>(c)]; }

// ECMAScript IdentifierStart and IdentifierPart, by code point (escapes already decoded).
bool is_identifier_start(char32_t cp) {
  if (cp < 0x80) return byte_class(static_cast<char>(cp)) & kIdStart;
  return unicode::properties(cp).is_id_start();
}

bool is_identifier_part(char32_t cp) {
  if (cp < 0x80) return byte_class(static_cast<char>(cp)) & kIdPart;
  return cp == kZeroWidthNonJoiner || cp == kZeroWidthJoiner ||
         unicode::properties(cp).is_id_continue();
}

// The non-ASCII white space of JSON5: U+00A0, U+2028, U+2029, U+FEFF and the Zs category.
bool is_non_ascii_space(char32_t cp) {
  return cp == kLineSeparator || cp == kParagraphSeparator || cp == 0xFEFF ||
         unicode::properties(cp).is_space_separator();
}

bool is_line_break(char32_t cp) { return cp == kLineSeparator || cp == kParagraphSeparator; }

// The double nearest to the hexadecimal digits [first, last), of which the first is not 0 and
// which are too many for 64 bits: the top 64 bits are rounded half to even, with every lower
// bit folded into a sticky bit.
double hex_to_double(const char* first, const char* last) {
  const std::size_t digits = static_cast<std::size_t>(last - first);
  constexpr std::size_t kMaxBits = 4096;  // far beyond the double range: the result is infinite
  if (digits > kMaxBits / 4) return std::numeric_limits<double>::infinity();
  std::uint64_t top = 0;
  for (std::size_t i = 0; i < 16; ++i) top = top * 16 + static_cast<unsigned>(hex_value(first[i]));
  bool sticky = false;
  for (const char* p = first + 16; p < last && !sticky; ++p) sticky = *p != '0';
  const int leading_zeros = std::countl_zero(top);
  top <<= leading_zeros;  // the lost low bits come after digit 16 and only matter as sticky
  const int bit_length = static_cast<int>(digits * 4) - leading_zeros;
  std::uint64_t mantissa = top >> 11;
  const std::uint64_t rest = top & 0x7FF;
  constexpr std::uint64_t kHalf = 0x400;
  if (rest > kHalf || (rest == kHalf && (sticky || (mantissa & 1)))) ++mantissa;
  return std::ldexp(static_cast<double>(mantissa), bit_length - 53);
}

// Whether a decimal literal [begin, end) (no sign) that std::from_chars found out of range
// lies above the double range rather than below it: the power of ten of its first non-zero
// digit decides, as out-of-range literals are hundreds of powers away from 10^0.
bool above_double_range(const char* begin, const char* end) {
  long long power = 0;
  bool found = false;
  long long integer_digits_after = -1;
  const char* p = begin;
  for (; p < end && is_digit(*p); ++p) {
    if (found) {
      ++integer_digits_after;
    } else if (*p != '0') {
      found = true;
      integer_digits_after = 0;
    }
  }
  if (found) power = integer_digits_after;
  if (p < end && *p == '.') {
    ++p;
    for (long long position = 1; p < end && is_digit(*p); ++p, ++position) {
      if (!found && *p != '0') {
        found = true;
        power = -position;
      }
    }
  }
  long long exponent = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    for (; p < end; ++p) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (*p - '0');
    }
    if (negative) exponent = -exponent;
  }
  return power + exponent > 0;
}

Value negated_integer(std::uint64_t magnitude) {
  if (magnitude == 0) return Value::number(-0.0);
  constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
  if (magnitude <= kMinMagnitude) return Value::integer(static_cast<std::int64_t>(0 - magnitude));
  return Value::number(-static_cast<double>(magnitude));
}

class Reader {
 public:
  explicit Reader(std::string_view text)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  std::optional<Value> read(ParseError* error) {
    Value value;
    bool ok = skip_space() && parse_value(value) && skip_space();
    if (ok && p_ != end_) ok = unexpected(p_, "unexpected character after value");
    if (ok) return value;
    if (error != nullptr) describe(error);
    return std::nullopt;
  }

 private:
  bool fail(const char* at, const char* reason) {
    error_at_ = at;
    reason_ = reason;
    return false;
  }

  // Fails at `at` with `reason`, unless the text ends there or holds ill-formed UTF-8, which
  // are the truer reasons.
  bool unexpected(const char* at, const char* reason) {
    char32_t cp;
    if (at == end_) return fail(at, "unexpected end of text");
    if (static_cast<unsigned char>(*at) >= 0x80 && decode_utf8(at, end_, &cp) == 0) {
      return fail(at, "invalid UTF-8");
    }
    return fail(at, reason);
  }

  void describe(ParseError* error) const {
    std::size_t line = 1;
    std::size_t column = 1;
    for (const char* p = begin_; p < error_at_;) {
      const auto c = static_cast<unsigned char>(*p);
      if (c == '\n' || c == '\r') {
        p += (c == '\r' && p + 1 < error_at_ && p[1] == '\n') ? 2 : 1;
        ++line;
        column = 1;
      } else if (c == 0xE2 && error_at_ - p >= 3 && static_cast<unsigned char>(p[1]) == 0x80 &&
                 (static_cast<unsigned char>(p[2]) == 0xA8 ||
                  static_cast<unsigned char>(p[2]) == 0xA9)) {
        p += 3;
        ++line;
        column = 1;
      } else {
        if ((c & 0xC0) != 0x80) ++column;
        ++p;
      }
    }
    error->line = line;
    error->column = column;
    error->reason = reason_;
  }

  // Skips white space and comments; false (with the error set) for ill-formed UTF-8 or an
  // unterminated block comment. Stops at anything else, which the caller judges.
  bool skip_space() {
    while (p_ < end_) {
      const char c = *p_;
      if (byte_class(c) & kSpace) {
        ++p_;
      } else if (c == '/' && end_ - p_ >= 2 && p_[1] == '/') {
        if (!skip_line_comment()) return false;
      } else if (c == '/' && end_ - p_ >= 2 && p_[1] == '*') {
        if (!skip_block_comment()) return false;
      } else if (static_cast<unsigned char>(c) >= 0x80) {
        char32_t cp;
        const std::size_t length = decode_utf8(p_, end_, &cp);
        if (length == 0) return fail(p_, "invalid UTF-8");
        if (!is_non_ascii_space(cp)) return true;
        p_ += length;
      } else {
        return true;
      }
    }
    return true;
  }

  bool skip_line_comment() {
    p_ += 2;
    while (p_ < end_) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '\n' || c == '\r') return true;
      if (c < 0x80) {
        ++p_;
        continue;
      }
      char32_t cp;
      const std::size_t length = decode_utf8(p_, end_, &cp);
      if (length == 0) return fail(p_, "invalid UTF-8");
      if (is_line_break(cp)) return true;
      p_ += length;
    }
    return true;
  }

  bool skip_block_comment() {
    p_ += 2;
    while (p_ < end_) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '*' && end_ - p_ >= 2 && p_[1] == '/') {
        p_ += 2;
        return true;
      }
      if (c < 0x80) {
        ++p_;
        continue;
      }
      char32_t cp;
      const std::size_t length = decode_utf8(p_, end_, &cp);
      if (length == 0) return fail(p_, "invalid UTF-8");
      p_ += length;
    }
    return fail(end_, "unterminated comment");
  }

  // An array or object being read: its elements or members so far.
  struct Container {
    bool object = false;
    Array elements;
    std::vector<Member> members;
  };

  // Reads one value, of any nesting up to kMaxNestingDepth, with the containers still open on
  // an explicit stack rather than the native one, so that the depth allowed costs no stack.
  bool parse_value(Value& out) {
    std::vector<Container> open;
    Value done;
    for (;;) {
      // At the start of a value.
      if (p_ == end_) return fail(p_, "unexpected end of text");
      const char c = *p_;
      bool value_follows = false;
      if (c == '[' || c == '{') {
        if (open.size() >= kMaxNestingDepth) return fail(p_, "nesting too deep");
        ++p_;
        open.emplace_back().object = c == '{';
        if (!begin_item(open.back(), value_follows)) return false;
        if (value_follows) continue;
        done = close_container(open);
      } else if (!parse_scalar(done)) {
        return false;
      }
      // `done` is a whole value: add it to the container around it, then read on.
      while (!value_follows) {
        if (open.empty()) {
          out = std::move(done);
          return true;
        }
        Container& top = open.back();
        if (top.object) {
          top.members.back().second = std::move(done);
        } else {
          top.elements.push_back(std::move(done));
        }
        if (!skip_space()) return false;
        const char close = top.object ? '}' : ']';
        if (p_ < end_ && *p_ == ',') {
          ++p_;
          if (!begin_item(top, value_follows)) return false;
          if (!value_follows) done = close_container(open);
        } else if (p_ < end_ && *p_ == close) {
          ++p_;
          done = close_container(open);
        } else {
          return unexpected(p_, top.object ? "expected ',' or '}'" : "expected ',' or ']'");
        }
      }
    }
  }

  // After an opening bracket or a comma: either the closing bracket, which it reads, or the next
  // element (for an object, its key and ':' are read too), and then `value_follows` is set.
  bool begin_item(Container& container, bool& value_follows) {
    value_follows = false;
    if (!skip_space()) return false;
    if (p_ < end_ && *p_ == (container.object ? '}' : ']')) {
      ++p_;
      return true;
    }
    if (container.object) {
      Member& member = container.members.emplace_back();
      if (p_ < end_ && (*p_ == '"' || *p_ == '\'')) {
        if (!parse_string(member.first)) return false;
      } else if (!parse_key(member.first)) {
        return false;
      }
      if (!skip_space()) return false;
      if (p_ == end_ || *p_ != ':') return unexpected(p_, "expected ':'");
      ++p_;
    }
    if (!skip_space()) return false;
    value_follows = true;
    return true;
  }

  // The value of the innermost open container, which is closed.
  static Value close_container(std::vector<Container>& open) {
    Container& top = open.back();
    Value value =
        top.object ? Value::object(std::move(top.members)) : Value::array(std::move(top.elements));
    open.pop_back();
    return value;
  }

  // A value that is no array or object.
  bool parse_scalar(Value& out) {
    const char c = *p_;
    switch (c) {
      case '"':
      case '\'': {
        std::string text;
        if (!parse_string(text)) return false;
        out = Value::string(std::move(text));
        return true;
      }
      case '+':
      case '-':
      case '.':
        return parse_number(out);
      default:
        if (is_digit(c)) return parse_number(out);
        if (byte_class(c) & kIdStart) return parse_literal(out);
        return unexpected(p_, "unexpected character");
    }
  }

  // An unquoted key: an ECMAScript IdentifierName, \uXXXX escapes decoded.
  bool parse_key(std::string& out) {
    const char* const start = p_;
    const char* run = p_;
    while (p_ < end_) {
      const bool first = p_ == start;
      const char c = *p_;
      if (static_cast<unsigned char>(c) < 0x80) {
        if (byte_class(c) & (first ? kIdStart : kIdPart)) {
          ++p_;
          continue;
        }
        if (c != '\\') break;
        char32_t cp;
        if (end_ - p_ < 2 || p_[1] != 'u' || !read_hex(p_ + 2, end_, 4, &cp)) {
          return fail(p_, "invalid escape in key");
        }
        if (!(first ? is_identifier_start(cp) : is_identifier_part(cp))) {
          return fail(p_, "invalid character in key");
        }
        out.append(run, p_);
        append_utf8(out, cp);
        p_ += 6;
        run = p_;
        continue;
      }
      char32_t cp;
      const std::size_t length = decode_utf8(p_, end_, &cp);
      if (length == 0) return fail(p_, "invalid UTF-8");
      if (!(first ? is_identifier_start(cp) : is_identifier_part(cp))) break;
      p_ += length;
    }
    if (p_ == start) return unexpected(p_, "expected a key");
    out.append(run, p_);
    return true;
  }

  // true, false, null, Infinity or NaN, as whole identifiers ("nullable" is none of them).
  bool parse_literal(Value& out) {
    const char* const start = p_;
    while (p_ < end_ && (byte_class(*p_) & kIdPart)) ++p_;
    if (continues_identifier()) return fail(start, "invalid value");
    const std::string_view word(start, static_cast<std::size_t>(p_ - start));
    if (word == "true" || word == "false") {
      out = Value::boolean(word == "true");
    } else if (word == "null" || word == "Infinity" || word == "NaN") {
      out = Value();
    } else {
      return fail(start, "invalid value");
    }
    return true;
  }

  // Whether an identifier goes on at p_ with an escape or a non-ASCII identifier character.
  bool continues_identifier() const {
    if (p_ == end_) return false;
    if (*p_ == '\\') return true;
    char32_t cp;
    return static_cast<unsigned char>(*p_) >= 0x80 && decode_utf8(p_, end_, &cp) != 0 &&
           is_identifier_part(cp);
  }

  bool parse_number(Value& out) {
    const char* const start = p_;
    const bool negative = *p_ == '-';
    if (*p_ == '+' || *p_ == '-') ++p_;
    if (p_ < end_ && (*p_ == 'I' || *p_ == 'N')) {
      const char* const word = p_;
      while (p_ < end_ && (byte_class(*p_) & kIdPart)) ++p_;
      const std::string_view name(word, static_cast<std::size_t>(p_ - word));
      if ((name != "Infinity" && name != "NaN") || continues_identifier()) {
        return fail(start, "invalid number");
      }
      out = Value();
      return true;
    }
    if (end_ - p_ >= 2 && p_[0] == '0' && (p_[1] == 'x' || p_[1] == 'X')) {
      return parse_hex(out, negative);
    }
    const char* const digits = p_;
    if (p_ < end_ && *p_ == '0') {
      ++p_;
      // 010 is octal and 08 is not a number in ECMAScript's strict mode; JSON5 takes neither.
      if (p_ < end_ && is_digit(*p_)) return fail(p_, "leading zero in number");
    } else {
      while (p_ < end_ && is_digit(*p_)) ++p_;
    }
    const bool has_integer_part = p_ != digits;
    bool integral = true;
    if (p_ < end_ && *p_ == '.') {
      integral = false;
      ++p_;
      const char* const fraction = p_;
      while (p_ < end_ && is_digit(*p_)) ++p_;
      if (!has_integer_part && p_ == fraction) return unexpected(p_, "invalid number");
    } else if (!has_integer_part) {
      return unexpected(p_, "invalid number");
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      integral = false;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      const char* const exponent = p_;
      while (p_ < end_ && is_digit(*p_)) ++p_;
      if (p_ == exponent) return unexpected(p_, "invalid number");
    }
    if (integral) {
      std::uint64_t magnitude = 0;
      const char* p = digits;
      constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
      for (; p < p_; ++p) {
        const auto digit = static_cast<std::uint64_t>(*p - '0');
        if (magnitude > (kMax - digit) / 10) break;
        magnitude = magnitude * 10 + digit;
      }
      if (p == p_) {
        out = negative ? negated_integer(magnitude) : Value::unsigned_integer(magnitude);
        return true;
      }
    }
    double value = 0;
    const auto result = std::from_chars(digits, p_, value);
    if (result.ec == std::errc::result_out_of_range) {
      value = above_double_range(digits, p_) ? std::numeric_limits<double>::infinity() : 0.0;
    }
    out = Value::number(negative ? -value : value);
    return true;
  }

  bool parse_hex(Value& out, bool negative) {
    p_ += 2;
    const char* const digits = p_;
    while (p_ < end_ && hex_value(*p_) >= 0) ++p_;
    if (p_ == digits) return unexpected(p_, "invalid number");
    const char* first = digits;
    while (first < p_ && *first == '0') ++first;
    if (p_ - first > 16) {
      const double value = hex_to_double(first, p_);
      out = Value::number(negative ? -value : value);
      return true;
    }
    std::uint64_t magnitude = 0;
    for (const char* p = first; p < p_; ++p)
      magnitude = magnitude * 16 + static_cast<unsigned>(hex_value(*p));
    out = negative ? negated_integer(magnitude) : Value::unsigned_integer(magnitude);
    return true;
  }

  bool parse_string(std::string& out) {
    const char quote = *p_;
    ++p_;
    const char* run = p_;
    for (;;) {
      while (p_ < end_ && !(byte_class(*p_) & kStringStop)) ++p_;
      if (p_ == end_) return fail(p_, "unterminated string");
      const char c = *p_;
      if (c == quote) {
        out.append(run, p_);
        ++p_;
        return true;
      }
      if (c == '\n' || c == '\r') return fail(p_, "line break in string");
      if (c == '\\') {
        out.append(run, p_);
        if (!parse_escape(out)) return false;
        run = p_;
      } else if (c == '"' || c == '\'') {
        ++p_;
      } else {
        char32_t cp;
        const std::size_t length = decode_utf8(p_, end_, &cp);
        if (length == 0) return fail(p_, "invalid UTF-8");
        p_ += length;
      }
    }
  }

  bool parse_escape(std::string& out) {
    const char* const escape = p_;
    ++p_;
    if (p_ == end_) return fail(p_, "unterminated string");
    const char c = *p_;
    char32_t cp;
    switch (c) {
      case '\n':  // line continuations add nothing
        ++p_;
        return true;
      case '\r':
        ++p_;
        if (p_ < end_ && *p_ == '\n') ++p_;
        return true;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'v':
        out += '\v';
        break;
      case '0':
        if (end_ - p_ >= 2 && is_digit(p_[1])) return fail(escape, "invalid escape");
        out += '\0';
        break;
      case 'x':
        if (!read_hex(p_ + 1, end_, 2, &cp)) return fail(escape, "invalid escape");
        append_utf8(out, cp);
        p_ += 3;
        return true;
      case 'u':
        return parse_unicode_escape(escape, out);
      default:
        if (is_digit(c)) return fail(escape, "invalid escape");
        if (static_cast<unsigned char>(c) >= 0x80) {
          const std::size_t length = decode_utf8(p_, end_, &cp);
          if (length == 0) return fail(p_, "invalid UTF-8");
          if (!is_line_break(cp)) out.append(p_, length);
          p_ += length;
          return true;
        }
        out += c;  // \' \" \\ and every other character stand for themselves
    }
    ++p_;
    return true;
  }

  // \uXXXX at `escape`, p_ on the 'u'; a surrogate pair of escapes makes one character, a lone
  // surrogate becomes U+FFFD, since UTF-8 cannot hold it.
  bool parse_unicode_escape(const char* escape, std::string& out) {
    char32_t unit;
    if (!read_hex(p_ + 1, end_, 4, &unit)) return fail(escape, "invalid escape");
    p_ += 5;
    char32_t cp = unit;
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      cp = kReplacementCharacter;
      char32_t low;
      if (unit <= 0xDBFF && end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u' &&
          read_hex(p_ + 2, end_, 4, &low) && low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        p_ += 6;
      }
    }
    append_utf8(out, cp);
    return true;
  }

  const char* const begin_;
  const char* p_;
  const char* const end_;
  const char* error_at_ = nullptr;
  const char* reason_ = "";
};

}  // namespace

std::optional<Value> parse_json5(std::string_view text, ParseError* error) {
  return Reader(text).read(error);
}

}  // namespace zelvo_project_detector::utils::json
