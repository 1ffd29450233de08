#pragma once

#include <string>
#include <string_view>

// UTS #46 processing as the URL host parser uses it: non-transitional, with the joiner (ContextJ)
// and bidi rules, without STD3 rules, hyphen checks or DNS length limits.
namespace zelvo_project_detector::utils::unicode {

/// Appends the ASCII form of `domain` (well-formed UTF-8, already percent-decoded) to `out`:
/// mapping, NFC, the label checks, then each non-ASCII label as "xn--" plus its Punycode.
/// False when any check fails (`out` then unspecified past its old size). Time is O(n log n) in
/// the length of `domain`, with no limit on labels or length.
/// domain_to_ascii("B\u00FCcher.de") gives "xn--bcher-kva.de"; "xn--a" fails.
bool domain_to_ascii(std::string_view domain, std::string& out);

/// True when the label passes the joiner rules: each U+200C and U+200D follows a virama, and
/// each other U+200C sits between joining characters (left L or D, right R or D, transparent
/// ones skipped).
bool passes_joiner_rules(std::u32string_view label);

/// True when the label passes the six conditions of the bidi rule for labels of a domain that
/// holds right-to-left characters. The empty label passes.
bool passes_bidi_rule(std::u32string_view label);

}  // namespace zelvo_project_detector::utils::unicode
