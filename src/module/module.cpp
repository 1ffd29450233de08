#include "module/module.h"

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
  const Value* name = profile->parsed.find("name");
  std::string module_name = name != nullptr && name->is_string() ? name->as_string() : std::string();
  return Module{std::move(module_name), std::move(uri), std::move(*profile)};
}

std::vector<std::string> module_folders(const project::Project& project) {
  std::vector<std::string> folders;
  const Value* modules = project.build_profile.parsed.find("modules");
  if (modules == nullptr || !modules->is_array()) return folders;
  const std::string& project_folder = project.uri.fs_path();
  for (const Value& entry : modules->as_array()) {
    const Value* src_path = entry.find("srcPath");
    const std::string_view source =
        src_path != nullptr && src_path->is_string() ? std::string_view(src_path->as_string())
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
  for (const std::string& folder : module_folders(project)) {
    if (std::optional<Module> module = make_module(folder)) result.push_back(std::move(*module));
  }
  return result;
}

}  // namespace zelvo_project_detector::module
