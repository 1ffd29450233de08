#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utils/fs/file_system.h"

namespace zelvo_project_detector::utils::fs {

/// One entry seen by the walk. `path` is the full path (the root as given, "/", then the names
/// down to this entry: "/ws/app/entry"); `name` is its last component ("entry"). Both views point
/// into the walker's path buffer and are valid during the visit call only.
struct WalkEntry {
  std::string_view path;
  std::string_view name;
  FileType type;
};

/// The engine behind `walk`: a depth-first, pre-order cursor over a folder tree that never
/// follows links below its root. Call start(), then next() until it returns false; after an entry
/// that is a folder, descend() makes next() continue inside it, otherwise its contents are skipped.
/// It keeps one growing path buffer, at most kMaxOpenDirectories handles, and in memory only the
/// unread rest of folders whose handle it had to give up; it allocates nothing per entry.
class WalkCursor {
 public:
  /// Handles open at once at most. Before opening one more, the rest of the oldest open folder
  /// is read into memory and its handle closed; the order of entries stays the same.
  static constexpr std::size_t kMaxOpenDirectories = 10;

  WalkCursor();
  ~WalkCursor();
  WalkCursor(const WalkCursor&) = delete;
  WalkCursor& operator=(const WalkCursor&) = delete;

  /// Sets `entry` to `root` itself (type following links, name its last component: "b" for
  /// "/a/b/", "/" for "/") and returns true; false when `root` cannot be queried (missing,
  /// empty, no permission), and then there is nothing to walk.
  bool start(const std::string& root, WalkEntry& entry);

  /// Sets `entry` to the next entry below the root in pre-order and returns true; false at the
  /// end. Entries whose type cannot be learnt (they vanished) are skipped.
  bool next(WalkEntry& entry);

  /// Enters the folder last returned by start() or next(), so that its entries come next. A
  /// folder that cannot be opened (gone, no permission, replaced by a link) is skipped silently.
  void descend();

  /// read_if_regular of the entry last returned by next(), through the handle of the folder
  /// that listed it and without following a link: what is read is the file the walk found, even
  /// when a folder on its path has since been swapped for a link. Nothing for the root.
  RegularFileRead read_last_if_regular();

 private:
  /// One folder being listed. While `slot` names a buffer, the records come from `listing`;
  /// after the folder gave up its reading handle, the unread records sit in `rest`.
  struct Frame {
    listing::Stream listing;
    int slot = -1;
    std::size_t dir_len = 0;
    std::size_t prefix_len = 0;
    std::size_t pos = 0;
    std::size_t len = 0;
    std::uint64_t inode = 0;
    std::string rest;
  };
  enum class Last : std::uint8_t { kNone, kRoot, kChild };

  const char* records(const Frame& frame) const;
  void push(int fd, std::uint64_t inode);
  void pop();
  void close_all();
  void reserve_handles(std::size_t needed);
  void give_up_oldest_handle();
  /// Makes sure the deepest frame holds a handle, with room for one more; false when its folder
  /// cannot be reached again.
  bool regain_parent_handle();
  bool climb_ladder();
  bool reopen_from_root();
  int acquire_buffer();

  std::string root_;
  std::string path_;
  std::vector<Frame> frames_;
  std::size_t depth_ = 0;
  std::array<std::unique_ptr<char[]>, kMaxOpenDirectories> buffers_;
  std::array<bool, kMaxOpenDirectories> buffer_used_{};
  /// Frames [first_open_, depth_) hold a handle and the frames above them none: handles are
  /// given up from the shallowest frame and regained only by the deepest.
  std::size_t first_open_ = 0;
  /// While the deepest frame has no handle: a handle on a folder `ladder_levels_` levels below
  /// it (the last folder left), kept so that the frame can be reached again through "..".
  int ladder_fd_ = -1;
  std::size_t ladder_levels_ = 0;
  std::string dot_dots_;
  std::uint64_t last_inode_ = 0;
  Last last_ = Last::kNone;
};

/// Walks `root` depth first, pre-order, calling `visit(const WalkEntry&)` for each entry.
/// `root` itself comes first (its type follows a link; its name is its last component); below
/// it, each folder's entries come in the order the OS lists them, and a folder's entry comes
/// before its contents. Links below the root are reported as Symlink and never followed.
/// `prune(std::string_view name)` is asked for every entry below the root: a pruned entry is not
/// reported and, if it is a folder, not descended into. Folders that cannot be opened and entries
/// that vanish are skipped silently; a missing root gives no entry at all. Iterative, so any depth
/// works, with at most WalkCursor::kMaxOpenDirectories handles open.
/// Example: walk("/ws", [](std::string_view n) { return n == "node_modules"; },
///               [&](const WalkEntry& e) { if (e.name == "build-profile.json5") keep(e.path); });
template <class Prune, class Visit>
void walk(const std::string& root, Prune&& prune, Visit&& visit) {
  WalkCursor cursor;
  WalkEntry entry;
  if (!cursor.start(root, entry)) return;
  visit(std::as_const(entry));
  if (entry.type == FileType::Directory) cursor.descend();
  while (cursor.next(entry)) {
    if (prune(entry.name)) continue;
    visit(std::as_const(entry));
    if (entry.type == FileType::Directory) cursor.descend();
  }
}

}  // namespace zelvo_project_detector::utils::fs
