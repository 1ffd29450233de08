// Fuzzes the Uri value: parsing, building from a file path, the file-system path, dirname,
// basename and equality. Checks invariants, not only crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "utils/path/path.h"
#include "utils/unicode/utf8.h"
#include "utils/uri/uri.h"
#include "utils/uri/url_check.h"

using zelvo_project_detector::utils::path::components;
using zelvo_project_detector::utils::path::to_path;
using zelvo_project_detector::utils::unicode::is_valid_utf8;
using zelvo_project_detector::utils::uri::check_url_positions;
using zelvo_project_detector::utils::uri::parse_url;
using zelvo_project_detector::utils::uri::Uri;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void check_value(const Uri& uri) {
  check_url_positions(uri.url());
  const std::string& bytes = uri.fs_path_bytes();
  check(bytes.empty() || bytes[0] == '/');
  check(is_valid_utf8(uri.fs_path()));
  check(uri.is_equal(uri));
  const std::string_view base = uri.basename();
  check(base.find('/') == std::string_view::npos);
  const Uri parent = uri.dirname();
  check_url_positions(parent.url());
  check(parent.fs_path_bytes().empty() || parent.fs_path_bytes()[0] == '/');
  // The text of every Uri is a URL that parses again.
  check(parse_url(uri.href()).has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  check_value(Uri::parse(input));
  const Uri file = Uri::from_file_path(input);
  check_value(file);
  if (!input.empty() && input[0] == '/') {
    // A path's file URI keeps its components (".." included) and decodes back to them.
    std::string expected = to_path(components(input));
    const std::size_t n = expected.size();
    if (n >= 3 && ((expected[n - 2] | 0x20) >= 'a' && (expected[n - 2] | 0x20) <= 'z') &&
        (expected[n - 1] == ':' || expected[n - 1] == '|')) {
      expected.push_back('/');
    }
    check(file.fs_path_bytes() == expected);
    check(file.scheme() == "file" && file.host().empty() && file.query().empty());
  }
  return 0;
}
