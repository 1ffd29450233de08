#include "utils/uri/uri.h"

#include <utility>

#include "utils/path/path.h"
#include "utils/unicode/utf8.h"

namespace zelvo_project_detector::utils::uri {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Bytes that a path component keeps as they are in a file URI.
constexpr bool keeps_byte(unsigned char c) {
  if (c < 0x20 || c >= 0x7F) return false;
  switch (c) {
    case ' ': case '"': case '#': case '%': case '/': case '<': case '>':
    case '?': case '\\': case '`': case '{': case '}':
      return false;
    default:
      return true;
  }
}

int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_ascii_letter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// The local path a URL names: its percent-decoded path when it has no host (or localhost).
std::string file_system_path(const Url& url) {
  const std::string_view host = url.host();
  if (url.host_kind != HostKind::None && !host.empty() &&
      !(url.host_kind == HostKind::Domain && host == "localhost")) {
    return {};
  }
  const std::string_view path = url.path();
  if (url.opaque_path || path.empty() || path[0] != '/') return {};
  std::string result;
  result.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (c == '%' && i + 2 < path.size()) {
      const int hi = hex_value(static_cast<unsigned char>(path[i + 1]));
      const int lo = hex_value(static_cast<unsigned char>(path[i + 2]));
      if (hi >= 0 && lo >= 0) {
        result.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    result.push_back(static_cast<char>(c));
  }
  const std::size_t n = result.size();
  if (n >= 3 && is_ascii_letter(static_cast<unsigned char>(result[n - 2])) &&
      (result[n - 1] == ':' || result[n - 1] == '|')) {
    result.push_back('/');
  }
  return result;
}

const Url& fallback_url() {
  static const Url url = *parse_url("file://");
  return url;
}

}  // namespace

Uri::Uri(Url url) : url_(std::move(url)), fs_path_(file_system_path(url_)) {}

Uri Uri::fallback() { return Uri(fallback_url()); }

Uri Uri::parse(std::string_view text) {
  if (auto url = parse_url(text)) return Uri(std::move(*url));
  return fallback();
}

Uri Uri::from_file_path(std::string_view path) {
  if (path.empty() || path[0] != '/') return parse(path);
  // Build the text directly: file:// and each component percent-encoded after a "/".
  Url url;
  url.href.reserve(path.size() + 16);
  url.href.append("file://");
  url.scheme_end = 4;
  const auto after_host = static_cast<std::uint32_t>(url.href.size());
  url.username_start = url.username_end = after_host;
  url.password_start = url.password_end = after_host;
  url.host_start = url.host_end = after_host;
  url.host_kind = HostKind::Domain;
  url.path_start = after_host;
  for (const path::Component& c : path::components(path)) {
    if (c.kind == path::Component::Kind::Root) continue;
    url.href.push_back('/');
    for (const char ch : c.text) {
      const auto byte = static_cast<unsigned char>(ch);
      if (keeps_byte(byte)) {
        url.href.push_back(ch);
      } else {
        url.href.push_back('%');
        url.href.push_back(kHex[byte >> 4]);
        url.href.push_back(kHex[byte & 0xF]);
      }
    }
  }
  if (url.href.size() == after_host) url.href.push_back('/');
  url.path_end = static_cast<std::uint32_t>(url.href.size());
  return Uri(std::move(url));
}

std::string Uri::fs_path() const { return unicode::to_valid_utf8(fs_path_); }

std::string_view Uri::basename() const {
  const std::string_view p = path();
  if (p.empty() || p[0] != '/') return {};
  return p.substr(p.rfind('/') + 1);
}

Uri Uri::dirname() const {
  std::vector<path::Component> parts = path::components(fs_path_);
  if (parts.empty() || parts.back().kind == path::Component::Kind::Root) return fallback();
  parts.pop_back();
  const std::string parent = path::to_path(parts);
  if (parent.empty()) return fallback();
  return from_file_path(unicode::to_valid_utf8(parent));
}

bool Uri::is_equal(const Uri& other) const {
  if (fs_path_ == other.fs_path_) return true;
  if (path::components(fs_path_) == path::components(other.fs_path_)) return true;
  return href() == other.href();
}

}  // namespace zelvo_project_detector::utils::uri
