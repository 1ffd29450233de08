// libFuzzer target for the Unicode toolkit: a domain that converts to ASCII converts to itself
// again; Punycode that decodes encodes back to text that decodes the same; NFC is idempotent; and
// the code points of any input survive a Punycode round trip.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "utils/unicode/idna.h"
#include "utils/unicode/normalize.h"
#include "utils/unicode/punycode.h"
#include "utils/unicode/utf8.h"

namespace {

namespace unicode = zelvo_project_detector::utils::unicode;

void check(bool condition) {
  if (!condition) std::abort();
}

std::u32string widen(std::string_view ascii) { return std::u32string(ascii.begin(), ascii.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  std::string ascii;
  if (unicode::domain_to_ascii(input, ascii)) {
    for (const char c : ascii)
      check(static_cast<unsigned char>(c) < 0x80 && !(c >= 'A' && c <= 'Z'));
    std::string again;
    check(unicode::domain_to_ascii(ascii, again));
    check(again == ascii);
  }

  std::u32string text;
  for (std::size_t i = 0; i < input.size();) text.push_back(unicode::next_code_point(input, &i));

  std::u32string decoded;
  bool all_ascii = true;
  for (const char c : input) all_ascii = all_ascii && static_cast<unsigned char>(c) < 0x80;
  if (all_ascii && unicode::decode_punycode(widen(input), decoded)) {
    std::string encoded;
    check(unicode::encode_punycode(decoded, encoded));
    std::u32string redecoded;
    check(unicode::decode_punycode(widen(encoded), redecoded));
    check(redecoded == decoded);
  }

  std::string encoded;
  if (unicode::encode_punycode(text, encoded)) {
    std::u32string back;
    check(unicode::decode_punycode(widen(encoded), back));
    check(back == text);
  }

  std::u32string normalized = text;
  unicode::to_nfc(normalized);
  check(unicode::is_nfc(normalized));
  std::u32string twice = normalized;
  unicode::to_nfc(twice);
  check(twice == normalized);
  return 0;
}
