#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

/// A fresh folder under the system temp folder, named `prefix` plus six random characters; empty
/// when none could be made. The caller removes it.
inline std::string make_temp_folder(const std::string& prefix) {
  std::string pattern = std::filesystem::temp_directory_path() / (prefix + "XXXXXX");
  return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}
