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
  // A candidate is read through the handle of the folder the walk listed it in, so that what is
  // read is what the walk found even when a folder on its path is swapped for a link meanwhile.
  std::vector<Project> projects;
  utils::fs::WalkCursor cursor;
  utils::fs::WalkEntry entry;
  if (!cursor.start(root, entry)) return projects;
  if (entry.type == utils::fs::FileType::Directory) cursor.descend();
  while (cursor.next(entry)) {
    if (is_ignored_name(entry.name)) continue;
    if (entry.type == utils::fs::FileType::Directory) {
      cursor.descend();
      continue;
    }
    if (entry.type != utils::fs::FileType::Regular || entry.name != kBuildProfileName) continue;
    std::string_view parent = entry.path.substr(0, entry.path.size() - entry.name.size() - 1);
    const std::string folder(parent.empty() ? std::string_view("/") : parent);
    if (!utils::unicode::is_valid_utf8(folder)) {
      // The path text (with U+FFFD) names another folder than the one listed: look it up as such.
      if (std::optional<Project> project = make_project(utils::unicode::to_valid_utf8(folder))) {
        projects.push_back(std::move(*project));
      }
      continue;
    }
    // The folder must be one by its path as well, as for a project made from the path alone.
    Uri uri = Uri::from_file_path(folder);
    if (utils::fs::stat_type(uri.fs_path()) != utils::fs::FileType::Directory) continue;
    utils::fs::RegularFileRead read = cursor.read_last_if_regular();
    if (!read.regular) continue;
    std::optional<BuildProfile> profile = accept_build_profile(
        build_profile_path_of(uri.fs_path()), std::move(read.content), ProfileLevel::Project);
    if (profile) projects.push_back(Project{std::move(uri), std::move(*profile)});
  }
  return projects;
}

}  // namespace zelvo_project_detector::project
