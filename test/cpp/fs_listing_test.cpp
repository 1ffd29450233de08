#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "temp_folder.h"
#include "utils/fs/dir_listing.h"

namespace listing = zelvo_project_detector::utils::fs::listing;

namespace {

/// A record as a reader sees it.
struct Record {
  std::uint64_t inode;
  unsigned char type;
};

class ListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_folder("zpd-listing-");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    if (socket_ >= 0) ::close(socket_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string at(const std::string& name) const { return dir_ + "/" + name; }
  void touch(const std::string& name) const {
    int fd = ::open(at(name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name;
    ::close(fd);
  }
  int open_dir() const { return ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

  /// Adds the records of one batch of `filled` bytes to `seen`, checking that they lie whole
  /// inside the batch, are 8-byte multiples, hold their NUL-terminated name and name no entry
  /// twice.
  static void add_batch(const char* buffer, long filled, std::map<std::string, Record>& seen) {
    std::size_t pos = 0;
    while (pos < static_cast<std::size_t>(filled)) {
      const char* record = buffer + pos;
      std::size_t length = listing::record_length(record, filled - pos);
      if (length == 0) {
        ADD_FAILURE() << "malformed record at " << pos << " of " << filled;
        return;
      }
      EXPECT_EQ(length % 8, 0u);
      const void* end =
          std::memchr(record + listing::kNameOffset, '\0', length - listing::kNameOffset);
      if (end == nullptr) {
        ADD_FAILURE() << "a name runs past its record at " << pos;
        return;
      }
      std::string name = record + listing::kNameOffset;
      EXPECT_EQ(seen.count(name), 0u) << "listed twice: " << name;
      seen[name] = {listing::record_inode(record),
                    static_cast<unsigned char>(record[listing::kTypeOffset])};
      pos += length;
    }
  }

  /// Every record left in `stream`, read in buffers of `size` bytes; `batches` counts the reads
  /// that gave records.
  static std::map<std::string, Record> read_all(listing::Stream& stream, std::size_t size,
                                                std::map<std::string, Record> seen = {},
                                                int* batches = nullptr) {
    std::vector<char> buffer(size);
    for (;;) {
      long filled = stream.read(buffer.data(), buffer.size());
      EXPECT_GE(filled, 0);
      if (filled <= 0) return seen;
      EXPECT_LE(static_cast<std::size_t>(filled), size);
      add_batch(buffer.data(), filled, seen);
      if (batches != nullptr) ++*batches;
    }
  }

  std::string dir_;
  int socket_ = -1;
};

TEST_F(ListingTest, ListsEveryEntryOnceWithItsInodeAndType) {
  // Names that fill records to odd lengths, bytes above 0x7F (a signed char would turn them
  // negative), the longest name a file system allows, and every kind of entry.
  std::vector<std::string> names = {
      "a", "ab", "abcdefg", "abcdefgh", "\xc3\xa9t\xc3\xa9", "\xff\xfe", std::string(255, 'n')};
  for (const std::string& name : names) touch(name);
  ASSERT_EQ(::mkdir(at("folder").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("a", at("link").c_str()), 0);
  ASSERT_EQ(::symlink("missing", at("dangling").c_str()), 0);
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0644), 0);
  socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socket_path = at("socket");
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  names.insert(names.end(), {"folder", "link", "dangling", "fifo", "socket", ".", ".."});

  for (std::size_t size : {listing::kMinBufferSize, std::size_t{32 * 1024}}) {
    listing::Stream stream(open_dir());
    std::map<std::string, Record> seen = read_all(stream, size);
    EXPECT_EQ(seen.size(), names.size()) << "buffer " << size;
    for (const std::string& name : names) {
      auto found = seen.find(name);
      if (found == seen.end()) {
        ADD_FAILURE() << "missing " << name << " with buffer " << size;
        continue;
      }
      struct stat st;
      ASSERT_EQ(::fstatat(stream.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW), 0) << name;
      EXPECT_EQ(found->second.inode, static_cast<std::uint64_t>(st.st_ino)) << name;
      // A file system may give no type; then the reader's fstatat fallback learns it.
      if (found->second.type != listing::kTypeUnknown) {
        EXPECT_EQ(found->second.type, listing::type_of_mode(st.st_mode)) << name;
      }
    }
  }
}

TEST_F(ListingTest, LargeFolderComesInManySmallBatchesWithoutLoss) {
  // About 900 records of 120 bytes: some sixty batches of the smallest buffer.
  std::vector<std::string> names;
  for (int i = 0; i < 900; ++i) {
    names.push_back(std::to_string(i) + std::string(100, 'x'));
    touch(names.back());
  }
  listing::Stream stream(open_dir());
  int batches = 0;
  std::map<std::string, Record> seen = read_all(stream, listing::kMinBufferSize, {}, &batches);
  EXPECT_GT(batches, 10);
  for (const std::string& name : names) EXPECT_EQ(seen.count(name), 1u) << name;
  EXPECT_EQ(seen.size(), names.size() + 2);  // with "." and ".."
}

TEST_F(ListingTest, EmptyFolderGivesOnlyDotEntriesThenTheEnd) {
  listing::Stream stream(open_dir());
  std::map<std::string, Record> seen = read_all(stream, listing::kMinBufferSize);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.count("."), 1u);
  EXPECT_EQ(seen.count(".."), 1u);
  std::vector<char> buffer(listing::kMinBufferSize);
  EXPECT_EQ(stream.read(buffer.data(), buffer.size()), 0) << "the end is lasting";
}

TEST_F(ListingTest, HandleOwnership) {
  // Long enough names that the folder takes more than one batch.
  const std::string pad(60, 'x');
  for (int i = 0; i < 50; ++i) touch("entry" + std::to_string(i) + pad);
  struct stat folder;
  ASSERT_EQ(::stat(dir_.c_str(), &folder), 0);
  std::vector<char> buffer(listing::kMinBufferSize);

  // Moving a stream part-way keeps its position: the two reads together list each entry once.
  listing::Stream first(open_dir());
  std::map<std::string, Record> seen;
  long filled = first.read(buffer.data(), buffer.size());
  ASSERT_GT(filled, 0);
  add_batch(buffer.data(), filled, seen);
  listing::Stream moved(std::move(first));
  EXPECT_EQ(first.fd(), -1);
  EXPECT_EQ(first.read(buffer.data(), buffer.size()), -1) << "a moved-from stream is closed";
  seen = read_all(moved, listing::kMinBufferSize, std::move(seen));
  EXPECT_EQ(seen.size(), 52u);
  // Move-assigning over an open stream closes the old one's folder.
  listing::Stream target(open_dir());
  const int replaced = target.fd();
  target = std::move(moved);
  EXPECT_EQ(::fcntl(replaced, F_GETFD), -1) << "the replaced descriptor was left open";

  // A released descriptor outlives the stream and still names the folder, read or not.
  for (bool read_first : {false, true}) {
    listing::Stream stream(open_dir());
    if (read_first) {
      ASSERT_GT(stream.read(buffer.data(), buffer.size()), 0);
    }
    int fd = stream.release();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(stream.fd(), -1);
    EXPECT_EQ(stream.read(buffer.data(), buffer.size()), -1);
    struct stat st;
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_ino, folder.st_ino);
    EXPECT_EQ(::fstatat(fd, ("entry7" + pad).c_str(), &st, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_EQ(::close(fd), 0) << "released descriptor already closed";
  }

  // Closing twice is harmless, and a closed stream reads nothing.
  listing::Stream stream(open_dir());
  stream.close();
  stream.close();
  EXPECT_EQ(stream.read(buffer.data(), buffer.size()), -1);
}

}  // namespace
