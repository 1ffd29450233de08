/*
 * Turns the text of an element JSON file into records, one per array entry that has both a name
 * and a value string. extract_element_records tries the scanner first and parses with tree-sitter
 * only when the scanner gives no answer. TreeWalk then steps a single cursor through the syntax
 * tree. Its walk methods rely on the cursor standing on the node they handle, which for_each_child
 * arranges and restores.
 */
#include "references/element_json_file_reference/extraction.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "references/element_json_file_reference/extraction_offsets.h"
#include "references/element_json_file_reference/scanner.h"

namespace zelvo_project_detector::references::element_json_file_reference {
namespace {

// The walk goes down a fixed number of levels (root, top-level object, element group, array,
// entry, pair), so one cursor that steps into a node's children and back out is enough: no
// recursion, whatever the nesting of the text.
class TreeWalk {
 public:
  TreeWalk(std::string_view content, TSNode root)
      : content_(content), cursor_(ts_tree_cursor_new(root)), counter_(content) {}
  ~TreeWalk() { ts_tree_cursor_delete(&cursor_); }
  // The cursor owns memory that the destructor frees, so a copy would free it twice.
  TreeWalk(const TreeWalk&) = delete;
  TreeWalk& operator=(const TreeWalk&) = delete;

  // Moves the records out, so a walk is good for one run.
  std::vector<ElementRecord> run() {
    for_each_child([this](TSNode child) {
      if (kind_is(child, "object")) walk_top_object();
    });
    return std::move(records_);
  }

 private:
  // Calls `visit` with each child of the cursor's node, the cursor standing on that child, and
  // leaves the cursor on the node again.
  template <typename Visit>
  void for_each_child(Visit&& visit) {
    // Without a child the cursor has not moved, so going to the parent as below would leave it one
    // level too high.
    if (!ts_tree_cursor_goto_first_child(&cursor_)) return;
    do {
      // `visit` may descend further but must bring the cursor back to this child, because the step
      // to the next sibling starts from wherever it stands.
      visit(ts_tree_cursor_current_node(&cursor_));
    } while (ts_tree_cursor_goto_next_sibling(&cursor_));
    ts_tree_cursor_goto_parent(&cursor_);
  }

  static bool kind_is(TSNode node, std::string_view kind) { return ts_node_type(node) == kind; }

  ByteRange range_of(TSNode node) const {
    // Clamping the end to the content and the start to the end keeps substr in range and the
    // length from wrapping. With 10 bytes of content, a node from 8 to 12 becomes 8 to 10.
    const std::size_t end = std::min<std::size_t>(ts_node_end_byte(node), content_.size());
    return ByteRange{std::min<std::size_t>(ts_node_start_byte(node), end), end};
  }

  std::string_view text_of(TSNode node) const {
    const ByteRange range = range_of(node);
    return content_.substr(range.begin, range.end - range.begin);
  }

  void walk_top_object() {
    for_each_child([this](TSNode child) {
      if (kind_is(child, "pair")) walk_group();
    });
  }

  void walk_group() {
    std::string_view element_type;
    for_each_child([this, &element_type](TSNode child) {
      if (kind_is(child, "string")) {
        // The key precedes the array among the pair's children, so the type is set before any
        // entry is walked. Its quotes are kept.
        element_type = text_of(child);
      } else if (kind_is(child, "array")) {
        for_each_child([this, element_type](TSNode item) {
          if (kind_is(item, "object")) walk_entry(element_type);
        });
      }
    });
  }

  void walk_entry(std::string_view element_type) {
    std::optional<ByteRange> name;
    std::optional<ByteRange> value;
    for_each_child([this, &name, &value](TSNode child) {
      if (!kind_is(child, "pair")) return;
      TSNode strings[2];
      int count = 0;
      for_each_child([&strings, &count](TSNode part) {
        if (!kind_is(part, "string")) return;
        // Storing stops at two but counting goes on, so the array is not overrun and the test
        // below still recognizes exactly two. A pair like "value": 5 counts one string, its key,
        // and is passed over.
        if (count < 2) strings[count] = part;
        ++count;
      });
      if (count != 2) return;
      // Raw text is compared, quotes included, so a key spelled with escapes does not match. When
      // a key is repeated within an entry, the last string pair wins.
      const std::string_view key = text_of(strings[0]);
      if (key == "\"value\"") {
        value = range_of(strings[1]);
      } else if (key == "\"name\"") {
        name = range_of(strings[1]);
      }
    });
    if (name && value) {
      records_.push_back(make_record(content_, element_type, *name, *value, counter_));
    }
  }

  std::string_view content_;
  TSTreeCursor cursor_;
  CharacterCounter counter_;
  std::vector<ElementRecord> records_;
};

}  // namespace

std::vector<ElementRecord> extract_with_tree_sitter(std::string_view content,
                                                    SyntaxParser& parser) {
  TSTree* tree = parser.parse(content);
  if (tree == nullptr) return {};
  // The temporary walk, and its cursor with it, is gone at the end of this statement, before the
  // tree it refers to is deleted.
  std::vector<ElementRecord> records = TreeWalk(content, ts_tree_root_node(tree)).run();
  ts_tree_delete(tree);
  return records;
}

std::vector<ElementRecord> extract_element_records(std::string_view content, SyntaxParser& parser) {
  // Tree-sitter counts bytes in 32 bits, so a longer text gives no records.
  if (content.size() > std::numeric_limits<std::uint32_t>::max()) return {};
  // A list from the scanner is final even when empty; only nullopt leads to the parser.
  if (std::optional<std::vector<ElementRecord>> records = scan_element_records(content)) {
    return std::move(*records);
  }
  return extract_with_tree_sitter(content, parser);
}

}  // namespace zelvo_project_detector::references::element_json_file_reference
