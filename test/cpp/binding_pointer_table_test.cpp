// The address table behind wrapped objects, against std::unordered_map on random operations.
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

#include "binding/pointer_table.h"

namespace zelvo_project_detector::binding {
namespace {

// Runs the same random operations on both containers and compares them after each step. With
// 200000 steps over 4096 addresses, keys recur often, so overwriting, erasing absent keys and
// reinserting erased ones all get exercised. The fixed seed makes a failure repeatable.
TEST(PointerTableTest, AgreesWithAStandardMapUnderRandomInsertsAndErases) {
  PointerTable<int> table;
  std::unordered_map<const void*, int> reference;
  std::vector<char> storage(4096);  // addresses close together, as heap objects are
  std::mt19937 random(7);
  for (int step = 0; step < 200000; ++step) {
    const void* key = &storage[random() % storage.size()];
    switch (random() % 3) {
      case 0: {
        bool inserted;
        table.insert(key, &inserted) = step;
        // Must come before the reference is updated, or the key would already be present there.
        EXPECT_EQ(inserted, reference.find(key) == reference.end());
        reference[key] = step;
        break;
      }
      case 1:
        table.erase(key);
        reference.erase(key);
        break;
      default: {
        const int* found = table.find(key);
        const auto it = reference.find(key);
        ASSERT_EQ(found != nullptr, it != reference.end());
        if (found != nullptr) {
          EXPECT_EQ(*found, it->second);
        }
      }
    }
    ASSERT_EQ(table.size(), reference.size());
  }
  std::size_t visited = 0;
  table.for_each([&](const void* key, int value) {
    ++visited;
    // at() throws for a key the reference lacks, and the count below exposes skipped entries.
    EXPECT_EQ(reference.at(key), value);
  });
  EXPECT_EQ(visited, reference.size());
}

}  // namespace
}  // namespace zelvo_project_detector::binding
