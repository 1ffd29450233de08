#include "files/element_json_file/element_json_file.h"

#include "utils/fs/file_system.h"
#include "utils/path/path.h"
#include "utils/unicode/utf8.h"

namespace zelvo_project_detector::files::element_json_file {

using references::element_json_file_reference::SyntaxParser;
using utils::uri::Uri;

std::string read_element_text(const std::string& path) {
  std::optional<std::string> text = utils::fs::read_regular_file(path);
  if (!text || !utils::unicode::is_valid_utf8(*text)) return {};
  return std::move(*text);
}

void ElementJsonFile::reload() { content = read_element_text(uri.fs_path()); }

std::optional<utils::json::Value> ElementJsonFile::parse(utils::json::ParseError* error) const {
  return utils::json::parse_json5(content, error);
}

std::optional<ElementJsonFile> make_element_json_file(std::string_view path) {
  Uri uri = Uri::from_file_path(path);
  std::string file_path = uri.fs_path();
  constexpr std::string_view kSuffix = ".json";
  if (file_path.size() < kSuffix.size() ||
      file_path.compare(file_path.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) {
    return std::nullopt;
  }
  if (utils::fs::stat_type(file_path) != utils::fs::FileType::Regular) return std::nullopt;
  std::string content = read_element_text(file_path);
  return ElementJsonFile{std::move(content), std::move(uri), std::make_shared<SyntaxParser>()};
}

namespace {

// The text after the last "." of a file name; a name whose only "." leads has none.
std::string_view extension_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

}  // namespace

std::vector<ElementJsonFile> find_all_element_json_files(
    const element_directory::ElementDirectory& directory) {
  std::vector<ElementJsonFile> files;
  const std::string folder = directory.uri.fs_path();
  std::optional<std::vector<utils::fs::DirEntry>> entries = utils::fs::list_directory(folder);
  if (!entries) return files;
  for (const utils::fs::DirEntry& entry : *entries) {
    if (entry.type != utils::fs::FileType::Regular || extension_of(entry.name) != "json") continue;
    const std::string path = utils::unicode::to_valid_utf8(utils::path::join(folder, entry.name));
    if (std::optional<ElementJsonFile> file = make_element_json_file(path)) {
      files.push_back(std::move(*file));
    }
  }
  return files;
}

}  // namespace zelvo_project_detector::files::element_json_file
