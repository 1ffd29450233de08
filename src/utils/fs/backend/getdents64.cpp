// The folder listing on Linux and Android: getdents64 fills the buffer with the kernel's records,
// which already have the layout the readers expect.
#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "utils/fs/dir_listing.h"

namespace zelvo_project_detector::utils::fs::listing {

static_assert(offsetof(struct dirent64, d_ino) == kInodeOffset);
static_assert(offsetof(struct dirent64, d_reclen) == kLengthOffset);
static_assert(offsetof(struct dirent64, d_type) == kTypeOffset);
static_assert(offsetof(struct dirent64, d_name) == kNameOffset);
static_assert(DT_UNKNOWN == kTypeUnknown && DT_FIFO == kTypeFifo && DT_CHR == kTypeCharDevice &&
              DT_DIR == kTypeDirectory && DT_BLK == kTypeBlockDevice && DT_REG == kTypeRegular &&
              DT_LNK == kTypeSymlink && DT_SOCK == kTypeSocket);

long Stream::read(char* buffer, std::size_t size) {
  if (fd_ < 0) return -1;
  for (;;) {
    long n = ::syscall(SYS_getdents64, fd_, buffer, size);
    if (n >= 0 || errno != EINTR) return n < 0 ? -1 : n;
  }
}

void Stream::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int Stream::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

}  // namespace zelvo_project_detector::utils::fs::listing
