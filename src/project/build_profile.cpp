/*
 * Reads a folder's build profile, parses it as JSON5 and accepts it only when it has the shape its
 * level demands. Loading and reloading both go through accepted_snapshot, which puts the text and
 * its parsed value into one immutable snapshot, so the two cannot drift apart. A failed load gives
 * nothing, while a failed reload keeps the earlier snapshot.
 */
#include "project/build_profile.h"

#include "utils/fs/file_system.h"
#include "utils/json/json5_reader.h"
#include "utils/path/path.h"
#include "utils/unicode/utf8.h"

namespace zelvo_project_detector::project {

using utils::json::Value;

std::string build_profile_path_of(std::string_view folder) {
  return utils::path::join(folder, kBuildProfileName);
}

std::string read_build_profile_text(const std::string& path) {
  return utils::fs::read_text_file(path);
}

std::optional<Value> parse_build_profile(std::string_view text) {
  return utils::json::parse_json5(text);
}

bool is_project_build_profile(const Value& value) {
  const Value* app = value.find("app");
  const Value* modules = value.find("modules");
  return app != nullptr && app->is_object() && modules != nullptr && modules->is_array();
}

bool is_module_build_profile(const Value& value) {
  const Value* targets = value.find("targets");
  return targets != nullptr && targets->is_array();
}

namespace {

// The two tests do not exclude each other: a profile with an "app" object and both a "modules" and
// a "targets" array passes at either level.
bool passes(const Value& value, ProfileLevel level) {
  return level == ProfileLevel::Project ? is_project_build_profile(value)
                                        : is_module_build_profile(value);
}

// The snapshot of `text` when it passes the level's test.
std::shared_ptr<const ProfileSnapshot> accepted_snapshot(std::string text, ProfileLevel level) {
  std::optional<Value> value = parse_build_profile(text);
  if (!value || !passes(*value, level)) return nullptr;
  // The text is moved only now because parsing works on a view of it.
  return std::make_shared<const ProfileSnapshot>(
      ProfileSnapshot{std::move(text), std::move(*value)});
}

}  // namespace

std::optional<BuildProfile> accept_build_profile(const std::string& path,
                                                 std::optional<std::string> content,
                                                 ProfileLevel level) {
  // Unreadable content becomes the empty text, which is never valid JSON5, so the parser refuses
  // it without a separate check.
  std::shared_ptr<const ProfileSnapshot> snapshot =
      accepted_snapshot(utils::fs::text_or_empty(std::move(content)), level);
  if (!snapshot) return std::nullopt;
  return BuildProfile{utils::uri::Uri::from_file_path(utils::unicode::to_valid_utf8(path)),
                      std::move(snapshot)};
}

std::optional<BuildProfile> load_build_profile(const utils::uri::Uri& folder, ProfileLevel level) {
  const std::string path = build_profile_path_of(folder.fs_path());
  return accept_build_profile(path, utils::fs::read_regular_file(path), level);
}

void reload_build_profile(BuildProfile& profile, const utils::uri::Uri& folder,
                          ProfileLevel level) {
  std::shared_ptr<const ProfileSnapshot> snapshot =
      accepted_snapshot(read_build_profile_text(build_profile_path_of(folder.fs_path())), level);
  // Assigned only on success, which also keeps the snapshot from becoming null. The profile's uri
  // is left alone, so `folder` must be the one it was loaded from.
  if (snapshot) profile.snapshot = std::move(snapshot);
}

}  // namespace zelvo_project_detector::project
