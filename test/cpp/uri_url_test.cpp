// parse_url: component positions, host kinds, input clean-up, and the cases the shared
// conformance data (absent for most checkouts) would otherwise be the only guard of.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "exact_buffer.h"
#include "utils/uri/uri.h"
#include "utils/uri/url.h"
#include "utils/uri/url_check.h"

namespace {

using zelvo_project_detector::utils::uri::HostKind;
using zelvo_project_detector::utils::uri::kMaxUrlInput;
using zelvo_project_detector::utils::uri::parse_url;
using zelvo_project_detector::utils::uri::Uri;
using zelvo_project_detector::utils::uri::Url;
using zelvo_project_detector::utils::uri::url_position_fault;

/// parse_url on a heap copy of exactly the input's size, so sanitizers see over-reads.
std::optional<Url> parse_exact(std::string_view input) {
  // The copy dies when this returns while the callers go on reading the Url, so the result has to
  // own its text rather than point into the input.
  const zpd_test::ExactBuffer copy(input);
  return parse_url(copy.view());
}

/// Positions are in order and inside href, and href parses back to itself.
void expect_consistent(const Url& url) {
  // EXPECT rather than ASSERT: a position fault is reported by its rule text, and the round trip
  // below still runs.
  EXPECT_EQ(url_position_fault(url), nullptr) << url.href;
  const std::optional<Url> again = parse_exact(url.href);
  // ASSERT leaves only this helper, not the test that called it, so the caller's loop goes on with
  // its next row.
  ASSERT_TRUE(again) << url.href;
  EXPECT_EQ(again->href, url.href);
}

// One input with its expected parts in serialized form: credentials stay percent-encoded and an
// IPv6 host keeps its brackets. An empty username or password stands for both "absent" and
// "present but empty".
struct Case {
  std::string_view input;
  std::string_view href;
  std::string_view username, password, host;
  std::optional<std::uint16_t> port;
  std::string_view path;
  std::optional<std::string_view> query, fragment;  // nullopt: absent
  HostKind host_kind;
  bool opaque_path;
};

TEST(UrlTest, ComponentsAndPositions) {
  using std::nullopt;
  const Case cases[] = {
      {"https://u:pw@h:8080/p?q=1#f", "https://u:pw@h:8080/p?q=1#f", "u", "pw", "h", 8080, "/p",
       "q=1", "f", HostKind::Domain, false},
      // The default port is dropped; an empty query and fragment are kept.
      {"HTTP://Ex.COM:80/?#", "http://ex.com/?#", "", "", "ex.com", nullopt, "/", "", "",
       HostKind::Domain, false},
      {"http://h", "http://h/", "", "", "h", nullopt, "/", nullopt, nullopt, HostKind::Domain,
       false},
      {"sc://:pw@h:0", "sc://:pw@h:0", "", "pw", "h", 0, "", nullopt, nullopt, HostKind::Opaque,
       false},
      {"sc://u:@h/x", "sc://u@h/x", "u", "", "h", nullopt, "/x", nullopt, nullopt, HostKind::Opaque,
       false},
      // Only the last '@' ends the userinfo; the first ':' splits it.
      {"http://a@b:c:d@h/", "http://a%40b:c%3Ad@h/", "a%40b", "c%3Ad", "h", nullopt, "/", nullopt,
       nullopt, HostKind::Domain, false},
      {"http://@h/", "http://h/", "", "", "h", nullopt, "/", nullopt, nullopt, HostKind::Domain,
       false},
      {"mailto:x@y?s", "mailto:x@y?s", "", "", "", nullopt, "x@y", "s", nullopt, HostKind::None,
       true},
      {"sc: a ?b", "sc: a%20?b", "", "", "", nullopt, " a%20", "b", nullopt, HostKind::None, true},
      {"sc:", "sc:", "", "", "", nullopt, "", nullopt, nullopt, HostKind::None, true},
      {"sc:/a/../b", "sc:/b", "", "", "", nullopt, "/b", nullopt, nullopt, HostKind::None, false},
      // Without a host, a leading empty segment is kept apart from the scheme by "/.".
      {"sc:/.//p", "sc:/.//p", "", "", "", nullopt, "//p", nullopt, nullopt, HostKind::None, false},
      {"sc:/a/..//p#f", "sc:/.//p#f", "", "", "", nullopt, "//p", nullopt, "f", HostKind::None,
       false},
      {"sc://", "sc://", "", "", "", nullopt, "", nullopt, nullopt, HostKind::Opaque, false},
      {"sc://?q", "sc://?q", "", "", "", nullopt, "", "q", nullopt, HostKind::Opaque, false},
      {"sc://H%41/a\\b", "sc://H%41/a\\b", "", "", "H%41", nullopt, "/a\\b", nullopt, nullopt,
       HostKind::Opaque, false},
      {"file:///C|/x", "file:///C:/x", "", "", "", nullopt, "/C:/x", nullopt, nullopt,
       HostKind::Domain, false},
      {"file://C:/a/../..", "file:///C:/", "", "", "", nullopt, "/C:/", nullopt, nullopt,
       HostKind::Domain, false},
      {"file://LOCALHOST/x", "file:///x", "", "", "", nullopt, "/x", nullopt, nullopt,
       HostKind::Domain, false},
      {"file:x?y", "file:///x?y", "", "", "", nullopt, "/x", "y", nullopt, HostKind::Domain, false},
      {"file://h%2Eorg\\x", "file://h.org/x", "", "", "h.org", nullopt, "/x", nullopt, nullopt,
       HostKind::Domain, false},
      {"http://[0:0::1]:8080/", "http://[::1]:8080/", "", "", "[::1]", 8080, "/", nullopt, nullopt,
       HostKind::Ipv6, false},
      {"sc://[::ffff:1.2.3.4]", "sc://[::ffff:102:304]", "", "", "[::ffff:102:304]", nullopt, "",
       nullopt, nullopt, HostKind::Ipv6, false},
      {"http://0x7f.1/", "http://127.0.0.1/", "", "", "127.0.0.1", nullopt, "/", nullopt, nullopt,
       HostKind::Ipv4, false},
      {"ws://a/%2e/b/.%2E/c", "ws://a/c", "", "", "a", nullopt, "/c", nullopt, nullopt,
       HostKind::Domain, false},
      {"http://a/b/c/..", "http://a/b/", "", "", "a", nullopt, "/b/", nullopt, nullopt,
       HostKind::Domain, false},
  };
  for (const Case& c : cases) {
    // Names the row in each failure of this iteration, including those raised inside
    // expect_consistent.
    SCOPED_TRACE(std::string(c.input));
    const std::optional<Url> url = parse_exact(c.input);
    // Stops the test here, since the lines below dereference the optional.
    ASSERT_TRUE(url);
    EXPECT_EQ(url->href, c.href);
    EXPECT_EQ(url->username(), c.username);
    EXPECT_EQ(url->password(), c.password);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->query_start.has_value(), c.query.has_value());
    EXPECT_EQ(url->query(), c.query.value_or(""));
    EXPECT_EQ(url->fragment_start.has_value(), c.fragment.has_value());
    EXPECT_EQ(url->fragment(), c.fragment.value_or(""));
    EXPECT_EQ(url->host_kind, c.host_kind);
    EXPECT_EQ(url->opaque_path, c.opaque_path);
    expect_consistent(*url);
  }
}

