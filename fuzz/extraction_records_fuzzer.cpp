// Element reference extraction on arbitrary valid UTF-8: the scanner, when it accepts, agrees
// with the tree-sitter walk and accepts only error-free trees; every record's offsets lie in
// the text, in document order, and its texts are the characters at its offsets; the packed form
// the binding hands to JavaScript reads back the same texts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../test/cpp/utf16_oracle.h"
#include "references/element_json_file_reference/extraction.h"
#include "references/element_json_file_reference/extraction_packed.h"
#include "references/element_json_file_reference/scanner.h"
#include "references/element_json_file_reference/syntax_parser.h"
#include "utils/unicode/utf8.h"

namespace {

namespace ext = zelvo_project_detector::references::element_json_file_reference;

// Aborts instead of returning an error, because libFuzzer treats the abort as a crash and keeps
// the input that caused it; the message tells which rule failed.
void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// The text's characters from character offset `start` to `end`, through a table of the byte
// offset of each character.
std::string_view characters(std::string_view text, const std::vector<std::size_t>& starts,
                            std::uint32_t start, std::uint32_t end) {
  // Both indexes go unchecked, so callers must bound them first. `starts` has one entry more than
  // there are characters, which lets `end` equal the character count: for "éa" it is {0, 2, 3},
  // and characters 1 to 2 give substr(2, 1), "a".
  return text.substr(starts[start], starts[end] - starts[start]);
}

void check_record(const ext::ElementRecord& r, std::string_view text,
                  const std::vector<std::size_t>& starts) {
  // Leaves out the closing entry. The range checks below must precede the calls to `characters`,
  // which index the table with these offsets.
  const std::size_t count = starts.size() - 1;
  require(r.name_start < r.name_end && r.name_end <= count, "name range within the text");
  require(r.value_start < r.value_end && r.value_end <= count, "value range within the text");
  // Either of the two may come first in the text; they may touch but not overlap.
  require(r.name_end <= r.value_start || r.value_end <= r.name_start, "name and value disjoint");
  const std::string_view name = ext::text_of(text, r.name);
  const std::string_view value = ext::text_of(text, r.value);
  const std::string_view type = ext::text_of(text, r.element_type);
  require(characters(text, starts, r.name_start, r.name_end) == name, "name text at its offsets");
  require(characters(text, starts, r.value_start, r.value_end) == value,
          "value text at its offsets");
  // front() is defined here: the range holds at least one character and the text has just been
  // found equal to it.
  require(name.front() == '"', "name text starts with a quote");
  require(value.front() == '"', "value text starts with a quote");
  require(type.empty() || type.front() == '"', "element type empty or quoted");
}

using zpd_test::utf16;

void check_packed(std::string_view text, const std::vector<ext::ElementRecord>& records) {
  using P = ext::PackedReferences;
  const P packed = ext::pack_references(text, records);
  require(packed.count() == records.size(), "one packed row per record");
  std::u16string units;
  if (packed.wide) {
    units = packed.utf16;
  } else {
    // Going through unsigned char keeps bytes from 0x80 up intact where char is signed; 0xE9 would
    // otherwise widen to 0xFFE9.
    for (const char c : packed.latin1) units.push_back(static_cast<unsigned char>(c));
  }
  for (std::size_t r = 0; r < records.size(); ++r) {
    const std::uint32_t* row = &packed.rows[r * P::kColumns];
    // A row stores no end for its value: the value runs up to the next row's name, or to the end
    // of the units in the last row.
    const std::uint32_t value_to = r + 1 < records.size()
                                       ? packed.rows[(r + 1) * P::kColumns + P::kNameAt]
                                       : static_cast<std::uint32_t>(units.size());
    // A bad range yields an empty string instead of an exception from substr. Names and values are
    // never empty by now, so for them the comparison then fails with its own message.
    const auto piece = [&units](std::uint32_t from, std::uint32_t to) {
      return from <= to && to <= units.size() ? units.substr(from, to - from) : std::u16string();
    };
    require(piece(row[P::kTypeAt], row[P::kTypeTo]) ==
                utf16(ext::text_of(text, records[r].element_type)),
            "packed type reads back");
    require(piece(row[P::kNameAt], row[P::kValueAt]) == utf16(ext::text_of(text, records[r].name)),
            "packed name reads back");
    require(piece(row[P::kValueAt], value_to) == utf16(ext::text_of(text, records[r].value)),
            "packed value reads back");
    require(
        row[P::kNameStart] == records[r].name_start && row[P::kValueEnd] == records[r].value_end,
        "packed offsets are the record's");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The character table below relies on valid UTF-8, so other input is skipped.
  if (!zelvo_project_detector::utils::unicode::is_valid_utf8(text)) return 0;
  static ext::SyntaxParser parser;

  const std::vector<ext::ElementRecord> reference = ext::extract_with_tree_sitter(text, parser);
  require(ext::extract_element_records(text, parser) == reference, "combined path == walk");
  // The scanner may decline a text; only an answer it does give is compared.
  if (const auto scanned = ext::scan_element_records(text)) {
    require(*scanned == reference, "scanner == walk");
    TSTree* tree = parser.parse(text);
    // The null test must come first, since the root node is read from the tree.
    require(tree != nullptr && !ts_node_has_error(ts_tree_root_node(tree)),
            "scanner accepts only error-free trees");
    ts_tree_delete(tree);
  }

  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < size; ++i) {
    // Skips continuation bytes (10xxxxxx), so one entry is made per code point: in C3 A9 only C3
    // counts.
    if ((data[i] & 0xC0) != 0x80) starts.push_back(i);
  }
  // Closes the last character; empty input gives {0}, a count of zero.
  starts.push_back(size);
  std::uint32_t previous_end = 0;
  for (const ext::ElementRecord& r : reference) {
    check_record(r, text, starts);
    const std::uint32_t first = r.name_start < r.value_start ? r.name_start : r.value_start;
    const std::uint32_t last = r.name_end > r.value_end ? r.name_end : r.value_end;
    // Touching is allowed: after a record spanning 1 to 9, the next may start at 9 but not at 8.
    require(first >= previous_end, "records in document order, not overlapping");
    previous_end = last;
  }
  check_packed(text, reference);
  return 0;
}
