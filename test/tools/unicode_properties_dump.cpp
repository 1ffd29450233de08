// Prints the toolkit's view of every Unicode scalar value for
// test/js/unicode.test.mjs, which compares it with the JavaScript engine's: the
// tables' Unicode version on the first line, then one line per scalar value
// with something to report, "cp upper lower alphabetic" in hex, where upper and
// lower are the full case mappings (comma-separated code points, "=" when
// unchanged) and alphabetic is 0 or 1.
#include <cstdio>

#include "utils/unicode/properties.h"

namespace unicode = zelvo_project_detector::utils::unicode;

namespace {

void print_mapping(const unicode::CaseMapping &mapping, char32_t cp) {
  if (mapping.size == 1 && mapping.chars[0] == cp) {
    std::fputs(" =", stdout);
    return;
  }
  for (unsigned i = 0; i < mapping.size; ++i) {
    std::printf("%c%X", i == 0 ? ' ' : ',', static_cast<unsigned>(mapping.chars[i]));
  }
}

}  // namespace

int main() {
  const std::string_view version = unicode::unicode_version();
  std::printf("%.*s\n", static_cast<int>(version.size()), version.data());
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const unicode::CaseMapping upper = unicode::to_upper_full(cp);
    const unicode::CaseMapping lower = unicode::to_lower_full(cp);
    const bool alphabetic = unicode::is_alphabetic(cp);
    const bool unchanged =
        upper.size == 1 && upper.chars[0] == cp && lower.size == 1 && lower.chars[0] == cp;
    if (unchanged && !alphabetic) continue;
    std::printf("%X", static_cast<unsigned>(cp));
    print_mapping(upper, cp);
    print_mapping(lower, cp);
    std::printf(" %d\n", alphabetic ? 1 : 0);
  }
  return 0;
}
