#include "references/element_json_file_reference/extraction_packed.h"

namespace zelvo_project_detector::references::element_json_file_reference {
namespace {

// UTF-16 code units of valid UTF-8: one per lead byte, two for a four-byte sequence.
std::uint32_t utf16_length(std::string_view text) {
  std::uint32_t units = 0;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    units += (b & 0xC0) != 0x80;
    units += b >= 0xF0;
  }
  return units;
}

// Appends `piece` to the packed text; returns its UTF-16 position.
std::uint32_t append(PackedReferences& packed, std::uint32_t& units, std::string_view piece) {
  const std::uint32_t at = units;
  packed.text.append(piece);
  units += utf16_length(piece);
  return at;
}

}  // namespace

PackedReferences pack_references(std::string_view content,
                                 const std::vector<ElementRecord>& records) {
  using P = PackedReferences;
  PackedReferences packed;
  packed.rows.resize(records.size() * P::kColumns);
  std::uint32_t units = 0;
  // Types first: the records of one group are consecutive and share one key range.
  std::size_t group_begin = 0;
  for (std::size_t i = 0; i <= records.size(); ++i) {
    if (i < records.size() && records[i].element_type == records[group_begin].element_type)
      continue;
    if (i > group_begin) {
      const std::uint32_t at =
          append(packed, units, text_of(content, records[group_begin].element_type));
      for (std::size_t r = group_begin; r < i; ++r) {
        packed.rows[r * P::kColumns + P::kTypeAt] = at;
        packed.rows[r * P::kColumns + P::kTypeTo] = units;
      }
    }
    group_begin = i;
  }
  for (std::size_t r = 0; r < records.size(); ++r) {
    const ElementRecord& record = records[r];
    std::uint32_t* row = &packed.rows[r * P::kColumns];
    row[P::kNameStart] = record.name_start;
    row[P::kNameEnd] = record.name_end;
    row[P::kValueStart] = record.value_start;
    row[P::kValueEnd] = record.value_end;
    row[P::kNameAt] = append(packed, units, text_of(content, record.name));
    row[P::kValueAt] = append(packed, units, text_of(content, record.value));
  }
  return packed;
}

}  // namespace zelvo_project_detector::references::element_json_file_reference
