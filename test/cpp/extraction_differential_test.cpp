// The scanner against the tree-sitter walk: on any text it either declines or gives the walk's
// records, and it accepts only text whose tree has no error. The combined entry point always
// gives the walk's records.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "exact_buffer.h"
#include "references/element_json_file_reference/extraction.h"
#include "references/element_json_file_reference/scanner.h"
#include "references/element_json_file_reference/syntax_parser.h"
#include "utils/unicode/utf8.h"

namespace zelvo_project_detector::references::element_json_file_reference {
namespace {

using zpd_test::ExactBuffer;

// Tells whether the parse tree of `text` contains an error; a parse that yields no tree counts as
// one. The flag is read before the tree is deleted, because the root node refers to the tree's
// memory.
bool tree_has_error(std::string_view text, SyntaxParser& parser) {
  TSTree* tree = parser.parse(text);
  if (tree == nullptr) return true;
  const bool error = ts_node_has_error(ts_tree_root_node(tree));
  ts_tree_delete(tree);
  return error;
}

// Checks one text; returns whether the scanner accepted it.
bool check_agreement(std::string_view text, SyntaxParser& parser) {
  const ExactBuffer buffer(text);
  const std::vector<ElementRecord> reference = extract_with_tree_sitter(buffer.view(), parser);
  // Compared before the scanner can decline, so the combined entry point is checked on declined
  // texts as well as on accepted ones.
  EXPECT_EQ(extract_element_records(buffer.view(), parser), reference);
  const auto scanned = scan_element_records(buffer.view());
  if (!scanned) return false;
  EXPECT_EQ(*scanned, reference);
  // A non-fatal expectation, like the others here: the function still returns true after a
  // mismatch, so callers that want to stop must ask HasFailure().
  EXPECT_FALSE(tree_has_error(buffer.view(), parser)) << "scanner accepted text with errors";
  return true;
}

// Makes a text printable for failure traces: a newline becomes "\x0a", while non-ASCII bytes pass
// through unchanged. Iterating as unsigned char matters, since with a signed char those bytes
// would be negative and fall into the control branch.
std::string escaped(std::string_view text) {
  std::string out;
  for (const unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Small texts around each lexer and parser rule: well-formed, borderline and broken.
const std::vector<std::string>& table_inputs() {
  // Entries with an embedded NUL are built with an explicit length, because conversion from a
  // plain literal would stop at the NUL. The entry with byte 0x01 is split into two literals so
  // that the following 'b' is not read as part of the hex escape.
  static const std::vector<std::string> inputs = {
      "",
      " \t\n\r\v\f",
      "{}",
      "{}{}",
      "[]",
      "1 2",
      "01",
      "1.",
      "1.e5",
      ".5",
      "1e",
      "1e5",
      "1E-5",
      "1e+5",
      "-",
      "-0",
      "-01",
      "0.5.3",
      "+1",
      "[01]",
      "[-01]",
      "[1.]",
      "[1.e5, -0.0E-0]",
      "[+1]",
      "[1e+5]",
      "[1e]",
      "[truefalse]",
      "[true1]",
      "[\"a\"\"b\"]",
      "true",
      "truefalse",
      "true1",
      "nul",
      "nulls",
      "\"a\nb\"",
      "\"a\x01"
      "b\x7F\"",
      std::string("\"a\0b\"", 5),
      std::string("{}\0", 3),
      std::string("// a\0b\n{}", 10),
      std::string("/* a\0b */{}", 11),
      "\"\\x\"",
      "\"\\u\"",
      "\"\\uZZ\"",
      "\"\\\"\"",
      "\"\\",
      "\"",
      "\"\t\r\"",
      "\"//x\"",
      "\"/*x*/\"",
      "\xEF\xBB\xBF{}",
      " \xEF\xBB\xBF{}",
      "{}\xEF\xBB\xBF",
      "\xEF\xBB\xBF",
      "{\"a\":1,}",
      "[1,]",
      "[,1]",
      "{,}",
      "\"a\"\"b\"",
      "//c\n{}",
      "//c",
      "//c\r\n{}",
      "/**/",
      "/*/",
      "/* x",
      "/***/{}",
      "/* * / */{}",
      "/",
      "{\"a\"/*c*/:/*d*/\"b\"}",
      "{\"a\" : // x\n 1}",
      "{\"a\":}",
      "{\"a\" 1}",
      "{1:2}",
      "[1 2]",
      "[1,,2]",
      "{\"a\":1 \"b\":2}",
      "{\"a\":[}",
      "]",
      "}",
      ":",
      "{\"string\": [{\"name\": \"a\", \"value\": \"b\"}]}",
      "{\"string\": [{\"name\": \"a\", \"value\": \"b\"}, {\"name\": \"c\", \"value\": 1}]}",
      "{\"string\": [{\"name\": \"a\" \"value\": \"b\"}]}",
      "{\"string\": [{\"name\": \"a\", \"value\": \"b\"}] \"color\": [{\"name\": \"c\", \"value\": "
      "\"d\"}]}",
      "{\"string\": [{\"name\": \"a\", \"value\": \"b\", \"name\": [\"c\"]}]}",
      "{\"string\": [[{\"name\": \"a\", \"value\": \"b\"}], {\"value\": \"v\", \"name\": \"n\"}]}",
      "{\"s\": [{\"name\": \"\\u00e9\", \"value\": \"\\\\\"}]} {\"t\": []} [] 1 \"x\"",
      "{\"😀\": [{\"name\": \"é\", \"value\": \"𝄞\"}], \"s\": {\"name\": \"a\", \"value\": \"b\"}}",
  };
  return inputs;
}

// A realistic element file: several groups, plural and array values, attributes, non-ASCII and
// non-BMP text, escapes, and the given indentation and line ending.
std::string realistic_file(std::mt19937& rng, int entries, std::string_view indent,
                           std::string_view newline, bool with_comments) {
  // These are pieces of JSON source, not decoded values, so quotes and backslashes are already
  // escaped for the file. The last two put comment markers inside strings, where they must be read
  // as plain text.
  static const char* const kTexts[] = {"OK",
                                       "Café crème",
                                       "Grüße, 世界",
                                       "emoji 😀🎉",
                                       "math 𝄞 𝔸",
                                       "quote \\\" inside",
                                       "tab\\tline",
                                       "\\u00e9t\\u00e9",
                                       "back\\\\slash",
                                       "",
                                       "a/b // not a comment",
                                       "/* nor this */"};
  static const char* const kGroups[] = {"string", "color", "integer", "plural", "strarray"};
  std::string out = "{";
  out += newline;
  // The bound has to match the number of entries in kGroups, and the case numbers in the switch
  // below refer to positions in that array.
  for (int g = 0; g < 5; ++g) {
    // Separators go before each item except the first, here and in the inner loop, so the output
    // has no trailing comma and stays well-formed.
    if (g) {
      out += ",";
      out += newline;
    }
    // A line comment needs a line ending to close it. With an empty `newline` it would swallow the
    // rest of the file, so `with_comments` must go with a non-empty one.
    if (with_comments) {
      out += indent;
      out += "// group ";
      out += kGroups[g];
      out += newline;
    }
    out += indent;
    out += "\"";
    out += kGroups[g];
    out += "\": [";
    out += newline;
    for (int i = 0; i < entries; ++i) {
      if (i) {
        out += ",";
        out += newline;
      }
      std::string pad = std::string(indent) + std::string(indent);
      out += pad + "{" + std::string(newline);
      std::string inner = pad + std::string(indent);
      out += inner + "\"name\": \"" + kGroups[g] + "_" + std::to_string(i) + "\"," +
             std::string(newline);
      // Puts a block comment between two members of the same object on entries 0, 3, 6 and so on.
      if (with_comments && i % 3 == 0) out += inner + "/* attr */" + std::string(newline);
      // Entries 1, 5, 9 and so on get a nested object between name and value, so the two wanted
      // members are not adjacent.
      if (i % 4 == 1) {
        out += inner + "\"attr\": {\"translatable\": false, \"priority\": \"code\"}," +
               std::string(newline);
      }
      // Drawn for each entry, including colors and integers that don't use it. Moving the draw
      // into the cases would change the random sequence and with it the generated files.
      const char* text = kTexts[rng() % (sizeof kTexts / sizeof *kTexts)];
      switch (g) {
        case 1:
          out += inner + "\"value\": \"#FF" + std::to_string(rng() % 10000) + "\"";
          break;
        case 2:
          // The cast comes before the subtraction so that it is done on signed numbers, giving
          // values from -1000 to 999. Without it, small draws would wrap around to huge unsigned
          // values.
          out += inner + "\"value\": " + std::to_string(static_cast<int>(rng() % 2000) - 1000);
          break;
        case 3:
          // Here the value is an array of objects that have their own "value" but no "name".
          out += inner + "\"value\": [{\"quantity\": \"one\", \"value\": \"" + text +
                 "\"}, {\"quantity\": \"other\", \"value\": \"%d " + text + "\"}]";
          break;
        case 4:
          // Mixes an object, a number with a fraction and exponent, and two keywords in one array,
          // to cover the other kinds of JSON value.
          out += inner + "\"value\": [{\"value\": \"" + text + "\"}, 1.5e-3, true, null]";
          break;
        default:
          out += inner + "\"value\": \"" + text + "\"";
          break;
      }
      out += std::string(newline) + pad + "}";
    }
    out += std::string(newline) + std::string(indent) + "]";
  }
  out += std::string(newline) + "}" + std::string(newline);
  return out;
}

// Covers LF and CRLF line endings, space and tab indentation, comments, a file without any layout,
// and one with a leading byte order mark. The files share one generator; elements of a braced list
// are evaluated left to right, so the contents are the same on each run, but reordering the calls
// changes them.
std::vector<std::string> realistic_files() {
  std::mt19937 rng(7);
  return {realistic_file(rng, 6, "  ", "\n", false), realistic_file(rng, 4, "    ", "\r\n", true),
          realistic_file(rng, 5, "\t", "\n", true), realistic_file(rng, 3, "", "", false),
          "\xEF\xBB\xBF" + realistic_file(rng, 3, "  ", "\r\n", false)};
}

// One random edit of `text`: a changed byte, a deleted run, or an inserted piece of syntax.
// The result is repaired into valid UTF-8, as every content is.
std::string mutate(std::string text, std::mt19937& rng) {
  static const char* const kPieces[] = {"\"",
                                        "{",
                                        "}",
                                        "[",
                                        "]",
                                        ",",
                                        ":",
                                        "\\",
                                        "//c\n",
                                        "/*c*/",
                                        "/*",
                                        "*/",
                                        "/",
                                        "\n",
                                        "\r\n",
                                        " ",
                                        "\t",
                                        "\v",
                                        "0",
                                        "-",
                                        "+",
                                        ".",
                                        "e",
                                        "1",
                                        "true",
                                        "null",
                                        "\\u",
                                        "\xEF\xBB\xBF",
                                        "é",
                                        "😀",
                                        "\"name\"",
                                        "\"value\"",
                                        "\"name\": \"x\"",
                                        "{\"name\": \"n\", \"value\": \"v\"}"};
  // Ranges from 0 to the size inclusive, so an insertion can also append. Empty text is handled
  // apart: its only position is 0.
  const std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
  switch (rng() % 4) {
    case 0:
      // Position `size` has no byte to replace, in which case the text stays as it is.
      if (at < text.size()) text[at] = static_cast<char>(rng() % 128);
      break;
    case 1:
      // erase() cuts the count at the end of the text, so a run of up to 8 bytes needs no bounds
      // check, and erasing at the very end removes nothing.
      text.erase(at, 1 + rng() % 8);
      break;
    case 2:
      text.insert(at, 1, '\0');
      break;
    default:
      text.insert(at, kPieces[rng() % (sizeof kPieces / sizeof *kPieces)]);
      break;
  }
  // A byte edit can split a multi-byte character: overwriting or deleting one byte of "é" leaves a
  // stray one. The repair runs after each edit, so the next one starts from valid text again.
  return utils::unicode::to_valid_utf8(text);
}

// Ignores whether the scanner accepted a text, since many of these are malformed and declining is
// allowed; what counts are the comparisons inside check_agreement.
TEST(ExtractionDifferential, TableInputs) {
  SyntaxParser parser;
  for (const std::string& input : table_inputs()) {
    SCOPED_TRACE(escaped(input));
    check_agreement(input, parser);
  }
}

// Stricter than agreement alone: a scanner that declined everything would satisfy check_agreement,
// so acceptance is required here.
TEST(ExtractionDifferential, ScannerAcceptsRealisticFiles) {
  SyntaxParser parser;
  for (const std::string& file : realistic_files()) {
    SCOPED_TRACE(escaped(file.substr(0, 120)));
    EXPECT_TRUE(check_agreement(file, parser)) << "scanner declined a well-formed file";
    // Guards against an empty success, where both extractors agree because neither finds a record.
    EXPECT_FALSE(extract_with_tree_sitter(file, parser).empty());
  }
}

// Applies one to three random edits to each base text, 300 times over, and checks agreement on
// each result. Each round starts from the unedited base, so damage does not build up between
// rounds. The seed is fixed, so the same texts come up on each run.
TEST(ExtractionDifferential, MutatedInputs) {
  SyntaxParser parser;
  std::mt19937 rng(20240611);
  std::vector<std::string> bases = table_inputs();
  for (std::string& file : realistic_files()) bases.push_back(std::move(file));
  int accepted = 0;
  int declined = 0;
  for (const std::string& base : bases) {
    for (int round = 0; round < 300; ++round) {
      std::string text = base;
      const int edits = 1 + static_cast<int>(rng() % 3);
      for (int e = 0; e < edits; ++e) text = mutate(std::move(text), rng);
      // The trace lives for one round and shows at most the first 400 bytes, so an edit further
      // into a long file does not appear in it.
      SCOPED_TRACE(escaped(text.substr(0, 400)));
      (check_agreement(text, parser) ? accepted : declined) += 1;
      // Stops at the first failing text, so that one disagreement is not buried under thousands of
      // similar reports.
      if (HasFailure()) return;
    }
  }
  // Both outcomes must occur, or the comparison above tested only one path.
  EXPECT_GT(accepted, 0);
  // Guards against a scanner that accepts broken text too readily, as the check before it guards
  // against one that declines everything.
  EXPECT_GT(declined, 0);
}

}  // namespace
}  // namespace zelvo_project_detector::references::element_json_file_reference
