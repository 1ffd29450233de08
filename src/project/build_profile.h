#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "utils/json/value.h"
#include "utils/uri/uri.h"

namespace zelvo_project_detector::project {

/// The name of the build configuration file of projects and modules.
inline constexpr std::string_view kBuildProfileName = "build-profile.json5";

/// Which test a build profile must pass.
enum class ProfileLevel : unsigned char { Project, Module };

/// A folder's build profile: where it is, its text as last accepted and that text parsed.
struct BuildProfile {
  utils::uri::Uri uri;
  std::string content;
  utils::json::Value parsed;
};

/// `folder` with "build-profile.json5" appended as one more component.
std::string build_profile_path_of(std::string_view folder);

/// The whole file as UTF-8 text; empty when it is missing, unreadable, not a regular file (a
/// FIFO or device is never opened for reading) or not valid UTF-8.
std::string read_build_profile_text(const std::string& path);

/// The JSON5 value of `text`, or nothing when it is not valid JSON5 (the empty text never is).
std::optional<utils::json::Value> parse_build_profile(std::string_view text);

/// An object whose "app" is an object and whose "modules" is an array.
bool is_project_build_profile(const utils::json::Value& value);

/// An object whose "targets" is an array.
bool is_module_build_profile(const utils::json::Value& value);

/// The build profile inside `folder` when it passes the level's test, else nothing.
std::optional<BuildProfile> load_build_profile(const utils::uri::Uri& folder, ProfileLevel level);

/// Reads the file inside `folder` again; replaces content and value together when the new text
/// passes the level's test, else leaves `profile` as it was.
void reload_build_profile(BuildProfile& profile, const utils::uri::Uri& folder, ProfileLevel level);

}  // namespace zelvo_project_detector::project