TEST(UrlTest, EmptyComponentsSitWhereTheyWouldBe) {
  const std::optional<Url> url = parse_exact("http://h/p");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme(), "http");
  EXPECT_EQ(url->username_start, 7u);  // after "http://"
  EXPECT_EQ(url->password_start, 7u);
  EXPECT_EQ(url->host_start, 7u);
  const std::optional<Url> opaque = parse_exact("urn:isbn:1");
  ASSERT_TRUE(opaque);
  EXPECT_EQ(opaque->host_start, 4u);
  EXPECT_EQ(opaque->path_start, 4u);
}

// Tabs and line breaks vanish wherever they stand, while spaces and C0 controls are trimmed only
// at the ends; inside the path they are encoded. DEL (0x7F) is not trimmed, even at the end.
// Ill-formed UTF-8 becomes U+FFFD, written %EF%BF%BD, and the cut-off sequence E2 82 gives one
// replacement, not two.
TEST(UrlTest, InputCleanUpAndIllFormedUtf8) {
  const struct {
    // Inputs holding a NUL are built with an explicit length, because a string_view made from a
    // plain literal would stop at it.
    std::string_view input;
    std::string_view href;
  } cases[] = {
      {"\x01 ht\ttp://a\n.b/c\r \x1F", "http://a.b/c"},
      {"http://a/ b\x7F", "http://a/%20b%7F"},
      {std::string_view("http://a/\0b", 11), "http://a/%00b"},
      {std::string_view("sc:\0", 4), "sc:"},  // NUL is a C0 control: trimmed at the end
      {"http://a/\xFF?\xC3", "http://a/%EF%BF%BD?%EF%BF%BD"},
      {"http://a/#\xE2\x82", "http://a/#%EF%BF%BD"},
      {"http://a/\xF0\x9F\x98\x80", "http://a/%F0%9F%98%80"},
      {"sc://h\xC3\xA9/", "sc://h%C3%A9/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.input));
    const std::optional<Url> url = parse_exact(c.input);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->href, c.href);
    expect_consistent(*url);
  }
}

