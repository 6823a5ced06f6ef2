/*
 * Tests loading content packages whose paths the host supplies. The fixture writes two zip files
 * and one invalid file to a temporary directory, and one Resources object serves both as the
 * world's asset reader and as the place packages are mounted, so a mounted package's scene can be
 * loaded like any other. A test starts the loader, which asks the host for the paths, answers with
 * a JSON list and runs frames until the outcome shows.
 */
#include "game/platform/LoadFromFileExample.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/platform/ContentPackages.h"
#include "support/StoredZip.h"
#include "tests/game/platform/PlatformFixture.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;
using Sent = std::pair<std::string, std::string>;

class LoadFromFileExampleTest : public test::PlatformFixture {
protected:
  LoadFromFileExampleTest() {
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    root_ = fs::temp_directory_path() / ("corvel-abpath-" + std::to_string(::getpid()));
    fs::create_directories(root_);
    Write(root_ / "one.zip", test::StoredZip({{"scenes/packed.json", R"({"objects": [{"name": "Packed"}]})"}}));
    Write(root_ / "two.zip", test::StoredZip({{"textures/extra.txt", "x"}}));
    Write(root_ / "bad.zip", "not a zip");
    world.SetAssetReader([this](std::string_view path) { return resources_.ReadText(path); });
    ContentPackages::Of(world).SetResources(&resources_);
  }
  ~LoadFromFileExampleTest() override {
    // Packages are unmounted before the directory is removed, so none is still mounted when its
    // file is deleted.
    for (const std::string& path : ContentPackages::Of(world).Mounted()) resources_.Unmount(path);
    fs::remove_all(root_);
  }
  static void Write(const fs::path& path, const std::string& bytes) {
    // Binary mode keeps the zip bytes unchanged, and truncation replaces any earlier file of the
    // same name.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  LoadFromFileExample* Start() {
    GameObject* go = world.CreateGameObject("Loader");
    auto* loader = go->AddComponent<LoadFromFileExample>();
    // The scene name and the fill callback are set before the first frame runs. By the end of that
    // frame the loader has sent its path request, so the test can answer at once.
    loader->sceneName = "packed";
    loader->onFill = [this](float f) { fills.push_back(f); };
    Frames(1);
    return loader;
  }
  std::string Paths(std::initializer_list<const char*> names) {
    std::string json = "[";
    // A length above one means a path already follows the opening bracket, so a comma is needed.
    // No names gives "[]", and two names give two quoted full paths with one comma between them.
    for (const char* name : names) json += Str(json.size() > 1 ? "," : "", "\"", (root_ / name).string(), "\"");
    return json + "]";
  }

  fs::path root_;
  Resources resources_;
  std::vector<float> fills;
};

TEST_F(LoadFromFileExampleTest, PackagesLoadInOrderThenTheirSceneOpens) {
  Start();
  EXPECT_EQ(LastSent(), Sent("onAbPath", ""));
  EXPECT_EQ(CountLogs("加载AB包"), 1);
  Answer("callAbPath", Paths({"one.zip", "two.zip"}));
  // The loader goes with its scene when the packed one opens.
  for (int i = 0; i < 200 && world.Scenes().ActiveSceneName() != "packed"; ++i) Frames(1, 0.01f);
  EXPECT_EQ(CountLogs("AB包加载完成"), 1);
  EXPECT_EQ(world.Scenes().ActiveSceneName(), "packed");
  EXPECT_NE(world.Find("Packed"), nullptr);
  // The bar climbs in steps and stops full.
  ASSERT_FALSE(fills.empty());
  EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
  EXPECT_NEAR(fills.front(), LoadFromFileExample::kFillStep, 1e-6);
  EXPECT_FLOAT_EQ(fills.back(), 1.0f);
}

TEST_F(LoadFromFileExampleTest, ABadPackageStopsTheLoad) {
  LoadFromFileExample* loader = Start();
  // The bad file comes first and a good one second. Nothing is mounted at the end, so the first
  // failure ends the list and the loader does not go on to the next package.
  Answer("callAbPath", Paths({"bad.zip", "one.zip"}));
  Frames(50, 0.01f);
  EXPECT_TRUE(loader->Failed());
  EXPECT_FALSE(loader->Finished());
  EXPECT_EQ(CountLogs("bad.zip", LogLevel::Error), 2);  // the mount's reason and the loader's stop
  EXPECT_TRUE(ContentPackages::Of(world).Mounted().empty());
  EXPECT_NE(world.Scenes().ActiveSceneName(), "packed");
}

TEST_F(LoadFromFileExampleTest, AnEmptyListDoesNothing) {
  LoadFromFileExample* loader = Start();
  Answer("callAbPath", "[]");
  Frames(10);
  // An empty list counts neither as success nor as failure, and the fill callback is not called.
  EXPECT_FALSE(loader->Finished());
  EXPECT_FALSE(loader->Failed());
  EXPECT_TRUE(fills.empty());
}

}  // namespace
}  // namespace corvel
