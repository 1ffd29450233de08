#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/element_json_file/element_json_file.h"
#include "references/element_json_file_reference/extraction.h"

namespace zelvo_project_detector::references::element_json_file_reference {

/// `text` without one leading and one trailing double quote, each end tested on its own:
/// strip_quotes("\"a\"") == "a", strip_quotes("\"") == "".
std::string_view strip_quotes(std::string_view text);

/// One named entry of an element file, as found at the time of the search.
struct ElementJsonFileReference {
  ElementRecord record;

  std::string_view element_type() const { return strip_quotes(record.full_element_type); }
  std::string_view name_text() const { return strip_quotes(record.name_full_text); }
  std::string_view value_text() const { return strip_quotes(record.value_full_text); }
  /// "app.<type>.<name>": app.string.title.
  std::string to_ets_format() const;
  /// "$<type>:<name>": $string:title.
  std::string to_json_format() const;
};

/// The entries of the file's current content, in document order.
std::vector<ElementJsonFileReference> find_all_references(
    const files::element_json_file::ElementJsonFile& file);

}  // namespace zelvo_project_detector::references::element_json_file_reference
