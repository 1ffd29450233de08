#include "utils/fs/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "utils/fs/linux_dirent.h"

namespace zelvo_project_detector::utils::fs {

namespace {

/// Large enough that most folders come in one call; ten of them stay well under a megabyte.
constexpr std::size_t kBufferSize = 32 * 1024;
/// Written over the type of a record whose entry vanished before its type could be learnt.
constexpr unsigned char kVanished = 0xFF;
/// The root is followed when it is a link; nothing below it is.
constexpr int kRootFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr int kChildFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
constexpr std::size_t kNoFrame = static_cast<std::size_t>(-1);

}  // namespace

WalkCursor::WalkCursor() = default;

WalkCursor::~WalkCursor() {
  while (depth_ > 0) pop();
}

bool WalkCursor::start(const std::string& root, WalkEntry& entry) {
  while (depth_ > 0) pop();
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
  entry = {path_, name, linux_dirent::file_type_of_mode(st.st_mode)};
  last_inode_ = st.st_ino;
  last_ = Last::kRoot;
  return true;
}

bool WalkCursor::next(WalkEntry& entry) {
  last_ = Last::kNone;
  while (depth_ > 0) {
    Frame& frame = frames_[depth_ - 1];
    if (frame.pos == frame.len) {
      long filled = frame.slot < 0 ? 0
                                   : linux_dirent::read_records(
                                         frame.fd, buffers_[frame.slot].get(), kBufferSize);
      if (filled <= 0) {
        pop();
        continue;
      }
      frame.pos = 0;
      frame.len = static_cast<std::size_t>(filled);
    }
    const char* record = records(frame) + frame.pos;
    std::size_t length = linux_dirent::record_length(record, frame.len - frame.pos);
    if (length == 0) {
      frame.pos = frame.len;
      continue;
    }
    frame.pos += length;
    const char* name = record + linux_dirent::kNameOffset;
    if (linux_dirent::is_dot_or_dot_dot(name)) continue;
    unsigned char type = static_cast<unsigned char>(record[linux_dirent::kTypeOffset]);
    if (type == DT_UNKNOWN) {
      // Records kept in memory were resolved before their handle closed, so fd is open here.
      struct stat st;
      if (::fstatat(frame.fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = linux_dirent::dirent_type_of_mode(st.st_mode);
    } else if (type == kVanished) {
      continue;
    }
    std::size_t name_len = std::strlen(name);
    path_.resize(frame.prefix_len);
    path_.append(name, name_len);
    std::string_view path = path_;
    entry = {path, path.substr(frame.prefix_len), linux_dirent::file_type_of_dirent_type(type)};
    last_inode_ = linux_dirent::record_inode(record);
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
  std::size_t parent = depth_ - 1;
  if (frames_[parent].fd < 0) {
    // Room for the parent's new handle, the transient one used to reach it, and the child's.
    reserve_handles(2);
    if (!reopen(parent)) return;
  }
  reserve_handles(1);
  int fd = ::openat(frames_[parent].fd, path_.c_str() + frames_[parent].prefix_len, kChildFlags);
  if (fd >= 0) push(fd, last_inode_);
}

const char* WalkCursor::records(const Frame& frame) const {
  return frame.slot >= 0 ? buffers_[frame.slot].get() : frame.rest.data();
}

void WalkCursor::push(int fd, std::uint64_t inode) {
  if (frames_.size() == depth_) frames_.emplace_back();
  Frame& frame = frames_[depth_];
  frame.fd = -1;
  frame.slot = acquire_buffer();
  frame.dir_len = path_.size();
  // A root given as "/" or "a/" already ends in the separator.
  if (depth_ > 0 || path_.empty() || path_.back() != '/') path_.push_back('/');
  frame.prefix_len = path_.size();
  frame.pos = 0;
  frame.len = 0;
  frame.inode = inode;
  frame.rest.clear();
  remember_handle(depth_, fd);
  ++depth_;
}

void WalkCursor::pop() {
  std::size_t index = depth_ - 1;
  Frame& frame = frames_[index];
  if (frame.fd >= 0) {
    reopen_parent_through(frame.fd);
    ::close(frame.fd);
    forget_handle(index);
  }
  if (frame.slot >= 0) buffer_used_[frame.slot] = false;
  frame.slot = -1;
  frame.rest.clear();
  --depth_;
}

void WalkCursor::reserve_handles(std::size_t needed) {
  while (open_count_ + needed > kMaxOpenDirectories) {
    std::size_t oldest = open_frames_[0];
    for (std::size_t i = 1; i < open_count_; ++i) {
      if (open_frames_[i] < oldest) oldest = open_frames_[i];
    }
    give_up_handle(oldest);
  }
}

void WalkCursor::give_up_handle(std::size_t index) {
  Frame& frame = frames_[index];
  if (frame.slot >= 0) {
    char* buffer = buffers_[frame.slot].get();
    frame.rest.assign(buffer + frame.pos, frame.len - frame.pos);
    for (;;) {
      long filled = linux_dirent::read_records(frame.fd, buffer, kBufferSize);
      if (filled <= 0) break;
      frame.rest.append(buffer, static_cast<std::size_t>(filled));
    }
    // Types the listing did not give must be learnt now, while the folder is still at hand.
    std::size_t pos = 0;
    while (std::size_t length =
               linux_dirent::record_length(frame.rest.data() + pos, frame.rest.size() - pos)) {
      char* record = frame.rest.data() + pos;
      pos += length;
      char& type = record[linux_dirent::kTypeOffset];
      if (static_cast<unsigned char>(type) != DT_UNKNOWN) continue;
      struct stat st;
      const char* name = record + linux_dirent::kNameOffset;
      type = static_cast<char>(::fstatat(frame.fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0
                                   ? linux_dirent::dirent_type_of_mode(st.st_mode)
                                   : kVanished);
    }
    buffer_used_[frame.slot] = false;
    frame.slot = -1;
    frame.pos = 0;
    frame.len = frame.rest.size();
  }
  ::close(frame.fd);
  forget_handle(index);
}

void WalkCursor::forget_handle(std::size_t index) {
  frames_[index].fd = -1;
  for (std::size_t i = 0; i < open_count_; ++i) {
    if (open_frames_[i] == index) {
      open_frames_[i] = open_frames_[--open_count_];
      return;
    }
  }
}

void WalkCursor::remember_handle(std::size_t index, int fd) {
  frames_[index].fd = fd;
  open_frames_[open_count_++] = index;
}

bool WalkCursor::reopen(std::size_t index) {
  // Reach the folder again one component at a time, from its nearest ancestor that is still
  // open or else from the root: a single path could exceed PATH_MAX, and O_NOFOLLOW on each
  // step keeps links below the root from being followed.
  std::size_t base = kNoFrame;
  for (std::size_t i = 0; i < open_count_; ++i) {
    std::size_t open = open_frames_[i];
    if (open < index && (base == kNoFrame || open > base)) base = open;
  }
  int fd;
  std::size_t step;
  bool owned;
  if (base == kNoFrame) {
    fd = ::open(root_.c_str(), kRootFlags);
    if (fd < 0) return false;
    step = 1;
    owned = true;
  } else {
    fd = frames_[base].fd;
    step = base + 1;
    owned = false;
  }
  for (; step <= index; ++step) {
    char& end = path_[frames_[step].dir_len];
    char separator = end;
    end = '\0';
    int next = ::openat(fd, path_.c_str() + frames_[step - 1].prefix_len, kChildFlags);
    end = separator;
    if (owned) ::close(fd);
    if (next < 0) return false;
    fd = next;
    owned = true;
  }
  remember_handle(index, fd);
  return true;
}

void WalkCursor::reopen_parent_through(int child_fd) {
  // Going back up through ".." costs one call however deep the tree is, where reopen() costs
  // one per level; the inode check refuses a parent that is no longer the folder we listed.
  if (depth_ < 2) return;
  std::size_t parent = depth_ - 2;
  if (frames_[parent].fd >= 0 || !has_pending_directory(frames_[parent])) return;
  reserve_handles(1);
  int fd = ::openat(child_fd, "..", kRootFlags);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_ino != frames_[parent].inode) {
    ::close(fd);
    return;
  }
  remember_handle(parent, fd);
}

bool WalkCursor::has_pending_directory(const Frame& frame) const {
  if (frame.slot >= 0) return true;
  std::size_t pos = frame.pos;
  while (std::size_t length =
             linux_dirent::record_length(frame.rest.data() + pos, frame.len - pos)) {
    if (static_cast<unsigned char>(frame.rest[pos + linux_dirent::kTypeOffset]) == DT_DIR) {
      return true;
    }
    pos += length;
  }
  return false;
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
