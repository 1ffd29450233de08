#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "project/build_profile.h"
#include "utils/uri/uri.h"

namespace zelvo_project_detector::project {

/// An application project: a folder whose build profile has an "app" object and a "modules" array.
struct Project {
  utils::uri::Uri uri;
  BuildProfile build_profile;
};

/// The project in the folder that `folder` names (an absolute path or a URI text), or nothing
/// when that is not an existing directory with a project-level build profile.
std::optional<Project> make_project(std::string_view folder);

/// Whether a walk skips an entry of this name: "node_modules", "vq_modules" and names
/// beginning with "." (names that are not valid UTF-8 never match).
bool is_ignored_name(std::string_view name);

/// Every project below `workspace` (itself included), in walk order: depth first, pre-order,
/// in listing order, skipping ignored folders and never following links below the root.
std::vector<Project> find_all_projects(const utils::uri::Uri& workspace);

}  // namespace zelvo_project_detector::project
