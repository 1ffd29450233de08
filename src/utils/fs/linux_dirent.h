#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "utils/fs/file_system.h"

/// Raw getdents64 records, shared by the folder listing and the walk. A record is laid out as
/// the kernel's `struct linux_dirent64`: inode (8 bytes), offset (8), record length (2), type (1),
/// then the NUL-terminated name; fields are read with memcpy because the buffer is plain bytes.
namespace zelvo_project_detector::utils::fs::linux_dirent {

inline constexpr std::size_t kInodeOffset = 0;
inline constexpr std::size_t kLengthOffset = 16;
inline constexpr std::size_t kTypeOffset = 18;
inline constexpr std::size_t kNameOffset = 19;

/// Fills `buffer` with whole records from the folder open as `fd`, retrying on EINTR.
/// Returns the number of bytes written, 0 at the end of the listing, -1 on an error.
long read_records(int fd, char* buffer, std::size_t size);

/// The length of the record at `record`, or 0 when it does not fit in the `available` bytes left
/// (a guard against looping on a malformed buffer).
inline std::size_t record_length(const char* record, std::size_t available) {
  if (available < kNameOffset + 1) return 0;
  std::uint16_t length;
  std::memcpy(&length, record + kLengthOffset, sizeof length);
  return length > kNameOffset && length <= available ? length : 0;
}

/// The inode number of the record at `record`.
inline std::uint64_t record_inode(const char* record) {
  std::uint64_t inode;
  std::memcpy(&inode, record + kInodeOffset, sizeof inode);
  return inode;
}

/// True for the names "." and "..", which listings leave out.
inline bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

/// The DT_* value of a stat mode, so that a type learnt by lstat can be written into a record.
unsigned char dirent_type_of_mode(mode_t mode);

/// The FileType of a stat mode.
FileType file_type_of_mode(mode_t mode);

/// The FileType of a known DT_* value (DT_UNKNOWN must be resolved first).
FileType file_type_of_dirent_type(unsigned char type);

}  // namespace zelvo_project_detector::utils::fs::linux_dirent
