#include "references/element_json_file_reference/element_json_file_reference.h"

namespace zelvo_project_detector::references::element_json_file_reference {

PackedReferences find_all_references(const files::element_json_file::ElementJsonFile& file) {
  // Calls are synchronous on one thread: no reload can change the content meanwhile, so the
  // extraction reads it in place and the packed copy is made before control returns.
  return pack_references(file.content, extract_element_records(file.content, *file.parser));
}

}  // namespace zelvo_project_detector::references::element_json_file_reference
