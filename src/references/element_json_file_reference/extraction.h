#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "references/element_json_file_reference/syntax_parser.h"

namespace zelvo_project_detector::references::element_json_file_reference {

/// One named entry: source texts with quotes, and character offsets (Unicode scalar values from
/// the start of the text). For `{"string": [{"name": "ok", "value": "OK"}]}`:
/// full_element_type `"string"`, name_full_text `"ok"` at 21..25, value_full_text `"OK"` at
/// 36..40.
struct ElementRecord {
  std::string full_element_type;
  std::string name_full_text;
  std::string value_full_text;
  std::uint32_t name_start = 0, name_end = 0, value_start = 0, value_end = 0;
  bool operator==(const ElementRecord&) const = default;
};

/// The records of `content` (valid UTF-8) in document order: the scanner when it accepts the
/// text, else the tree-sitter walk. Both give the same records; empty for empty content.
std::vector<ElementRecord> extract_element_records(std::string_view content, SyntaxParser& parser);

/// The reference path: parse with tree-sitter and walk the tree. Broken JSON still yields the
/// entries its tree shows; empty when tree-sitter gives no tree.
std::vector<ElementRecord> extract_with_tree_sitter(std::string_view content, SyntaxParser& parser);

}  // namespace zelvo_project_detector::references::element_json_file_reference
