#pragma once

#include <span>
#include <string_view>

namespace zelvo_project_detector::utils::qualifier {

/// The 249 officially assigned ISO 3166-1 alpha-2 region codes in capital letters, in the order
/// of their English short names: "AF", "AX", "AL", ..., "ZW". User-assigned codes such as XK
/// are not in it.
std::span<const std::string_view> region_codes();

/// True when `first` `second` is a listed code as written: ('C', 'N') yes, ('c', 'n') no.
bool is_listed_region_code(char first, char second);

}  // namespace zelvo_project_detector::utils::qualifier
