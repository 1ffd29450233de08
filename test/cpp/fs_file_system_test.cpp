/*
 * Checks the file system helpers against real files, folders, links, pipes and sockets: which type
 * a path has, what a folder lists, and which files are read and up to what size. Each test builds
 * its entries in a fresh temp folder through the fixture's helpers, which take names relative to
 * it, and passes full paths from `at` to the helper under test. Reads that might block on a pipe
 * go through `read_with_deadline`. Permission checks run inside `as_unprivileged` and report by
 * text, where an empty string means success.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "temp_folder.h"
#include "unprivileged.h"
#include "utils/fs/file_system.h"

namespace fs = zelvo_project_detector::utils::fs;
using fs::FileType;

namespace {

/// A fresh folder under the system temp folder, removed with everything in it afterwards.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_folder("zpd-fs-");
    // With an empty `dir_`, `at("x")` would name "/x". A fatal failure in SetUp keeps the test
    // body from running.
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    std::error_code ignored;
    // Gives the owner access again so that the removal can enter the folder. This reaches the top
    // folder only; a test that locks a folder inside it has to restore that mode itself.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string at(const std::string& relative) const { return dir_ + "/" + relative; }
  // The ASSERT macros need a void function, and a failure here leaves only this helper: the
  // calling test carries on with its next line.
  void write(const std::string& relative, const std::string& content) const {
    int fd = ::open(at(relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << relative;
    ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ::close(fd);
  }
  void make_dir(const std::string& relative) const {
    ASSERT_EQ(::mkdir(at(relative).c_str(), 0755), 0) << relative;
  }
  // The target is stored as given and resolved from the folder that holds the link, not from
  // `dir_`: `link("inner", "sub/link-to-dir")` points at sub/inner.
  void link(const std::string& target, const std::string& relative) const {
    ASSERT_EQ(::symlink(target.c_str(), at(relative).c_str()), 0) << relative;
  }
  void make_fifo(const std::string& relative) const {
    ASSERT_EQ(::mkfifo(at(relative).c_str(), 0644), 0) << relative;
  }
  /// A bound Unix socket at `relative`; the returned descriptor keeps it listening.
  int make_socket(const std::string& relative) const {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed so that the path is followed by a NUL, since `copy` adds none.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = at(relative);
    // Equality is refused too, because the terminating NUL needs a byte: with the 108 bytes Linux
    // provides, a path may have at most 107.
    if (fd < 0 || path.size() >= sizeof address.sun_path) return -1;
    path.copy(address.sun_path, path.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    return fd;
  }

  std::string dir_;
};

/// Names in the order readdir delivers them, without "." and "..".
std::vector<std::string> readdir_names(const std::string& path) {
  // A folder that cannot be opened gives an empty list here, so callers use it on folders they
  // know to be readable.
  std::vector<std::string> names;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = ::readdir(dir)) {
    // Copied at once, because the next `readdir` may overwrite the entry.
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

/// Runs `read_regular_file` with a deadline, so that a read that blocks fails the test instead
/// of hanging it; `unblock` is called to release a blocked reader before failing.
std::optional<std::string> read_with_deadline(const std::string& path,
                                              const std::function<void()>& unblock) {
  // `std::launch::async` puts the read on its own thread; a deferred call would not start until
  // `get`, and the deadline would measure nothing.
  auto pending = std::async(std::launch::async, [path] { return fs::read_regular_file(path); });
  if (pending.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // Has to come before `get`, which waits without a limit. Leaving early would not help either,
    // as the future's destructor also waits for the thread.
    unblock();
    ADD_FAILURE() << "read_regular_file blocked on " << path;
  }
  return pending.get();
}

TEST_F(FileSystemTest, StatAndLstatTypes) {
  write("file", "x");
  make_dir("dir");
  link("file", "link-to-file");
  link("dir", "link-to-dir");
  link("missing", "dangling");
  make_fifo("fifo");
  struct Case {
    std::string name;
    // Expected from `stat_type`, which follows links; `own` is expected from `lstat_type`, which
    // describes the link itself. For "dangling" the first has nothing to describe while the second
    // still says Symlink.
    std::optional<FileType> followed;
    std::optional<FileType> own;
  };
  const std::vector<Case> cases = {
      {"file", FileType::Regular, FileType::Regular},
      {"dir", FileType::Directory, FileType::Directory},
      {"link-to-file", FileType::Regular, FileType::Symlink},
      {"link-to-dir", FileType::Directory, FileType::Symlink},
      {"dangling", std::nullopt, FileType::Symlink},
      {"fifo", FileType::Other, FileType::Other},
      {"missing", std::nullopt, std::nullopt},
      {"file/below-a-file", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fs::stat_type(at(c.name)), c.followed) << c.name;
    EXPECT_EQ(fs::lstat_type(at(c.name)), c.own) << c.name;
  }
  // A character device exists but is neither file, folder nor link, so it is Other and not a
  // missing result.
  EXPECT_EQ(fs::stat_type("/dev/null"), FileType::Other);
  EXPECT_EQ(fs::stat_type(""), std::nullopt);
  // An embedded NUL must not silently name the shorter path before it.
  std::string with_nul = at("file") + std::string(1, '\0') + "tail";
  // The part before the NUL names a file that exists, so a helper that cut the path there would
  // answer Regular.
  EXPECT_EQ(fs::stat_type(with_nul), std::nullopt);
  EXPECT_EQ(fs::lstat_type(with_nul), std::nullopt);
  EXPECT_EQ(fs::read_regular_file(with_nul), std::nullopt);
  EXPECT_EQ(fs::list_directory(dir_ + std::string(1, '\0')), std::nullopt);
}

TEST_F(FileSystemTest, ListDirectoryKeepsListingOrderAndOwnTypes) {
  // Of the entries made here, sub/inner/deeper must not show up in the listing of sub, which
  // covers one level.
  make_dir("sub");
  make_dir("sub/inner");
  write("sub/inner/deeper", "");
  make_fifo("sub/fifo");
  write("sub/file", "content");
  link("inner", "sub/link-to-dir");
  link("nowhere", "sub/dangling");
  write("sub/caf\xe9", "");  // not valid UTF-8: the bytes come back untouched
  write("sub/.hidden", "");
  for (int i = 0; i < 300; ++i) write("sub/many-" + std::to_string(i), "");

  std::optional<std::vector<fs::DirEntry>> listed = fs::list_directory(at("sub"));
  ASSERT_TRUE(listed.has_value());
  std::vector<std::string> names;
  for (const fs::DirEntry& entry : *listed) names.push_back(entry.name);
  // Compared unsorted, which checks the order, the absence of "." and "..", and the raw bytes of
  // the name that is not UTF-8. Nothing may change the folder between the two listings.
  EXPECT_EQ(names, readdir_names(at("sub")));

  std::vector<std::pair<std::string, FileType>> typed;
  for (const fs::DirEntry& entry : *listed) {
    // `rfind` with position 0 can match only at the start, so this drops the 300 filler names and
    // leaves seven entries.
    if (entry.name.rfind("many-", 0) != 0) typed.emplace_back(entry.name, entry.type);
  }
  // The listing order depends on the file system, so the types are compared sorted by name bytes.
  std::sort(typed.begin(), typed.end());
  const std::vector<std::pair<std::string, FileType>> expected = {
      {".hidden", FileType::Regular},     {"caf\xe9", FileType::Regular},
      {"dangling", FileType::Symlink},    {"fifo", FileType::Other},
      {"file", FileType::Regular},        {"inner", FileType::Directory},
      {"link-to-dir", FileType::Symlink},
  };
  EXPECT_EQ(typed, expected);
}

TEST_F(FileSystemTest, ListDirectoryFollowsTheGivenLinkAndRefusesNonFolders) {
  make_dir("real");
  write("real/a", "");
  make_dir("empty");
  link("real", "link");
  write("file", "");

  // The link is resolved because it is the path asked for; links found inside a listed folder keep
  // their own type, as the test above shows.
  std::optional<std::vector<fs::DirEntry>> through_link = fs::list_directory(at("link"));
  ASSERT_TRUE(through_link.has_value());
  ASSERT_EQ(through_link->size(), 1u);
  EXPECT_EQ((*through_link)[0].name, "a");

  std::optional<std::vector<fs::DirEntry>> empty = fs::list_directory(at("empty"));
  ASSERT_TRUE(empty.has_value()) << "an empty folder is a listing, not a failure";
  EXPECT_TRUE(empty->empty());

  // A path that is no folder gives no value, which callers can tell from the empty list above.
  EXPECT_EQ(fs::list_directory(at("file")), std::nullopt);
  EXPECT_EQ(fs::list_directory(at("missing")), std::nullopt);
  EXPECT_EQ(fs::list_directory(""), std::nullopt);
}

TEST_F(FileSystemTest, ListDirectoryOfUnreadableFolderFails) {
  // Other users must be able to pass through the temp folder. Otherwise the listing could fail at
  // this folder and the test would pass without reaching "locked".
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  make_dir("locked");
  write("locked/a", "");
  ASSERT_EQ(::chmod(at("locked").c_str(), 0), 0);
  // Root is not held back by mode bits, so the call has to run without privileges to be refused.
  EXPECT_EQ(zpd_test::as_unprivileged([&] {
              return fs::list_directory(at("locked")) ? "listed a folder without permission" : "";
            }),
            "");
  ::chmod(at("locked").c_str(), 0755);
}

TEST_F(FileSystemTest, ReadRegularFileReadsFilesAndLinksToThem) {
  // The explicit length of 5 keeps the bytes after the NUL, where a plain literal would end at
  // "a".
  std::string binary("a\0b\xff\n", 5);
  std::string big;
  // Adds whole lines until the size reaches 200000, so the content differs along its length and a
  // lost or repeated piece would show.
  for (int i = 0; big.size() < 200000; ++i) big += "line " + std::to_string(i) + "\n";
  write("binary", binary);
  write("big", big);
  write("empty", "");
  link("big", "link-to-big");
  struct Case {
    std::string name;
    std::string content;
  };
  const std::vector<Case> cases = {
      {"binary", binary}, {"big", big}, {"empty", ""}, {"link-to-big", big}};
  for (const Case& c : cases) {
    std::optional<std::string> read = fs::read_regular_file(at(c.name));
    // The empty file must pass this as well: its result is an empty string, not a missing value.
    ASSERT_TRUE(read.has_value()) << c.name;
    EXPECT_EQ(read->size(), c.content.size()) << c.name;
    // EXPECT_TRUE keeps a mismatch from printing some 200000 bytes; the size check before it gives
    // the useful hint.
    EXPECT_TRUE(*read == c.content) << c.name;
  }
}

TEST_F(FileSystemTest, ReadRegularFileReadsPastTheReportedSize) {
  // Files under /proc report a size of 0 yet have content.
  std::optional<std::string> status = fs::read_regular_file("/proc/self/status");
  ASSERT_TRUE(status.has_value());
  // Looks for a label that the status text contains on Linux, as the rest of the content varies
  // from run to run.
  EXPECT_NE(status->find("Pid:"), std::string::npos);
}

TEST_F(FileSystemTest, ReadRegularFileRefusesEverythingElse) {
  make_dir("dir");
  make_fifo("fifo");
  link("dir", "link-to-dir");
  link("fifo", "link-to-fifo");
  link("missing", "dangling");
  int socket_fd = make_socket("socket");
  ASSERT_GE(socket_fd, 0);
  for (const std::string name :
       {"dir", "fifo", "link-to-dir", "link-to-fifo", "dangling", "missing", "socket"}) {
    std::string path = at(name);
    auto unblock = [path] {
      // A non-blocking open for writing succeeds on a pipe only while someone has it open for
      // reading, so it releases a stuck reader, and the close then gives that reader the end of
      // the data. For the other names the open just fails, and without O_CREAT it creates nothing.
      int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
    };
    EXPECT_EQ(read_with_deadline(path, unblock), std::nullopt) << name;
  }
  // Opens and reads without trouble, so it is the type that must lead to the refusal.
  EXPECT_EQ(fs::read_regular_file("/dev/null"), std::nullopt);
  EXPECT_EQ(fs::read_regular_file(""), std::nullopt);
  ::close(socket_fd);
}

TEST_F(FileSystemTest, ReadRegularFileLeavesAFifoWithAWriterUnread) {
  make_fifo("fifo");
  // Opened first and non-blocking: it returns without a writer, and its presence lets the blocking
  // open for writing below return at once.
  int reader = ::open(at("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  int writer = ::open(at("fifo").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "data", 4), 4);

  // Closing the last writer gives a blocked reader its end of file. Setting -1 keeps the cleanup
  // at the end from closing the same descriptor twice.
  auto unblock = [&writer] {
    ::close(writer);
    writer = -1;
  };
  EXPECT_EQ(read_with_deadline(at("fifo"), unblock), std::nullopt);

  char buffer[8];
  // The four bytes must still be in the pipe. As `reader` is non-blocking, an emptied pipe fails
  // the check instead of hanging the test.
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 4) << "the pipe's bytes were consumed";
  if (writer >= 0) ::close(writer);
  ::close(reader);
}

TEST_F(FileSystemTest, ReadRegularFileOfUnreadableFileFails) {
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  write("secret", "x");
  ASSERT_EQ(::chmod(at("secret").c_str(), 0), 0);
  EXPECT_EQ(zpd_test::as_unprivileged([&]() -> std::string {
              // `read_if_regular` keeps two answers apart: what the path is and whether it could
              // be read. A file without read permission is still regular, as learning its type
              // needs access to the folders above it, not to its content.
              const fs::RegularFileRead read = fs::read_if_regular(at("secret"));
              if (!read.regular) return "a file without permission is no regular file";
              return read.content ? "read a file without permission" : "";
            }),
            "");
}

TEST_F(FileSystemTest, ReadsAreBoundedWhateverTheFileReports) {
  // A sparse file that claims far more than the bound, one just past it, and a file that
  // reports size 0 but yields data without end: each is a regular file that cannot be read.
  for (const off_t size : {off_t{1} << 40, static_cast<off_t>(fs::kMaxReadableFileSize) + 1}) {
    const std::string name = "sparse-" + std::to_string(size);
    write(name, "");
    // Growing a file this way writes no data, so even the size of 1 TiB takes almost no disk space
    // where sparse files are supported.
    ASSERT_EQ(::truncate(at(name).c_str(), size), 0);
    const fs::RegularFileRead read = fs::read_if_regular(at(name));
    EXPECT_TRUE(read.regular) << size;
    EXPECT_FALSE(read.content.has_value()) << size;
    // `read_text_file` has no way to report a failure here: a file past the bound looks the same
    // as an empty one.
    EXPECT_EQ(fs::read_text_file(at(name)), "") << size;
  }
  // The link gives the endless file a name in the temp folder, and the read follows it to the
  // target, which counts as regular.
  link("/proc/self/pagemap", "endless.json");
  const fs::RegularFileRead endless = fs::read_if_regular(at("endless.json"));
  EXPECT_TRUE(endless.regular);
  EXPECT_FALSE(endless.content.has_value());
  // A file of 100 MB, well under the bound, is read whole.
  write("large", "");
  ASSERT_EQ(::truncate(at("large").c_str(), 100'000'000), 0);
  const std::optional<std::string> large = fs::read_regular_file(at("large"));
  ASSERT_TRUE(large.has_value());
  // The whole size has to arrive, holes included, since they read as zero bytes.
  EXPECT_EQ(large->size(), 100'000'000u);
}

TEST_F(FileSystemTest, ReadAtAFolderHandleFollowsLinksOnlyWhenAsked) {
  make_dir("dir");
  write("dir/file", "inside");
  // The target "file" is resolved from dir, so the followed link reads dir/file.
  link("file", "dir/link");
  // Names in the calls below are looked up from this handle, not from the working directory.
  const int folder = ::open(at("dir").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  struct Case {
    const char* name;
    bool follow;
    bool regular;
    std::optional<std::string> content;
  };
  // The two "link" rows differ only in `follow`. Unfollowed, the link counts as not regular and
  // has no content, the same result as for a missing name.
  const Case cases[] = {{"file", false, true, "inside"},
                        {"link", true, true, "inside"},
                        {"link", false, false, std::nullopt},
                        {"missing", true, false, std::nullopt}};
  for (const Case& c : cases) {
    const fs::RegularFileRead read = fs::read_if_regular_at(folder, c.name, c.follow);
    EXPECT_EQ(read.regular, c.regular) << c.name << " " << c.follow;
    EXPECT_EQ(read.content, c.content) << c.name << " " << c.follow;
  }
  ::close(folder);
}

}  // namespace
