#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelvo_project_detector::utils::path {

/// One lexical component of a path; "." and empty pieces are never components.
struct Component {
  enum class Kind : unsigned char { Root, Parent, Name };
  Kind kind;
  std::string_view text;  // "/" for the root, ".." for a parent
  bool operator==(const Component&) const = default;
};

/// The lexical components of `path`: components("/a//b/./c/") == {/, a, b, c}.
std::vector<Component> components(std::string_view path);

/// The path text of components: the root is "/", the others are separated by "/":
/// to_path(components("/a//b/")) == "/a/b". Empty for no component.
std::string to_path(const std::vector<Component>& parts);

/// `other` appended to `base` with one "/" between them; an absolute `other` replaces `base`:
/// join("/p", "a") == "/p/a", join("/p", "/abs") == "/abs", join("/p", "") == "/p/".
std::string join(std::string_view base, std::string_view other);

/// `path` with "." and ".." components resolved lexically and separators tidied:
/// normalize("/a//b/./c/../d/") == "/a/b/d", normalize("a/../..") == "..", normalize("") == ".".
std::string normalize(std::string_view path);

}  // namespace zelvo_project_detector::utils::path
