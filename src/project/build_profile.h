#pragma once

#include <memory>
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

/// A build profile's text as accepted once and that text parsed. Never changed once made, so
/// that every object made from one read can share it.
struct ProfileSnapshot {
  std::string content;
  utils::json::Value parsed;
};

/// A folder's build profile: where it is, and its text as last accepted with that text parsed.
/// Copies share the snapshot; a reload gives the reloaded copy a new one and leaves the others.
struct BuildProfile {
  utils::uri::Uri uri;
  /// Never null.
  std::shared_ptr<const ProfileSnapshot> snapshot;

  const std::string& content() const { return snapshot->content; }
  const utils::json::Value& parsed() const { return snapshot->parsed; }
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

/// The build profile at `path` (the folder's build_profile_path_of) made of `content` (as
/// read, nothing when unreadable) when it is UTF-8 text that passes the level's test.
std::optional<BuildProfile> accept_build_profile(const std::string& path,
                                                 std::optional<std::string> content,
                                                 ProfileLevel level);

/// The build profile inside `folder` when it passes the level's test, else nothing.
std::optional<BuildProfile> load_build_profile(const utils::uri::Uri& folder, ProfileLevel level);

/// Reads the file inside `folder` again; replaces content and value together (with a new
/// snapshot, so that copies made before keep theirs) when the new text passes the level's test,
/// else leaves `profile` as it was.
void reload_build_profile(BuildProfile& profile, const utils::uri::Uri& folder, ProfileLevel level);

}  // namespace zelvo_project_detector::project
