#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "references/element_json_file_reference/extraction.h"

namespace zelvo_project_detector::references::element_json_file_reference {

/// The named entries of one search, packed so that the objects JavaScript sees share them: every
/// text once in one UTF-8 string, and a fixed row of numbers per entry. Positions in `text` count
/// UTF-16 code units, the way JavaScript indexes the string made from it.
///
/// For `{"string": [{"name": "ok", "value": "OK"}]}`: text is `"string""ok""OK"`, and the one row
/// is {21, 25, 36, 40, 0, 8, 8, 12}: character offsets of name and value in the file, then where
/// the element type, the name and the value begin in `text`; the value runs to the next row's
/// name (or the end of `text`).
struct PackedReferences {
  enum Column : std::uint8_t {
    kNameStart,
    kNameEnd,
    kValueStart,
    kValueEnd,
    kTypeAt,
    kTypeTo,
    kNameAt,
    kValueAt,
    kColumns,
  };
  std::string text;
  std::vector<std::uint32_t> rows;  // kColumns numbers per entry, in document order

  std::size_t count() const { return rows.size() / kColumns; }
};

/// Packs the records of an extraction of `content`. Each group's element type is stored once,
/// before the names and values, however many entries it has.
PackedReferences pack_references(std::string_view content,
                                 const std::vector<ElementRecord>& records);

}  // namespace zelvo_project_detector::references::element_json_file_reference
