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

std::string read_build_profile_text(const std::string& path) { return utils::fs::read_text_file(path); }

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

bool passes(const Value& value, ProfileLevel level) {
  return level == ProfileLevel::Project ? is_project_build_profile(value)
                                        : is_module_build_profile(value);
}

struct Accepted {
  std::string text;
  Value value;
};

// The text and value of the file at `path` when they pass the level's test.
std::optional<Accepted> read_accepted(const std::string& path, ProfileLevel level) {
  std::string text = read_build_profile_text(path);
  std::optional<Value> value = parse_build_profile(text);
  if (!value || !passes(*value, level)) return std::nullopt;
  return Accepted{std::move(text), std::move(*value)};
}

}  // namespace

std::optional<BuildProfile> load_build_profile(const utils::uri::Uri& folder, ProfileLevel level) {
  const std::string path = build_profile_path_of(folder.fs_path());
  std::optional<Accepted> accepted = read_accepted(path, level);
  if (!accepted) return std::nullopt;
  return BuildProfile{utils::uri::Uri::from_file_path(utils::unicode::to_valid_utf8(path)),
                      std::move(accepted->text), std::move(accepted->value)};
}

void reload_build_profile(BuildProfile& profile, const utils::uri::Uri& folder, ProfileLevel level) {
  std::optional<Accepted> accepted = read_accepted(build_profile_path_of(folder.fs_path()), level);
  if (!accepted) return;
  profile.content = std::move(accepted->text);
  profile.parsed = std::move(accepted->value);
}

}  // namespace zelvo_project_detector::project
