/*
 * Tests the component offsets of a parsed URL against its href and reports the first rule broken.
 * The checks run from coarse to fine: length and character range, then scheme, then the ordering
 * of offsets, then the separators and host rules. That order matters, because the accessors and
 * index reads further down rely on bounds that earlier checks have proved. The aborting wrapper
 * turns a reported fault into a message on stderr and stops the process; with no fault it does
 * nothing.
 */
#include "utils/uri/url_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace zelvo_project_detector::utils::uri {

const char *url_position_fault(const Url &url) {
  const std::string_view href = url.href;
  if (href.size() > UINT32_MAX) return "href longer than 32-bit positions reach";
  const auto size = static_cast<std::uint32_t>(href.size());
  for (const char c : href) {
    if (c < 0x20 || c >= 0x7F) return "href is not printable ASCII";
  }
  if (url.scheme_end == 0 || url.scheme_end >= size || href[url.scheme_end] != ':') {
    return "scheme does not end at a ':'";
  }
  for (const char c : url.scheme()) {
    if (c >= 'A' && c <= 'Z') return "scheme is not lower case";
  }
  if (url.username_start != url.scheme_end + (url.host_kind == HostKind::None ? 1 : 3)) {
    return "username does not start after the scheme";
  }
  if (url.username_start > url.username_end || url.username_end > url.password_start ||
      url.password_start > url.password_end || url.password_end > url.host_start ||
      url.host_start > url.host_end || url.host_end > url.path_start ||
      url.path_start > url.path_end || url.path_end > size) {
    return "components out of order or past the end";
  }
  const std::uint32_t after_path =
      url.query_start ? *url.query_start : (url.fragment_start ? *url.fragment_start : size);
  if (url.path_end != after_path) return "path does not end where the query or fragment begins";
  if (url.query_start && (*url.query_start >= size || href[*url.query_start] != '?')) {
    return "query does not begin with '?'";
  }
  if (url.fragment_start) {
    if (*url.fragment_start >= size || href[*url.fragment_start] != '#') {
      return "fragment does not begin with '#'";
    }
    // An empty query still occupies its '?', so the fragment may start at query_start + 1 at the
    // earliest.
    if (*url.fragment_start < (url.query_start ? *url.query_start + 1 : url.path_end)) {
      return "fragment begins before the query ends";
    }
  }
  // The scheme check left scheme_end below the size, so the substr in the other branch starts
  // inside the href or at its end and cannot throw.
  if (url.host_kind == HostKind::None) {
    if (!url.host().empty() || !url.username().empty() || !url.password().empty() || url.port) {
      return "URL without a host has a host, credentials or a port";
    }
  } else if (href.substr(url.scheme_end + 1, 2) != "//") {
    return "URL with a host lacks \"//\"";
  }
  if (url.host_kind == HostKind::Ipv6 &&
      (url.host().size() < 2 || url.host().front() != '[' || url.host().back() != ']')) {
    return "IPv6 host is not bracketed";
  }
  if (url.opaque_path && url.host_kind != HostKind::None) return "opaque path with a host";
  if (!url.opaque_path && !url.path().empty() && url.path().front() != '/') {
    return "path does not begin with '/'";
  }
  return nullptr;
}

void check_url_positions(const Url &url) {
  const char *fault = url_position_fault(url);
  if (fault == nullptr) return;
  std::fprintf(stderr, "URL position check failed: %s: %.200s\n", fault, url.href.c_str());
  std::abort();
}

}  // namespace zelvo_project_detector::utils::uri
