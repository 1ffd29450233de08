#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "resource/resource.h"
#include "utils/json/value.h"
#include "utils/uri/uri.h"

namespace zelvo_project_detector::resource_directory {

/// A sub-folder of a resource root: "base", "rawfile", "resfile" or a qualifier list.
struct ResourceDirectory {
  utils::uri::Uri uri;

  /// The folder name itself for the special folders, else an array of objects with
  /// "qualifier_type" and "qualifier_value" (empty when the name is no qualifier list).
  utils::json::Value qualifiers() const;
};

/// "base", "rawfile" and "resfile", byte for byte.
bool is_special_folder_name(std::string_view name);

/// A special folder name, or a name the qualifier analysis accepts with at least one record.
bool is_admissible_name(std::string_view name);

/// The resource directory at `path`: an existing directory (links followed) with an
/// admissible name, else nothing.
std::optional<ResourceDirectory> make_resource_directory(std::string_view path);

/// The admissible sub-folders of the resource root, in listing order; links are not followed.
std::vector<ResourceDirectory> find_all_resource_directories(const resource::Resource& resource);

}  // namespace zelvo_project_detector::resource_directory
