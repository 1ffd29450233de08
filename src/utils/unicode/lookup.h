#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "utils/unicode/tables.h"

// Lookups in the generated tables (tables.h explains their shapes).
namespace zelvo_project_detector::utils::unicode::detail {

/// The value of the range of a range table that holds `cp`.
inline std::uint32_t range_value(const char32_t* starts, const std::uint32_t* values,
                                 std::size_t size, char32_t cp) {
  const char32_t* after = std::upper_bound(starts, starts + size, cp);
  return values[after - starts - 1];
}

/// The value of `cp` in a keyed table, or `missing`.
template <typename Key, typename Value>
Value keyed_value(const Key* keys, const Value* values, std::size_t size, Key key, Value missing) {
  const Key* at = std::lower_bound(keys, keys + size, key);
  return at != keys + size && *at == key ? values[at - keys] : missing;
}

/// The pooled code points a packed mapping value names.
inline std::u32string_view pooled(std::uint32_t value) {
  return {tables::kMappingPool + (value >> 8), (value >> 3) & 0x1F};
}

}  // namespace zelvo_project_detector::utils::unicode::detail
