/*
 * Answers property and case-mapping queries from the generated tables. Properties come from a
 * range table that covers every code point, while case mappings come from keyed tables that list
 * only the code points that change, with ASCII handled by arithmetic before any search.
 */
#include "utils/unicode/properties.h"

#include "utils/unicode/lookup.h"

namespace zelvo_project_detector::utils::unicode {
namespace {

CaseMapping case_mapping(const char32_t* keys, const std::uint32_t* values, std::size_t size,
                         char32_t cp) {
  CaseMapping mapping{{cp, 0, 0}, 1};
  const std::uint32_t value = detail::keyed_value(keys, values, size, cp, std::uint32_t{0});
  // No entry means that the code point maps to itself, which is what the initial value already
  // says.
  if (value == 0) return mapping;
  const std::u32string_view chars = detail::pooled(value);
  mapping.size = static_cast<std::uint8_t>(chars.size());
  for (std::size_t i = 0; i < chars.size() && i < 3; ++i) mapping.chars[i] = chars[i];
  return mapping;
}

}  // namespace

std::string_view unicode_version() { return tables::kUnicodeVersion; }

CodePointProperties properties(char32_t cp) {
  return {detail::range_value(tables::kPropertyStarts, tables::kPropertyValues,
                              tables::kPropertyStartsSize, cp)};
}

CaseMapping to_lower_full(char32_t cp) {
  if (cp < 0x80) {
    // The subtraction is unsigned, so characters below 'A' wrap to huge values and one comparison
    // tests both ends: '1' stays '1', while 'A' (0x41) becomes 0x61.
    return {{static_cast<char32_t>(cp - 'A' < 26 ? cp | 0x20 : cp), 0, 0}, 1};
  }
  return case_mapping(tables::kLowerKeys, tables::kLowerValues, tables::kLowerKeysSize, cp);
}

CaseMapping to_upper_full(char32_t cp) {
  if (cp < 0x80) {
    return {{static_cast<char32_t>(cp - 'a' < 26 ? cp & ~0x20u : cp), 0, 0}, 1};
  }
  return case_mapping(tables::kUpperKeys, tables::kUpperValues, tables::kUpperKeysSize, cp);
}

}  // namespace zelvo_project_detector::utils::unicode
