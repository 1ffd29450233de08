#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "references/element_json_file_reference/syntax_parser.h"

namespace zelvo_project_detector::references::element_json_file_reference {

/// Byte range [begin, end) of a text in the content an extraction ran on.
struct TextRange {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  bool operator==(const TextRange&) const = default;
};

/// `range` of `content`: text_of("ab", {1, 2}) == "b".
inline std::string_view text_of(std::string_view content, TextRange range) {
  return content.substr(range.begin, range.end - range.begin);
}

/// One named entry: where its source texts lie in the content (quotes included), and character
/// offsets (Unicode scalar values from the start of the text). A record holds ranges, never
/// copies: the element type is the one key range of its group, shared by every record under it.
/// For `{"string": [{"name": "ok", "value": "OK"}]}`: element_type `"string"` (bytes 1..9),
/// name `"ok"` (bytes 21..25, characters 21..25), value `"OK"` (bytes 36..40, characters 36..40).
struct ElementRecord {
  TextRange element_type;  // empty at 0 when the group has no key string
  TextRange name;
  TextRange value;
  std::uint32_t name_start = 0, name_end = 0, value_start = 0, value_end = 0;
  bool operator==(const ElementRecord&) const = default;
};

/// The records of `content` (valid UTF-8) in document order: the scanner when it accepts the
/// text, else the tree-sitter walk. Both give the same records; empty for empty content and for
/// content past 4 GiB (which 32-bit ranges cannot hold).
std::vector<ElementRecord> extract_element_records(std::string_view content, SyntaxParser& parser);

/// The reference path: parse with tree-sitter and walk the tree. Broken JSON still yields the
/// entries its tree shows; empty when tree-sitter gives no tree.
std::vector<ElementRecord> extract_with_tree_sitter(std::string_view content, SyntaxParser& parser);

}  // namespace zelvo_project_detector::references::element_json_file_reference
