// Records of element files: the entries each shape of text yields, through the scanner, the
// tree-sitter walk and the combined entry point.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exact_buffer.h"
#include "references/element_json_file_reference/extraction.h"
#include "references/element_json_file_reference/scanner.h"
#include "references/element_json_file_reference/syntax_parser.h"

namespace zelvo_project_detector::references::element_json_file_reference {

namespace {

// A record with the texts its ranges show in the content.
struct RecordText {
  // Type, name and value texts keep their surrounding quotes, so an empty group key shows as two
  // quote characters and not as an empty string.
  std::string full_element_type, name_full_text;
  // Half-open range in characters (code points) from the start of the content, quotes included:
  // "title" at 21 to 28 is five letters plus two quotes.
  std::uint32_t name_start, name_end;
  std::string value_full_text;
  std::uint32_t value_start, value_end;
  // Compares the members in order, which lets EXPECT_EQ check two whole vectors, including the
  // order of their records.
  bool operator==(const RecordText&) const = default;
};

// Readable failure messages for gtest (found by argument-dependent lookup).
void PrintTo(const RecordText& r, std::ostream* os) {
  *os << "{" << r.full_element_type << " " << r.name_full_text << " [" << r.name_start << ","
      << r.name_end << ") " << r.value_full_text << " [" << r.value_start << "," << r.value_end
      << ")}";
}

using zpd_test::ExactBuffer;

// Arguments follow the order of the text in a usual entry: type, name with its range, value with
// its range. The four numbers share one type, so a swapped pair would compile and show up only as
// a failed comparison.
RecordText record(std::string type, std::string name, std::uint32_t name_start,
                  std::uint32_t name_end, std::string value, std::uint32_t value_start,
                  std::uint32_t value_end) {
  return RecordText{std::move(type),  std::move(name), name_start, name_end,
                    std::move(value), value_start,     value_end};
}

// Turns records, which hold ranges, into texts that can be compared. `content` must be the same
// text the records were extracted from, since the ranges mean nothing against another one.
std::vector<RecordText> texts(std::string_view content, const std::vector<ElementRecord>& records) {
  std::vector<RecordText> result;
  for (const ElementRecord& r : records) {
    result.push_back(record(std::string(text_of(content, r.element_type)),
                            std::string(text_of(content, r.name)), r.name_start, r.name_end,
                            std::string(text_of(content, r.value)), r.value_start, r.value_end));
  }
  return result;
}

// One input with the records expected from it, whichever path extracts them.
struct Case {
  const char* label;
  std::string content;
  std::vector<RecordText> expected;
  // Whether the scanner returns a result at all. Accepting with no records differs from declining:
  // a numeric value gives true with an empty list, while a missing closing brace gives false
  // although the tree still yields a record.
  bool scanner_accepts;
};

// Runs one case through the tree walk, the combined entry point and the scanner, and holds each to
// the same expected records. A difference between the paths therefore fails here, even if each
// result looks plausible alone.
void check(const Case& c) {
  SCOPED_TRACE(c.label);
  // The two calls below share this parser, so the second one also shows that it can be used again
  // after a parse.
  SyntaxParser parser;
  const ExactBuffer buffer(c.content);
  EXPECT_EQ(texts(buffer.view(), extract_with_tree_sitter(buffer.view(), parser)), c.expected);
  EXPECT_EQ(texts(buffer.view(), extract_element_records(buffer.view(), parser)), c.expected);
  const auto scanned = scan_element_records(buffer.view());
  // Checked apart from the records, because a scanner that wrongly declines would otherwise skip
  // the comparison below unnoticed.
  EXPECT_EQ(scanned.has_value(), c.scanner_accepts);
  // A scanner that declined has no records to compare, and dereferencing the empty optional would
  // be undefined.
  if (scanned) {
    EXPECT_EQ(texts(buffer.view(), *scanned), c.expected);
  }
}

// Shows that positions count characters and not bytes. The é takes two bytes, so "ok" starts at
// byte 58 but at character 57, the expected value.
TEST(ExtractionRecords, WorkedExample) {
  const Case c{"one-line file, é before the second entry",
               R"({"string": [{"name": "title", "value": "Café"}, {"name": "ok", "value": "OK"}]})",
               {record(R"("string")", R"("title")", 21, 28, R"("Café")", 39, 45),
                record(R"("string")", R"("ok")", 57, 61, R"("OK")", 72, 76)},
               true};
  // The text has 79 characters, and é adds one byte. A source file saved with é as e plus a
  // combining accent would give 81 bytes and shift the expected positions, so this stops the test
  // first.
  ASSERT_EQ(c.content.size(), 80u);
  check(c);
}

// Shapes that the scanner must accept. A record needs a string under "name" and a string under
// "value" in an object that sits directly in a group's array; other shapes are passed over without
// making the scanner decline.
TEST(ExtractionRecords, WellFormedShapes) {
  // The numbers pin code points. In the row with characters outside the BMP, the first name starts
  // at 16; counted in bytes it would be 19, and in UTF-16 units 17, because the emoji key before
  // it takes four bytes or two units.
  const std::vector<Case> cases = {
      {"value an array of plural forms",
       R"({"plural": [{"name": "apples", "value": ["one", "other"]}]})",
       {},
       true},
      {"value a number", R"({"integer": [{"name": "count", "value": 5}]})", {}, true},
      {"value pair before name pair",
       R"({"string": [{"value": "v", "name": "n"}]})",
       {record(R"("string")", R"("n")", 35, 38, R"("v")", 22, 25)},
       true},
      {"the last of two name pairs wins",
       R"({"string": [{"name": "a", "value": "v", "name": "b"}]})",
       {record(R"("string")", R"("b")", 48, 51, R"("v")", 35, 38)},
       true},
      {"groups whose value is an object, a string or a number",
       R"({"o": {"name": "a", "value": "b"}, "s": "x", "n": 1, "color": [{"name": "k", "value": "#fff"}]})",
       {record(R"("color")", R"("k")", 72, 75, R"("#fff")", 86, 92)},
       true},
      {"two top-level objects, first one first",
       "{\"a\": [{\"name\": \"1\", \"value\": \"x\"}]}\n{\"b\": [{\"name\": \"2\", \"value\": "
       "\"y\"}]}",
       {record(R"("a")", R"("1")", 16, 19, R"("x")", 30, 33),
        record(R"("b")", R"("2")", 53, 56, R"("y")", 67, 70)},
       true},
      {"comments between pairs and between key and value",
       "{\"string\": [{/* c */ \"name\" /* k */ : // v\n \"n\", \"value\": /**/ \"v\"} /* after "
       "*/]} "
       "// end",
       {record(R"("string")", R"("n")", 44, 47, R"("v")", 63, 66)},
       true},
      {"keys in other letter case or with an escape do not match",
       R"({"string": [{"Name": "n", "value": "v"}, {"n\u0061me": "n", "value": "v"}]})",
       {},
       true},
      {"escaped quote stays in the value",
       R"({"string": [{"name": "q", "value": "a\"b"}]})",
       {record(R"("string")", R"("q")", 21, 24, R"("a\"b")", 35, 41)},
       true},
      {"characters outside the BMP count one each",
       R"({"😀": [{"name": "𝄞", "value": "x😀y"}, {"name": "b", "value": "é"}]})",
       {record(R"("😀")", R"("𝄞")", 16, 19, R"("x😀y")", 30, 35),
        record(R"("😀")", R"("b")", 47, 50, R"("é")", 61, 64)},
       true},
      {"empty content", "", {}, true},
      {"white space and comments only", " \t\r\n// x\n/* y */", {}, true},
      {"top-level array", R"([{"string": [{"name": "a", "value": "b"}]}])", {}, true},
      {"objects inside an entry are not entries",
       R"({"plural": [{"name": "p", "value": "x", "attr": {"name": "z", "value": "w"}, "items": [{"name": "in", "value": "y"}]}]})",
       {record(R"("plural")", R"("p")", 21, 24, R"("x")", 35, 38)},
       true},
      {"byte order mark counts one character",
       "\xEF\xBB\xBF{\"string\": [{\"name\": \"a\", \"value\": \"b\"}]}",
       {record(R"("string")", R"("a")", 22, 25, R"("b")", 36, 39)},
       true},
      {"entry without a value, empty key, other values beside",
       R"({"": [{"name": "a"}, {"name": "b", "value": "c", "x": [true, false, null, -1.5e-3]}]})",
       {record(R"("")", R"("b")", 30, 33, R"("c")", 44, 47)},
       true},
  };
  for (const Case& c : cases) check(c);
}

// Text the grammar does not accept: the scanner declines, and the records are the entries the
// tree still shows.
TEST(ExtractionRecords, BrokenTextYieldsWhatTheTreeShows) {
  // These rows pin how the parser recovers from errors, which need not be what a reader would
  // guess. A lost final brace keeps the first entry, yet text cut inside the second entry loses
  // both. The invalid escape stays as written, so that value spans 35 to 39, while 01 is a number
  // and gives no record.
  const std::vector<Case> cases = {
      {"trailing commas inside entries",
       R"({"string": [{"name": "a", "value": "b", }, {"name": "e", "value": "f",}]})",
       {record(R"("string")", R"("a")", 21, 24, R"("b")", 35, 38),
        record(R"("string")", R"("e")", 52, 55, R"("f")", 66, 69)},
       false},
      {"raw line feed inside a value",
       "{\"string\": [{\"name\": \"a\", \"value\": \"b\nc\"}, {\"name\": \"e\", \"value\": "
       "\"f\"}]}",
       {record(R"("string")", R"("a")", 21, 24, "\"b\nc\"", 35, 40),
        record(R"("string")", R"("e")", 52, 55, R"("f")", 66, 69)},
       false},
      {"missing comma between entries hides the first",
       R"({"string": [{"name": "a", "value": "b"} {"name": "c", "value": "d"},]})",
       {record(R"("string")", R"("c")", 49, 52, R"("d")", 63, 66)},
       false},
      {"invalid escape and a number written 01",
       R"({"string": [{"name": "a", "value": "\x"}, {"name": "e", "value": 01}]})",
       {record(R"("string")", R"("a")", 21, 24, R"("\x")", 35, 39)},
       false},
      {"closing brace missing at the end",
       R"({"string": [{"name": "a", "value": "b"}])",
       {record(R"("string")", R"("a")", 21, 24, R"("b")", 35, 38)},
       false},
      {"text cut inside the second entry",
       R"({"string": [{"name": "a", "value": "b"}, {"name": "c", "value": "d")",
       {},
       false},
      {"colon missing after the group key",
       R"({"string" [{"name": "a", "value": "b"}]})",
       {},
       false},
      {"comma missing inside an entry of the second group",
       R"({"color": [{"name": "a", "value": "#fff"}], "string": [{"name": "b" "value": "c"}]})",
       {record(R"("color")", R"("a")", 20, 23, R"("#fff")", 34, 40)},
       false},
      {"junk between two top-level objects",
       R"({"string": [{"name": "a", "value": "b"}]} junk {"color": [{"name": "c", "value": "d"}]})",
       {record(R"("string")", R"("a")", 21, 24, R"("b")", 35, 38),
        record(R"("color")", R"("c")", 67, 70, R"("d")", 81, 84)},
       false},
      {"double comma between entries",
       R"({"string": [{"name": "é", "value": "b"},, {"name": "c", "value": "d"}]})",
       {record(R"("string")", R"("é")", 21, 24, R"("b")", 35, 38),
        record(R"("string")", R"("c")", 51, 54, R"("d")", 65, 68)},
       false},
  };
  for (const Case& c : cases) check(c);
}

TEST(ExtractionRecords, ParserGivesDocumentTrees) {
  SyntaxParser parser;
  // Two values side by side, so that the root has to hold more than one child, as in the cases
  // with two top-level objects.
  const ExactBuffer buffer("{} []");
  TSTree* tree = parser.parse(buffer.view());
  // Must stop the test here, as the calls below would use a null tree.
  ASSERT_NE(tree, nullptr);
  const TSNode root = ts_tree_root_node(tree);
  EXPECT_STREQ(ts_node_type(root), "document");
  EXPECT_EQ(ts_node_child_count(root), 2u);
  EXPECT_FALSE(ts_node_has_error(root));
  // The caller owns the tree. Nodes such as `root` point into it, so it is deleted after their
  // last use.
  ts_tree_delete(tree);
}

// Nesting far deeper than any real file: neither path may recurse on it.
TEST(ExtractionRecords, DeepNestingDoesNotExhaustTheStack) {
  // A walk that took one stack frame per level would need 100000 of them, enough to overflow a
  // usual thread stack.
  constexpr int kDepth = 100000;
  const std::string entry = R"({"name": "n", "value": "v"})";
  const std::string arrays = std::string(kDepth, '[') + std::string(kDepth, ']');
  std::string objects;
  // Each level adds five bytes, so with the number and the closing braces the text is 600001 bytes
  // long.
  for (int i = 0; i < kDepth; ++i) objects += "{\"a\":";
  objects += "1" + std::string(kDepth, '}');
  // The nesting comes after the name and value but before the entry ends, so a path has to get
  // through it and still deliver the record.
  const std::string inside_entry = R"({"s": [{"name": "n", "value": "v", "x": )" + arrays + "}]}";
  // The last row leaves its brackets open, which takes the tree walk through deep nesting in a
  // broken text: the scanner declines and the entry at the bottom must not surface.
  const std::vector<Case> cases = {
      {"deep arrays", arrays, {}, true},
      {"deep objects", objects, {}, true},
      {"deep arrays inside an entry",
       inside_entry,
       {record(R"("s")", R"("n")", 16, 19, R"("v")", 30, 33)},
       true},
      {"deep arrays never closed", std::string(kDepth, '[') + entry, {}, false},
  };
  for (const Case& c : cases) check(c);
}

}  // namespace
}  // namespace zelvo_project_detector::references::element_json_file_reference
