#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "utils/uri/url.h"

namespace zelvo_project_detector::utils::uri {

/// An immutable location: a parsed URL plus the file-system path derived from it once.
/// Uri::parse("https://u:pw@host:8080/p?q=1#f"): scheme "https", username "u", password "pw",
/// host "host", port 8080, path "/p", query "q=1", fragment "f", file-system path "".
class Uri {
 public:
  /// The URL of `text`, or the fallback file:/// when it does not parse as an absolute URL.
  static Uri parse(std::string_view text);
  /// The file URI of a path: from_file_path("/a b/c#d") is file:///a%20b/c%23d. Text that is not
  /// an absolute path is parsed as a URL instead, and gives file:/// when that fails too. A path
  /// whose URI text would be longer than kMaxUrlInput gives file:///, as such a text would.
  static Uri from_file_path(std::string_view path);
  /// file:///, which stands in for text that does not parse.
  static Uri fallback();
  /// The Uri of a URL that a parse or a from-file-path build gave before (its file-system path
  /// derived again, as every construction derives it).
  static Uri from_url(Url url) { return Uri(std::move(url)); }

  /// The parsed URL: serialization and component positions.
  const Url& url() const { return url_; }

  std::string_view scheme() const { return url_.scheme(); }
  std::string_view username() const { return url_.username(); }
  std::string_view password() const { return url_.password(); }
  std::string_view host() const { return url_.host(); }
  /// The port, or 0 when there is none (default ports are dropped by the parser).
  std::uint16_t port() const { return url_.port.value_or(0); }
  std::string_view path() const { return url_.path(); }
  std::string_view query() const { return url_.query(); }
  std::string_view fragment() const { return url_.fragment(); }
  /// The whole serialized URL.
  const std::string& href() const { return url_.href; }

  /// The file-system path as bytes (not always valid UTF-8); empty when the URL names no local
  /// file, else it begins with "/".
  const std::string& fs_path_bytes() const { return fs_path_; }
  /// The file-system path as UTF-8 text, ill-formed sequences replaced by U+FFFD.
  const std::string& fs_path() const { return fs_path_text_.empty() ? fs_path_ : fs_path_text_; }

  /// The last segment of the URL path, still percent-encoded: file:///a/b%20c gives "b%20c";
  /// "" for a path ending in "/" or an opaque path.
  std::string_view basename() const;
  /// The Uri of the parent folder of the file-system path; file:/// when there is none.
  Uri dirname() const;
  /// True when the file-system paths have the same components, or the URLs are identical.
  bool is_equal(const Uri& other) const;

 private:
  explicit Uri(Url url);
  Uri(Url url, std::string fs_path);
  /// Sets fs_path_ and, only when it is not valid UTF-8, its replaced text.
  void set_fs_path(std::string bytes);

  Url url_;
  std::string fs_path_;
  std::string fs_path_text_;  // empty unless fs_path_ holds ill-formed UTF-8
};

}  // namespace zelvo_project_detector::utils::uri
