// The portable folder listing: fdopendir and readdir, each entry copied into a record. The type
// comes from d_type where the system has it; where it does not, or the file system gives none,
// the record says kTypeUnknown and the reader asks fstatat.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "utils/fs/dir_listing.h"

namespace zelvo_project_detector::utils::fs::listing {

namespace {

constexpr std::size_t padded(std::size_t length) { return (length + 7) & ~std::size_t{7}; }

/// The longest record readdir's entry can give: its whole name field used.
constexpr std::size_t kMaxRecordSize = padded(kNameOffset + sizeof(dirent::d_name) + 1);
static_assert(kMaxRecordSize <= kMinBufferSize);

unsigned char type_of(const dirent& entry) {
#ifdef DT_UNKNOWN
  switch (entry.d_type) {
    case DT_UNKNOWN:
      return kTypeUnknown;
    case DT_FIFO:
      return kTypeFifo;
    case DT_CHR:
      return kTypeCharDevice;
    case DT_DIR:
      return kTypeDirectory;
    case DT_BLK:
      return kTypeBlockDevice;
    case DT_REG:
      return kTypeRegular;
    case DT_LNK:
      return kTypeSymlink;
    case DT_SOCK:
      return kTypeSocket;
    default:
      return kTypeOther;
  }
#else
  (void)entry;
  return kTypeUnknown;
#endif
}

}  // namespace

long Stream::read(char* buffer, std::size_t size) {
  if (fd_ < 0) return -1;
  if (dir_ == nullptr) {
    // The DIR takes the descriptor over; fd_ stays its number for openat and fstatat.
    dir_ = ::fdopendir(fd_);
    if (dir_ == nullptr) return -1;
  }
  DIR* dir = static_cast<DIR*>(dir_);
  std::size_t used = 0;
  // A batch ends where the next entry might not fit: readdir cannot hand an entry back.
  while (size - used >= kMaxRecordSize) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) return -1;
      break;
    }
    const std::size_t name_length = std::strlen(entry->d_name);
    const std::size_t length = padded(kNameOffset + name_length + 1);
    char* record = buffer + used;
    const std::uint64_t inode = entry->d_ino;
    const std::uint64_t offset = 0;
    const std::uint16_t record_size = static_cast<std::uint16_t>(length);
    std::memcpy(record + kInodeOffset, &inode, sizeof inode);
    std::memcpy(record + kInodeOffset + sizeof inode, &offset, sizeof offset);
    std::memcpy(record + kLengthOffset, &record_size, sizeof record_size);
    record[kTypeOffset] = static_cast<char>(type_of(*entry));
    std::memcpy(record + kNameOffset, entry->d_name, name_length);
    std::memset(record + kNameOffset + name_length, 0, length - kNameOffset - name_length);
    used += length;
  }
  return static_cast<long>(used);
}

void Stream::close() {
  if (dir_ != nullptr) {
    ::closedir(static_cast<DIR*>(dir_));
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  dir_ = nullptr;
  fd_ = -1;
}

int Stream::release() {
  int fd = fd_;
  if (dir_ != nullptr) {
    // closedir closes the descriptor the DIR took over: keep a copy of it first.
    fd = fd_ < 0 ? -1 : ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    ::closedir(static_cast<DIR*>(dir_));
    dir_ = nullptr;
  }
  fd_ = -1;
  return fd;
}

}  // namespace zelvo_project_detector::utils::fs::listing