// The order of steps matters: percent-decoding, then IDNA mapping, then the check for forbidden
// characters. "a%25b" decodes to "a%b" and fails on the '%', and a fullwidth '#' is caught only
// because the check sees the mapped text.
TEST(UrlTest, DomainsGoThroughIdnaWhenNotAsciiOrWithPunycode) {
  const struct {
    std::string_view input;
    // nullopt: the whole URL must be rejected, not just parsed with an empty host.
    std::optional<std::string_view> host;
  } cases[] = {
      {"http://fa\xC3\x9F.DE/", "xn--fa-hia.de"},  // nontransitional: ß stays
      {"http://%C3%BC.de/", "xn--tda.de"},         // percent-decoded before IDNA
      {"http://Ab--C.De/", "ab--c.de"},            // ASCII without "xn--" is only lowercased
      {"http://XN--ZCA.de/", "xn--zca.de"},        // Punycode decoded, checked, encoded again
      {"http://xn--a/", std::nullopt},             // Punycode that does not decode
      {"http://a.xN--1ug/", std::nullopt},         // decodes to a lone U+200D
      {"http://\xE2\x98\x95.example/", "xn--53h.example"},
      {"http://\xEF\xBC\xA1.com/", "a.com"},  // fullwidth A maps to ASCII
      // Mappings newer than an older ICU's tables: capital sharp s, a Mongolian separator.
      {"http://\xE1\xBA\x9E.com/", "xn--zca.com"},
      {"http://a\xE1\xA0\x8E"
       "b/",
       "ab"},
      {"http://\xE1\xA0\x8E/", std::nullopt},  // nothing left
      {"http://%FF/", std::nullopt},           // not UTF-8 once decoded
      {"http://a\xEF\xBC\x83"
       "b/",
       std::nullopt},  // fullwidth '#' maps to a forbidden one
      {"http://a%25b/", std::nullopt},
      {"http://\xC2\xAD/", std::nullopt},  // soft hyphen is ignored: empty domain
      {"http://xn--tešla/", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.input));
    const std::optional<Url> url = parse_exact(c.input);
    // Both must succeed or both fail, which makes the two dereferences below valid. An input that
    // parsed against expectation prints its href.
    ASSERT_EQ(url.has_value(), c.host.has_value()) << (url ? url->href : "");
    if (url) {
      EXPECT_EQ(url->host(), *c.host);
      EXPECT_EQ(url->host_kind, HostKind::Domain);
    }
  }
}

