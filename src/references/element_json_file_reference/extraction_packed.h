#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "references/element_json_file_reference/extraction.h"

namespace zelvo_project_detector::references::element_json_file_reference {

/// The named entries of one search, packed so that the objects JavaScript sees share them: every
/// text once in one string, and a fixed row of numbers per entry. The string is held the way
/// JavaScript holds strings: one byte per character (Latin-1) when every character fits, else
/// UTF-16; positions count its units, the way JavaScript indexes it.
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
  bool wide = false;                // the text is in `utf16`, else in `latin1`
  std::string latin1;               // one byte per character, U+0000 to U+00FF
  std::u16string utf16;             // UTF-16 code units
  std::vector<std::uint32_t> rows;  // kColumns numbers per entry, in document order

  std::size_t count() const { return rows.size() / kColumns; }
};

/// Packs the records of an extraction of `content` (valid UTF-8). Each group's element type is
/// stored once, before the names and values, however many entries it has.
PackedReferences pack_references(std::string_view content,
                                 const std::vector<ElementRecord>& records);

}  // namespace zelvo_project_detector::references::element_json_file_reference
