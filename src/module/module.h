#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/build_profile.h"
#include "project/project.h"
#include "utils/uri/uri.h"

namespace zelvo_project_detector::module {

/// One module of a project: a folder whose build profile has a "targets" array.
struct Module {
  utils::uri::Uri uri;
  project::BuildProfile build_profile;
  /// The profile read at creation, which a reload leaves in place (it may be build_profile's).
  std::shared_ptr<const project::ProfileSnapshot> created;

  /// The "name" of the build profile read at creation; empty when it is missing or not a string.
  const std::string& module_name() const;
};

/// The module in the folder `folder` names (an absolute path or a URI text), or nothing when
/// that folder has no module-level build profile.
std::optional<Module> make_module(std::string_view folder);

/// The folder text each "modules" entry of the project's current profile resolves to, in order:
/// "srcPath" joined to the project folder and normalized ("./entry" gives <project>/entry; an
/// entry without a string "srcPath" gives the project folder itself).
std::vector<std::string> module_folders(const project::Project& project);

/// The modules the project lists, in list order; entries without a module are left out. Entries
/// that resolve to the same folder give one module object each, sharing one read of its profile.
std::vector<Module> find_all_modules(const project::Project& project);

}  // namespace zelvo_project_detector::module
