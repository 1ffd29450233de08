#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "utils/fs/dir_listing.h"

namespace zelvo_project_detector::utils::fs {

/// The kind of a file-system entry; `Other` covers FIFOs, sockets and devices.
enum class FileType : std::uint8_t { Regular, Directory, Symlink, Other };

/// The type of `path` following symbolic links; nullopt when the query fails (missing, no
/// permission, a dangling link): stat_type("/etc") == FileType::Directory.
std::optional<FileType> stat_type(const std::string& path);

/// The type of `path` itself, so a link is `Symlink`; nullopt when the query fails (missing, no
/// permission): lstat_type("/proc/self") == FileType::Symlink.
std::optional<FileType> lstat_type(const std::string& path);

/// One entry of a folder listing: its name (no folder part) and its own type (links not followed).
struct DirEntry {
  std::string name;
  FileType type;
};

/// The entries of the folder `path` (a link to a folder is followed), one level, in the order the
/// OS delivers them (never sorted), without "." and "..". Types come from the listing, and from
/// lstat only where the listing gives none; an entry whose type cannot be learnt because it
/// vanished is left out. nullopt when the folder cannot be opened or listed; an empty folder gives
/// {}. Example: for /ws holding the folder app and the link last -> app, list_directory("/ws") ==
/// {{"app", Directory}, {"last", Symlink}} (in the OS's order).
std::optional<std::vector<DirEntry>> list_directory(const std::string& path);

/// The longest file that is read: 256 MiB. A longer file, or one whose read runs past this
/// however small its reported size (files under /proc report 0), is unreadable.
inline constexpr std::size_t kMaxReadableFileSize = std::size_t{256} << 20;

/// The whole content of `path` when it is a regular file (following links), byte for byte; nullopt
/// when it is missing, unreadable, longer than kMaxReadableFileSize, a directory, a FIFO, a
/// socket or a device, or when memory for its content cannot be had. An empty file gives
/// "". Never blocks: the file is opened non-blocking and anything but a regular file is refused
/// after fstat, before a byte is read. read_regular_file("/dev/null") == std::nullopt.
std::optional<std::string> read_regular_file(const std::string& path);

struct RegularFileRead;

/// An open folder: its listing, and its files read by name without the kernel walking the
/// folder's path again for each of them.
class Directory {
 public:
  /// The folder at `path`, or nothing when it cannot be opened as a folder.
  static std::optional<Directory> open(const std::string& path);
  Directory(Directory&& other) noexcept = default;
  Directory& operator=(Directory&&) = delete;
  Directory(const Directory&) = delete;
  ~Directory() = default;

  /// The entries, as list_directory gives them; nothing when the listing fails.
  std::optional<std::vector<DirEntry>> entries() const;
  /// read_if_regular of the entry `name` (a single component) of this folder.
  RegularFileRead read_if_regular(const std::string& name) const;

 private:
  explicit Directory(int fd) : listing_(fd) {}
  /// Mutable: reading the listing moves its position, as reading a file does.
  mutable listing::Stream listing_;
};

/// What read_if_regular found: whether the path is a regular file (links followed) and, when it
/// is and could be read, its content.
struct RegularFileRead {
  bool regular = false;
  std::optional<std::string> content;
};
/// `content` when it is valid UTF-8 text, else the empty text: text_or_empty("a") == "a",
/// text_or_empty(nullopt) == "".
std::string text_or_empty(std::optional<std::string> content);

/// The whole of a regular file (links followed) as UTF-8 text; empty when it is missing,
/// unreadable, not a regular file (a FIFO or device is never read) or not valid UTF-8.
std::string read_text_file(const std::string& path);

/// Tells whether `path` is a regular file and reads it in the same go: one open and one fstat
/// instead of a stat followed by the read. A regular file that cannot be opened (no permission)
/// is `regular` with no content.
RegularFileRead read_if_regular(const std::string& path);

/// read_if_regular of `path` relative to the open folder `folder` (a descriptor, or AT_FDCWD);
/// with `follow_links` false, a link is neither followed nor regular.
RegularFileRead read_if_regular_at(int folder, const std::string& path, bool follow_links);

}  // namespace zelvo_project_detector::utils::fs
