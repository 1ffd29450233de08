/*
 * Turns folder paths into resource roots: listed folders must exist as directories, while the
 * default folder is taken without a check.
 */
#include "resource/resource.h"

#include "utils/fs/file_system.h"

namespace zelvo_project_detector::resource {

using utils::uri::Uri;

std::optional<Resource> make_resource(std::string_view path) {
  Uri uri = Uri::from_file_path(path);
  if (utils::fs::stat_type(uri.fs_path()) != utils::fs::FileType::Directory) return std::nullopt;
  return Resource{std::move(uri)};
}

std::vector<Resource> find_all_resources(const product::Product& product,
                                         const module::Module& module) {
  std::vector<Resource> resources;
  const utils::json::Value* target = product.current_target(module);
  if (target == nullptr) return resources;
  // Tests whether a list came back, not how long it is: if every listed folder is missing, the
  // result is empty and the default is not used.
  if (auto folders = product.listed_resource_folders(*target, module)) {
    for (const std::string& folder : *folders) {
      if (std::optional<Resource> resource = make_resource(folder)) {
        resources.push_back(std::move(*resource));
      }
    }
    return resources;
  }
  resources.push_back(Resource{Uri::from_file_path(product.default_resource_folder(module))});
  return resources;
}

}  // namespace zelvo_project_detector::resource
