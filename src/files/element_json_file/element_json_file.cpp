/*
 * Makes element files from a single path or from a folder listing, and rereads or parses their
 * text. Both routes end in element_file_of, which turns a read into a file with its own new
 * parser, or into nothing when the path was not regular. Parsing works on the stored content, so a
 * change on disk shows only after reload().
 */
#include "files/element_json_file/element_json_file.h"

#include "utils/fs/file_system.h"
#include "utils/path/path.h"
#include "utils/unicode/utf8.h"

namespace zelvo_project_detector::files::element_json_file {

using references::element_json_file_reference::SyntaxParser;
using utils::uri::Uri;

// Only the content is replaced; uri and parser stay as they were.
void ElementJsonFile::reload() { content = utils::fs::read_text_file(uri.fs_path()); }

std::optional<utils::json::Value> ElementJsonFile::parse(utils::json::ParseError* error) const {
  return utils::json::parse_json5(content, error);
}

namespace {

// The size test comes first because the subtraction is unsigned: for "a.js", 4 - 5 would wrap and
// substr would throw. The match is case-sensitive.
bool ends_with_json(std::string_view path) {
  constexpr std::string_view kSuffix = ".json";
  return path.size() >= kSuffix.size() && path.substr(path.size() - kSuffix.size()) == kSuffix;
}

// The element file of a read (or its absence, when the path is no regular file).
std::optional<ElementJsonFile> element_file_of(Uri uri, utils::fs::RegularFileRead read) {
  if (!read.regular) return std::nullopt;
  return ElementJsonFile{utils::fs::text_or_empty(std::move(read.content)), std::move(uri),
                         std::make_shared<SyntaxParser>()};
}

}  // namespace

std::optional<ElementJsonFile> make_element_json_file(std::string_view path) {
  Uri uri = Uri::from_file_path(path);
  const std::string& file_path = uri.fs_path();
  if (!ends_with_json(file_path)) return std::nullopt;
  utils::fs::RegularFileRead read = utils::fs::read_if_regular(file_path);
  return element_file_of(std::move(uri), std::move(read));
}

namespace {

// The text after the last "." of a file name; a name whose only "." leads has none.
std::string_view extension_of(std::string_view name) {
  // "a.json" has its dot at 1 and gives "json"; ".json" has it at 0 and gives nothing, so the
  // folder listing skips that name although make_element_json_file accepts it.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

}  // namespace

std::vector<ElementJsonFile> find_all_element_json_files(
    const element_directory::ElementDirectory& directory) {
  std::vector<ElementJsonFile> files;
  const std::string& folder = directory.uri.fs_path();
  std::optional<utils::fs::Directory> listing = utils::fs::Directory::open(folder);
  std::optional<std::vector<utils::fs::DirEntry>> entries;
  if (listing) entries = listing->entries();
  // A folder that cannot be opened or listed gives an empty result, not an error.
  if (!entries) return files;
  for (const utils::fs::DirEntry& entry : *entries) {
    if (entry.type != utils::fs::FileType::Regular || extension_of(entry.name) != "json") continue;
    const std::string path = utils::unicode::to_valid_utf8(utils::path::join(folder, entry.name));
    std::optional<ElementJsonFile> file;
    if (utils::unicode::is_valid_utf8(entry.name)) {
      // The path text names this very entry: read it through the open folder.
      file = element_file_of(Uri::from_file_path(path), listing->read_if_regular(entry.name));
    } else {
      // to_valid_utf8 may have changed the name, so the path can point at something else than this
      // entry; it is checked and read afresh by path.
      file = make_element_json_file(path);
    }
    if (file) files.push_back(std::move(*file));
  }
  return files;
}

}  // namespace zelvo_project_detector::files::element_json_file
