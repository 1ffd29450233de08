#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "references/element_json_file_reference/extraction.h"
#include "utils/unicode/utf8.h"

namespace zelvo_project_detector::references::element_json_file_reference {

/// Character offsets (Unicode scalar values before a byte offset) of one text, from a running
/// count: asking for offsets in increasing order costs one pass over the text in total. For the
/// text "é\"x\"": offset_of(2) == 1.
class CharacterCounter {
 public:
  explicit CharacterCounter(std::string_view text) : text_(text) {}

  /// The number of characters among the first `byte_offset` bytes (clamped to the text size);
  /// an offset below the previous one counts back from there, so any order gives right numbers.
  std::uint32_t offset_of(std::size_t byte_offset) {
    if (byte_offset > text_.size()) byte_offset = text_.size();
    if (byte_offset >= byte_) {
      count_ += utils::unicode::count_scalar_values(text_.substr(byte_, byte_offset - byte_));
    } else {
      count_ -= utils::unicode::count_scalar_values(text_.substr(byte_offset, byte_ - byte_offset));
    }
    byte_ = byte_offset;
    return static_cast<std::uint32_t>(count_);
  }

 private:
  std::string_view text_;
  std::size_t byte_ = 0;
  std::size_t count_ = 0;
};

/// Byte range [begin, end) of a name or value string in the text.
struct ByteRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};

/// The record of one entry from the byte ranges of its strings; `element_type` is a view into
/// `content` (or empty). The two ranges are counted in text order so that records asked for in
/// document order keep `counter` moving forward.
inline ElementRecord make_record(std::string_view content, std::string_view element_type,
                                 ByteRange name, ByteRange value, CharacterCounter& counter) {
  ElementRecord record;
  if (!element_type.empty()) {
    const auto at = static_cast<std::uint32_t>(element_type.data() - content.data());
    record.element_type = TextRange{at, at + static_cast<std::uint32_t>(element_type.size())};
  }
  record.name =
      TextRange{static_cast<std::uint32_t>(name.begin), static_cast<std::uint32_t>(name.end)};
  record.value =
      TextRange{static_cast<std::uint32_t>(value.begin), static_cast<std::uint32_t>(value.end)};
  if (name.begin <= value.begin) {
    record.name_start = counter.offset_of(name.begin);
    record.name_end = counter.offset_of(name.end);
    record.value_start = counter.offset_of(value.begin);
    record.value_end = counter.offset_of(value.end);
  } else {
    record.value_start = counter.offset_of(value.begin);
    record.value_end = counter.offset_of(value.end);
    record.name_start = counter.offset_of(name.begin);
    record.name_end = counter.offset_of(name.end);
  }
  return record;
}

}  // namespace zelvo_project_detector::references::element_json_file_reference
