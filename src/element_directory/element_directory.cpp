/*
 * Finds the "element" folder below a resource directory by building its path and checking the
 * disk.
 */
#include "element_directory/element_directory.h"

#include "utils/fs/file_system.h"
#include "utils/path/path.h"
#include "utils/unicode/utf8.h"

namespace zelvo_project_detector::element_directory {

using utils::uri::Uri;

std::optional<ElementDirectory> element_directory_of(
    const resource_directory::ResourceDirectory& resource_directory) {
  Uri uri = Uri::from_file_path(utils::unicode::to_valid_utf8(
      utils::path::join(resource_directory.uri.fs_path(), "element")));
  // The check uses the path read back from the Uri, so the folder tested is the one returned.
  if (utils::fs::stat_type(uri.fs_path()) != utils::fs::FileType::Directory) return std::nullopt;
  return ElementDirectory{std::move(uri)};
}

}  // namespace zelvo_project_detector::element_directory
