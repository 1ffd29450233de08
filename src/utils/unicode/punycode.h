#pragma once

#include <string>
#include <string_view>

// Punycode (the Bootstring parameters of IDNA), with the overflow checks of its definition.
// Both directions take time O(n log n) in the length of the label, however its code points are
// spread.
namespace zelvo_project_detector::utils::unicode {

/// Decodes `encoded` (the label after its "xn--" prefix: ASCII letters of either case, digits
/// and hyphens) and appends the code points to `out`. False on an invalid digit, a truncated
/// number, an overflow or a result that is not a scalar value; `out` is then unspecified.
/// decode_punycode(U"mnchen-3ya") gives U"m\u00FCnchen".
bool decode_punycode(std::u32string_view encoded, std::u32string& out);

/// Appends the Punycode of `label` (scalar values) to `out`, without the "xn--" prefix; false
/// when a delta overflows. encode_punycode(U"m\u00FCnchen") gives "mnchen-3ya".
bool encode_punycode(std::u32string_view label, std::string& out);

}  // namespace zelvo_project_detector::utils::unicode
