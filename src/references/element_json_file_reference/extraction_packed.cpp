#include "references/element_json_file_reference/extraction_packed.h"

namespace zelvo_project_detector::references::element_json_file_reference {
namespace {

// True when every character of valid UTF-8 is at most U+00FF (lead bytes up to 0xC3).
bool fits_latin1(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) > 0xC3) return false;
  }
  return true;
}

// Writes valid UTF-8 at `out` as units of type Unit (char for Latin-1, char16_t for UTF-16);
// returns the end of what it wrote. `out` has room for one unit per byte of `piece`.
template <class Unit>
Unit* write_utf8(Unit* out, std::string_view piece) {
  const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
  const auto* end = p + piece.size();
  while (p < end) {
    const unsigned char b = *p;
    if (b < 0x80) {
      *out++ = static_cast<Unit>(b);
      ++p;
      continue;
    }
    const int n = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (end - p < n) break;  // cut short: never happens for valid UTF-8
    char32_t cp = b & (0x7F >> n);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (p[k] & 0x3F);
    p += n;
    if constexpr (sizeof(Unit) == 1) {
      *out++ = static_cast<Unit>(cp);
    } else if (cp >= 0x10000) {
      *out++ = static_cast<Unit>(0xD800 + ((cp - 0x10000) >> 10));
      *out++ = static_cast<Unit>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      *out++ = static_cast<Unit>(cp);
    }
  }
  return out;
}

// The packed text being written: a buffer sized for the worst case (one unit per byte) and the
// write position; shrunk to what was written at the end.
template <class Text>
class Writer {
 public:
  Writer(Text& text, std::size_t bytes) : text_(text) {
    text_.resize(bytes);
    at_ = text_.data();
  }
  // Appends `piece`; returns its position in units.
  std::uint32_t append(std::string_view piece) {
    const auto position = units();
    at_ = write_utf8(at_, piece);
    return position;
  }
  std::uint32_t units() const { return static_cast<std::uint32_t>(at_ - text_.data()); }
  void finish() { text_.resize(units()); }

 private:
  Text& text_;
  typename Text::value_type* at_;
};

template <class Text>
void pack_into(Text& text, PackedReferences& packed, std::string_view content,
               const std::vector<ElementRecord>& records) {
  using P = PackedReferences;
  const auto size = [](TextRange r) { return static_cast<std::size_t>(r.end - r.begin); };
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    bytes += size(records[i].name) + size(records[i].value);
    if (i == 0 || records[i].element_type != records[i - 1].element_type) {
      bytes += size(records[i].element_type);
    }
  }
  Writer<Text> writer(text, bytes);
  // Types first: the records of one group are consecutive and share one key range.
  std::size_t group_begin = 0;
  for (std::size_t i = 0; i <= records.size(); ++i) {
    if (i < records.size() && records[i].element_type == records[group_begin].element_type) {
      continue;
    }
    if (i > group_begin) {
      const std::uint32_t at = writer.append(text_of(content, records[group_begin].element_type));
      const std::uint32_t to = writer.units();
      for (std::size_t r = group_begin; r < i; ++r) {
        packed.rows[r * P::kColumns + P::kTypeAt] = at;
        packed.rows[r * P::kColumns + P::kTypeTo] = to;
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
    row[P::kNameAt] = writer.append(text_of(content, record.name));
    row[P::kValueAt] = writer.append(text_of(content, record.value));
  }
  writer.finish();
}

}  // namespace

PackedReferences pack_references(std::string_view content,
                                 const std::vector<ElementRecord>& records) {
  PackedReferences packed;
  packed.rows.resize(records.size() * PackedReferences::kColumns);
  // Judged on the whole content: one pass, and the pieces are parts of it.
  packed.wide = !fits_latin1(content);
  if (packed.wide) {
    pack_into(packed.utf16, packed, content, records);
  } else {
    pack_into(packed.latin1, packed, content, records);
  }
  return packed;
}

}  // namespace zelvo_project_detector::references::element_json_file_reference
