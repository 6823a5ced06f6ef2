/*
 * Checks that zip packages mounted while the game runs add scenes that load by name. The fixture
 * builds a folder of base assets, mounts it in a Resources object and makes the world read through
 * that object. ContentPackages is given the same Resources, so a package it mounts becomes visible
 * to the scene loader at once. One test follows a good package from Load to the loaded scene, the
 * other feeds in files that must be refused with an error.
 */
#include "engine/platform/ContentPackages.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "support/StoredZip.h"
#include "support/WorldFixture.h"

namespace corvel {
namespace {

namespace fs = std::filesystem;

class ContentPackagesTest : public test::WorldFixture {
protected:
  ContentPackagesTest() {
    // The process id keeps test processes that run at the same time out of each other's folders.
    root_ = fs::temp_directory_path() / ("corvel-packages-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "base/scenes");
    Write(root_ / "base/scenes/title.json", R"({"objects": [{"name": "Title"}]})");
    resources_.MountDirectory((root_ / "base").string());
    // Sends the world's asset reads through resources_, which is what makes mounts reach the scene
    // loader.
    world.SetAssetReader([this](std::string_view path) { return resources_.ReadText(path); });
    ContentPackages::Of(world).SetResources(&resources_);
  }
  ~ContentPackagesTest() override { fs::remove_all(root_); }

  // Binary mode keeps the zip bytes as they are, where text mode could translate line ends on some
  // platforms.
  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  fs::path root_;
  Resources resources_;
};

TEST_F(ContentPackagesTest, AScenePackedInAZipLoadsByName) {
  const fs::path zip = root_ / "island.zip";
  Write(zip, test::StoredZip({{"scenes/island.json", R"({"objects": [{"name": "Palm"}]})"}}));
  // The scene must be absent first, or the later success would not show that it came from the
  // package.
  EXPECT_FALSE(world.Scenes().LoadScene("island"));

  std::string error;
  ASSERT_TRUE(ContentPackages::Of(world).Load(zip.string(), error)) << error;
  // Mounting it again is the cached package.
  ASSERT_TRUE(ContentPackages::Of(world).Load(zip.string(), error)) << error;
  EXPECT_EQ(ContentPackages::Of(world).Mounted().size(), 1u);

  ASSERT_TRUE(world.Scenes().LoadScene("island"));
  EXPECT_NE(world.Find("Palm"), nullptr);
  // The base assets are still there behind it.
  EXPECT_TRUE(world.Scenes().LoadScene("title"));
  // The front entry of Mounted is also the name under which Resources knows the mount.
  ASSERT_TRUE(resources_.Unmount(ContentPackages::Of(world).Mounted().front()));
}

TEST_F(ContentPackagesTest, ABadPackageIsReportedAndMountsNothing) {
  const std::string good = test::StoredZip({{"scenes/island.json", R"({"objects": []})"}});
  Write(root_ / "text.zip", "plain text, no zip");
  // The end record is gone: PhysFS cannot find the directory.
  Write(root_ / "truncated.zip", good.substr(0, good.size() - 22));
  // A folder with a package's name, because a file library that also mounts folders could
  // otherwise accept it.
  fs::create_directories(root_ / "folder.zip");
  struct Case {
    const char* label;
    fs::path path;
  };
  const std::vector<Case> cases = {
      {"missing", root_ / "nope.zip"},
      {"not a zip", root_ / "text.zip"},
      {"truncated", root_ / "truncated.zip"},
      {"a folder", root_ / "folder.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    EXPECT_FALSE(ContentPackages::Of(world).Load(c.path.string(), error));
    // The message has to name the file, so that the player or developer can tell which package
    // failed.
    EXPECT_NE(error.find(c.path.filename().string()), std::string::npos) << error;
  }
  EXPECT_TRUE(ContentPackages::Of(world).Mounted().empty());
  EXPECT_FALSE(world.Scenes().LoadScene("island"));

  // SetResources is never called on this one, so it has nowhere to mount and must answer with an
  // error.
  ContentPackages unattached;
  std::string error;
  EXPECT_FALSE(unattached.Load((root_ / "text.zip").string(), error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace corvel
