#pragma once

#include <optional>

#include "resource_directory/resource_directory.h"
#include "utils/uri/uri.h"

namespace zelvo_project_detector::element_directory {

/// The "element" sub-folder of a resource directory, which holds the element JSON files.
struct ElementDirectory {
  utils::uri::Uri uri;
};

/// The "element" folder of the resource directory when it is an existing directory (links
/// followed), else nothing.
std::optional<ElementDirectory> element_directory_of(
    const resource_directory::ResourceDirectory& resource_directory);

}  // namespace zelvo_project_detector::element_directory
