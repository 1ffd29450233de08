/*
 * Answers questions about a module's build targets from the parsed build profile the module holds
 * at the time of the call. find_all_products makes one Product per "targets" entry and gives it
 * the snapshot and index of its target. current_target uses that pair as a cache and searches
 * again by name once the module holds another snapshot. The config and directory methods start
 * from current_target, so a target that has left the profile gives null or an empty list.
 */
#include "product/product.h"

#include <unordered_map>

#include "utils/path/path.h"
#include "utils/unicode/utf8.h"

namespace zelvo_project_detector::product {

using utils::json::Array;
using utils::json::Value;
using utils::uri::Uri;

namespace {

const Value* targets_of(const module::Module& module) {
  const Value* targets = module.build_profile.parsed().find("targets");
  // A non-null result is known to be an array, so callers use as_array() without a check of their
  // own. It points into the module's snapshot and is valid only while that snapshot lives.
  return targets != nullptr && targets->is_array() ? targets : nullptr;
}

// The folders a target lists under `section`.`list`, joined to the module folder and normalized,
// or nothing when the list is missing or empty.
std::optional<std::vector<std::string>> listed_folders(const Value& target,
                                                       std::string_view section,
                                                       std::string_view list,
                                                       const std::string& module_folder) {
  const Value* group = target.find(section);
  const Value* entries = group != nullptr ? group->find(list) : nullptr;
  if (entries == nullptr || !entries->is_array() || entries->as_array().empty())
    return std::nullopt;
  std::vector<std::string> folders;
  for (const Value& entry : entries->as_array()) {
    // An entry that is not a string counts as an empty segment instead of being skipped, so the
    // result has one folder per list entry.
    const std::string_view segment =
        entry.is_string() ? std::string_view(entry.as_string()) : std::string_view();
    folders.push_back(utils::unicode::to_valid_utf8(
        utils::path::normalize(utils::path::join(module_folder, segment))));
  }
  return folders;
}

std::vector<Uri> uris_of(const std::vector<std::string>& folders) {
  std::vector<Uri> uris;
  uris.reserve(folders.size());
  for (const std::string& folder : folders) uris.push_back(Uri::from_file_path(folder));
  return uris;
}

}  // namespace

std::string_view target_name(const Value& target) {
  // Entries with no string name share the empty name, so a product made from one of them resolves
  // to the first such entry.
  const Value* name = target.find("name");
  return name != nullptr && name->is_string() ? std::string_view(name->as_string())
                                              : std::string_view();
}

// Although const, this writes found_in and found_at, so two threads must not call it on one
// Product at the same time. The result points into the module's snapshot and must not be kept
// across a reload.
const Value* Product::current_target(const module::Module& module) const {
  const Value* targets = targets_of(module);
  if (targets == nullptr) return nullptr;
  const Array& list = targets->as_array();
  const std::shared_ptr<const project::ProfileSnapshot>& current = module.build_profile.snapshot;
  // Snapshots are compared by identity, since a successful reload installs a new one and makes the
  // old index meaningless. The weak pointer keeps no old profile alive; once that profile is gone,
  // lock() gives null, which differs from the current snapshot and forces a search.
  if (found_in.lock() != current) {
    // The list size stands for "not found" and is remembered as well, so a missing name is
    // searched for once per snapshot. With three targets and no match, found_at stays 3 and the
    // range test below returns nullptr.
    found_at = list.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (target_name(list[i]) == name) {
        found_at = i;
        break;
      }
    }
    found_in = current;
  }
  if (found_at >= list.size()) return nullptr;
  // A target that is JSON null counts as none: everything built on it treats null alike.
  const Value& target = list[found_at];
  return target.is_null() ? nullptr : &target;
}

Value Product::current_target_config(const module::Module& module) const {
  const Value* target = current_target(module);
  return target != nullptr ? *target : Value();
}

std::string_view Product::directory_segment() const {
  // The view of name is valid only while this product lives and its name is unchanged.
  return name == "default" ? std::string_view("main") : std::string_view(name);
}

std::vector<Uri> Product::source_directories(const module::Module& module) const {
  const Value* target = current_target(module);
  if (target == nullptr) return {};
  const std::string& module_folder = module.uri.fs_path();
  if (auto folders = listed_folders(*target, "source", "sourceRoots", module_folder)) {
    return uris_of(*folders);
  }
  // For a module in /ws/entry and the product "default" this gives /ws/entry/src/main. Unlike
  // listed folders, the path is not normalized.
  const std::string fallback =
      utils::path::join(utils::path::join(module_folder, "src"), directory_segment());
  return {Uri::from_file_path(utils::unicode::to_valid_utf8(fallback))};
}

std::optional<std::vector<std::string>> Product::listed_resource_folders(
    const Value& target, const module::Module& module) const {
  return listed_folders(target, "resource", "directories", module.uri.fs_path());
}

std::string Product::default_resource_folder(const module::Module& module) const {
  const std::string& module_folder = module.uri.fs_path();
  return utils::unicode::to_valid_utf8(utils::path::join(
      utils::path::join(utils::path::join(module_folder, "src"), directory_segment()),
      "resources"));
}

std::vector<Uri> Product::resource_directories(const module::Module& module) const {
  const Value* target = current_target(module);
  if (target == nullptr) return {};
  if (auto folders = listed_resource_folders(*target, module)) return uris_of(*folders);
  return {Uri::from_file_path(default_resource_folder(module))};
}

std::vector<Product> find_all_products(const module::Module& module) {
  std::vector<Product> products;
  const Value* targets = targets_of(module);
  if (targets == nullptr) return products;
  const Array& list = targets->as_array();
  // The first target of each name, so that no product has to look for its own.
  std::unordered_map<std::string_view, std::size_t> first;
  first.reserve(list.size());
  products.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string_view name = target_name(list[i]);
    // emplace leaves an existing key alone and returns its entry, so a repeated name gets the
    // index of its first target, the one current_target would find. The names a, b, a give the
    // indexes 0, 1, 0.
    const std::size_t at = first.emplace(name, i).first->second;
    products.push_back(Product{std::string(name), module.build_profile.snapshot, at});
  }
  return products;
}

}  // namespace zelvo_project_detector::product
