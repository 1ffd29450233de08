#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvo_project_detector::utils::uri {

/// What the host of a parsed URL is. A null host (`mailto:x`, `sc:/p`) is `None`. The empty host
/// is `Domain` for file URLs (`file:///p`) and `Opaque` for other schemes (`sc:///p`), the host
/// parser that produced it; both have an empty range.
enum class HostKind : std::uint8_t { None, Domain, Opaque, Ipv4, Ipv6 };

/// A parsed URL: its serialization (href) and the positions of its components in it.
/// `parse_url("https://u:pw@h:8080/p?q#f")`: href is the input, scheme() "https", username()
/// "u", password() "pw", host() "h", port 8080, path() "/p", query() "q", fragment() "f".
struct Url {
  std::string href;
  std::uint32_t scheme_end = 0;                        // index of the ':' that ends the scheme
  std::uint32_t username_start = 0, username_end = 0;  // empty range when there is none
  std::uint32_t password_start = 0, password_end = 0;  // empty range when there is none
  std::uint32_t host_start = 0, host_end = 0;   // serialized host ("[::1]" with brackets); empty
                                                // when none or empty
  std::optional<std::uint16_t> port;            // absent when none or the scheme's default
  std::uint32_t path_start = 0, path_end = 0;   // the URL path, or the opaque path text
  std::optional<std::uint32_t> query_start;     // index of '?'
  std::optional<std::uint32_t> fragment_start;  // index of '#'
  HostKind host_kind = HostKind::None;  // None: null host. The empty host of file:/// is Domain
                                        // with an empty range.
  bool opaque_path = false;

  /// The scheme, lowercase, without ':': "https".
  std::string_view scheme() const;
  /// The percent-encoded username, "" when there is none.
  std::string_view username() const;
  /// The percent-encoded password, "" when there is none.
  std::string_view password() const;
  /// The serialized host ("example.com", "10.0.0.1", "[::1]"), "" when none or empty.
  std::string_view host() const;
  /// The serialized path ("/a/b"), or the opaque path text ("x@y" of "mailto:x@y"); may be "".
  std::string_view path() const;
  /// The query without '?', "" when none.
  std::string_view query() const;
  /// The fragment without '#', "" when none.
  std::string_view fragment() const;
};

/// Longest input parse_url accepts: percent-encoding triples a byte at most, so every href
/// position still fits in 32 bits.
inline constexpr std::size_t kMaxUrlInput = std::size_t{1} << 30;

/// Parses `input` (UTF-8; ill-formed sequences count as U+FFFD) with the basic URL parser,
/// no base. nullopt when the input is not an absolute URL: parse_url("src/main") == nullopt,
/// and when it is longer than kMaxUrlInput bytes.
/// parse_url("HTTP://EXAMPLE.com:80/a/../b")->href == "http://example.com/b".
std::optional<Url> parse_url(std::string_view input);

}  // namespace zelvo_project_detector::utils::uri
