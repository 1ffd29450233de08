#pragma once

#include <string_view>

#include "utils/uri/uri.h"

namespace zelvo_project_detector::project_detector {

/// The root of the workspace model: the workspace folder, as a URI.
struct ProjectDetector {
  utils::uri::Uri workspace_folder;

  /// A detector for the folder a URI names: create("file:///home/u/ws"). The text is read as a
  /// URI, not a path: create("/home/u/ws") gives the folder file:///.
  static ProjectDetector create(std::string_view workspace_folder);
};

}  // namespace zelvo_project_detector::project_detector
