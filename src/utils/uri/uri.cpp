#include "utils/uri/uri.h"

#include <cstring>
#include <utility>

#include "utils/path/path.h"
#include "utils/unicode/ascii.h"
#include "utils/unicode/utf8.h"
#include "utils/uri/url_check.h"

namespace zelvo_project_detector::utils::uri {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Bytes that a path component keeps as they are in a file URI; every other byte is encoded.
constexpr bool keeps_byte(unsigned char c) {
  if (c < 0x20 || c >= 0x7F) return false;
  switch (c) {
    case ' ':
    case '"':
    case '#':
    case '%':
    case '/':
    case '<':
    case '>':
    case '?':
    case '\\':
    case '`':
    case '{':
    case '}':
      return false;
    default:
      return true;
  }
}

struct KeptBytes {
  bool kept[256];
  constexpr KeptBytes() : kept() {
    for (int c = 0; c < 256; ++c) kept[c] = keeps_byte(static_cast<unsigned char>(c));
  }
};
constexpr KeptBytes kKept;

// The exact length of the text from_file_path builds for the absolute path `path`: "file://",
// then "/" and each component encoded, "." components left out ("/" alone when none is left).
std::size_t file_href_length(std::string_view path) {
  std::size_t length = 7;
  bool any = false;
  std::size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '/') {
      ++i;
      continue;
    }
    const std::size_t start = i;
    std::size_t encoded = 0;
    for (; i < path.size() && path[i] != '/'; ++i) {
      encoded += !kKept.kept[static_cast<unsigned char>(path[i])];
    }
    if (i - start == 1 && path[start] == '.') continue;
    length += 1 + (i - start) + 2 * encoded;
    any = true;
  }
  return any ? length : length + 1;
}

// "/c:" and "/c|" name the root of a drive: "/c:/".
void add_drive_letter_slash(std::string& path) {
  const std::size_t n = path.size();
  if (n >= 3 && unicode::is_ascii_alpha(path[n - 2]) &&
      (path[n - 1] == ':' || path[n - 1] == '|')) {
    path.push_back('/');
  }
}

// The local path a URL names: its percent-decoded path when it has no host (or localhost).
std::string file_system_path(const Url& url) {
  const std::string_view host = url.host();
  if (url.host_kind != HostKind::None && !host.empty() &&
      !(url.host_kind == HostKind::Domain && host == "localhost")) {
    return {};
  }
  const std::string_view path = url.path();
  if (url.opaque_path || path.empty() || path[0] != '/') return {};
  // Decode runs between percent signs at once; a "%" without two hex digits stays as it is.
  std::string result(path.size() + 1, '\0');
  char* out = result.data();
  std::size_t i = 0;
  while (i < path.size()) {
    const void* found = std::memchr(path.data() + i, '%', path.size() - i);
    const std::size_t percent =
        found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - path.data())
                         : path.size();
    std::memcpy(out, path.data() + i, percent - i);
    out += percent - i;
    i = percent;
    if (i == path.size()) break;
    const int hi = i + 2 < path.size() ? unicode::hex_value(path[i + 1]) : -1;
    const int lo = hi >= 0 ? unicode::hex_value(path[i + 2]) : -1;
    if (lo >= 0) {
      *out++ = static_cast<char>(hi * 16 + lo);
      i += 3;
    } else {
      *out++ = '%';
      i += 1;
    }
  }
  result.resize(static_cast<std::size_t>(out - result.data()));
  add_drive_letter_slash(result);
  return result;
}

const Url& fallback_url() {
  static const Url url = *parse_url("file://");
  return url;
}

}  // namespace

Uri::Uri(Url url) : url_(std::move(url)) {
#ifdef ZPD_DEV_CHECKS
  check_url_positions(url_);
#endif
  set_fs_path(file_system_path(url_));
}

Uri::Uri(Url url, std::string fs_path) : url_(std::move(url)) {
#ifdef ZPD_DEV_CHECKS
  check_url_positions(url_);
#endif
  set_fs_path(std::move(fs_path));
}

void Uri::set_fs_path(std::string bytes) {
  fs_path_ = std::move(bytes);
  if (!unicode::is_valid_utf8(fs_path_)) fs_path_text_ = unicode::to_valid_utf8(fs_path_);
}

Uri Uri::fallback() { return Uri(fallback_url()); }

Uri Uri::parse(std::string_view text) {
  if (auto url = parse_url(text)) return Uri(std::move(*url));
  return fallback();
}

Uri Uri::from_file_path(std::string_view path) {
  if (path.empty() || path[0] != '/') return parse(path);
  // Build the text directly: file:// and each component percent-encoded after a "/". Every byte
  // that is not kept is encoded (the percent sign too), so the file-system path is the
  // components joined, with no decoding needed.
  // Short paths are written into a stack buffer in one pass and copied out at their exact size;
  // a long one is measured first, and one whose text would pass the parser's input bound gives
  // the fallback, as that text would given to the parser.
  char stack_buffer[1024];
  std::string heap_buffer;
  const std::size_t worst = 7 + 1 + 3 * path.size();
  char* href_begin = stack_buffer;
  if (worst > sizeof stack_buffer) {
    const std::size_t length = file_href_length(path);
    if (length > kMaxUrlInput) return fallback();
    // A "." component is written ("/.") before it is dropped: room for that.
    heap_buffer.resize(length + 2);
    href_begin = heap_buffer.data();
  }
  std::string fs_path(path.size() + 2, '\0');
  char* const fs_begin = fs_path.data();
  char* href = href_begin + 7;
  char* fs = fs_begin;
  std::memcpy(href_begin, "file://", 7);
  const char* p = path.data();
  const char* const end = p + path.size();
  while (p < end) {
    while (p < end && *p == '/') ++p;
    if (p == end) break;
    const char* const start = p;
    char* const href_mark = href;
    *href++ = '/';
    for (; p < end && *p != '/'; ++p) {
      const auto byte = static_cast<unsigned char>(*p);
      if (kKept.kept[byte]) {
        *href++ = static_cast<char>(byte);
      } else {
        href[0] = '%';
        href[1] = kHex[byte >> 4];
        href[2] = kHex[byte & 0xF];
        href += 3;
      }
    }
    const auto length = static_cast<std::size_t>(p - start);
    if (length == 1 && *start == '.') {
      href = href_mark;  // "." components vanish
      continue;
    }
    *fs++ = '/';
    std::memcpy(fs, start, length);
    fs += length;
  }
  if (fs == fs_begin) {
    *href++ = '/';
    *fs++ = '/';
  }
  Url url;
  if (href_begin == stack_buffer) {
    url.href.assign(stack_buffer, static_cast<std::size_t>(href - href_begin));
  } else {
    heap_buffer.resize(static_cast<std::size_t>(href - href_begin));
    url.href = std::move(heap_buffer);
  }
  fs_path.resize(static_cast<std::size_t>(fs - fs_begin));
  url.scheme_end = 4;
  url.username_start = url.username_end = 7;
  url.password_start = url.password_end = 7;
  url.host_start = url.host_end = 7;
  url.host_kind = HostKind::Domain;
  url.path_start = 7;
  url.path_end = static_cast<std::uint32_t>(url.href.size());
  add_drive_letter_slash(fs_path);
  return Uri(std::move(url), std::move(fs_path));
}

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
