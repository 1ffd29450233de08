#include "utils/uri/url.h"

#include <array>
#include <cstring>

#include "utils/unicode/utf8.h"
#include "utils/uri/url_host.h"
#include "utils/uri/url_percent.h"

namespace zelvo_project_detector::utils::uri {
namespace {

using detail::append_host;
using detail::append_percent_encoded;
using detail::is_ascii_alpha;
using detail::is_ascii_digit;
using detail::to_ascii_lower;

struct SchemeInfo {
  bool special = false;
  bool file = false;
  std::int32_t default_port = -1;  // -1: none
};

SchemeInfo classify_scheme(std::string_view scheme) {
  switch (scheme.size()) {
    case 2:
      if (scheme == "ws") return {true, false, 80};
      break;
    case 3:
      if (scheme == "wss") return {true, false, 443};
      if (scheme == "ftp") return {true, false, 21};
      break;
    case 4:
      if (scheme == "http") return {true, false, 80};
      if (scheme == "file") return {true, true, -1};
      break;
    case 5:
      if (scheme == "https") return {true, false, 443};
      break;
    default:
      break;
  }
  return {};
}

// Bytes that end or split components, so that the states can skip runs of other bytes.
enum : std::uint8_t {
  kSlash = 1,
  kBackslash = 2,
  kQuestion = 4,
  kHash = 8,
  kAt = 16,
  kSchemeCodePoint = 32,  // ASCII alphanumeric, '+', '-', '.'
};

constexpr std::array<std::uint8_t, 256> make_delimiter_table() {
  std::array<std::uint8_t, 256> table{};
  table['/'] = kSlash;
  table['\\'] = kBackslash;
  table['?'] = kQuestion;
  table['#'] = kHash;
  table['@'] = kAt;
  for (int c = 0; c < 128; ++c) {
    if (is_ascii_alpha(static_cast<char>(c)) || is_ascii_digit(static_cast<char>(c)) || c == '+' ||
        c == '-' || c == '.') {
      table[c] |= kSchemeCodePoint;
    }
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kDelimiters = make_delimiter_table();

constexpr std::uint8_t delimiter(char c) { return kDelimiters[static_cast<std::uint8_t>(c)]; }

constexpr std::uint8_t kEncoded = 64;  // in the path percent-encode set

/// kDelimiters' '/', '\', '?', '#' bits plus kEncoded: what the path state looks at.
constexpr std::array<std::uint8_t, 256> make_path_bytes() {
  std::array<std::uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    table[b] = kDelimiters[b] & (kSlash | kBackslash | kQuestion | kHash);
    // '?' and '#' are in the set too, but end the path before they could be encoded.
    if ((detail::kPercentEncodeSets[b] & detail::kPathSet) && table[b] == 0) table[b] |= kEncoded;
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kPathBytes = make_path_bytes();

/// A Windows drive letter: an ASCII alpha, then ':' or '|'.
bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_percent_2e(std::string_view text, std::size_t at) {
  return text[at] == '%' && text[at + 1] == '2' && (text[at + 2] | 0x20) == 'e';
}

/// 1 for a single-dot URL path segment, 2 for a double-dot one, 0 otherwise.
int dot_segment(std::string_view segment) {
  switch (segment.size()) {
    case 1:
      return segment[0] == '.' ? 1 : 0;
    case 2:
      return segment[0] == '.' && segment[1] == '.' ? 2 : 0;
    case 3:
      return is_percent_2e(segment, 0) ? 1 : 0;
    case 4:
      return (segment[0] == '.' && is_percent_2e(segment, 1)) ||
                     (is_percent_2e(segment, 0) && segment[3] == '.')
                 ? 2
                 : 0;
    case 6:
      return is_percent_2e(segment, 0) && is_percent_2e(segment, 3) ? 2 : 0;
    default:
      return 0;
  }
}

/// The basic URL parser without base, encoding override, URL or state override. It writes the
/// serialization straight into url.href: each state appends its component as it goes, and
/// the path keeps its segments there ("/a/b"), so that shortening it is a truncation.
class Parser {
 public:
  Parser(std::string_view input, Url& url) : in_(input), url_(url), out_(url.href) {}

  bool run() {
    // scheme start state
    if (in_.empty() || !is_ascii_alpha(in_[0])) return false;  // no scheme state, no base
    std::size_t i = 1;
    // scheme state
    while (i < in_.size() && (delimiter(in_[i]) & kSchemeCodePoint)) ++i;
    if (i == in_.size() || in_[i] != ':') return false;  // no scheme state, no base
    out_.reserve(in_.size() + 16);
    out_.resize(i);
    for (std::size_t k = 0; k < i; ++k) out_[k] = to_ascii_lower(in_[k]);
    scheme_ = classify_scheme(out_);
    url_.scheme_end = static_cast<std::uint32_t>(i);
    out_.push_back(':');
    ++i;
    if (scheme_.file) return file_state(i);
    if (scheme_.special) {
      // special authority slashes state, then special authority ignore slashes state: any run
      // of '/' and '\' (even none) leads to the authority.
      while (i < in_.size() && (in_[i] == '/' || in_[i] == '\\')) ++i;
      return authority_state(i);
    }
    if (i < in_.size() && in_[i] == '/') {
      // path or authority state
      if (i + 1 < in_.size() && in_[i + 1] == '/') return authority_state(i + 2);
      set_no_authority();
      url_.path_start = position();
      path_state(i + 1);
      return true;
    }
    set_no_authority();
    opaque_path_state(i);
    return true;
  }

 private:
  std::uint32_t position() const { return static_cast<std::uint32_t>(out_.size()); }

  bool is_path_slash(char c) const { return c == '/' || (scheme_.special && c == '\\'); }

  void set_no_authority() {
    const std::uint32_t here = position();
    url_.username_start = url_.username_end = here;
    url_.password_start = url_.password_end = here;
    url_.host_start = url_.host_end = here;
  }

  // authority state, host state and port state, over the text up to the first '/', '?', '#'
  // (or '\' when special). Userinfo is everything before the last '@' in it.
  bool authority_state(std::size_t i) {
    out_.append("//");
    const std::uint8_t stop = kSlash | kQuestion | kHash | (scheme_.special ? kBackslash : 0);
    std::size_t end = i;
    std::size_t last_at = std::string_view::npos;
    for (; end < in_.size(); ++end) {
      const std::uint8_t kind = delimiter(in_[end]);
      if (kind & stop) break;
      if (kind & kAt) last_at = end;
    }
    url_.username_start = position();
    std::size_t host_begin = i;
    if (last_at != std::string_view::npos) {
      // Each '@' but the last belongs to the userinfo, encoded as %40; the first ':' splits
      // username from password.
      const std::string_view userinfo = in_.substr(i, last_at - i);
      const std::size_t colon = userinfo.find(':');
      append_percent_encoded(out_, userinfo.substr(0, colon), detail::kUserinfoSet);
      url_.username_end = url_.password_start = url_.password_end = position();
      if (colon != std::string_view::npos && colon + 1 < userinfo.size()) {
        out_.push_back(':');
        url_.password_start = position();
        append_percent_encoded(out_, userinfo.substr(colon + 1), detail::kUserinfoSet);
        url_.password_end = position();
      }
      if (url_.username_end != url_.username_start || url_.password_end != url_.password_start) {
        out_.push_back('@');
      }
      host_begin = last_at + 1;
      if (host_begin == end) return false;  // host-missing: credentials without a host
    } else {
      url_.username_end = url_.password_start = url_.password_end = position();
    }

    // host state: a ':' outside brackets starts the port.
    std::size_t colon = std::string_view::npos;
    bool inside_brackets = false;
    for (std::size_t k = host_begin; k < end; ++k) {
      const char c = in_[k];
      if (c == '[') {
        inside_brackets = true;
      } else if (c == ']') {
        inside_brackets = false;
      } else if (c == ':' && !inside_brackets) {
        colon = k;
        break;
      }
    }
    const std::size_t host_stop = colon == std::string_view::npos ? end : colon;
    if (host_stop == host_begin && (colon != std::string_view::npos || scheme_.special)) {
      return false;  // host-missing
    }
    url_.host_start = position();
    const std::optional<HostKind> kind =
        append_host(out_, in_.substr(host_begin, host_stop - host_begin), !scheme_.special);
    if (!kind) return false;
    url_.host_kind = *kind;
    url_.host_end = position();

    if (colon != std::string_view::npos) {
      // port state
      std::uint32_t port = 0;
      for (std::size_t k = colon + 1; k < end; ++k) {
        if (!is_ascii_digit(in_[k])) return false;  // port-invalid
        port = port * 10 + static_cast<std::uint32_t>(in_[k] - '0');
        if (port > 0xFFFF) return false;  // port-out-of-range
      }
      if (colon + 1 < end && static_cast<std::int32_t>(port) != scheme_.default_port) {
        url_.port = static_cast<std::uint16_t>(port);
        out_.push_back(':');
        char digits[5];
        int count = 0;
        do {
          digits[count++] = static_cast<char>('0' + port % 10);
          port /= 10;
        } while (port != 0);
        while (count > 0) out_.push_back(digits[--count]);
      }
    }
    path_start_state(end);
    return true;
  }

  // file state, file slash state and file host state. The host is never null.
  bool file_state(std::size_t i) {
    out_.append("//");
    set_no_authority();
    url_.host_kind = HostKind::Domain;
    auto is_slash = [&](std::size_t at) {
      return at < in_.size() && (in_[at] == '/' || in_[at] == '\\');
    };
    if (is_slash(i) && is_slash(i + 1)) {
      // file host state
      i += 2;
      std::size_t end = i;
      while (end < in_.size() &&
             !(delimiter(in_[end]) & (kSlash | kBackslash | kQuestion | kHash))) {
        ++end;
      }
      const std::string_view buffer = in_.substr(i, end - i);
      if (is_windows_drive_letter(buffer)) {
        // The drive letter is no host: it starts the path.
        url_.path_start = position();
        path_state(i);
        return true;
      }
      if (!buffer.empty()) {
        const std::optional<HostKind> kind = append_host(out_, buffer, false);
        if (!kind) return false;
        url_.host_kind = *kind;
        if (std::string_view(out_).substr(url_.host_start) == "localhost") {
          out_.resize(url_.host_start);
        }
        url_.host_end = position();
      }
      path_start_state(end);
      return true;
    }
    // file slash state, or the file state itself, without a second slash: the path follows.
    url_.path_start = position();
    path_state(is_slash(i) ? i + 1 : i);
    return true;
  }

  // path start state
  void path_start_state(std::size_t i) {
    url_.path_start = position();
    if (scheme_.special) {
      if (i < in_.size() && (in_[i] == '/' || in_[i] == '\\')) ++i;
      path_state(i);
      return;
    }
    if (i == in_.size()) {
      url_.path_end = position();
      return;
    }
    if (in_[i] == '?' || in_[i] == '#') {
      url_.path_end = position();
      if (in_[i] == '?') {
        query_state(i + 1);
      } else {
        fragment_state(i + 1);
      }
      return;
    }
    path_state(in_[i] == '/' ? i + 1 : i);
  }

  // path state: one segment per turn, from `i` to the next '/' ('\' when special), '?', '#'.
  void path_state(std::size_t i) {
    if (copy_plain_path(i)) return;
    const std::uint8_t stop = kSlash | kQuestion | kHash | (scheme_.special ? kBackslash : 0);
    for (;;) {
      const std::size_t segment = out_.size();
      out_.push_back('/');
      // Scan for the end of the segment and percent-encode in the same pass.
      std::size_t end = i;
      std::size_t run = i;
      for (; end < in_.size(); ++end) {
        const auto byte = static_cast<std::uint8_t>(in_[end]);
        const std::uint8_t kind = delimiter(in_[end]);
        if (kind & stop) break;
        if (detail::kPercentEncodeSets[byte] & detail::kPathSet) {
          out_.append(in_.data() + run, end - run);
          const char encoded[3] = {'%', detail::kUpperHex[byte >> 4],
                                   detail::kUpperHex[byte & 0xF]};
          out_.append(encoded, 3);
          run = end + 1;
        }
      }
      out_.append(in_.data() + run, end - run);
      const char c = end < in_.size() ? in_[end] : '\0';
      finish_segment(segment, is_path_slash(c));
      if (end == in_.size()) break;
      if (is_path_slash(c)) {
        i = end + 1;
        continue;
      }
      finish_path();
      if (c == '?') {
        query_state(end + 1);
      } else {
        fragment_state(end + 1);
      }
      return;
    }
    finish_path();
  }

  // The path state's result when the path text up to '?', '#' or the end needs no change: no
  // byte to encode, no '\' separator, no segment that might be a dot segment or drive letter.
  // Then it is copied in one go and the query or fragment follows; false leaves `out_` as is.
  bool copy_plain_path(std::size_t i) {
    const char* data = in_.data();
    const std::size_t size = in_.size();
    const std::uint8_t separators = kSlash | kQuestion | kHash | (scheme_.special ? kBackslash : 0);
    std::size_t segment = i;
    std::size_t k = i;
    for (;; ++k) {
      const std::uint8_t kind =
          k < size ? kPathBytes[static_cast<std::uint8_t>(data[k])] : std::uint8_t{kHash};
      if (kind & kEncoded) return false;
      if ((kind & separators) == 0) continue;
      if (kind & kBackslash) return false;
      const std::size_t length = k - segment;
      if (length != 0 && length <= 6 && (data[segment] == '.' || data[segment] == '%'))
        return false;
      if (scheme_.file && segment == i && length == 2) return false;
      if (kind & (kQuestion | kHash)) break;
      segment = k + 1;
    }
    out_.push_back('/');
    out_.append(data + i, k - i);
    finish_path();
    if (k < size) {
      if (data[k] == '?') {
        query_state(k + 1);
      } else {
        fragment_state(k + 1);
      }
    }
    return true;
  }

  // The end of a segment in the path state: dot segments and the drive letter quirk.
  void finish_segment(std::size_t segment, bool at_slash) {
    const std::string_view text(out_.data() + segment + 1, out_.size() - segment - 1);
    const int dots = dot_segment(text);
    if (dots != 0) {
      out_.resize(segment);
      if (dots == 2) shorten_path();
      // "/a/.." and "/a/." keep an empty last segment: "/".
      if (!at_slash) out_.push_back('/');
    } else if (scheme_.file && segment == url_.path_start && is_windows_drive_letter(text)) {
      out_[segment + 2] = ':';
    }
  }

  // shorten a URL's path: drop its last segment, but keep a file URL's lone drive letter.
  void shorten_path() {
    const std::size_t length = out_.size() - url_.path_start;
    if (length == 0) return;
    if (scheme_.file && length == 3 && is_ascii_alpha(out_[url_.path_start + 1]) &&
        out_[url_.path_start + 2] == ':') {
      return;
    }
    out_.resize(out_.rfind('/'));
  }

  void finish_path() {
    // Without a host, a path that starts with an empty segment would read back as a host:
    // "sc:/.//p" serializes as such, not as "sc://p".
    if (url_.host_kind == HostKind::None && out_.size() - url_.path_start >= 2 &&
        out_[url_.path_start + 1] == '/') {
      out_.insert(url_.path_start, "/.");
      url_.path_start += 2;
    }
    url_.path_end = position();
  }

  // opaque path state
  void opaque_path_state(std::size_t i) {
    url_.opaque_path = true;
    url_.path_start = position();
    std::size_t end = i;
    while (end < in_.size() && !(delimiter(in_[end]) & (kQuestion | kHash))) ++end;
    append_percent_encoded(out_, in_.substr(i, end - i), detail::kC0ControlSet);
    // A space right before '?' or '#' is encoded, so that the path does not end in a space.
    if (end < in_.size() && end > i && in_[end - 1] == ' ') {
      out_.pop_back();
      out_.append("%20");
    }
    url_.path_end = position();
    if (end == in_.size()) return;
    if (in_[end] == '?') {
      query_state(end + 1);
    } else {
      fragment_state(end + 1);
    }
  }

  // query state
  void query_state(std::size_t i) {
    url_.query_start = position();
    out_.push_back('?');
    const std::size_t hash = in_.find('#', i);
    const std::size_t end = hash == std::string_view::npos ? in_.size() : hash;
    append_percent_encoded(out_, in_.substr(i, end - i),
                           scheme_.special ? detail::kSpecialQuerySet : detail::kQuerySet);
    if (hash != std::string_view::npos) fragment_state(hash + 1);
  }

  // fragment state
  void fragment_state(std::size_t i) {
    url_.fragment_start = position();
    out_.push_back('#');
    append_percent_encoded(out_, in_.substr(i), detail::kFragmentSet);
  }

  std::string_view in_;
  Url& url_;
  std::string& out_;
  SchemeInfo scheme_;
};

std::string_view slice(const std::string& href, std::uint32_t start, std::uint32_t end) {
  return std::string_view(href.data() + start, end - start);
}

}  // namespace

std::string_view Url::scheme() const { return slice(href, 0, scheme_end); }
std::string_view Url::username() const { return slice(href, username_start, username_end); }
std::string_view Url::password() const { return slice(href, password_start, password_end); }
std::string_view Url::host() const { return slice(href, host_start, host_end); }
std::string_view Url::path() const { return slice(href, path_start, path_end); }

std::string_view Url::query() const {
  if (!query_start) return {};
  const auto end = fragment_start ? *fragment_start : static_cast<std::uint32_t>(href.size());
  return slice(href, *query_start + 1, end);
}

std::string_view Url::fragment() const {
  if (!fragment_start) return {};
  return slice(href, *fragment_start + 1, static_cast<std::uint32_t>(href.size()));
}

std::optional<Url> parse_url(std::string_view input) {
  if (input.size() > kMaxUrlInput) return std::nullopt;
  // Remove leading and trailing C0 control or space.
  std::size_t begin = 0;
  std::size_t end = input.size();
  while (begin < end && static_cast<unsigned char>(input[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
  std::string_view text = input.substr(begin, end - begin);

  // Most input is ASCII without control bytes: look for a byte below 0x0E (a tab or newline
  // could be one) or above 0x7F eight at a time, and only then look closer.
  std::size_t clean = 0;
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  for (; clean + 8 <= text.size(); clean += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + clean, 8);
    if (((word - kOnes * 0x0E) | word) & (kOnes * 0x80)) break;
  }
  unsigned high_bits = 0;
  bool tab_or_newline = false;
  for (std::size_t k = clean; k < text.size(); ++k) {
    const auto byte = static_cast<unsigned char>(text[k]);
    high_bits |= byte;
    tab_or_newline |= (byte == '\t') | (byte == '\n') | (byte == '\r');
  }
  // Remove all ASCII tab or newline.
  std::string without_tabs;
  if (tab_or_newline) {
    without_tabs.reserve(text.size());
    for (char c : text) {
      if (c != '\t' && c != '\n' && c != '\r') without_tabs.push_back(c);
    }
    text = without_tabs;
  }
  std::string well_formed;
  if ((high_bits & 0x80) != 0 && !unicode::is_valid_utf8(text)) {
    well_formed = unicode::to_valid_utf8(text);
    text = well_formed;
  }

  std::optional<Url> url(std::in_place);
  if (!Parser(text, *url).run()) return std::nullopt;
  return url;
}

}  // namespace zelvo_project_detector::utils::uri
