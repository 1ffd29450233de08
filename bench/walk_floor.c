// The floor for the workspace walk: what any walker must at least do, done as directly as
// possible. getdents64 with the listing's d_type, openat relative to the parent's handle, the
// same skipped names as the project walk (node_modules, vq_modules, anything beginning with
// "."), no links followed, and every regular "build-profile.json5" read fully. No paths are
// built and nothing is kept. Walks `repeat` times (default 2) in one process and times only the
// last walk, so that neither process start-up nor a cold process counts; prints one JSON line:
//   node bench/walk.js builds it (CMake option ZPD_BENCH); then ./build-bench/walk_floor /tmp/ws [repeat]
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

enum { kBufferSize = 32 * 1024, kMaxDepth = 4096 };

static char* buffers[kMaxDepth];
static char* content;
static size_t content_capacity;
static long visited, listed, candidates, bytes;

static int pruned(const char* name) {
  return name[0] == '.' || strcmp(name, "node_modules") == 0 || strcmp(name, "vq_modules") == 0;
}

static void read_candidate(int dir_fd, const char* name) {
  int fd = openat(dir_fd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    size_t want = (size_t)st.st_size + 1;
    if (want > content_capacity) {
      content_capacity = want * 2;
      content = realloc(content, content_capacity);
    }
    size_t used = 0;
    for (;;) {
      if (used == content_capacity) {
        content_capacity *= 2;
        content = realloc(content, content_capacity);
      }
      ssize_t n = read(fd, content + used, content_capacity - used);
      if (n <= 0) break;
      used += (size_t)n;
    }
    candidates++;
    bytes += (long)used;
  }
  close(fd);
}

static void walk(int dir_fd, int depth) {
  if (depth >= kMaxDepth) return;
  if (!buffers[depth]) buffers[depth] = malloc(kBufferSize);
  char* buffer = buffers[depth];
  for (;;) {
    long filled = syscall(SYS_getdents64, dir_fd, buffer, kBufferSize);
    if (filled <= 0) return;
    for (long pos = 0; pos < filled;) {
      struct dirent64* entry = (struct dirent64*)(buffer + pos);
      pos += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      listed++;
      if (pruned(name)) continue;
      visited++;
      unsigned char type = entry->d_type;
      if (type == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
      }
      if (type == DT_DIR) {
        int child = openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (child >= 0) {
          walk(child, depth + 1);
          close(child);
        }
      } else if (type == DT_REG && strcmp(name, "build-profile.json5") == 0) {
        read_candidate(dir_fd, name);
      }
    }
  }
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s <workspace> [repeat]\n", argv[0]);
    return 2;
  }
  int repeat = argc > 2 ? atoi(argv[2]) : 2;
  double ms = 0;
  for (int round = 0; round < repeat; round++) {
    visited = 1;
    listed = candidates = bytes = 0;
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    int root = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root >= 0) {
      walk(root, 0);
      close(root);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    ms = (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
  }
  printf("{\"ms\": %.3f, \"visited\": %ld, \"listed\": %ld, \"candidates\": %ld, \"bytes\": %ld}\n",
         ms, visited, listed, candidates, bytes);
  return 0;
}
