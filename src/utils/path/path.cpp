/*
 * Splits, joins and tidies paths as plain text, without asking the file system, so symbolic links
 * are not followed. normalize() runs the pieces from components() over a stack and hands what is
 * left to to_path(), while join() leaves "." and ".." as they are. Components are views into the
 * given path, whose characters must outlive them.
 */
#include "utils/path/path.h"

namespace zelvo_project_detector::utils::path {

std::vector<Component> components(std::string_view path) {
  std::vector<Component> result;
  std::size_t i = 0;
  if (!path.empty() && path[0] == '/') {
    result.push_back({Component::Kind::Root, path.substr(0, 1)});
    i = 1;
  }
  while (i < path.size()) {
    std::size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view piece = path.substr(i, end - i);
    if (piece == "..") {
      result.push_back({Component::Kind::Parent, piece});
    } else if (!piece.empty() && piece != ".") {
      result.push_back({Component::Kind::Name, piece});
    }
    // Steps over the slash; after the last piece this passes the end and stops the loop.
    i = end + 1;
  }
  return result;
}

std::string join(std::string_view base, std::string_view other) {
  if (!other.empty() && other[0] == '/') return std::string(other);
  std::string result;
  result.reserve(base.size() + 1 + other.size());
  result.append(base);
  if (!result.empty() && result.back() != '/') result.push_back('/');
  result.append(other);
  return result;
}

std::string normalize(std::string_view path) {
  std::vector<Component> kept;
  for (const Component& c : components(path)) {
    if (c.kind == Component::Kind::Parent) {
      // The root is its own parent, so "/../a" becomes "/a". A ".." with no name to cancel is
      // kept, as in "../../a".
      if (!kept.empty() && kept.back().kind == Component::Kind::Root) continue;
      if (!kept.empty() && kept.back().kind == Component::Kind::Name) {
        kept.pop_back();
        continue;
      }
    }
    kept.push_back(c);
  }
  if (kept.empty()) return ".";
  return to_path(kept);
}

std::string to_path(const std::vector<Component>& parts) {
  std::string result;
  for (const Component& c : parts) {
    if (c.kind == Component::Kind::Root) {
      result.assign(1, '/');
      continue;
    }
    if (!result.empty() && result.back() != '/') result.push_back('/');
    result.append(c.text);
  }
  return result;
}

}  // namespace zelvo_project_detector::utils::path
