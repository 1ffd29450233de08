/*
 * Decides which folders count as resource directories and breaks their names into qualifiers.
 * Whether a folder comes in by its path or from listing a resource root, it must be a directory
 * and pass the same name test. The parsed qualifiers are not kept: they are worked out again from
 * the stored uri on each call.
 */
#include "resource_directory/resource_directory.h"

#include "utils/fs/file_system.h"
#include "utils/path/path.h"
#include "utils/qualifier/utils_impl.h"
#include "utils/unicode/utf8.h"

namespace zelvo_project_detector::resource_directory {

using utils::json::Value;
using utils::uri::Uri;

bool is_special_folder_name(std::string_view name) {
  return name == "base" || name == "rawfile" || name == "resfile";
}

bool is_admissible_name(std::string_view name) {
  return is_special_folder_name(name) || !utils::qualifier::analyze_qualifier(name).empty();
}

std::optional<ResourceDirectory> make_resource_directory(std::string_view path) {
  Uri uri = Uri::from_file_path(path);
  if (utils::fs::stat_type(uri.fs_path()) != utils::fs::FileType::Directory) return std::nullopt;
  // The name as the URL path has it, still percent-encoded.
  const std::string_view url_path = uri.path();
  // For the URL path `/res/base` this gives `base`, and a path ending in a slash gives an empty
  // name. The leading slash guarantees that rfind finds one.
  const std::string_view name = !url_path.empty() && url_path[0] == '/'
                                    ? url_path.substr(url_path.rfind('/') + 1)
                                    : std::string_view();
  if (!is_admissible_name(name)) return std::nullopt;
  return ResourceDirectory{std::move(uri)};
}

std::vector<ResourceDirectory> find_all_resource_directories(const resource::Resource& resource) {
  std::vector<ResourceDirectory> result;
  const std::string& root = resource.uri.fs_path();
  std::optional<std::vector<utils::fs::DirEntry>> entries = utils::fs::list_directory(root);
  // A root that cannot be listed gives an empty result, not an error, which matters because a
  // default resource root may not exist.
  if (!entries) return result;
  for (const utils::fs::DirEntry& entry : *entries) {
    if (entry.type != utils::fs::FileType::Directory) continue;
    const std::string name = utils::unicode::to_valid_utf8(entry.name);
    if (!is_admissible_name(name)) continue;
    result.push_back(ResourceDirectory{
        Uri::from_file_path(utils::unicode::to_valid_utf8(utils::path::join(root, name)))});
  }
  return result;
}

Value ResourceDirectory::qualifiers() const {
  const std::string& path_text = uri.fs_path();
  const std::vector<utils::path::Component> parts = utils::path::components(path_text);
  std::string_view name;
  // Without a final named component the name stays empty and is analyzed as such below.
  if (!parts.empty() && parts.back().kind == utils::path::Component::Kind::Name) {
    name = parts.back().text;
  }
  // The result has two shapes: a plain string for a special folder, an array of type and value
  // objects for any other name.
  if (is_special_folder_name(name)) return Value::string(std::string(name));
  utils::json::Array records;
  for (utils::qualifier::Qualifier& q : utils::qualifier::analyze_qualifier(name)) {
    std::vector<utils::json::Member> members;
    members.emplace_back("qualifier_type",
                         Value::string(std::string(utils::qualifier::qualifier_type_name(q.type))));
    members.emplace_back("qualifier_value", Value::string(std::move(q.value)));
    records.push_back(Value::object(std::move(members)));
  }
  return Value::array(std::move(records));
}

}  // namespace zelvo_project_detector::resource_directory
