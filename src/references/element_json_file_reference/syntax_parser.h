#pragma once

#include <tree_sitter/api.h>

#include <mutex>
#include <string_view>

extern "C" const TSLanguage* tree_sitter_json();

namespace zelvo_project_detector::references::element_json_file_reference {

/// A tree-sitter parser with the JSON grammar set, guarded by a lock; shared by an element file
/// and its running extractions. A tree-sitter parser is not safe for concurrent use, so every
/// parse goes through the lock. Most element files never need it (the scanner reads every
/// well-formed one), so the tree-sitter parser itself is made at the first parse.
class SyntaxParser {
 public:
  /// A parser with the JSON grammar set.
  SyntaxParser();
  ~SyntaxParser();
  SyntaxParser(const SyntaxParser&) = delete;
  SyntaxParser& operator=(const SyntaxParser&) = delete;

  /// Parses `text` without an old tree under the lock; the caller owns the tree (ts_tree_delete).
  /// nullptr if tree-sitter gives none, and for a text longer than its 32-bit byte offsets
  /// reach (4 GiB). parse("{}") has a root of kind "document" with one "object".
  TSTree* parse(std::string_view text);

 private:
  std::mutex mutex_;
  TSParser* parser_ = nullptr;
};

}  // namespace zelvo_project_detector::references::element_json_file_reference
