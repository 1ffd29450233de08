#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/element_json_file/element_json_file.h"
#include "references/element_json_file_reference/extraction_packed.h"

namespace zelvo_project_detector::references::element_json_file_reference {

/// The entries of the file's current content, in document order, packed.
PackedReferences find_all_references(const files::element_json_file::ElementJsonFile& file);

}  // namespace zelvo_project_detector::references::element_json_file_reference
