// The shared URL conformance cases (web-platform-tests data) run against parse_url. The data
// lives outside the repository; without it these tests skip.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "conformance_data.h"
#include "exact_buffer.h"
#include "mini_json.h"
#include "utils/uri/url.h"

namespace {

using zelvo_project_detector::utils::uri::parse_url;
using zelvo_project_detector::utils::uri::Url;

const std::string kDataDir = std::string(ZPD_SHARED_DIR) + "/conformance/url";

// Cases whose expectation predates the URL Standard's rule that an ASCII domain with a label
// beginning with "xn--" (in any case) takes the whole UTS #46 processing, which decodes and
// checks its Punycode: each of them is invalid now (test/js/conformance/url.test.mjs gives the
// reason for each).
const std::set<std::string> kDecodedPunycodeFails = {
    "http://a.b.c.xn--pokxncvks",
    "http://10.0.0.xn--pokxncvks",
    "http://a.b.c.XN--pokxncvks",
    "http://a.b.c.Xn--pokxncvks",
    "http://10.0.0.XN--pokxncvks",
    "http://10.0.0.xN--pokxncvks",
    "file://xn--/p",
    "https://xn--/",
    "xn--a",
    "xn--a.xn--zca",
    "xn--ls8h=",
    "xn--1ug.example",
    "xn--a-yoc",
    "xn--zn7c.com",
    "xn--0.com",
};

/// parse_url on a heap copy of exactly the input's size, so sanitizers see over-reads.
std::optional<Url> parse_exact(const std::string& input) {
  const zpd_test::ExactBuffer copy(input);
  return parse_url(copy.view());
}

/// The cases of a conformance file (its objects; strings are comments), or nullopt when the
/// file is absent.
std::optional<std::vector<mini_json::Value>> load_cases(const std::string& name) {
  const std::string path = kDataDir + "/" + name;
  if (!std::filesystem::exists(path)) return std::nullopt;
  std::optional<mini_json::Value> root = mini_json::read_file(path);
  if (!root || root->type != mini_json::Value::Type::Array) {
    ADD_FAILURE() << path << " is not a JSON array";
    return std::vector<mini_json::Value>{};
  }
  std::vector<mini_json::Value> cases;
  for (auto& item : root->array) {
    if (item.is_object()) cases.push_back(std::move(item));
  }
  return cases;
}

std::string port_text(const Url& url) { return url.port ? std::to_string(*url.port) : ""; }

std::string with_prefix(char prefix, std::string_view text) {
  return text.empty() ? "" : prefix + std::string(text);
}

/// Checks one urltestdata case whose base is null against parse_url; counts it in `checked`.
void check_url_case(const mini_json::Value& test_case, int& checked) {
  const mini_json::Value* base = test_case.find("base");
  if (base == nullptr || !base->is_null()) return;
  const std::optional<std::string> input = test_case.string_at("input");
  ASSERT_TRUE(input);
  ++checked;
  SCOPED_TRACE("input: " + *input);
  const std::optional<Url> url = parse_exact(*input);
  const mini_json::Value* failure = test_case.find("failure");
  if ((failure != nullptr && failure->boolean) || kDecodedPunycodeFails.count(*input) != 0) {
    EXPECT_FALSE(url) << "parsed as " << url->href;
    return;
  }
  ASSERT_TRUE(url) << "expected " << *test_case.string_at("href");
  EXPECT_EQ(url->href, *test_case.string_at("href"));
  EXPECT_EQ(std::string(url->scheme()) + ":", *test_case.string_at("protocol"));
  EXPECT_EQ(url->username(), *test_case.string_at("username"));
  EXPECT_EQ(url->password(), *test_case.string_at("password"));
  EXPECT_EQ(url->host(), *test_case.string_at("hostname"));
  EXPECT_EQ(port_text(*url), *test_case.string_at("port"));
  EXPECT_EQ(url->path(), *test_case.string_at("pathname"));
  EXPECT_EQ(with_prefix('?', url->query()), *test_case.string_at("search"));
  EXPECT_EQ(with_prefix('#', url->fragment()), *test_case.string_at("hash"));
}

TEST(UrlConformanceTest, UrlTestDataWithoutBase) {
  const auto cases = load_cases("urltestdata.json");
  if (!cases) ZPD_SKIP_WITHOUT_CONFORMANCE_DATA("no conformance data in " << kDataDir);
  int checked = 0;
  for (const auto& test_case : *cases) check_url_case(test_case, checked);
  EXPECT_GT(checked, 0);
}

TEST(UrlConformanceTest, JavascriptOnlyCasesWithLoneSurrogatesAsReplacement) {
  const auto cases = load_cases("urltestdata-javascript-only.json");
  if (!cases) ZPD_SKIP_WITHOUT_CONFORMANCE_DATA("no conformance data in " << kDataDir);
  int checked = 0;
  for (const auto& test_case : *cases) check_url_case(test_case, checked);
  EXPECT_GT(checked, 0);
}

TEST(UrlConformanceTest, ToAsciiThroughAWholeUrl) {
  const auto cases = load_cases("toascii.json");
  if (!cases) ZPD_SKIP_WITHOUT_CONFORMANCE_DATA("no conformance data in " << kDataDir);
  int checked = 0;
  for (const auto& test_case : *cases) {
    const std::optional<std::string> input = test_case.string_at("input");
    if (!input) continue;
    ++checked;
    SCOPED_TRACE("host input: " + *input);
    const std::optional<Url> url = parse_exact("https://" + *input + "/x");
    const std::optional<std::string> output = test_case.string_at("output");
    if (!output || kDecodedPunycodeFails.count(*input) != 0) {
      EXPECT_FALSE(url) << "parsed as " << url->href;
      continue;
    }
    if (!url) {
      ADD_FAILURE() << "expected host " << *output;
      continue;
    }
    EXPECT_EQ(url->host(), *output);
    EXPECT_EQ(url->path(), "/x");
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
