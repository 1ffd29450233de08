#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "utils/uri/url.h"

namespace zelvo_project_detector::utils::uri::detail {

/// Runs the host parser on `input` (well-formed UTF-8, as it stands in the URL: still
/// percent-encoded) and appends the serialized host to `out`. `is_opaque` is true for
/// non-special schemes. Returns the kind of host, or nullopt (with `out` unspecified past its
/// old size) when the host is invalid: append_host(out, "EXAMPLE.com", false) appends
/// "example.com" and gives Domain; "0x7f.1" gives Ipv4 "127.0.0.1"; "a b" gives nullopt.
std::optional<HostKind> append_host(std::string& out, std::string_view input, bool is_opaque);

/// An IPv6 address as its eight 16-bit pieces, most significant first.
struct Ipv6Pieces {
  std::uint16_t pieces[8];
};

/// The IPv6 parser: the eight pieces of `input` (the text between the brackets), or nullopt.
/// parse_ipv6("::ffff:1.2.3.4") == {0, 0, 0, 0, 0, 0xffff, 0x102, 0x304}.
std::optional<Ipv6Pieces> parse_ipv6(std::string_view input);

/// Appends the IPv6 serializer's text (no brackets), with the longest run of two or more zero
/// pieces compressed to "::": {0x2001, 0xdb8, 0, 0, 0, 0, 0, 1} gives "2001:db8::1".
void append_ipv6(std::string& out, const Ipv6Pieces& address);

/// The ends-in-a-number checker on a non-empty ASCII domain: its last label (ignoring one
/// trailing dot) is all digits or "0x" plus hex digits. ends_in_a_number("a.0x") == true.
bool ends_in_a_number(std::string_view domain);

/// The IPv4 parser: the address, or nullopt. parse_ipv4("0x7f.1") == 0x7f000001.
std::optional<std::uint32_t> parse_ipv4(std::string_view input);

/// Appends the dotted-decimal IPv4 serializer's text: 0x7f000001 gives "127.0.0.1".
void append_ipv4(std::string& out, std::uint32_t address);

}  // namespace zelvo_project_detector::utils::uri::detail
