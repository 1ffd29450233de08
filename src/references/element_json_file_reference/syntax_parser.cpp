/*
 * Runs tree-sitter's JSON grammar over a text, creating the parser on the first call and reusing
 * it under one mutex until destruction.
 */
#include "references/element_json_file_reference/syntax_parser.h"

#include <cstdint>
#include <limits>

namespace zelvo_project_detector::references::element_json_file_reference {

SyntaxParser::SyntaxParser() = default;

SyntaxParser::~SyntaxParser() {
  if (parser_ != nullptr) ts_parser_delete(parser_);
}

TSTree* SyntaxParser::parse(std::string_view text) {
  // Must precede the cast below, which would wrap a larger size and parse only a prefix.
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  if (parser_ == nullptr) {
    parser_ = ts_parser_new();
    ts_parser_set_language(parser_, tree_sitter_json());
  }
  return ts_parser_parse_string(parser_, nullptr, text.data(),
                                static_cast<std::uint32_t>(text.size()));
}

}  // namespace zelvo_project_detector::references::element_json_file_reference
