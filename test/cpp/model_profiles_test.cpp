// Build profiles shared between the objects made in one call, and products finding their
// targets: what sharing must and must not change.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "module/module.h"
#include "product/product.h"
#include "project/project.h"
#include "temp_folder.h"

namespace {

namespace model = zelvo_project_detector;
using model::module::Module;
using model::product::Product;
using model::utils::json::to_json;

// Gives each test its own folder and deletes it afterwards. The assertion in SetUp keeps a test
// body from running without one.
class ProfilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_folder("zpd-model-");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void write(const std::string& relative, const std::string& content) const {
    const std::filesystem::path path = dir_ + "/" + relative;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the content is written out
    // before the code under test reads it. An existing file is replaced.
    std::ofstream(path) << content;
  }
  std::string dir_;
};

TEST_F(ProfilesTest, ModulesOfOneFolderShareOneReadAndReloadAlone) {
  // Three of the five paths are spellings of the folder m, and ./missing is never created. That
  // leaves four modules: 0, 1 and 2 for m, and 3 for other.
  write("build-profile.json5",
        R"({app: {}, modules: [{srcPath: "./m"}, {srcPath: "./missing"}, {srcPath: "m/"},
            {srcPath: "./x/../m"}, {srcPath: "./other"}]})");
  write("m/build-profile.json5", R"({name: "first", targets: [{name: "default"}]})");
  write("other/build-profile.json5", R"({name: "other", targets: []})");
  const std::optional<model::project::Project> project = model::project::make_project(dir_);
  ASSERT_TRUE(project.has_value());
  std::vector<Module> modules = model::module::find_all_modules(*project);
  ASSERT_EQ(modules.size(), 4u);
  for (const std::size_t i : {1u, 2u}) {
    EXPECT_EQ(modules[i].build_profile.snapshot, modules[0].build_profile.snapshot) << i;
  }
  EXPECT_NE(modules[3].build_profile.snapshot, modules[0].build_profile.snapshot);
  EXPECT_EQ(modules[3].module_name(), "other");

  write("m/build-profile.json5", R"({name: "second", targets: []})");
  // Only module 1 is reloaded. Modules 0 and 2 must go on showing the old content although the
  // file they came from has changed.
  model::project::reload_build_profile(modules[1].build_profile, modules[1].uri,
                                       model::project::ProfileLevel::Module);
  EXPECT_EQ(modules[1].build_profile.content(), R"({name: "second", targets: []})");
  EXPECT_EQ(modules[1].module_name(), "first") << "the name is the one read at creation";
  for (const std::size_t i : {0u, 2u}) {
    EXPECT_EQ(to_json(modules[i].build_profile.parsed()),
              R"({"name":"first","targets":[{"name":"default"}]})")
        << i;
  }
}

TEST_F(ProfilesTest, ProductsFindTheFirstTargetOfTheirNameBeforeAndAfterAReload) {
  write("m/build-profile.json5",
        R"({targets: [{name: "a", n: 1}, {name: "b", n: 2}, {name: "a", n: 3}, {n: 4}, null]})");
  std::optional<Module> module = model::module::make_module(dir_ + "/m");
  ASSERT_TRUE(module.has_value());
  const std::vector<Product> products = model::product::find_all_products(*module);
  // One product per entry, counting the repeated name, the unnamed target and null.
  ASSERT_EQ(products.size(), 5u);
  // Looks the targets up afresh on each call through the captured module, so the same products can
  // be asked again after the reload. The member n is dereferenced unchecked: a target that is
  // found must have one.
  const auto numbers = [&] {
    std::vector<std::string> found;
    for (const Product& product : products) {
      const model::utils::json::Value* target = product.current_target(*module);
      found.push_back(target == nullptr ? "none" : to_json(*target->find("n")));
    }
    return found;
  };
  // The unnamed target and null share the empty name: the first of them is the target of both.
  EXPECT_EQ(numbers(), (std::vector<std::string>{"1", "2", "1", "4", "4"}));
  write("m/build-profile.json5", R"({targets: [{name: "b", n: 5}, {name: "a", n: 6}, null]})");
  model::project::reload_build_profile(module->build_profile, module->uri,
                                       model::project::ProfileLevel::Module);
  // The products were made before the reload and still find targets by name: a, b, a now give 6,
  // 5, 6. The unnamed target is gone, and the remaining null entry yields no target for the last
  // two.
  EXPECT_EQ(numbers(), (std::vector<std::string>{"6", "5", "6", "none", "none"}));
}

}  // namespace
