/*
 * Exercises Value by itself: the tests build values with its factory functions and look at them
 * through the accessors, find, equality and to_json. The factories establish the rules the rest
 * depends on: an integer that is not negative is Uint whichever factory made it, a non-finite
 * number is null, and an object holds one member per key in byte order. Values from deep_value
 * then check that handling a value needs no stack in proportion to its nesting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "small_stack.h"
#include "utils/json/value.h"

namespace zelvo_project_detector::utils::json {
namespace {}  // namespace

// Lets GoogleTest print values as their JSON text.
void PrintTo(const Value& value, std::ostream* out) { *out << to_json(value); }

namespace {

// These keys sort as text, so k10 comes before k2 and counting order differs from stored order.
std::string numbered_key(int i) { return std::string("k").append(std::to_string(i)); }

// Copies the keys in stored order, which is what the sorting test checks.
std::vector<std::string> keys_of(const Value& value) {
  std::vector<std::string> keys;
  for (const Member& member : value.as_object()) keys.push_back(member.first);
  return keys;
}

TEST(JsonValue, IntegersHaveOneKindPerSign) {
  struct Case {
    Value value;
    Value::Kind kind;
  };
  const Case cases[] = {
      {Value::integer(0), Value::Kind::Uint},
      {Value::integer(5), Value::Kind::Uint},
      {Value::integer(std::numeric_limits<std::int64_t>::max()), Value::Kind::Uint},
      {Value::integer(-1), Value::Kind::Int},
      {Value::integer(std::numeric_limits<std::int64_t>::min()), Value::Kind::Int},
      {Value::unsigned_integer(std::numeric_limits<std::uint64_t>::max()), Value::Kind::Uint},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.kind(), c.kind) << to_json(c.value);
    EXPECT_TRUE(c.value.is_number());
  }
  // Equality compares kinds too, so this holds only because integer() stores 5 as Uint.
  EXPECT_EQ(Value::integer(5), Value::unsigned_integer(5));
  EXPECT_EQ(Value::integer(std::numeric_limits<std::int64_t>::min()).as_int(),
            std::numeric_limits<std::int64_t>::min());
}

TEST(JsonValue, NonFiniteNumbersAreNull) {
  EXPECT_TRUE(Value::number(std::numeric_limits<double>::infinity()).is_null());
  EXPECT_TRUE(Value::number(-std::numeric_limits<double>::infinity()).is_null());
  EXPECT_TRUE(Value::number(std::numeric_limits<double>::quiet_NaN()).is_null());
  // A whole-valued double is not reduced to an integer.
  EXPECT_EQ(Value::number(5.0).kind(), Value::Kind::Double);
  EXPECT_EQ(Value::number(-0.0).kind(), Value::Kind::Double);
  // Needs signbit because -0.0 == 0.0 is true for doubles.
  EXPECT_TRUE(std::signbit(Value::number(-0.0).as_double()));
}

TEST(JsonValue, AccessorsOfAnotherKindGiveEmptyResults) {
  // 2^63 is one more than the largest signed 64-bit integer, yet exact as a double. So as_uint and
  // as_double return it while as_int falls back to 0. In general as_double converts integers of
  // either kind, but as_int does not truncate a double: 2.5 gives 0, not 2.
  const Value big = Value::unsigned_integer(std::uint64_t{1} << 63);
  EXPECT_EQ(big.as_int(), 0);  // does not fit
  EXPECT_EQ(big.as_uint(), std::uint64_t{1} << 63);
  EXPECT_EQ(big.as_double(), 9223372036854775808.0);
  EXPECT_EQ(Value::integer(-3).as_uint(), 0u);
  EXPECT_EQ(Value::integer(-3).as_double(), -3.0);
  EXPECT_EQ(Value::number(2.5).as_int(), 0);
  EXPECT_EQ(Value::string("7").as_double(), 0.0);
  EXPECT_FALSE(Value::integer(1).as_bool());
  EXPECT_EQ(Value::integer(1).as_string(), "");
  EXPECT_TRUE(Value::string("x").as_array().empty());
  EXPECT_TRUE(Value().as_object().empty());
  EXPECT_EQ(Value().find("a"), nullptr);
  // On anything but an object, find returns null, just as for a missing key, so a caller can test
  // the pointer without checking the kind first.
  EXPECT_EQ(Value::array({Value::string("a")}).find("a"), nullptr);
}

TEST(JsonValue, ObjectSortsByKeyBytes) {
  // Byte order: "" < "B" < "a" < "ab" < "b" < "é" (0xC3 0xA9, above every ASCII byte).
  const Value object = Value::object({{"b", Value::integer(1)},
                                      {"\xC3\xA9", Value::integer(2)},
                                      {"ab", Value::integer(3)},
                                      {"a", Value::integer(4)},
                                      {"", Value::integer(5)},
                                      {"B", Value::integer(6)}});
  EXPECT_EQ(keys_of(object), (std::vector<std::string>{"", "B", "a", "ab", "b", "\xC3\xA9"}));
  ASSERT_NE(object.find("\xC3\xA9"), nullptr);
  EXPECT_EQ(object.find("\xC3\xA9")->as_uint(), 2u);
  EXPECT_EQ(object.find("")->as_uint(), 5u);
  EXPECT_EQ(object.find("ab")->as_uint(), 3u);
  EXPECT_EQ(object.find("c"), nullptr);
  // The key looked up is two bytes long, a and NUL. A comparison that stopped at the NUL would
  // wrongly return the member named a.
  EXPECT_EQ(object.find(std::string_view("a\0", 2)), nullptr);
  EXPECT_EQ(Value::object({}).find(""), nullptr);
}

TEST(JsonValue, KeysWithNulBytesAreDistinct) {
  // Without the length of 3 the string would end at the NUL and equal the other key, leaving one
  // member instead of two.
  const std::string with_nul("a\0b", 3);
  const Value object = Value::object({{with_nul, Value::integer(1)}, {"a", Value::integer(2)}});
  EXPECT_EQ(object.as_object().size(), 2u);
  ASSERT_NE(object.find(with_nul), nullptr);
  EXPECT_EQ(object.find(with_nul)->as_uint(), 1u);
  EXPECT_EQ(object.find("a")->as_uint(), 2u);
}

// Small objects and large ones take different sorting paths; both keep the last duplicate.
TEST(JsonValue, LastDuplicateWinsInSmallAndLargeObjects) {
  // These sizes count distinct keys; the list handed to object() is three times as long, so 3
  // means 9 members.
  for (const int size : {3, 16, 17, 200}) {
    std::vector<Member> members;
    // Each round repeats all keys with values of its own: k7 gets 7, then 1007, then 2007. Only
    // the last round's 2000 + i may survive, and since i stays below 1000 the rounds cannot be
    // confused.
    for (int round = 0; round < 3; ++round) {
      for (int i = size - 1; i >= 0; --i) {
        members.emplace_back(numbered_key(i), Value::integer(round * 1000 + i));
      }
    }
    const Value object = Value::object(std::move(members));
    ASSERT_EQ(object.as_object().size(), static_cast<std::size_t>(size)) << size;
    for (std::size_t i = 1; i < object.as_object().size(); ++i) {
      // Strictly less, so this rules out leftover duplicates as well as wrong order.
      EXPECT_LT(object.as_object()[i - 1].first, object.as_object()[i].first) << size;
    }
    for (int i = 0; i < size; ++i) {
      const Value* found = object.find(numbered_key(i));
      ASSERT_NE(found, nullptr) << size << " k" << i;
      EXPECT_EQ(found->as_int(), 2000 + i) << size;
    }
  }
}

TEST(JsonValue, EqualityIsDeepAndNumbersKeepTheirKind) {
  const Value a = Value::object(
      {{"x", Value::array({Value::integer(1), Value::string("s")})}, {"y", Value::boolean(true)}});
  const Value same_other_order = Value::object(
      {{"y", Value::boolean(true)}, {"x", Value::array({Value::integer(1), Value::string("s")})}});
  // Member order in the input does not matter, because both objects were sorted when built.
  EXPECT_EQ(a, same_other_order);
  struct Case {
    Value left;
    Value right;
  };
  // Most pairs differ in a single respect, such as kind, sign of zero, element order, key or
  // member value. The last one differs below the top level, where one array is a shorter start of
  // the other.
  const Case unequal[] = {
      {Value::integer(1), Value::number(1.0)},
      {Value::number(-0.0), Value::number(0.0)},
      {Value(), Value::boolean(false)},
      {Value::boolean(true), Value::boolean(false)},
      {Value::string(""), Value()},
      {Value::array({}), Value::object({})},
      {Value::array({Value::integer(1), Value::integer(2)}),
       Value::array({Value::integer(2), Value::integer(1)})},
      {Value::object({{"a", Value()}}), Value::object({{"b", Value()}})},
      {Value::object({{"a", Value()}}), Value::object({{"a", Value::integer(0)}})},
      {a, Value::object({{"x", Value::array({Value::integer(1)})}, {"y", Value::boolean(true)}})},
  };
  for (const Case& c : unequal) {
    // Checked in both directions, since equality has to be symmetric.
    EXPECT_FALSE(c.left == c.right) << to_json(c.left) << " vs " << to_json(c.right);
    EXPECT_FALSE(c.right == c.left) << to_json(c.left) << " vs " << to_json(c.right);
  }
}

TEST(JsonValue, CopiesAreIndependentAndMovesLeaveNull) {
  Value original = Value::array({Value::string(std::string(100, 'x')), Value::integer(-2)});
  Value copy = original;
  EXPECT_EQ(copy, original);
  Value moved = std::move(original);
  EXPECT_TRUE(original.is_null());  // NOLINT(bugprone-use-after-move): the documented state
  // The source is null by now, so this also shows that the copy did not share its state.
  EXPECT_EQ(moved, copy);

  Value assigned = Value::string("short");
  assigned = copy;
  EXPECT_EQ(assigned, copy);
  // An assignment that released the old content before reading the new would lose the value here.
  assigned = assigned;  // self-assignment keeps the value
  EXPECT_EQ(assigned, copy);

  // Assigning a value its own element: the element must be copied before the array goes.
  Value nested = Value::array({Value::array({Value::string(std::string(50, 'y'))})});
  nested = nested.as_array()[0];
  EXPECT_EQ(nested, Value::array({Value::string(std::string(50, 'y'))}));
}

/// `bottom` inside `depth` levels that alternate between [i, ...] and {"k": ...}.
Value deep_value(int depth, Value bottom) {
  // Builds from the inside out without recursion, so the highest i is outermost: depth 2 gives
  // {"k":[0,bottom]}. The parts are moved in one by one because a braced list would copy the whole
  // nested value at each level.
  for (int i = 0; i < depth; ++i) {
    if (i % 2 == 0) {
      Array elements;
      elements.push_back(Value::integer(i));
      elements.push_back(std::move(bottom));
      bottom = Value::array(std::move(elements));
    } else {
      std::vector<Member> members;
      members.emplace_back("k", std::move(bottom));
      bottom = Value::object(std::move(members));
    }
  }
  return bottom;
}

// Release a value nested far deeper than the reader allows: destruction must not recurse.
TEST(JsonValue, DeepValuesDestroyWithoutDeepRecursion) {
  Value deep = deep_value(1'000'000, Value::string("bottom"));
  // The outermost level is i = 999,999, which is odd and therefore an object.
  EXPECT_TRUE(deep.is_object());
  deep = Value();
  EXPECT_TRUE(deep.is_null());
}

// Everything that follows the nesting of a value runs within a small, fixed stack, whatever the
// depth: copying, comparing, writing and destroying a value 200,000 levels deep.
TEST(JsonValue, DeepValuesCopyCompareAndWriteOnASmallStack) {
  constexpr int kDepth = 200'000;
  const Value deep = deep_value(kDepth, Value::string("bottom"));
  // Spells out the expected text without to_json: openers run from the outermost level inwards,
  // closers from the innermost outwards. For depth 2 this is {"k":[0,"bottom"]}.
  std::string expected;
  for (int i = kDepth - 1; i >= 0; --i) {
    if (i % 2 == 0) {
      expected += '[';
      expected += std::to_string(i);
      expected += ',';
    } else {
      expected += "{\"k\":";
    }
  }
  expected += "\"bottom\"";
  for (int i = 0; i < kDepth; ++i) expected += i % 2 == 0 ? ']' : '}';
  // Each flag starts with the value that would fail its check, so a comparison that did not run
  // cannot pass unnoticed.
  bool copied_equal = false;
  bool equals_other_bottom = true;
  bool equals_other_depth = true;
  std::string written;
  ASSERT_TRUE(zpd_test::run_on_small_stack(128 * 1024, [&] {
    // The copy is destroyed when the lambda ends, which puts its destruction on the small stack
    // too.
    Value copy = deep;
    copied_equal = copy == deep;
    written = to_json(copy);
    // Only the innermost string differs, so the comparison has to go all the way down to find it.
    equals_other_bottom = deep == deep_value(kDepth, Value::string("other"));
    // Two levels fewer keeps the outermost container an object on both sides, so the kinds at the
    // top do not settle the answer.
    equals_other_depth = deep == deep_value(kDepth - 2, Value::string("bottom"));
  }));
  EXPECT_TRUE(copied_equal);
  EXPECT_FALSE(equals_other_bottom);
  EXPECT_FALSE(equals_other_depth);
  // Compared inside EXPECT_TRUE so that a failure does not print two texts of over a million
  // characters.
  EXPECT_TRUE(written == expected) << "to_json of the deep copy";
}

// A double always shows a point or an exponent, so 5.0 and 1e+16 cannot be read back as integers.
// In strings, quotes, backslashes and control characters below 0x20 are escaped, while the slash,
// 0x7F and valid non-ASCII text stay as they are. A byte that is not valid UTF-8 becomes U+FFFD,
// in keys as well.
TEST(JsonValue, ToJsonWritesCompactTextThatKeepsTheKind) {
  struct Case {
    Value value;
    const char* json;
  };
  const Case cases[] = {
      {Value(), "null"},
      {Value::boolean(true), "true"},
      {Value::boolean(false), "false"},
      {Value::integer(0), "0"},
      {Value::integer(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {Value::unsigned_integer(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {Value::number(0.5), "0.5"},
      {Value::number(0.1), "0.1"},
      {Value::number(-1.25e-7), "-1.25e-07"},
      {Value::number(5.0), "5.0"},
      {Value::number(0.0), "0.0"},
      {Value::number(-0.0), "-0.0"},
      {Value::number(1e16), "1e+16"},
      {Value::number(9223372036854775808.0), "9223372036854775808.0"},
      {Value::number(5e-324), "5e-324"},
      {Value::number(1.7976931348623157e308), "1.7976931348623157e+308"},
      {Value::string(""), R"("")"},
      {Value::string("q\"b\\s/"), R"("q\"b\\s/")"},
      {Value::string("\b\f\n\r\t"), R"("\b\f\n\r\t")"},
      {Value::string(std::string("\0\x01\x1F\x7F", 4)), "\"\\u0000\\u0001\\u001f\x7F\""},
      {Value::string("\xC3\xA9\xE2\x80\xA8\xF0\x9F\x98\x80"),
       "\"\xC3\xA9\xE2\x80\xA8\xF0\x9F\x98\x80\""},
      {Value::string("a\xFF"
                     "b\xC3"),
       "\"a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\""},
      {Value::array({}), "[]"},
      {Value::object({}), "{}"},
      {Value::array({Value::integer(1), Value(), Value::array({Value::string("x")})}),
       R"([1,null,["x"]])"},
      {Value::object(
           {{"z\n", Value::object({{"\xFF", Value::integer(-1)}})}, {"a", Value::array({})}}),
       "{\"a\":[],\"z\\n\":{\"\xEF\xBF\xBD\":-1}}"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_json(c.value), c.json);
}

}  // namespace
}  // namespace zelvo_project_detector::utils::json
