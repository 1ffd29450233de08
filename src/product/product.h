#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "module/module.h"
#include "utils/json/value.h"
#include "utils/uri/uri.h"

namespace zelvo_project_detector::product {

/// One build target of a module, from the module's "targets" list. It keeps only its name:
/// everything else is read from the module's current build profile at each call.
struct Product {
  std::string name;
  /// Where current_target found the target last: the profile it looked in and the index there.
  /// Looking again in the same profile costs nothing, so walking every product is linear.
  mutable std::weak_ptr<const project::ProfileSnapshot> found_in;
  mutable std::size_t found_at = 0;

  /// The first "targets" entry of the module whose name equals this product's, or nullptr
  /// when there is none (a target that is JSON null counts as none).
  const utils::json::Value* current_target(const module::Module& module) const;
  /// A copy of current_target, or null.
  utils::json::Value current_target_config(const module::Module& module) const;
  /// "main" for the product named "default" exactly, else the name itself.
  std::string_view directory_segment() const;
  /// The source folders the target lists, or <module>/src/<segment> when it lists none; empty
  /// when the target is gone.
  std::vector<utils::uri::Uri> source_directories(const module::Module& module) const;
  /// The resource folders the target lists, or <module>/src/<segment>/resources.
  std::vector<utils::uri::Uri> resource_directories(const module::Module& module) const;
  /// The folder paths of the "directories" list under "resource" of `target` (joined to the
  /// module folder and normalized), or nothing when it lists none.
  std::optional<std::vector<std::string>> listed_resource_folders(
      const utils::json::Value& target, const module::Module& module) const;
  /// <module>/src/<segment>/resources, not normalized.
  std::string default_resource_folder(const module::Module& module) const;
};

/// The name of a "targets" entry: its string "name", else the empty text.
std::string_view target_name(const utils::json::Value& target);

/// One product per "targets" entry of the module's current profile, in order, each knowing where
/// its target is in that profile.
std::vector<Product> find_all_products(const module::Module& module);

}  // namespace zelvo_project_detector::product