// The last number of an IPv4 host fills all bytes that remain: in "1.2.65535" it covers two,
// 0xFFFF, giving 255.255, and 65536 no longer fits. A leading 0 means octal (0300 is 192), so "09"
// fails, yet it still counts as a number and can't fall back to a domain. In IPv6 the longest run
// of zero pieces becomes "::", and the first one when two are equally long.
TEST(UrlTest, HostNumbers) {
  const struct {
    std::string_view input;
    std::optional<std::string_view> host;
    // Compared only when a host is expected; in rows with nullopt it is a filler.
    HostKind kind;
  } cases[] = {
      {"http://4294967295/", "255.255.255.255", HostKind::Ipv4},
      {"http://0300.0250.0.1./", "192.168.0.1", HostKind::Ipv4},
      {"http://0x/", "0.0.0.0", HostKind::Ipv4},
      {"http://1.2.65535/", "1.2.255.255", HostKind::Ipv4},
      {"http://1.0x1f/", "1.0.0.31", HostKind::Ipv4},
      {"http://a.0x1f/", std::nullopt, HostKind::None},  // ends in a number, so must be IPv4
      {"http://a.0x1g/", "a.0x1g", HostKind::Domain},
      {"http://4294967296/", std::nullopt, HostKind::None},
      {"http://1.2.65536/", std::nullopt, HostKind::None},
      {"http://256.1.1.1/", std::nullopt, HostKind::None},
      {"http://1.2.3.4.5/", std::nullopt, HostKind::None},
      {"http://09/", std::nullopt, HostKind::None},
      {"http://a.1/", std::nullopt, HostKind::None},
      {"http://99999999999999999999999/", std::nullopt, HostKind::None},
      {"sc://1.2/", "1.2", HostKind::Opaque},
      {"http://[1:0:0:2:0:0:0:3]/", "[1:0:0:2::3]", HostKind::Ipv6},
      {"http://[0:f:0:0:f:f:0:0]/", "[0:f::f:f:0:0]", HostKind::Ipv6},
      {"http://[1:2:3:4:5:6:7:8]/", "[1:2:3:4:5:6:7:8]", HostKind::Ipv6},
      {"http://[::1.2.3.4]/", "[::102:304]", HostKind::Ipv6},
      {"http://[1::2::3]/", std::nullopt, HostKind::None},
      {"http://[1:2:3:4:5:6:7:8:9]/", std::nullopt, HostKind::None},
      {"http://[::1.2.3]/", std::nullopt, HostKind::None},
      {"http://[::01.2.3.4]/", std::nullopt, HostKind::None},
      {"http://[1:2:3:4:5:6:7::1.2.3.4]/", std::nullopt, HostKind::None},
      {"http://[::1]x/", std::nullopt, HostKind::None},
      {"http://[/", std::nullopt, HostKind::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.input));
    const std::optional<Url> url = parse_exact(c.input);
    ASSERT_EQ(url.has_value(), c.host.has_value()) << (url ? url->href : "");
    if (url) {
      EXPECT_EQ(url->host(), *c.host);
      EXPECT_EQ(url->host_kind, c.kind);
    }
  }
}

TEST(UrlTest, NotAbsoluteUrls) {
  for (std::string_view input : {
           "",
           " ",
           "src/main",
           "/abs/path",
           "1http://a",
           "ht tp://a",
           "http",
           "http:",
           "http://",
           "http:///",
           "http://?x",
           "http://u@/",
           "http://u@:80/",
           "http://a:b/",
           "http://a:65536/",
           "http://a:1x/",
           "sc://:1/",
           "sc://a b/",
           "sc://a\\b/",
           "http://a<b/",
           "file://a^b/",
           "file://[::1/",
       }) {
    SCOPED_TRACE(std::string(input));
    EXPECT_FALSE(parse_exact(input));
  }
}

TEST(UrlTest, LongInputs) {
  std::string path(100000, 'a');
  // The ".." removes the 100000-byte segment before it, so the path shrinks to "/" while the
  // equally long fragment must survive whole.
  const std::optional<Url> url = parse_exact("http://h/" + path + "/..?q#" + path);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->path(), "/");
  EXPECT_EQ(url->fragment(), path);
  std::string spaces(50000, ' ');
  // The closing "x" keeps the spaces from being trimmed as the end of the input.
  const std::optional<Url> encoded = parse_exact("sc://h/" + spaces + "x");
  ASSERT_TRUE(encoded);
  // The slash, three bytes ("%20") for each space, and the "x": 1 + 150000 + 1 = 150002.
  EXPECT_EQ(encoded->path().size(), 1 + 3 * spaces.size() + 1);
  std::string dots;
  // Each round adds a segment and removes it again, so 100000 bytes of input leave nothing in the
  // path but the final "b".
  for (int i = 0; i < 20000; ++i) dots += "a/../";
  const std::optional<Url> shortened = parse_exact("http://h/" + dots + "b");
  ASSERT_TRUE(shortened);
  EXPECT_EQ(shortened->href, "http://h/b");
}

