/*
 * Fetches raw directory records from the kernel and translates between stat modes, DT_* values and
 * FileType. Callers step through the filled buffer with the header's inline readers, and use the
 * mode mappings where a record carries no type.
 */
#include "utils/fs/linux_dirent.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace zelvo_project_detector::utils::fs::linux_dirent {

// The header's readers copy fields from these fixed offsets, so a differing struct layout must
// stop the build.
static_assert(offsetof(struct dirent64, d_ino) == kInodeOffset);
static_assert(offsetof(struct dirent64, d_reclen) == kLengthOffset);
static_assert(offsetof(struct dirent64, d_type) == kTypeOffset);
static_assert(offsetof(struct dirent64, d_name) == kNameOffset);

long read_records(int fd, char* buffer, std::size_t size) {
  for (;;) {
    long n = ::syscall(SYS_getdents64, fd, buffer, size);
    // errno means something only after a failure, so n is tested first.
    if (n >= 0 || errno != EINTR) return n < 0 ? -1 : n;
  }
}

unsigned char dirent_type_of_mode(mode_t mode) {
  // The mask drops the permission bits: 0100644 leaves S_IFREG.
  switch (mode & S_IFMT) {
    case S_IFREG:
      return DT_REG;
    case S_IFDIR:
      return DT_DIR;
    case S_IFLNK:
      return DT_LNK;
    case S_IFIFO:
      return DT_FIFO;
    case S_IFSOCK:
      return DT_SOCK;
    case S_IFCHR:
      return DT_CHR;
    case S_IFBLK:
      return DT_BLK;
    default:
      // Never DT_UNKNOWN: the caller wrote this type because it is known.
      return DT_WHT;
  }
}

FileType file_type_of_mode(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return FileType::Regular;
    case S_IFDIR:
      return FileType::Directory;
    case S_IFLNK:
      return FileType::Symlink;
    default:
      return FileType::Other;
  }
}

// DT_UNKNOWN would fall into Other here, as DT_WHT does.
FileType file_type_of_dirent_type(unsigned char type) {
  switch (type) {
    case DT_REG:
      return FileType::Regular;
    case DT_DIR:
      return FileType::Directory;
    case DT_LNK:
      return FileType::Symlink;
    default:
      return FileType::Other;
  }
}

}  // namespace zelvo_project_detector::utils::fs::linux_dirent
