#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

/// The folder listing behind the walk and Directory::entries(): an open folder read in batches of
/// records. One of two back ends is built in, picked by CMake per platform: getdents64 (Linux,
/// Android) or fdopendir/readdir (every other POSIX system; ZPD_PORTABLE_LISTING forces it).
/// Both write the same records, laid out as the kernel's `struct linux_dirent64`: inode (8 bytes),
/// offset (8, unused), record length (2), type (1), then the NUL-terminated name, padded to a
/// multiple of 8. Fields are read with memcpy because the buffer is plain bytes.
namespace zelvo_project_detector::utils::fs {
enum class FileType : std::uint8_t;
}

namespace zelvo_project_detector::utils::fs::listing {

inline constexpr std::size_t kInodeOffset = 0;
inline constexpr std::size_t kLengthOffset = 16;
inline constexpr std::size_t kTypeOffset = 18;
inline constexpr std::size_t kNameOffset = 19;
/// A buffer handed to Stream::read holds at least this many bytes, so that any record fits
/// (a name is at most 255 bytes on Linux; macOS's readdir names have room for 1023).
inline constexpr std::size_t kMinBufferSize = 2048;

/// Entry types as records carry them: the DT_* values Linux, macOS and the BSDs share.
/// kTypeUnknown means the listing gave no type; the reader asks fstatat.
inline constexpr unsigned char kTypeUnknown = 0;
inline constexpr unsigned char kTypeFifo = 1;
inline constexpr unsigned char kTypeCharDevice = 2;
inline constexpr unsigned char kTypeDirectory = 4;
inline constexpr unsigned char kTypeBlockDevice = 6;
inline constexpr unsigned char kTypeRegular = 8;
inline constexpr unsigned char kTypeSymlink = 10;
inline constexpr unsigned char kTypeSocket = 12;
/// Any other known type (never kTypeUnknown).
inline constexpr unsigned char kTypeOther = 14;

/// An open folder and the position of its listing. It owns the descriptor: fd() serves openat
/// and fstatat on the folder's entries while the listing is read.
class Stream {
 public:
  Stream() = default;
  /// Takes over `fd`, a folder opened for reading (a negative value gives a closed stream).
  explicit Stream(int fd) : fd_(fd) {}
  Stream(Stream&& other) noexcept : fd_(other.fd_), dir_(other.dir_) {
    other.fd_ = -1;
    other.dir_ = nullptr;
  }
  Stream& operator=(Stream&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = other.fd_;
      dir_ = other.dir_;
      other.fd_ = -1;
      other.dir_ = nullptr;
    }
    return *this;
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  ~Stream() { close(); }

  /// The folder's descriptor, -1 when closed.
  int fd() const { return fd_; }

  /// Fills `buffer` (at least kMinBufferSize bytes) with the next whole records, in the order the
  /// OS lists them, "." and ".." included. Returns the number of bytes written, 0 at the end of
  /// the listing, -1 on an error (then the listing is over).
  long read(char* buffer, std::size_t size);

  /// Closes the folder; a closed stream stays closed.
  void close();

  /// Hands the folder's descriptor to the caller, who closes it; the stream is left closed.
  /// -1 when there is none or it cannot be kept.
  int release();

 private:
  int fd_ = -1;
  /// The portable back end's DIR*, made at the first read.
  void* dir_ = nullptr;
};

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

/// The record type of a stat mode, so that a type learnt by lstat can be written into a record.
unsigned char type_of_mode(mode_t mode);

/// The FileType of a stat mode.
FileType file_type_of_mode(mode_t mode);

/// The FileType of a known record type (kTypeUnknown must be resolved first).
FileType file_type_of_type(unsigned char type);

}  // namespace zelvo_project_detector::utils::fs::listing
