#include "references/element_json_file_reference/element_json_file_reference.h"

namespace zelvo_project_detector::references::element_json_file_reference {

std::string_view strip_quotes(std::string_view text) {
  if (!text.empty() && text.front() == '"') text.remove_prefix(1);
  if (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return text;
}

std::string ElementJsonFileReference::to_ets_format() const {
  std::string result = "app.";
  result.append(element_type()).append(".").append(name_text());
  return result;
}

std::string ElementJsonFileReference::to_json_format() const {
  std::string result = "$";
  result.append(element_type()).append(":").append(name_text());
  return result;
}

std::vector<ElementJsonFileReference> find_all_references(
    const files::element_json_file::ElementJsonFile& file) {
  std::vector<ElementJsonFileReference> references;
  // Calls are synchronous on one thread: no reload can change the content meanwhile, so the
  // extraction reads it in place.
  for (ElementRecord& record : extract_element_records(file.content, *file.parser)) {
    references.push_back(ElementJsonFileReference{std::move(record)});
  }
  return references;
}

}  // namespace zelvo_project_detector::references::element_json_file_reference
