#pragma once

#include <span>
#include <string_view>

namespace zelvo_project_detector::utils::qualifier {

/// The 183 two-letter ISO 639-1 language codes, each with a capital first and a small second
/// letter, in alphabetical order: "Aa", "Ab", "Ae", ..., "Zh", "Zu". "Bh" and "Sh" are not in it.
std::span<const std::string_view> language_codes();

/// True when the normalised code `upper` `lower` is listed: is_listed_language_code('Z', 'h')
/// is true, is_listed_language_code('z', 'h') is false (the caller normalises the case).
bool is_listed_language_code(char upper, char lower);

}  // namespace zelvo_project_detector::utils::qualifier
