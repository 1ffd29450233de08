// The C++ walker over the benchmark workspace, measured the way the project finder uses it:
// walk with the same skipped names as the floor, keep the path of every regular
// "build-profile.json5", then read each kept file fully. Like walk_floor.c, walks `repeat` times
// (default 2), times the last walk and its reads only, and prints one JSON line. Built by
// bench/walk.js:
//   c++ -O2 -std=c++20 -Isrc bench/walk_native.cpp src/utils/fs/*.cpp src/utils/fs/backend/getdents64.cpp \
//     src/utils/unicode/utf8.cpp \
//     -o walk_native
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "utils/fs/file_system.h"
#include "utils/fs/walk.h"

namespace fs = zelvo_project_detector::utils::fs;

namespace {

struct Result {
  double ms;
  long visited;
  long candidates;
  long bytes;
};

Result find_and_read(const char* root) {
  auto start = std::chrono::steady_clock::now();
  long visited = 0;
  std::vector<std::string> kept;
  fs::walk(
      root,
      [](std::string_view name) {
        return name.front() == '.' || name == "node_modules" || name == "vq_modules";
      },
      [&](const fs::WalkEntry& entry) {
        ++visited;
        if (entry.type == fs::FileType::Regular && entry.name == "build-profile.json5") {
          kept.emplace_back(entry.path);
        }
      });
  long candidates = 0;
  long bytes = 0;
  for (const std::string& path : kept) {
    if (auto content = fs::read_regular_file(path)) {
      ++candidates;
      bytes += static_cast<long>(content->size());
    }
  }
  auto end = std::chrono::steady_clock::now();
  return {std::chrono::duration<double, std::milli>(end - start).count(), visited, candidates,
          bytes};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <workspace> [repeat]\n", argv[0]);
    return 2;
  }
  int repeat = argc > 2 ? std::atoi(argv[2]) : 2;
  Result result{};
  for (int round = 0; round < repeat; ++round) result = find_and_read(argv[1]);
  std::printf("{\"ms\": %.3f, \"visited\": %ld, \"candidates\": %ld, \"bytes\": %ld}\n", result.ms,
              result.visited, result.candidates, result.bytes);
  return 0;
}
