#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "references/element_json_file_reference/extraction.h"

namespace zelvo_project_detector::references::element_json_file_reference {

/// The fast path: the records when `content` is text that the tree-sitter JSON grammar parses
/// without any error, else nullopt (the caller then asks tree-sitter). It may decline text that
/// the grammar accepts (a raw line break in a string, `01` read as two numbers), never
/// the reverse: scan_element_records("{}") is an empty list, scan_element_records("{") nullopt.
std::optional<std::vector<ElementRecord>> scan_element_records(std::string_view content);

}  // namespace zelvo_project_detector::references::element_json_file_reference
