// libFuzzer target for parse_url: every URL that parses serializes to printable ASCII with
// ordered, in-range component positions, and parsing its href again gives the same URL.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "utils/uri/url.h"

namespace {

using zelvo_project_detector::utils::uri::HostKind;
using zelvo_project_detector::utils::uri::parse_url;
using zelvo_project_detector::utils::uri::Url;

void check(bool condition) {
  if (!condition) std::abort();
}

void check_positions(const Url& url) {
  const std::string_view href = url.href;
  const auto size = static_cast<std::uint32_t>(href.size());
  for (char c : href) check(c >= 0x20 && c < 0x7F);
  check(url.scheme_end > 0 && url.scheme_end < size && href[url.scheme_end] == ':');
  for (char c : url.scheme()) check(!(c >= 'A' && c <= 'Z'));
  check(url.username_start == url.scheme_end + (url.host_kind == HostKind::None ? 1 : 3));
  check(url.username_start <= url.username_end && url.username_end <= url.password_start);
  check(url.password_start <= url.password_end && url.password_end <= url.host_start);
  check(url.host_start <= url.host_end && url.host_end <= url.path_start);
  check(url.path_start <= url.path_end && url.path_end <= size);
  const std::uint32_t after_path =
      url.query_start ? *url.query_start : (url.fragment_start ? *url.fragment_start : size);
  check(url.path_end == after_path);
  if (url.query_start) check(href[*url.query_start] == '?');
  if (url.fragment_start) {
    check(href[*url.fragment_start] == '#');
    check(*url.fragment_start >= (url.query_start ? *url.query_start + 1 : url.path_end));
  }
  if (url.host_kind == HostKind::None) {
    check(url.host().empty() && url.username().empty() && url.password().empty() && !url.port);
  } else {
    check(href.substr(url.scheme_end + 1, 2) == "//");
  }
  if (url.host_kind == HostKind::Ipv6) check(url.host().front() == '[' && url.host().back() == ']');
  if (url.opaque_path) check(url.host_kind == HostKind::None);
  if (!url.opaque_path && !url.path().empty()) check(url.path().front() == '/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::optional<Url> url = parse_url(input);
  if (!url) return 0;
  check_positions(*url);
  const std::optional<Url> again = parse_url(url->href);
  check(again.has_value());
  check(again->href == url->href);
  check(again->scheme() == url->scheme() && again->username() == url->username());
  check(again->password() == url->password() && again->host() == url->host());
  check(again->port == url->port && again->path() == url->path());
  check(again->query_start == url->query_start && again->query() == url->query());
  check(again->fragment_start == url->fragment_start && again->fragment() == url->fragment());
  check(again->host_kind == url->host_kind && again->opaque_path == url->opaque_path);
  return 0;
}
