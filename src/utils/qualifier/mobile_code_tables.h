#pragma once

#include <cstdint>
#include <span>

namespace zelvo_project_detector::utils::qualifier {

/// The 234 mobile country codes in ascending order: 202, 204, 206, ..., 750.
std::span<const std::uint16_t> mobile_country_codes();

/// True when `mcc` is a mobile country code: is_listed_mcc(460) is true, is_listed_mcc(999)
/// false. 213 is listed even though no network code goes with it.
bool is_listed_mcc(std::uint32_t mcc);

/// True when network code `mnc` is valid with country code `mcc` (note: country code first,
/// unlike the public is_mnc): is_listed_mnc(460, 11) is true, is_listed_mnc(460, 4) false.
bool is_listed_mnc(std::uint32_t mcc, std::uint32_t mnc);

}  // namespace zelvo_project_detector::utils::qualifier
