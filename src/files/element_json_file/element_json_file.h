#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "element_directory/element_directory.h"
#include "references/element_json_file_reference/syntax_parser.h"
#include "utils/json/json5_reader.h"
#include "utils/json/value.h"
#include "utils/uri/uri.h"

namespace zelvo_project_detector::files::element_json_file {

/// One JSON file of an element folder: its text as last read and a parser for its entries.
struct ElementJsonFile {
  /// The text read at creation or at the last reload; empty when the file could not be read as
  /// UTF-8 text.
  std::string content;
  utils::uri::Uri uri;
  std::shared_ptr<references::element_json_file_reference::SyntaxParser> parser;

  /// Reads the file again (a file that is no longer a regular file leaves the content empty).
  void reload();
  /// The content as a JSON5 value, or nothing with `error` filled in.
  std::optional<utils::json::Value> parse(utils::json::ParseError* error) const;
};

/// The element file at `path` when the path ends in ".json" and is a regular file (links
/// followed), else nothing.
std::optional<ElementJsonFile> make_element_json_file(std::string_view path);

/// The regular files of the folder whose extension is "json", in listing order; links skipped.
std::vector<ElementJsonFile> find_all_element_json_files(
    const element_directory::ElementDirectory& directory);

}  // namespace zelvo_project_detector::files::element_json_file