TEST(UrlTest, PositionCheckNamesTheBrokenRule) {
  const Url good = *parse_url("https://u:p@h:8080/p?q#f");
  // The undamaged URL has to pass first, otherwise a fault found below might not come from the
  // damage.
  ASSERT_EQ(url_position_fault(good), nullptr);
  // Hides the outer Case inside this test. The lambdas capture nothing, so they convert to the
  // plain function pointer.
  struct Case {
    const char* rule;
    void (*damage)(Url&);
  };
  // Only one fault is returned, so each damage must leave the rules reported before its own
  // intact. The query row moves path_end along with query_start for this reason: the path still
  // ends where the query begins, and the character found there is 'q' instead of '?'.
  const Case cases[] = {
      {"href is not printable ASCII", [](Url& u) { u.href[9] = '\n'; }},
      {"scheme does not end at a ':'", [](Url& u) { u.scheme_end = 3; }},
      {"scheme is not lower case", [](Url& u) { u.href[0] = 'H'; }},
      {"username does not start after the scheme", [](Url& u) { u.username_start = 9; }},
      {"components out of order or past the end", [](Url& u) { u.host_end = u.path_end + 1; }},
      {"path does not end where the query or fragment begins", [](Url& u) { --u.path_end; }},
      {"query does not begin with '?'", [](Url& u) { ++*u.query_start, ++u.path_end; }},
      {"fragment does not begin with '#'", [](Url& u) { --*u.fragment_start; }},
      {"URL without a host has a host, credentials or a port",
       [](Url& u) {
         u.host_kind = HostKind::None;
         // Without a host there is no "//", so the username position has to sit right after the
         // ':'. Moving it there keeps the username rule satisfied, and the leftover host,
         // credentials and port are what gets reported.
         u.username_start = u.scheme_end + 1;
       }},
      {"IPv6 host is not bracketed", [](Url& u) { u.host_kind = HostKind::Ipv6; }},
      {"opaque path with a host", [](Url& u) { u.opaque_path = true; }},
  };
  for (const Case& c : cases) {
    // A fresh copy for each row, so damages don't add up.
    Url broken = good;
    c.damage(broken);
    const char* fault = url_position_fault(broken);
    ASSERT_NE(fault, nullptr) << c.rule;
    // Compares the text, not the pointers.
    EXPECT_STREQ(fault, c.rule);
  }
}

TEST(UrlTest, FilePathUrisStayWithinTheParserBound) {
  // Three-byte characters grow ninefold when percent-encoded: a path of 120 MB of them would
  // make a text past the parser's input bound, so it gives the fallback, as that text would.
  std::string path = "/";
  // Encoded, this many characters take about 9000 bytes more than the bound, while the raw path is
  // only about a third of it. A check on the raw length would let it through.
  const std::size_t characters = kMaxUrlInput / 9 + 1000;
  path.reserve(1 + 3 * characters);
  for (std::size_t i = 0; i < characters; ++i) path += "\xE2\x82\xAC";
  const Uri too_long = Uri::from_file_path(path);
  EXPECT_EQ(too_long.href(), "file:///");
  EXPECT_EQ(too_long.fs_path(), "/");
  // A long path inside the bound keeps every byte, and its text is a URL that parses again.
  const std::string a_run(100000, 'a');
  const Uri kept = Uri::from_file_path(std::string("/").append(a_run).append("/\xE2\x82\xAC/./b"));
  EXPECT_EQ(kept.fs_path(), std::string("/").append(a_run).append("/\xE2\x82\xAC/b"));
  EXPECT_EQ(kept.href().size(), 7 + 1 + 100000 + 1 + 9 + 2);
  expect_consistent(kept.url());
  // A long path whose last component is "." is measured without it, yet written with it first.
  const std::string a_few(2000, 'a');
  // The result ends at the last 'a': both the "." and the slash before it are gone.
  EXPECT_EQ(Uri::from_file_path(std::string("/").append(a_few).append("/.")).href(),
            std::string("file:///").append(a_few));
  // A run of slashes counts as one separator, so only the root is left here.
  EXPECT_EQ(Uri::from_file_path(std::string(2000, '/').append(".")).href(), "file:///");
}

}  // namespace
