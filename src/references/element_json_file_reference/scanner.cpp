#include "references/element_json_file_reference/scanner.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "references/element_json_file_reference/extraction_offsets.h"

namespace zelvo_project_detector::references::element_json_file_reference {
namespace {

// The scanner follows the lexer of the JSON grammar state by state where it accepts anything,
// and declines wherever the lexer would need its longest-match fallback or error recovery.

// Bytes that a string's content may hold without a closer look: all but the quote, the
// backslash, the line feed (the grammar lets a raw line feed end the content and resume after
// white space, a shape not worth following) and NUL (the lexer's end-of-input value).
constexpr std::array<bool, 256> make_plain_string_bytes() {
  std::array<bool, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = b != '"' && b != '\\' && b != '\n' && b != 0;
  return table;
}
constexpr std::array<bool, 256> kPlainStringBytes = make_plain_string_bytes();

// The grammar's white space: tab, line feed, vertical tab, form feed, carriage return, space.
constexpr bool is_white_space(unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r'); }

constexpr bool is_digit(unsigned char b) { return b >= '0' && b <= '9'; }

// The letters the lexer takes after a backslash in a string: `\u` needs no hex digits.
constexpr bool is_escape_letter(unsigned char b) {
  return b == '"' || b == '\\' || b == '/' || b == 'b' || b == 'f' || b == 'n' || b == 'r' ||
         b == 't' || b == 'u';
}

class Scanner {
 public:
  explicit Scanner(std::string_view content)
      : content_(content),
        begin_(reinterpret_cast<const unsigned char*>(content.data())),
        p_(begin_),
        end_(begin_ + content.size()),
        counter_(content) {}

  // True when the whole text is error-free for the grammar; the records are then complete.
  bool run();

  std::vector<ElementRecord> take_records() { return std::move(records_); }

 private:
  // What an object or array is to the extraction: a top-level object, the array value of one
  // of its pairs (an element group), an object in such an array (an entry), or anything else.
  enum class Role : std::uint8_t { kOther, kTopObject, kGroupArray, kEntry };
  struct Frame {
    bool is_object;
    Role role;
  };
  // What an entry's current pair sets when its value is a string.
  enum class EntryKey : std::uint8_t { kNone, kName, kValue };

  bool skip_extras();
  bool scan_string(ByteRange* range);
  bool scan_number();
  bool scan_word(const char* word, std::size_t length);
  bool at_token_end() const;
  void close_object();

  std::size_t offset() const { return static_cast<std::size_t>(p_ - begin_); }

  std::string_view content_;
  const unsigned char* begin_;
  const unsigned char* p_;
  const unsigned char* end_;
  CharacterCounter counter_;
  std::vector<ElementRecord> records_;
  std::vector<Frame> stack_;
  std::string_view element_type_;
  EntryKey entry_key_ = EntryKey::kNone;
  bool has_name_ = false;
  bool has_value_ = false;
  ByteRange name_;
  ByteRange value_;
};

bool Scanner::skip_extras() {
  for (;;) {
    while (p_ < end_ && is_white_space(*p_)) ++p_;
    if (p_ == end_ || *p_ != '/') return true;
    if (end_ - p_ < 2) return false;
    if (p_[1] == '/') {
      // A line comment runs to the line feed; a NUL would end it and then be an error.
      p_ += 2;
      while (p_ < end_ && *p_ != '\n') {
        if (*p_ == 0) return false;
        ++p_;
      }
    } else if (p_[1] == '*') {
      // A block comment ends at the first "*/" after its opening "/*".
      p_ += 2;
      for (;;) {
        if (p_ == end_ || *p_ == 0) return false;
        if (*p_ == '*' && end_ - p_ >= 2 && p_[1] == '/') break;
        ++p_;
      }
      p_ += 2;
    } else {
      return false;
    }
  }
}

bool Scanner::scan_string(ByteRange* range) {
  range->begin = offset();
  ++p_;
  for (;;) {
    while (p_ < end_ && kPlainStringBytes[*p_]) ++p_;
    if (p_ == end_) return false;
    if (*p_ == '"') {
      ++p_;
      range->end = offset();
      return true;
    }
    if (*p_ != '\\' || end_ - p_ < 2 || !is_escape_letter(p_[1])) return false;
    p_ += 2;
  }
}

bool Scanner::scan_number() {
  if (*p_ == '-') ++p_;
  if (p_ == end_ || !is_digit(*p_)) return false;
  if (*p_ == '0') {
    ++p_;
  } else {
    while (p_ < end_ && is_digit(*p_)) ++p_;
  }
  if (p_ < end_ && *p_ == '.') {
    ++p_;
    while (p_ < end_ && is_digit(*p_)) ++p_;
  }
  if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
    ++p_;
    if (p_ < end_ && *p_ == '-') ++p_;
    if (p_ == end_ || !is_digit(*p_)) return false;
    while (p_ < end_ && is_digit(*p_)) ++p_;
  }
  return at_token_end();
}

bool Scanner::scan_word(const char* word, std::size_t length) {
  if (static_cast<std::size_t>(end_ - p_) < length || std::memcmp(p_, word, length) != 0) {
    return false;
  }
  p_ += length;
  return at_token_end();
}

// After a number or a word, only a byte that cannot continue a token: otherwise the lexer
// splits the text in ways ("01" is two numbers, "truefalse" two words) not worth following.
bool Scanner::at_token_end() const {
  if (p_ == end_) return true;
  const unsigned char b = *p_;
  return is_white_space(b) || b == ',' || b == ']' || b == '}' || b == '/';
}

void Scanner::close_object() {
  if (stack_.back().role == Role::kEntry && has_name_ && has_value_) {
    records_.push_back(make_record(content_, element_type_, name_, value_, counter_));
  }
  stack_.pop_back();
}

bool Scanner::run() {
  if (content_.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  // tree-sitter skips a byte order mark at the very start as white space.
  if (content_.size() >= 3 && std::memcmp(begin_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;

  enum class State : std::uint8_t { kValue, kAfterValue, kKey };
  State state = State::kValue;
  for (;;) {
    if (!skip_extras()) return false;
    switch (state) {
      case State::kValue: {
        if (p_ == end_) return stack_.empty();
        const Role parent = stack_.empty() ? Role::kOther : stack_.back().role;
        switch (*p_) {
          case '{': {
            ++p_;
            const Role role = stack_.empty()                ? Role::kTopObject
                              : parent == Role::kGroupArray ? Role::kEntry
                                                            : Role::kOther;
            if (role == Role::kEntry) has_name_ = has_value_ = false;
            stack_.push_back(Frame{true, role});
            if (!skip_extras()) return false;
            if (p_ < end_ && *p_ == '}') {
              ++p_;
              close_object();
              state = State::kAfterValue;
            } else {
              state = State::kKey;
            }
            break;
          }
          case '[': {
            ++p_;
            stack_.push_back(
                Frame{false, parent == Role::kTopObject ? Role::kGroupArray : Role::kOther});
            if (!skip_extras()) return false;
            if (p_ < end_ && *p_ == ']') {
              ++p_;
              stack_.pop_back();
              state = State::kAfterValue;
            }
            break;
          }
          case '"': {
            ByteRange range;
            if (!scan_string(&range)) return false;
            if (parent == Role::kEntry) {
              if (entry_key_ == EntryKey::kName) {
                name_ = range;
                has_name_ = true;
              } else if (entry_key_ == EntryKey::kValue) {
                value_ = range;
                has_value_ = true;
              }
            }
            state = State::kAfterValue;
            break;
          }
          case 't':
            if (!scan_word("true", 4)) return false;
            state = State::kAfterValue;
            break;
          case 'f':
            if (!scan_word("false", 5)) return false;
            state = State::kAfterValue;
            break;
          case 'n':
            if (!scan_word("null", 4)) return false;
            state = State::kAfterValue;
            break;
          default:
            if (*p_ != '-' && !is_digit(*p_)) return false;
            if (!scan_number()) return false;
            state = State::kAfterValue;
            break;
        }
        break;
      }
      case State::kAfterValue: {
        if (stack_.empty()) {
          state = State::kValue;
          break;
        }
        if (p_ == end_) return false;
        const unsigned char b = *p_++;
        const bool is_object = stack_.back().is_object;
        if (b == ',') {
          state = is_object ? State::kKey : State::kValue;
        } else if (is_object && b == '}') {
          close_object();
        } else if (!is_object && b == ']') {
          stack_.pop_back();
        } else {
          return false;
        }
        break;
      }
      case State::kKey: {
        if (p_ == end_ || *p_ != '"') return false;
        ByteRange key;
        if (!scan_string(&key)) return false;
        if (!skip_extras()) return false;
        if (p_ == end_ || *p_ != ':') return false;
        ++p_;
        const std::string_view key_text = content_.substr(key.begin, key.end - key.begin);
        const Role role = stack_.back().role;
        if (role == Role::kTopObject) {
          element_type_ = key_text;
        } else if (role == Role::kEntry) {
          entry_key_ = key_text == "\"name\""    ? EntryKey::kName
                       : key_text == "\"value\"" ? EntryKey::kValue
                                                 : EntryKey::kNone;
        }
        state = State::kValue;
        break;
      }
    }
  }
}

}  // namespace

std::optional<std::vector<ElementRecord>> scan_element_records(std::string_view content) {
  Scanner scanner(content);
  if (!scanner.run()) return std::nullopt;
  return scanner.take_records();
}

}  // namespace zelvo_project_detector::references::element_json_file_reference
