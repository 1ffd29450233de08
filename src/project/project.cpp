#include "project/project.h"

#include <string>

#include "utils/fs/file_system.h"
#include "utils/fs/walk.h"
#include "utils/path/path.h"
#include "utils/unicode/utf8.h"

namespace zelvo_project_detector::project {

using utils::uri::Uri;

std::optional<Project> make_project(std::string_view folder) {
  Uri uri = Uri::from_file_path(folder);
  if (utils::fs::stat_type(uri.fs_path()) != utils::fs::FileType::Directory) return std::nullopt;
  std::optional<BuildProfile> profile = load_build_profile(uri, ProfileLevel::Project);
  if (!profile) return std::nullopt;
  return Project{std::move(uri), std::move(*profile)};
}

bool is_ignored_name(std::string_view name) {
  if (name == "node_modules" || name == "vq_modules") return true;
  return !name.empty() && name[0] == '.' && utils::unicode::is_valid_utf8(name);
}

std::vector<Project> find_all_projects(const Uri& workspace) {
  const std::string& root = workspace.fs_path();
  for (const utils::path::Component& c : utils::path::components(root)) {
    if (c.kind != utils::path::Component::Kind::Root && is_ignored_name(c.text)) return {};
  }
  // Only the candidate files are kept; they are examined once the walk has ended.
  std::vector<std::string> candidate_folders;
  utils::fs::walk(
      root, [](std::string_view name) { return is_ignored_name(name); },
      [&](const utils::fs::WalkEntry& entry) {
        if (entry.type == utils::fs::FileType::Regular && entry.name == kBuildProfileName &&
            entry.path.size() > entry.name.size()) {
          std::string_view folder = entry.path.substr(0, entry.path.size() - entry.name.size() - 1);
          candidate_folders.emplace_back(folder.empty() ? std::string_view("/") : folder);
        }
      });
  std::vector<Project> projects;
  for (const std::string& folder : candidate_folders) {
    if (std::optional<Project> project = make_project(utils::unicode::to_valid_utf8(folder))) {
      projects.push_back(std::move(*project));
    }
  }
  return projects;
}

}  // namespace zelvo_project_detector::project
