// libFuzzer target for parse_url: every URL that parses serializes to printable ASCII with
// ordered, in-range component positions, and parsing its href again gives the same URL.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "utils/uri/url.h"
#include "utils/uri/url_check.h"

namespace {

using zelvo_project_detector::utils::uri::check_url_positions;
using zelvo_project_detector::utils::uri::parse_url;
using zelvo_project_detector::utils::uri::Url;

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::optional<Url> url = parse_url(input);
  if (!url) return 0;
  check_url_positions(*url);
  const std::optional<Url> again = parse_url(url->href);
  check(again.has_value());
  check_url_positions(*again);
  check(again->href == url->href);
  check(again->scheme() == url->scheme() && again->username() == url->username());
  check(again->password() == url->password() && again->host() == url->host());
  check(again->port == url->port && again->path() == url->path());
  check(again->query_start == url->query_start && again->query() == url->query());
  check(again->fragment_start == url->fragment_start && again->fragment() == url->fragment());
  check(again->host_kind == url->host_kind && again->opaque_path == url->opaque_path);
  return 0;
}
