#pragma once

#include <cstddef>
#include <cstdint>

// The generated Unicode data (tables.cpp, written by tools/gen_unicode_tables.js). Range tables
// are sorted starts with one value per range, which holds up to the next start; keyed tables are
// sorted code points with one value each. Mapping values pack an offset into kMappingPool
// (bits 8 and up) and a length (bits 3 to 7); IDNA values keep their status in bits 0 to 2.
namespace zelvo_project_detector::utils::unicode::tables {

extern const char kUnicodeVersion[];

// Properties: canonical combining class (bits 0-7), bidi class (8-12), joining type (13-15),
// then one bit each for General_Category Mark, NFC_Quick_Check not Yes, ID_Start, ID_Continue,
// General_Category Zs and Alphabetic.
extern const char32_t kPropertyStarts[];
extern const std::uint32_t kPropertyValues[];
extern const std::size_t kPropertyStartsSize;

extern const char32_t kIdnaStarts[];
extern const std::uint32_t kIdnaValues[];
extern const std::size_t kIdnaStartsSize;

// Full canonical decompositions, and the primary composites by (first << 21 | second).
extern const char32_t kDecompositionKeys[];
extern const std::uint32_t kDecompositionValues[];
extern const std::size_t kDecompositionKeysSize;
extern const std::uint64_t kCompositionKeys[];
extern const char32_t kCompositionValues[];
extern const std::size_t kCompositionKeysSize;

// Full lower- and upper-case mappings of the code points that change.
extern const char32_t kLowerKeys[];
extern const std::uint32_t kLowerValues[];
extern const std::size_t kLowerKeysSize;
extern const char32_t kUpperKeys[];
extern const std::uint32_t kUpperValues[];
extern const std::size_t kUpperKeysSize;

extern const char32_t kMappingPool[];
extern const std::size_t kMappingPoolSize;

}  // namespace zelvo_project_detector::utils::unicode::tables
