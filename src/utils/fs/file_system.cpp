#include "utils/fs/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "utils/fs/dir_listing.h"
#include "utils/unicode/utf8.h"

namespace zelvo_project_detector::utils::fs {

namespace {

constexpr std::size_t kListingBufferSize = 32 * 1024;

/// A path with an embedded NUL would silently name a shorter path in every system call.
bool is_usable_path(const std::string& path) {
  return !path.empty() && path.find('\0') == std::string::npos;
}

/// Closes the descriptor on every return path.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

/// The first buffer for a file that reports no size.
constexpr std::size_t kFirstChunk = 16 * 1024;

/// A byte buffer grown with realloc, which reports failure instead of throwing.
struct GrowableBuffer {
  char* data = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;

  GrowableBuffer() = default;
  GrowableBuffer(const GrowableBuffer&) = delete;
  GrowableBuffer& operator=(const GrowableBuffer&) = delete;
  ~GrowableBuffer() { std::free(data); }

  bool reserve(std::size_t wanted) {
    if (wanted <= capacity) return true;
    void* grown = std::realloc(data, wanted);
    if (grown == nullptr) return false;
    data = static_cast<char*>(grown);
    capacity = wanted;
    return true;
  }
  /// The content as a string, or nothing when memory for it cannot be had.
  std::optional<std::string> take_string() {
    // The string's own allocation would abort on failure: make sure first that memory is there.
    void* probe = ::operator new(size + 1, std::nothrow);
    if (probe == nullptr) return std::nullopt;
    ::operator delete(probe);
    std::string content(data, size);
    std::free(data);
    data = nullptr;
    size = capacity = 0;
    return content;
  }
};

/// read(2) retrying on EINTR.
ssize_t read_some(int fd, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

std::optional<FileType> stat_type(const std::string& path) {
  struct stat st;
  if (!is_usable_path(path) || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return listing::file_type_of_mode(st.st_mode);
}

std::optional<FileType> lstat_type(const std::string& path) {
  struct stat st;
  if (!is_usable_path(path) || ::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return listing::file_type_of_mode(st.st_mode);
}

std::optional<Directory> Directory::open(const std::string& path) {
  if (!is_usable_path(path)) return std::nullopt;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return Directory(fd);
}

std::optional<std::vector<DirEntry>> Directory::entries() const {
  std::unique_ptr<char[]> buffer(new char[kListingBufferSize]);
  std::vector<DirEntry> entries;
  for (;;) {
    long filled = listing_.read(buffer.get(), kListingBufferSize);
    if (filled < 0) return std::nullopt;
    if (filled == 0) return entries;
    std::size_t pos = 0;
    while (std::size_t length = listing::record_length(buffer.get() + pos, filled - pos)) {
      const char* record = buffer.get() + pos;
      pos += length;
      const char* name = record + listing::kNameOffset;
      if (listing::is_dot_or_dot_dot(name)) continue;
      unsigned char type = static_cast<unsigned char>(record[listing::kTypeOffset]);
      if (type == listing::kTypeUnknown) {
        struct stat st;
        if (::fstatat(listing_.fd(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        entries.push_back({name, listing::file_type_of_mode(st.st_mode)});
      } else {
        entries.push_back({name, listing::file_type_of_type(type)});
      }
    }
  }
}

std::optional<std::vector<DirEntry>> list_directory(const std::string& path) {
  std::optional<Directory> directory = Directory::open(path);
  if (!directory) return std::nullopt;
  return directory->entries();
}

namespace {

// Reads the rest of an open regular file whose fstat gave `st`.
std::optional<std::string> read_open_file(int fd, const struct stat& st);

}  // namespace

std::optional<std::string> read_regular_file(const std::string& path) {
  RegularFileRead read = read_if_regular(path);
  return std::move(read.content);
}

RegularFileRead read_if_regular_at(int folder, const std::string& path, bool follow_links) {
  RegularFileRead result;
  if (!is_usable_path(path)) return result;
  // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (follow_links ? 0 : O_NOFOLLOW);
  FileDescriptor file(::openat(folder, path.c_str(), flags));
  struct stat st;
  if (file.get() < 0) {
    const int stat_flags = follow_links ? 0 : AT_SYMLINK_NOFOLLOW;
    result.regular = ::fstatat(folder, path.c_str(), &st, stat_flags) == 0 && S_ISREG(st.st_mode);
    return result;
  }
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return result;
  result.regular = true;
  result.content = read_open_file(file.get(), st);
  return result;
}

RegularFileRead read_if_regular(const std::string& path) {
  return read_if_regular_at(AT_FDCWD, path, true);
}

std::string text_or_empty(std::optional<std::string> content) {
  if (!content || !unicode::is_valid_utf8(*content)) return {};
  return std::move(*content);
}

std::string read_text_file(const std::string& path) { return text_or_empty(read_regular_file(path)); }

RegularFileRead Directory::read_if_regular(const std::string& name) const {
  if (name.find('/') != std::string::npos) return {};
  return read_if_regular_at(listing_.fd(), name, true);
}

namespace {

std::optional<std::string> read_open_file(int fd, const struct stat& st) {
  // The size is a hint only: the file may grow or shrink while it is read, and some files
  // (under /proc) report 0 yet yield data without end. Reading goes on until read() says the
  // end or the bound is passed; the buffer grows with nothrow allocation, so that neither a
  // lying size nor a shortage of memory can end the process.
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > kMaxReadableFileSize) {
    return std::nullopt;
  }
  const auto hint = static_cast<std::size_t>(st.st_size);
  // A file read to the size fstat gave is taken as it was then: no extra read to see the end.
  const bool sized = hint > 0;
  GrowableBuffer buffer;
  if (!buffer.reserve(sized ? hint : kFirstChunk)) return std::nullopt;
  for (;;) {
    if (sized && buffer.size == hint) break;
    if (buffer.size == buffer.capacity) {
      // One byte past the bound is enough to know that the file is too long.
      if (buffer.size > kMaxReadableFileSize) return std::nullopt;
      const std::size_t grown = std::min(buffer.capacity * 2, kMaxReadableFileSize + 1);
      if (!buffer.reserve(grown)) return std::nullopt;
    }
    ssize_t n = read_some(fd, buffer.data + buffer.size, buffer.capacity - buffer.size);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    buffer.size += static_cast<std::size_t>(n);
  }
  if (buffer.size > kMaxReadableFileSize) return std::nullopt;
  return buffer.take_string();
}

}  // namespace

}  // namespace zelvo_project_detector::utils::fs
