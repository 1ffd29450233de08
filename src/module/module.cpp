/*
 * Resolves the "modules" entries of a project's profile to folder texts and makes a Module from
 * each folder that has a module-level profile. A module keeps two views of its profile: the
 * current one, and the snapshot from creation, from which its name is read.
 */
#include "module/module.h"

#include <unordered_map>

#include "utils/path/path.h"
#include "utils/unicode/utf8.h"

namespace zelvo_project_detector::module {

using utils::json::Value;
using utils::uri::Uri;

std::optional<Module> make_module(std::string_view folder) {
  Uri uri = Uri::from_file_path(folder);
  std::optional<project::BuildProfile> profile =
      project::load_build_profile(uri, project::ProfileLevel::Module);
  if (!profile) return std::nullopt;
  // Copied before *profile is moved from below; afterwards profile->snapshot could be empty.
  std::shared_ptr<const project::ProfileSnapshot> created = profile->snapshot;
  return Module{std::move(uri), std::move(*profile), std::move(created)};
}

const std::string& Module::module_name() const {
  // Static, so that the returned reference stays valid when there is no name.
  static const std::string empty;
  const Value* name = created->parsed.find("name");
  return name != nullptr ? name->as_string() : empty;
}

std::vector<std::string> module_folders(const project::Project& project) {
  std::vector<std::string> folders;
  const Value* modules = project.build_profile.parsed().find("modules");
  // A profile without a "modules" array yields no folders rather than an error.
  if (modules == nullptr || !modules->is_array()) return folders;
  const std::string& project_folder = project.uri.fs_path();
  for (const Value& entry : modules->as_array()) {
    const Value* src_path = entry.find("srcPath");
    const std::string_view source = src_path != nullptr && src_path->is_string()
                                        ? std::string_view(src_path->as_string())
                                        : std::string_view();
    const std::string joined =
        utils::unicode::to_valid_utf8(utils::path::join(project_folder, source));
    // The module is made from the URI text of the folder, which names the same folder.
    folders.push_back(Uri::from_file_path(utils::path::normalize(joined)).href());
  }
  return folders;
}

std::vector<Module> find_all_modules(const project::Project& project) {
  std::vector<Module> result;
  // Folder text -> the module made for it (nothing when it has none): each folder is read once.
  std::unordered_map<std::string, std::optional<Module>> made;
  for (std::string& folder : module_folders(project)) {
    auto found = made.find(folder);
    // A folder without a module is stored too, as nothing, so a repeated entry does not read it
    // again.
    if (found == made.end()) {
      std::optional<Module> module = make_module(folder);
      found = made.emplace(std::move(folder), std::move(module)).first;
    }
    // Copied, not moved, because a later entry may need the same map value: "./entry" listed twice
    // gives two modules from one read.
    if (found->second) result.push_back(*found->second);
  }
  return result;
}

}  // namespace zelvo_project_detector::module
