/*
 * Parses a whole JSON text into a tree of Value nodes by recursive descent. read_file loads the
 * bytes, and Reader walks them with one shared cursor that each parse method leaves just past what
 * it accepted. A false return from a parse method ends the whole parse, so a partly filled tree
 * never reaches the caller. The cursor is not reset, so a Reader serves a single read. Lookups
 * return pointers into the tree, which must outlive them.
 */
#pragma once

// A small strict JSON reader for test data files: enough to load the URL conformance cases
// without depending on the project's own JSON reader, which is tested separately.

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utils/unicode/utf8.h"

namespace mini_json {

// Has a field for each kind side by side; only the one that type selects carries meaning, and the
// others keep their defaults.
struct Value {
  enum class Type { Null, Bool, Number, String, Array, Object };
  Type type = Type::Null;
  bool boolean = false;
  double number = 0;
  std::string string;  // UTF-8
  std::vector<Value> array;
  std::vector<std::pair<std::string, Value>> object;  // in file order

  bool is_null() const { return type == Type::Null; }
  bool is_string() const { return type == Type::String; }
  bool is_object() const { return type == Type::Object; }
  /// The member named `key`, or nullptr.
  const Value* find(std::string_view key) const {
    // Duplicate keys are all stored, and the first wins: for {"a":1,"a":2} the result is 1. A
    // value that is not an object has an empty list here and gives nullptr.
    for (const auto& [name, value] : object) {
      if (name == key) return &value;
    }
    return nullptr;
  }
  /// The string member named `key`, or nullopt when absent or not a string.
  std::optional<std::string> string_at(std::string_view key) const {
    const Value* value = find(key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->string;
  }
};

class Reader {
 public:
  // Keeps a view, not a copy, so the text must outlive the Reader. The values own their strings
  // and may outlive both.
  explicit Reader(std::string_view text) : text_(text) {}

  /// The one value of the text, or nullopt when the text is not strict JSON.
  std::optional<Value> read() {
    Value value;
    if (!parse_value(value, 0)) return std::nullopt;
    skip_space();
    // Anything but white space after the value is an error, so "1 2" is refused.
    if (at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void skip_space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  bool literal(std::string_view word) {
    // substr shortens itself at the end of the text, so a cut-off "tru" merely compares unequal.
    // In "truex" the word matches and the leftover x is refused by whoever reads next.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool parse_value(Value& out, int depth) {
    // Bounds the recursion. The outermost value has depth 0, so 65 nested arrays pass and a 66th
    // fails.
    if (depth > 64) return false;
    skip_space();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') return parse_object(out, depth);
    if (c == '[') return parse_array(out, depth);
    if (c == '"') {
      out.type = Value::Type::String;
      return parse_string(out.string);
    }
    if (c == 't' || c == 'f') {
      out.type = Value::Type::Bool;
      out.boolean = c == 't';
      return literal(c == 't' ? "true" : "false");
    }
    if (c == 'n') {
      out.type = Value::Type::Null;
      return literal("null");
    }
    // Any other character lands here and fails for want of a digit.
    return parse_number(out);
  }

  bool parse_number(Value& out) {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    // Reports whether at least one digit was consumed, which is what refuses "-", "1." and "1e".
    auto digits = [&] {
      const std::size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ > from;
    };
    if (!digits()) return false;
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!digits()) return false;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digits()) return false;
    }
    out.type = Value::Type::Number;
    out.number = std::stod(std::string(text_.substr(start, at_ - start)));
    return true;
  }

  bool parse_array(Value& out, int depth) {
    out.type = Value::Type::Array;
    ++at_;
    skip_space();
    // The empty array needs its own exit because the loop demands a value after the bracket and
    // after each comma; that demand also refuses "[1,]".
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      // The element is filled in place. The reference stays valid because the nested call grows
      // only the element's own containers.
      out.array.emplace_back();
      if (!parse_value(out.array.back(), depth + 1)) return false;
      skip_space();
      if (at_ >= text_.size()) return false;
      // The character is consumed before it is tested, so the next line looks back one place to
      // tell a comma from an error.
      if (text_[at_++] == ']') return true;
      if (text_[at_ - 1] != ',') return false;
    }
  }

  bool parse_object(Value& out, int depth) {
    out.type = Value::Type::Object;
    ++at_;
    skip_space();
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
      return true;
    }
    for (;;) {
      skip_space();
      std::string key;
      // parse_string skips its first character unseen, so the quote must be checked first. This
      // also refuses "{"a":1,}".
      if (at_ >= text_.size() || text_[at_] != '"' || !parse_string(key)) return false;
      skip_space();
      if (at_ >= text_.size() || text_[at_++] != ':') return false;
      Value value;
      if (!parse_value(value, depth + 1)) return false;
      out.object.emplace_back(std::move(key), std::move(value));
      skip_space();
      if (at_ >= text_.size()) return false;
      if (text_[at_++] == '}') return true;
      if (text_[at_ - 1] != ',') return false;
    }
  }

  bool hex4(std::uint32_t& unit) {
    if (at_ + 4 > text_.size()) return false;
    unit = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text_[at_++];
      unit <<= 4;
      if (c >= '0' && c <= '9') {
        unit |= static_cast<std::uint32_t>(c - '0');
      } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
        unit |= static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  // A lone surrogate escape becomes U+FFFD, as a JavaScript string does when turned into
  // UTF-8 for a native call.
  bool parse_string(std::string& out) {
    ++at_;
    for (;;) {
      if (at_ >= text_.size()) return false;
      const char c = text_[at_++];
      if (c == '"') return true;
      // char may be signed; without the cast, UTF-8 bytes from 0x80 up would be negative and be
      // refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char e = text_[at_++];
      switch (e) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case '/':
          out.push_back('/');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          std::uint32_t unit;
          if (!hex4(unit)) return false;
          if (unit >= 0xD800 && unit < 0xDC00 && text_.substr(at_, 2) == "\\u") {
            const std::size_t saved = at_;
            at_ += 2;
            std::uint32_t low;
            if (!hex4(low)) return false;
            if (low >= 0xDC00 && low < 0xE000) {
              // Joins the two halves: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
              // The break leaves the switch, not the loop.
              zelvo_project_detector::utils::unicode::append_utf8(
                  out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
              break;
            }
            at_ = saved;
          }
          zelvo_project_detector::utils::unicode::append_utf8(
              out, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
          break;
        }
        default:
          return false;
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

/// The JSON value in the file at `path`, or nullopt when it cannot be read or is not JSON.
inline std::optional<Value> read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream content;
  content << file.rdbuf();
  // Needs a name of its own, since the Reader only views it while parsing.
  const std::string text = content.str();
  return Reader(text).read();
}

}  // namespace mini_json
