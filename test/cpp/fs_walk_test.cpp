/*
 * Checks a directory walk against a second, independent listing built from opendir, readdir and
 * lstat. The fixture gives each test its own temporary folder, in which the test builds a tree,
 * walks it while copying the entries into Seen values, and compares them with the reference or
 * with a hand-written list. Comparing in order relies on readdir repeating its order for an
 * unchanged folder, so tests that alter the tree during the walk take their reference first.
 * Several tests also count open descriptors from inside the callback, against a baseline taken
 * before the walk. Others drive the cursor directly, calling start, then descend to enter a
 * folder, then next.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "temp_folder.h"
#include "unprivileged.h"
#include "utils/fs/walk.h"

namespace fs = zelvo_project_detector::utils::fs;
using fs::FileType;

namespace {

// An owning copy of one walk entry, kept after the callback has returned.
struct Seen {
  std::string path;
  std::string name;
  FileType type;
  bool operator==(const Seen&) const = default;
  // Paths differ between the entries of one walk, so ordering by path alone is enough. If an entry
  // is reported twice, sorting puts the copies side by side, which the duplicate check in a later
  // test relies on.
  bool operator<(const Seen& other) const { return path < other.path; }
};

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  // Indexed by the numeric value of the enum, so the names must stay in the order FileType
  // declares them, with one for each value.
  static constexpr const char* kTypes[] = {"Regular", "Directory", "Symlink", "Other"};
  return out << "{" << seen.path << ", " << seen.name << ", " << kTypes[static_cast<int>(seen.type)]
             << "}";
}

// The prune predicate that keeps every entry.
bool never(std::string_view) { return false; }

// Runs a whole walk and returns its entries in the order reported. Tests that compare with a
// hand-written list of several entries in a folder sort the result first, because listing order is
// up to the file system.
std::vector<Seen> collect(const std::string& root,
                          const std::function<bool(std::string_view)>& prune = never) {
  std::vector<Seen> seen;
  fs::walk(root, prune, [&](const fs::WalkEntry& entry) {
    seen.push_back({std::string(entry.path), std::string(entry.name), entry.type});
  });
  return seen;
}

// Each path returns a value, so callers dereference the result unchecked. Symlink can only come
// out of an lstat result, as stat reports the link's target instead.
std::optional<FileType> type_of(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return FileType::Regular;
  if (S_ISDIR(st.st_mode)) return FileType::Directory;
  if (S_ISLNK(st.st_mode)) return FileType::Symlink;
  return FileType::Other;
}

/// The walk as readdir sees it: pre-order, readdir's order, lstat's types, links not followed.
void reference_below(const std::string& dir, std::vector<Seen>& out) {
  DIR* stream = ::opendir(dir.c_str());
  // A folder that cannot be opened adds no children. Its own entry is already in the list, because
  // callers push it before calling this.
  if (stream == nullptr) return;
  // The names are gathered and the stream closed before recursing, so one descriptor is open at a
  // time however deep the tree is.
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(stream)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(stream);
  for (const std::string& name : names) {
    std::string path = dir + "/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) continue;
    out.push_back({path, name, *type_of(st)});
    // Tests the lstat mode, so a link to a folder is listed but not entered.
    if (S_ISDIR(st.st_mode)) reference_below(path, out);
  }
}

std::vector<Seen> reference_walk(const std::string& root) {
  std::vector<Seen> out;
  struct stat st;
  // Uses stat where the levels below use lstat: a root that is a link is followed and gets its
  // target's type. A missing root or a dangling link gives an empty list.
  if (::stat(root.c_str(), &st) != 0) return out;
  // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole string is the name. A
  // trailing slash would give an empty name, so pass roots without one.
  out.push_back({root, root.substr(root.rfind('/') + 1), *type_of(st)});
  if (S_ISDIR(st.st_mode)) reference_below(root, out);
  return out;
}

/// Open descriptors of this process; opening /proc/self/fd adds one, the same one each time.
int count_open_fds() {
  int count = 0;
  DIR* stream = ::opendir("/proc/self/fd");
  if (stream == nullptr) return -1;
  while (dirent* entry = ::readdir(stream)) count += entry->d_name[0] != '.';
  ::closedir(stream);
  return count;
}

/// Removes a tree of any depth one folder at a time (paths may exceed PATH_MAX, and recursive
/// removers keep a handle per level).
void remove_tree(const std::string& root) {
  // O_NOFOLLOW makes opening fail when the root is a link, and the branch below then unlinks the
  // link itself and leaves its target alone.
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    ::unlink(root.c_str());
    return;
  }
  // Names of the folders from the root down to fd, without the root's own. It is empty exactly
  // when fd is the root.
  std::vector<std::string> names;
  // Each pass lists the folder behind fd, unlinking what is not a folder, until it meets a
  // sub-folder to enter. When none is left it steps up, removes the folder it came from and lists
  // the parent afresh.
  for (;;) {
    std::optional<std::string> sub;
    // fdopendir takes over the descriptor it is given and closedir closes it, so it gets a
    // duplicate; fd is still needed for the *at calls here and after the listing.
    int listing = ::dup(fd);
    DIR* stream = ::fdopendir(listing);
    while (dirent* entry = stream ? ::readdir(stream) : nullptr) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat st;
      if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        sub = name;
        // The rest of this listing can be dropped, since the folder is listed again from the start
        // once the sub-folder is gone.
        break;
      }
      ::unlinkat(fd, name.c_str(), 0);
    }
    if (stream) ::closedir(stream);
    if (sub) {
      constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
      int child = ::openat(fd, sub->c_str(), kFlags);
      // A folder made unreadable by a test must still go.
      if (child < 0 && ::fchmodat(fd, sub->c_str(), 0755, 0) == 0) {
        child = ::openat(fd, sub->c_str(), kFlags);
      }
      ::close(fd);
      if (child < 0) return;
      fd = child;
      names.push_back(*sub);
      continue;
    }
    if (names.empty()) {
      ::close(fd);
      ::rmdir(root.c_str());
      return;
    }
    // Going up through ".." needs no path, so depth does not matter. The parent must be opened
    // before fd is closed, and the folder is then removed by name from its parent.
    int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    if (parent < 0) return;
    ::unlinkat(parent, names.back().c_str(), AT_REMOVEDIR);
    names.pop_back();
    fd = parent;
  }
}

/// Fails unless `seen` is a depth-first pre-order sequence: each entry's parent is the root
/// or a folder on the path of folders still open, and entries of a left folder never come back.
void expect_pre_order(const std::vector<Seen>& seen) {
  // The first entry is taken as the root, so there must be one. A failed assertion here leaves
  // only this helper, not the calling test.
  ASSERT_FALSE(seen.empty());
  // Stack of folders that may still receive entries. With /r and /r/a open, /r/b pops /r/a and
  // keeps /r. If /r/a/x came after that, its parent /r/a would be gone, the stack would run empty
  // and the check would fail.
  std::vector<std::string> open = {seen[0].path};
  for (std::size_t i = 1; i < seen.size(); ++i) {
    std::string parent = seen[i].path.substr(0, seen[i].path.rfind('/'));
    while (!open.empty() && open.back() != parent) open.pop_back();
    ASSERT_FALSE(open.empty()) << "out of pre-order at " << seen[i];
    if (seen[i].type == FileType::Directory) open.push_back(seen[i].path);
  }
}

// Creates a fresh folder per test and offers helpers that take paths relative to it. An ASSERT
// failing inside a helper returns from the helper only; the test body goes on with the failure
// recorded.
class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_folder("zpd-walk-");
    ASSERT_FALSE(dir_.empty());
  }
  // Runs after a failed test body too, so trees left half built or moved about inside dir_ are
  // removed as well.
  void TearDown() override { remove_tree(dir_); }

  std::string at(const std::string& relative) const { return dir_ + "/" + relative; }
  void write(const std::string& relative, const std::string& content = "") const {
    int fd = ::open(at(relative).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << relative;
    ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ::close(fd);
  }
  void make_dir(const std::string& relative) const {
    ASSERT_EQ(::mkdir(at(relative).c_str(), 0755), 0) << relative;
  }
  // The target comes first, as in symlink(2), and is stored as written: a relative target resolves
  // from the folder holding the link, not from dir_.
  void link(const std::string& target, const std::string& relative) const {
    ASSERT_EQ(::symlink(target.c_str(), at(relative).c_str()), 0) << relative;
  }
  /// `levels` nested folders "c" below `relative`, each also holding a file "f" and a folder
  /// "side" with a file "g", so that folders given up while deep still have work left.
  void make_chain(const std::string& relative, int levels) const {
    std::string path = relative;
    for (int i = 0; i < levels; ++i) {
      path += "/c";
      make_dir(path);
      write(path + "/f");
      make_dir(path + "/side");
      write(path + "/side/g");
    }
  }

  std::string dir_;
};

TEST_F(WalkTest, MatchesReaddirPreOrderWithinTheHandleLimit) {
  // A folder too big for one listing call, given up while its sub-folders' chains go deeper
  // than the handle limit; a bushy tree; and the kinds of entries that must not be followed.
  make_dir("wide");
  for (int i = 0; i < 2000; ++i) write("wide/file-with-a-longer-name-" + std::to_string(i));
  for (int i = 0; i < 20; ++i) {
    make_dir("wide/dir-" + std::to_string(i));
    make_chain("wide/dir-" + std::to_string(i), 12);
  }
  // A std::function because the lambda calls itself. Levels 0 to 2 have three sub-folders each and
  // later ones have one, down to level 8, which makes 1 + 3 + 9 + 27 + 5 * 27 = 175 folders with
  // two files each.
  std::function<void(const std::string&, int)> bush = [&](const std::string& path, int level) {
    make_dir(path);
    write(path + "/a");
    write(path + "/b");
    if (level == 8) return;
    for (int i = 0; i < (level < 3 ? 3 : 1); ++i) bush(path + "/d" + std::to_string(i), level + 1);
  };
  bush("bush", 0);
  link("wide", "link-to-dir");
  link("bush/a", "link-to-file");
  link("nowhere", "dangling");
  // Reported as Other. Opening a FIFO for reading normally blocks until a writer comes, so a walk
  // that opened it to find its type could hang here.
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0644), 0);
  // These bytes are not valid UTF-8. Names have to come through byte for byte, without being
  // decoded or rejected.
  make_dir("caf\xe9");
  write("caf\xe9/\xff\xfe");
  make_dir(".dot");
  write(".dot/inside");

  // The descriptor that counting itself opens is in both counts and cancels out in the
  // subtraction.
  int baseline = count_open_fds();
  int most = 0;
  std::vector<Seen> seen;
  fs::walk(dir_, never, [&](const fs::WalkEntry& entry) {
    most = std::max(most, count_open_fds() - baseline);
    seen.push_back({std::string(entry.path), std::string(entry.name), entry.type});
  });
  std::vector<Seen> expected = reference_walk(dir_);
  // Guards against a tree that was not fully built: "wide" gives 1 + 2000 + 20 * 49 = 2981 entries
  // and "bush" 175 * 3 = 525, and the root and the small cases add 9, for 3515.
  ASSERT_GT(expected.size(), 3500u);
  EXPECT_EQ(seen, expected);
  EXPECT_LE(most, static_cast<int>(fs::WalkCursor::kMaxOpenDirectories));
  // Keeps the upper bound from passing for lack of depth. The root, "wide", "dir-N", twelve "c"
  // and "side" are 16 nested folders.
  EXPECT_GE(most, 10) << "the chains are deep enough to reach the limit";
}

TEST_F(WalkTest, RootForms) {
  make_dir("r");
  write("r/x");
  link("r", "link-to-r");
  link("r/x", "link-to-x");
  link("nowhere", "dangling");
  struct Case {
    std::string root;
    std::vector<Seen> expected;
  };
  // A trailing slash stays in the reported path but not in the name, and children are joined
  // without adding another: "r//" gives "r//x". A link given as root is followed, keeping the
  // link's own name with the target's type. Roots that cannot be resolved, the empty one included,
  // give no entries.
  const std::vector<Case> cases = {
      {at("r"), {{at("r"), "r", FileType::Directory}, {at("r/x"), "x", FileType::Regular}}},
      {at("r/"), {{at("r/"), "r", FileType::Directory}, {at("r/x"), "x", FileType::Regular}}},
      {at("r//"), {{at("r//"), "r", FileType::Directory}, {at("r//x"), "x", FileType::Regular}}},
      {at("r/x"), {{at("r/x"), "x", FileType::Regular}}},
      {at("link-to-r"),
       {{at("link-to-r"), "link-to-r", FileType::Directory},
        {at("link-to-r/x"), "x", FileType::Regular}}},
      {at("link-to-x"), {{at("link-to-x"), "link-to-x", FileType::Regular}}},
      {at("missing"), {}},
      {at("dangling"), {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(collect(c.root), c.expected) << c.root;

  // The file-system root, without walking the whole machine.
  std::vector<Seen> top = collect("/", [](std::string_view) { return true; });
  EXPECT_EQ(top, (std::vector<Seen>{{"/", "/", FileType::Directory}}));
}

TEST_F(WalkTest, LinksBelowTheRootAreReportedNotFollowed) {
  make_dir("d");
  write("d/f");
  link("d", "to-d");
  // Following this link, or "self" below, would lead back into the same tree without end.
  link("..", "d/up");
  link(".", "self");
  // The two links point at each other, so resolving either one fails; they can only be reported by
  // looking at the link itself.
  link("loop-b", "loop-a");
  link("loop-a", "loop-b");
  std::vector<Seen> seen = collect(dir_);
  std::sort(seen.begin(), seen.end());
  std::string root_name = dir_.substr(dir_.rfind('/') + 1);
  const std::vector<Seen> expected = {
      {dir_, root_name, FileType::Directory},      {at("d"), "d", FileType::Directory},
      {at("d/f"), "f", FileType::Regular},         {at("d/up"), "up", FileType::Symlink},
      {at("loop-a"), "loop-a", FileType::Symlink}, {at("loop-b"), "loop-b", FileType::Symlink},
      {at("self"), "self", FileType::Symlink},     {at("to-d"), "to-d", FileType::Symlink},
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(WalkTest, PruneSkipsTheEntryAndItsSubtree) {
  make_dir("keep");
  write("keep/a");
  write("keep/skip-me");
  make_dir("keep/node_modules");
  write("keep/node_modules/z");
  make_dir("node_modules");
  make_dir("node_modules/x");
  write("node_modules/x/y");
  make_dir(".git");
  write(".git/HEAD");

  std::vector<std::string> asked;
  std::vector<Seen> seen = collect(dir_, [&](std::string_view name) {
    asked.emplace_back(name);
    // Matches on the bare name, so it applies at any depth and to files as well as folders.
    // front() needs a non-empty name, which holds for listed entries.
    return name == "node_modules" || name == "skip-me" || name.front() == '.';
  });
  std::sort(seen.begin(), seen.end());
  std::string root_name = dir_.substr(dir_.rfind('/') + 1);
  const std::vector<Seen> expected = {{dir_, root_name, FileType::Directory},
                                      {at("keep"), "keep", FileType::Directory},
                                      {at("keep/a"), "a", FileType::Regular}};
  EXPECT_EQ(seen, expected);
  std::sort(asked.begin(), asked.end());
  // "node_modules" appears twice, once per folder holding one. "HEAD", "x", "y" and "z" are
  // missing because a pruned folder is not listed at all.
  const std::vector<std::string> expected_asked = {".git",         "a",      "keep", "node_modules",
                                                   "node_modules", "skip-me"};
  EXPECT_EQ(asked, expected_asked) << "asked once per entry below the root, never for the root";
}

TEST_F(WalkTest, UnreadableFolderBelowTheRootIsSkipped) {
  // Lets a user other than the owner enter the temporary folder and list it.
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  make_dir("locked");
  write("locked/secret");
  make_dir("open");
  write("open/f");
  // Mode 0 stops listing only for a user without root's privileges, since root bypasses permission
  // bits. That is why the walk below runs through as_unprivileged.
  ASSERT_EQ(::chmod(at("locked").c_str(), 0), 0);
  std::string root_name = dir_.substr(dir_.rfind('/') + 1);
  const std::vector<Seen> expected = {{dir_, root_name, FileType::Directory},
                                      {at("locked"), "locked", FileType::Directory},
                                      {at("open"), "open", FileType::Directory},
                                      {at("open/f"), "f", FileType::Regular}};
  // The result leaves the callback as a string, empty for a match and otherwise the paths walked,
  // so that the assertion can be made out here after the mode is restored.
  const std::string outcome = zpd_test::as_unprivileged([&]() -> std::string {
    std::vector<Seen> seen = collect(dir_);
    std::sort(seen.begin(), seen.end());
    if (seen == expected) return "";
    std::string listed = "walked:";
    for (const Seen& s : seen) listed += " " + s.path;
    return listed;
  });
  ::chmod(at("locked").c_str(), 0755);
  EXPECT_EQ(outcome, "");
}

TEST_F(WalkTest, ReadsTheFoundFileThroughTheFolderItWasListedIn) {
  // The folder holding a file is swapped for a link to a folder elsewhere after the walk listed
  // the file: reading through the walk still gives the file it found, not the one the path now
  // names, and a file that is itself a link is not followed.
  make_dir("ws");
  make_dir("ws/app");
  write("ws/app/profile", "inside");
  link("profile", "ws/app/linked");
  make_dir("elsewhere");
  write("elsewhere/profile", "outside");
  write("elsewhere/linked", "outside");
  fs::WalkCursor cursor;
  fs::WalkEntry entry;
  ASSERT_TRUE(cursor.start(at("ws"), entry));
  // start() has reported the root, but next() has not listed anything yet, so there is no entry to
  // read.
  EXPECT_FALSE(cursor.read_last_if_regular().regular) << "the root is no listed entry";
  cursor.descend();
  ASSERT_TRUE(cursor.next(entry));
  ASSERT_EQ(entry.name, "app");
  cursor.descend();
  std::vector<std::pair<std::string, fs::RegularFileRead>> reads;
  bool swapped = false;
  while (cursor.next(entry)) {
    // The swap comes after the first entry is listed but before any read, so whichever name comes
    // first, both reads happen while "ws/app" leads to "elsewhere".
    if (!swapped) {
      ASSERT_EQ(::rename(at("ws/app").c_str(), at("ws/app.old").c_str()), 0);
      ASSERT_EQ(::symlink(at("elsewhere").c_str(), at("ws/app").c_str()), 0);
      swapped = true;
    }
    reads.emplace_back(std::string(entry.name), cursor.read_last_if_regular());
  }
  ASSERT_EQ(reads.size(), 2u);
  for (const auto& [name, read] : reads) {
    if (name == "profile") {
      EXPECT_TRUE(read.regular);
      EXPECT_EQ(read.content, std::optional<std::string>("inside"));
    } else {
      EXPECT_EQ(name, "linked");
      // "elsewhere/linked" is a regular file, so a read by path would report true here; false
      // shows that the link in the original folder was looked at.
      EXPECT_FALSE(read.regular) << "a link is not followed";
    }
  }
}

TEST_F(WalkTest, FolderRemovedWhenVisitedIsSkipped) {
  make_dir("victim");
  write("victim/a");
  make_dir("victim/sub");
  write("victim/sub/b");
  make_dir("others");
  write("others/c");
  std::vector<Seen> expected;
  for (const Seen& seen : reference_walk(dir_)) {
    // rfind with position 0 matches only at the start, which makes this a prefix test. The slash
    // in "victim/" keeps the folder's own entry, reported before it is removed.
    if (seen.path.rfind(at("victim/"), 0) != 0) expected.push_back(seen);
  }
  std::vector<Seen> seen;
  fs::walk(dir_, never, [&](const fs::WalkEntry& entry) {
    seen.push_back({std::string(entry.path), std::string(entry.name), entry.type});
    if (entry.name == "victim") remove_tree(std::string(entry.path));
  });
  EXPECT_EQ(seen, expected);
}

TEST_F(WalkTest, FolderRemovedWhileBeingListedEndsItsListingQuietly) {
  make_dir("big");
  for (int i = 0; i < 1500; ++i) write("big/file-" + std::to_string(i));
  for (int i = 0; i < 10; ++i) {
    make_dir("big/sub-" + std::to_string(i));
    write("big/sub-" + std::to_string(i) + "/g");
  }
  make_dir("after");
  write("after/h");
  // Taken before the walk, since "big" is gone by the end of it.
  std::vector<Seen> reference = reference_walk(dir_);
  std::string big = at("big");
  auto inside_big = [&](const Seen& seen) { return seen.path.rfind(big + "/", 0) == 0; };

  std::vector<Seen> seen;
  fs::walk(dir_, never, [&](const fs::WalkEntry& entry) {
    seen.push_back({std::string(entry.path), std::string(entry.name), entry.type});
    // Removes the folder at its first reported child. The access check keeps later children,
    // already fetched by the listing, from starting the removal again.
    if (inside_big(seen.back()) && ::access(big.c_str(), F_OK) == 0) remove_tree(big);
  });

  std::vector<Seen> outside, expected_outside;
  std::copy_if(seen.begin(), seen.end(), std::back_inserter(outside),
               [&](const Seen& s) { return !inside_big(s); });
  std::copy_if(reference.begin(), reference.end(), std::back_inserter(expected_outside),
               [&](const Seen& s) { return !inside_big(s); });
  // Everything outside, including the entry for "big" itself, must be unaffected. How many
  // children of "big" still appear is left open, as it depends on how much had been fetched.
  EXPECT_EQ(outside, expected_outside);
  expect_pre_order(seen);
  std::vector<Seen> inside;
  std::copy_if(seen.begin(), seen.end(), std::back_inserter(inside), inside_big);
  ASSERT_FALSE(inside.empty());
  for (const Seen& s : inside) {
    // Searches past the slash that follows "big": "big/sub-3" has no further slash, while
    // "big/sub-3/g" does and would fail.
    EXPECT_EQ(s.path.find('/', big.size() + 1), std::string::npos)
        << "nothing below a removed folder is reported: " << s;
    EXPECT_NE(std::find(reference.begin(), reference.end(), s), reference.end()) << s;
  }
  std::sort(inside.begin(), inside.end());
  EXPECT_EQ(std::adjacent_find(inside.begin(), inside.end()), inside.end()) << "duplicates";
}

TEST_F(WalkTest, TenThousandLevelsWithWorkLeftAtEveryLevel) {
  // Level i is root + "/n" * i and holds "n" (the next level, except at the bottom) and "s",
  // which holds "f". Paths reach 20,000 bytes, far past PATH_MAX, and every level still has
  // an entry to list after its handle was given up.
  constexpr int kLevels = 10000;
  {
    int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Built with *at calls relative to the current level, as a full path would soon be too long
    // for mkdir and open.
    for (int level = 0; level < kLevels; ++level) {
      ASSERT_EQ(::mkdirat(fd, "s", 0755), 0);
      int s = ::openat(fd, "s", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      int f = ::openat(s, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_TRUE(s >= 0 && f >= 0);
      ::close(f);
      ::close(s);
      // The bottom level has "s" but no "n".
      if (level + 1 == kLevels) break;
      ASSERT_EQ(::mkdirat(fd, "n", 0755), 0);
      int next = ::openat(fd, "n", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ASSERT_GE(next, 0);
      ::close(fd);
      fd = next;
    }
    ::close(fd);
  }
  // Per level, whether the listing gives "n" before "s".
  std::vector<bool> n_first(kLevels, false);
  {
    int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level + 1 < kLevels && fd >= 0; ++level) {
      DIR* stream = ::fdopendir(::dup(fd));
      ASSERT_NE(stream, nullptr);
      while (dirent* entry = ::readdir(stream)) {
        std::string_view name = entry->d_name;
        // Whichever of the two comes first settles the order, so the rest of the listing is not
        // needed.
        if (name == "n" || name == "s") {
          n_first[level] = name == "n";
          break;
        }
      }
      ::closedir(stream);
      int next = ::openat(fd, "n", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(fd);
      fd = next;
    }
    if (fd >= 0) ::close(fd);
  }

  // Entries are checked as they come, by shape, because storing 30,000 such paths would take
  // gigabytes: (level, kind) with kind 0 = "n", 1 = "s", 2 = "s/f".
  std::string chain;
  for (int i = 0; i < kLevels; ++i) chain += "/n";
  // Position at which each (level, kind) was reported, with -1 for not yet seen; a second report
  // of the same entry is caught by that.
  std::vector<std::array<int, 3>> order(kLevels, {-1, -1, -1});
  std::vector<std::pair<int, int>> open;  // folders on the current path, as (level, kind)
  int baseline = count_open_fds();
  int most = 0;
  int index = 0;
  bool shapes_ok = true;
  bool pre_order_ok = true;
  fs::walk(dir_, never, [&](const fs::WalkEntry& entry) {
    most = std::max(most, count_open_fds() - baseline);
    int position = index++;
    if (position == 0) return;
    // The min keeps substr from throwing if a path is shorter than the root; the prefix itself is
    // compared further down.
    std::string_view rest = entry.path.substr(std::min(entry.path.size(), dir_.size()));
    std::size_t ns = 0;
    while (ns + 2 <= rest.size() && rest.compare(ns, 2, "/n") == 0) ns += 2;
    std::string_view tail = rest.substr(ns);
    int level, kind;
    if (tail.empty() && ns > 0) {
      // An "n" belongs to the level that holds it, one above the level it opens. "/n/n" has ns = 4
      // and gives level 1, while "/n/n/s" gives level 2 for its "s".
      level = static_cast<int>(ns / 2) - 1;
      kind = 0;
    } else if (tail == "/s") {
      level = static_cast<int>(ns / 2);
      kind = 1;
    } else if (tail == "/s/f") {
      level = static_cast<int>(ns / 2);
      kind = 2;
    } else {
      shapes_ok = false;
      return;
    }
    // The range test must come before the lookup in order, which would otherwise index past the
    // end.
    if (entry.path.compare(0, dir_.size(), dir_) != 0 || level >= kLevels ||
        order[level][kind] != -1) {
      shapes_ok = false;
      return;
    }
    order[level][kind] = position;
    // The parent of (level, n) is (level - 1, n); of (level, s) it is (level - 1, n), with
    // level -1 standing for the root; of (level, s/f) it is (level, s).
    std::pair<int, int> parent = kind == 2 ? std::pair{level, 1} : std::pair{level - 1, 0};
    if (parent.first >= 0) {
      while (!open.empty() && open.back() != parent) open.pop_back();
      if (open.empty()) pre_order_ok = false;
    } else {
      open.clear();
    }
    if (kind != 2) open.emplace_back(level, kind);
  });

  EXPECT_TRUE(shapes_ok);
  EXPECT_TRUE(pre_order_ok);
  // The root, 9,999 "n", 10,000 "s" and 10,000 "f" make 30,000 entries.
  EXPECT_EQ(index, 1 + (kLevels - 1) + 2 * kLevels);
  int wrong_order = 0;
  // Stops before the bottom level, which has no "n" to compare.
  for (int level = 0; level + 1 < kLevels; ++level) {
    ASSERT_GE(order[level][0], 0) << level;
    ASSERT_GE(order[level][1], 0) << level;
    wrong_order += (order[level][0] < order[level][1]) != n_first[level];
  }
  EXPECT_EQ(wrong_order, 0) << "levels listed out of readdir order";
  EXPECT_LE(most, static_cast<int>(fs::WalkCursor::kMaxOpenDirectories));
}

TEST_F(WalkTest, LongChainBackToAFolderWithWorkLeft) {
  // Coming back up 1,500 folders that have nothing left to list, to a root that still has
  // folders to enter: the way back must not depend on the depth.
  std::string chain = "a";
  make_dir(chain);
  // The path grows by about 3,000 bytes, still within PATH_MAX, so the path-based helpers and the
  // reference walk can be used.
  for (int i = 0; i < 1500; ++i) {
    chain += "/c";
    make_dir(chain);
  }
  write(chain + "/bottom");
  // Listing order is not fixed, so many siblings make it likely that some come after "a" and are
  // still waiting when the walk returns.
  for (int i = 0; i < 20; ++i) {
    std::string sibling = "z";
    sibling += std::to_string(i);
    make_dir(sibling);
    write(sibling + "/f");
  }
  int baseline = count_open_fds();
  int most = 0;
  std::vector<Seen> seen;
  fs::walk(dir_, never, [&](const fs::WalkEntry& entry) {
    // Each count lists /proc/self/fd, so only every sixteenth entry is sampled.
    if (seen.size() % 16 == 0) most = std::max(most, count_open_fds() - baseline);
    seen.push_back({std::string(entry.path), std::string(entry.name), entry.type});
  });
  EXPECT_EQ(seen, reference_walk(dir_));
  EXPECT_LE(most, static_cast<int>(fs::WalkCursor::kMaxOpenDirectories));
}

TEST_F(WalkTest, CursorLeftMidWalkReleasesItsHandlesAndCanRestart) {
  make_dir("deep");
  make_chain("deep", 14);
  int baseline = count_open_fds();
  fs::WalkEntry entry;
  {
    fs::WalkCursor cursor;
    ASSERT_TRUE(cursor.start(dir_, entry));
    cursor.descend();
    int seen = 0;
    // The tree has 1 + 14 * 4 = 57 entries below the root, so stopping at 40 leaves the cursor in
    // the middle of its work.
    while (seen < 40 && cursor.next(entry)) {
      ++seen;
      if (entry.type == FileType::Directory) cursor.descend();
    }
    EXPECT_EQ(seen, 40);
    EXPECT_GT(count_open_fds(), baseline);
  }
  // The cursor went out of scope with the block above, and its destructor must have closed what it
  // held.
  EXPECT_EQ(count_open_fds(), baseline);

  // start() again on a used cursor walks afresh.
  fs::WalkCursor cursor;
  ASSERT_TRUE(cursor.start(at("deep"), entry));
  cursor.descend();
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(cursor.next(entry));
    // Called whatever the entry's type is, so a file may be descended into as well; next() must
    // still deliver the following entry.
    cursor.descend();
  }
  ASSERT_TRUE(cursor.start(dir_, entry));
  // start() itself delivers the root, so it is recorded here before the loop collects the rest.
  std::vector<Seen> restarted = {{std::string(entry.path), std::string(entry.name), entry.type}};
  cursor.descend();
  while (cursor.next(entry)) {
    restarted.push_back({std::string(entry.path), std::string(entry.name), entry.type});
    if (entry.type == FileType::Directory) cursor.descend();
  }
  EXPECT_EQ(restarted, reference_walk(dir_));
}

TEST_F(WalkTest, FolderMovedAwayWhileDeepIsLeftButItsAncestorsFinish) {
  // "root/c" is given up while the walk is deep in "root/c/c"; that folder is then moved out of
  // the tree, so going back up through ".." no longer reaches "root/c", which has to be reached
  // again from the root for its remaining sub-folders.
  make_dir("root");
  make_dir("root/c");
  for (int i = 0; i < 20; ++i) {
    make_dir("root/s" + std::to_string(i));
    write("root/s" + std::to_string(i) + "/f");
    make_dir("root/c/s" + std::to_string(i));
    write("root/c/s" + std::to_string(i) + "/f");
  }
  std::string deep = "root/c";
  for (int i = 0; i < 14; ++i) {
    deep += "/c";
    make_dir(deep);
  }
  write(deep + "/leaf");
  std::vector<Seen> reference = reference_walk(at("root"));
  std::string moved = at("root/c/c");
  // Without a trailing slash, the prefix covers the moved folder itself as well as its contents.
  // The siblings "root/c/sN" do not match it.
  auto inside_moved = [&](const Seen& s) { return s.path.rfind(moved, 0) == 0; };

  int baseline = count_open_fds();
  int most = 0;
  std::vector<Seen> seen;
  fs::walk(at("root"), never, [&](const fs::WalkEntry& entry) {
    most = std::max(most, count_open_fds() - baseline);
    seen.push_back({std::string(entry.path), std::string(entry.name), entry.type});
    // The leaf lies 14 folders below "root/c", so the move happens at the deepest point of the
    // walk. The new place is outside the walked root.
    if (entry.name == "leaf") {
      ASSERT_EQ(::rename(moved.c_str(), at("elsewhere").c_str()), 0);
    }
  });
  std::vector<Seen> outside, expected_outside;
  std::copy_if(seen.begin(), seen.end(), std::back_inserter(outside),
               [&](const Seen& s) { return !inside_moved(s); });
  std::copy_if(reference.begin(), reference.end(), std::back_inserter(expected_outside),
               [&](const Seen& s) { return !inside_moved(s); });
  EXPECT_EQ(outside, expected_outside);
  EXPECT_LE(most, static_cast<int>(fs::WalkCursor::kMaxOpenDirectories));
}

}  // namespace
