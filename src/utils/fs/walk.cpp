#include "utils/fs/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "utils/fs/dir_listing.h"

namespace zelvo_project_detector::utils::fs {

namespace {

/// Large enough that most folders come in one call; ten of them stay well under a megabyte.
constexpr std::size_t kBufferSize = 32 * 1024;
/// Written over the type of a record whose entry vanished before its type could be learnt.
constexpr unsigned char kVanished = 0xFF;
/// The root is followed when it is a link; nothing below it is.
constexpr int kRootFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr int kChildFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
/// A ladder longer than this is climbed at once, so that its "../" path stays far below PATH_MAX.
constexpr std::size_t kMaxLadderLevels = 512;

}  // namespace

WalkCursor::WalkCursor() = default;

WalkCursor::~WalkCursor() { close_all(); }

void WalkCursor::close_all() {
  for (std::size_t i = 0; i < depth_; ++i) {
    Frame& frame = frames_[i];
    frame.listing.close();
    if (frame.slot >= 0) buffer_used_[frame.slot] = false;
    frame.slot = -1;
    frame.rest.clear();
  }
  if (ladder_fd_ >= 0) ::close(ladder_fd_);
  ladder_fd_ = -1;
  depth_ = 0;
  first_open_ = 0;
}

bool WalkCursor::start(const std::string& root, WalkEntry& entry) {
  close_all();
  last_ = Last::kNone;
  if (root.empty() || root.find('\0') != std::string::npos) return false;
  struct stat st;
  if (::stat(root.c_str(), &st) != 0) return false;
  root_ = root;
  path_.reserve(root.size() + 4096);
  path_.assign(root);
  std::size_t name_end = path_.find_last_not_of('/');
  std::string_view name = path_;
  if (name_end != std::string::npos) {
    std::size_t slash = path_.rfind('/', name_end);
    std::size_t name_begin = slash == std::string::npos ? 0 : slash + 1;
    name = name.substr(name_begin, name_end + 1 - name_begin);
  }
  entry = {path_, name, listing::file_type_of_mode(st.st_mode)};
  last_inode_ = st.st_ino;
  last_ = Last::kRoot;
  return true;
}

bool WalkCursor::next(WalkEntry& entry) {
  last_ = Last::kNone;
  while (depth_ > 0) {
    Frame& frame = frames_[depth_ - 1];
    if (frame.pos == frame.len) {
      long filled =
          frame.slot < 0 ? 0 : frame.listing.read(buffers_[frame.slot].get(), kBufferSize);
      if (filled <= 0) {
        pop();
        continue;
      }
      frame.pos = 0;
      frame.len = static_cast<std::size_t>(filled);
    }
    const char* record = records(frame) + frame.pos;
    std::size_t length = listing::record_length(record, frame.len - frame.pos);
    if (length == 0) {
      frame.pos = frame.len;
      continue;
    }
    frame.pos += length;
    const char* name = record + listing::kNameOffset;
    if (listing::is_dot_or_dot_dot(name)) continue;
    unsigned char type = static_cast<unsigned char>(record[listing::kTypeOffset]);
    if (type == listing::kTypeUnknown) {
      // Records kept in memory were resolved before their handle closed, so fd is open here.
      struct stat st;
      if (::fstatat(frame.listing.fd(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = listing::type_of_mode(st.st_mode);
    } else if (type == kVanished) {
      continue;
    }
    std::size_t name_len = std::strlen(name);
    path_.resize(frame.prefix_len);
    path_.append(name, name_len);
    std::string_view path = path_;
    entry = {path, path.substr(frame.prefix_len), listing::file_type_of_type(type)};
    last_inode_ = listing::record_inode(record);
    last_ = Last::kChild;
    return true;
  }
  return false;
}

void WalkCursor::descend() {
  Last last = last_;
  last_ = Last::kNone;
  if (last == Last::kRoot) {
    int fd = ::open(root_.c_str(), kRootFlags);
    if (fd >= 0) push(fd, last_inode_);
    return;
  }
  if (last != Last::kChild) return;
  if (!regain_parent_handle()) return;
  const Frame& parent = frames_[depth_ - 1];
  int fd = ::openat(parent.listing.fd(), path_.c_str() + parent.prefix_len, kChildFlags);
  if (fd >= 0) push(fd, last_inode_);
}

bool WalkCursor::regain_parent_handle() {
  const Frame& parent = frames_[depth_ - 1];
  if (parent.listing.fd() < 0 && !(ladder_fd_ >= 0 && climb_ladder()) && !reopen_from_root()) return false;
  reserve_handles(1);
  return true;
}

RegularFileRead WalkCursor::read_last_if_regular() {
  if (last_ != Last::kChild || !regain_parent_handle()) return {};
  const Frame& parent = frames_[depth_ - 1];
  return read_if_regular_at(parent.listing.fd(), path_.c_str() + parent.prefix_len, false);
}

const char* WalkCursor::records(const Frame& frame) const {
  return frame.slot >= 0 ? buffers_[frame.slot].get() : frame.rest.data();
}

void WalkCursor::push(int fd, std::uint64_t inode) {
  if (frames_.size() == depth_) frames_.emplace_back();
  Frame& frame = frames_[depth_];
  frame.listing = listing::Stream(fd);
  frame.slot = acquire_buffer();
  frame.dir_len = path_.size();
  // A root given as "/" or "a/" already ends in the separator.
  if (depth_ > 0 || path_.empty() || path_.back() != '/') path_.push_back('/');
  frame.prefix_len = path_.size();
  frame.pos = 0;
  frame.len = 0;
  frame.inode = inode;
  frame.rest.clear();
  ++depth_;
}

void WalkCursor::pop() {
  Frame& frame = frames_[depth_ - 1];
  // The handle of the folder being left, or the ladder below it, is the way back up to a parent
  // that gave up its own handle; otherwise it is closed.
  const bool parent_has_handle = depth_ == 1 || frames_[depth_ - 2].listing.fd() >= 0;
  int up = -1;
  std::size_t levels = 0;
  if (frame.listing.fd() >= 0) {
    if (!parent_has_handle) up = frame.listing.release();
    levels = 1;
  } else if (ladder_fd_ >= 0) {
    up = ladder_fd_;
    levels = ladder_levels_ + 1;
  }
  frame.listing.close();
  ladder_fd_ = -1;
  if (frame.slot >= 0) buffer_used_[frame.slot] = false;
  frame.slot = -1;
  frame.rest.clear();
  --depth_;
  if (first_open_ > depth_) first_open_ = depth_;
  if (up < 0) return;
  if (parent_has_handle) {
    ::close(up);
    return;
  }
  ladder_fd_ = up;
  ladder_levels_ = levels;
  if (levels >= kMaxLadderLevels) climb_ladder();
}

void WalkCursor::reserve_handles(std::size_t needed) {
  std::size_t ladder = ladder_fd_ >= 0 ? 1 : 0;
  while (first_open_ < depth_ && depth_ - first_open_ + ladder + needed > kMaxOpenDirectories) {
    give_up_oldest_handle();
  }
}

void WalkCursor::give_up_oldest_handle() {
  Frame& frame = frames_[first_open_++];
  if (frame.slot >= 0) {
    char* buffer = buffers_[frame.slot].get();
    frame.rest.assign(buffer + frame.pos, frame.len - frame.pos);
    for (;;) {
      long filled = frame.listing.read(buffer, kBufferSize);
      if (filled <= 0) break;
      frame.rest.append(buffer, static_cast<std::size_t>(filled));
    }
    // Types the listing did not give must be learnt now, while the folder is still at hand.
    std::size_t pos = 0;
    while (std::size_t length =
               listing::record_length(frame.rest.data() + pos, frame.rest.size() - pos)) {
      char* record = frame.rest.data() + pos;
      pos += length;
      char& type = record[listing::kTypeOffset];
      if (static_cast<unsigned char>(type) != listing::kTypeUnknown) continue;
      struct stat st;
      const char* name = record + listing::kNameOffset;
      type = static_cast<char>(::fstatat(frame.listing.fd(), name, &st, AT_SYMLINK_NOFOLLOW) == 0
                                   ? listing::type_of_mode(st.st_mode)
                                   : kVanished);
    }
    buffer_used_[frame.slot] = false;
    frame.slot = -1;
    frame.pos = 0;
    frame.len = frame.rest.size();
  }
  frame.listing.close();
}

bool WalkCursor::climb_ladder() {
  // One call however many levels up, where reopen_from_root() costs one per level; the inode
  // check refuses a folder that is no longer the one that was listed (moved, or a mount point).
  reserve_handles(1);
  if (dot_dots_.empty()) {
    for (std::size_t i = 0; i < kMaxLadderLevels; ++i) dot_dots_ += "../";
  }
  const char* up = dot_dots_.c_str() + dot_dots_.size() - 3 * ladder_levels_;
  int fd = ::openat(ladder_fd_, up, kRootFlags);
  ::close(ladder_fd_);
  ladder_fd_ = -1;
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_ino != frames_[depth_ - 1].inode) {
    ::close(fd);
    return false;
  }
  frames_[depth_ - 1].listing = listing::Stream(fd);
  first_open_ = depth_ - 1;
  return true;
}

bool WalkCursor::reopen_from_root() {
  // The deepest frame has no handle, so no frame has one: reach the folder again from the root,
  // one component at a time, since a single path could exceed PATH_MAX, and with O_NOFOLLOW on
  // each step, so that no link below the root is followed. One handle is held at a time.
  int fd = ::open(root_.c_str(), kRootFlags);
  std::size_t target = depth_ - 1;
  for (std::size_t step = 1; fd >= 0 && step <= target; ++step) {
    char& end = path_[frames_[step].dir_len];
    char separator = end;
    end = '\0';
    int next = ::openat(fd, path_.c_str() + frames_[step - 1].prefix_len, kChildFlags);
    end = separator;
    ::close(fd);
    fd = next;
  }
  if (fd < 0) return false;
  frames_[target].listing = listing::Stream(fd);
  first_open_ = target;
  return true;
}

int WalkCursor::acquire_buffer() {
  for (std::size_t i = 0; i < buffers_.size(); ++i) {
    if (buffer_used_[i]) continue;
    if (!buffers_[i]) buffers_[i].reset(new char[kBufferSize]);
    buffer_used_[i] = true;
    return static_cast<int>(i);
  }
  // Unreachable: a buffer belongs to a frame with an open handle, and handles are capped.
  return -1;
}

}  // namespace zelvo_project_detector::utils::fs
