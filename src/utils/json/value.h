#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvo_project_detector::utils::json {

class Value;
/// Array elements, in text order.
using Array = std::vector<Value>;
/// One object member: its key (UTF-8) and its value.
using Member = std::pair<std::string, Value>;
/// Object members, in ascending byte order of their keys; keys are unique.
using Object = std::vector<Member>;

/// A JSON value: null, boolean, number, string, array or object.
///
/// Integers keep their exact value: Kind::Uint holds the non-negative ones, Kind::Int the
/// negative ones, so each integer has exactly one representation. Kind::Double holds every other
/// number, always finite. Strings are UTF-8. Objects keep their members sorted by key bytes, so
/// that find() is a binary search and two equal objects hold their members in the same order.
///
/// A tagged union of 40 bytes: scalars live inline, strings and containers in their own
/// std::string / std::vector. Nothing that follows the nesting takes stack in proportion to it:
/// destroying recurses at most 64 levels and keeps deeper containers on a work list; copying,
/// comparing and to_json keep their place on explicit stacks. So values nested far deeper than
/// the reader allows are safe even on a small thread stack.
class Value {
 public:
  /// The alternatives; Int is only ever negative, so integer(5) == unsigned_integer(5).
  enum class Kind : std::uint8_t { Null, Bool, Int, Uint, Double, String, Array, Object };

  /// The null value: Value().is_null() == true.
  Value() noexcept : kind_(Kind::Null), uint_(0) {}
  /// A deep copy: copying [[1]] copies the inner array too.
  Value(const Value& other);
  /// Takes the contents of `other`, which is left null.
  Value(Value&& other) noexcept;
  /// Replaces this value by a deep copy of `other`, which may be a part of this value.
  Value& operator=(const Value& other);
  /// Replaces this value by the contents of `other`, which is left null.
  Value& operator=(Value&& other) noexcept;
  /// Releases the value and everything nested in it, at any depth.
  ~Value();

  /// A boolean: boolean(true).as_bool() == true.
  static Value boolean(bool b);
  /// An integer, stored as Kind::Uint when i >= 0 and as Kind::Int otherwise:
  /// integer(5).kind() == Kind::Uint, integer(-5).kind() == Kind::Int.
  static Value integer(std::int64_t i);
  /// A non-negative integer: unsigned_integer(18446744073709551615u).as_uint() is that number.
  static Value unsigned_integer(std::uint64_t u);
  /// A double, kept as Kind::Double even when integral; an infinity or NaN gives null, as JSON
  /// has no text for them: number(0.5).as_double() == 0.5, number(INFINITY).is_null().
  static Value number(double d);
  /// A string of UTF-8 text: string("a").as_string() == "a".
  static Value string(std::string s);
  /// An array of the given elements, in their order.
  static Value array(Array a);
  /// An object of the given members, sorted by key bytes; of members with the same key the
  /// last one wins: object({{"b", 1}, {"a", 2}, {"b", 3}}) holds a: 2, b: 3, in that order.
  static Value object(std::vector<Member> members);

  /// Which of the eight alternatives this value holds.
  Kind kind() const { return kind_; }
  /// True for null, which also stands for Infinity and NaN: parse_json5("NaN")->is_null().
  bool is_null() const { return kind_ == Kind::Null; }
  /// True for true and false.
  bool is_bool() const { return kind_ == Kind::Bool; }
  /// True for Kind::Int, Kind::Uint and Kind::Double.
  bool is_number() const {
    return kind_ == Kind::Int || kind_ == Kind::Uint || kind_ == Kind::Double;
  }
  /// True for a string, the empty one included.
  bool is_string() const { return kind_ == Kind::String; }
  /// True for an array, the empty one included.
  bool is_array() const { return kind_ == Kind::Array; }
  /// True for an object, the empty one included.
  bool is_object() const { return kind_ == Kind::Object; }

  /// The boolean; false when this is not a boolean.
  bool as_bool() const { return kind_ == Kind::Bool && bool_; }
  /// The integer of an Int, or of a Uint up to 9223372036854775807; 0 for anything else
  /// (including doubles: read kind() first and as_double() for those).
  std::int64_t as_int() const;
  /// The integer of a Uint; 0 for anything else, negative integers included.
  std::uint64_t as_uint() const { return kind_ == Kind::Uint ? uint_ : 0; }
  /// Any number as a double (integers beyond 2^53 are rounded to the nearest double);
  /// 0.0 when this is not a number.
  double as_double() const;
  /// The string; the empty string when this is not a string.
  const std::string& as_string() const;
  /// The elements; an empty array when this is not an array.
  const Array& as_array() const;
  /// The members in ascending key order; an empty object when this is not an object.
  const Object& as_object() const;

  /// The member `key` of an object, or nullptr when this is not an object or has no such key:
  /// parse_json5("{a: 1}")->find("a")->as_uint() == 1.
  const Value* find(std::string_view key) const;

  /// Deep equality. Numbers are equal only with the same kind and value, and doubles compare
  /// by their bits, so integer(1) != number(1.0) and number(-0.0) != number(0.0): each of these
  /// pairs has a different JSON text (to_json), and -0.0 also a different JavaScript value.
  bool operator==(const Value& other) const;

 private:
  // How deep destroy() recurses into nested containers; deeper ones go to a work list, so that
  // releasing any value takes bounded stack while the common shallow case stays a plain walk.
  static constexpr int kReleaseDepth = 64;

  // Ends the lifetime of the active member, leaving the storage raw; the caller sets kind_.
  void destroy() noexcept;
  // Ends the lifetime of the vector of an array or object whose elements need no more work.
  void free_container() noexcept;
  // Empties the containers nested in `parent` (an array or object), recursing `depth` levels
  // deep at most and moving deeper non-empty ones to `pending`.
  static void release_nested(Value& parent, int depth, Array& pending) noexcept;
  // Move-constructs into raw storage and leaves `other` null.
  void take(Value&& other) noexcept;
  // Copies the scalar alternative of `other` into raw storage.
  void copy_scalar(const Value& other) noexcept;

  Kind kind_;
  union {
    bool bool_;
    std::int64_t int_;
    std::uint64_t uint_;
    double double_;
    std::string string_;
    Array array_;
    Object object_;
  };
};

/// Compact JSON text of `value`: no white space, keys in stored order, non-ASCII kept as
/// UTF-8 (ill-formed UTF-8 in a string becomes U+FFFD), and numbers that read back exactly:
/// integers as digits, doubles in the shortest form that reads back, with ".0" added to an
/// integral double so that it reads back as a double, not as an integer.
/// to_json(parse_json5("{b: [1, -0.5, 2.0], a: 'x\\n'}").value())
///     == R"({"a":"x\n","b":[1,-0.5,2.0]})"
std::string to_json(const Value& value);

}  // namespace zelvo_project_detector::utils::json
