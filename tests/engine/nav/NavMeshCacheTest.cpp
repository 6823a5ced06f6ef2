// Baked meshes kept on disk: read back for the same geometry, baked again for other geometry or
// for a file that cannot be trusted.

#include "tests/engine/nav/NavFixture.h"

#include <filesystem>
#include <fstream>

#include "engine/core/PreferenceStore.h"
#include "engine/nav/NavMeshCache.h"

namespace corvel::test {
namespace {

class NavMeshCacheTest : public NavFixture {
protected:
  // Gives each test a directory named after it and removes what an earlier run left there, so that
  // the first Build finds no file and has to bake. remove_all accepts a missing path, and also the
  // plain file that AnUnwritableDirectoryOnlyWarns leaves behind.
  NavMeshCacheTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    directory = std::string(CORVEL_TEST_BINARY_DIR) + "/navcache/" + info->name();
    std::filesystem::remove_all(directory);
    nav.Settings().cacheDirectory = directory;
  }

  // A second world with the same level and cache directory, as a second run of the game is.
  struct Rerun {
    // Does all its work in the constructor and keeps the results as fields for the tests to
    // compare. An obstacleX other than 0 makes it a different level.
    explicit Rerun(const std::string& directory, float obstacleX = 0) {
      World::Scope scope(world);
      // Subscribed before Build, so that warnings from reading and writing the cache are caught.
      world.Logs().Subscribe([this](const LogEntry& e) {
        if (e.level >= LogLevel::Warning) warnings.push_back(e.message);
      });
      // These positions and sizes must stay equal to those in Level, or the keys differ and
      // nothing is read back. The objects' names differ from Level's, which does not affect the
      // key.
      for (auto [at, size] : {std::pair<Vector3, Vector3>{{0, -0.5f, 0}, {50, 1, 50}}, {{obstacleX, 1, 0}, {6, 2, 6}}}) {
        GameObject* go = world.CreateGameObject("box");
        go->transform().SetPosition(at);
        go->AddComponent<BoxCollider>()->size = size;
      }
      NavMesh& nav = NavMesh::Of(world);
      nav.Settings().cacheDirectory = directory;
      built = nav.Build();
      source = nav.LastSource();
      polygons = nav.PolygonCount();
      key = nav.Key();
      NavMeshPath path;
      // A straight path has just its two ends as corners; a third shows that it bends around the
      // box.
      pathed = nav.CalculatePath({-20, 0, 0}, {20, 0, 0}, path) && path.corners.size() > 2;
    }
    World world{"rerun"};
    bool built = false, pathed = false;
    NavMesh::Source source = NavMesh::Source::None;
    int polygons = 0;
    uint64_t key = 0;
    std::vector<std::string> warnings;
  };

  void Level() {
    Plane();
    Block("obstacle", 0, 0, {6, 2, 6});
  }

  std::string directory;
};

TEST_F(NavMeshCacheTest, TheSameLevelIsReadBackAndAChangedOneIsBakedAgain) {
  Level();
  ASSERT_TRUE(nav.Build());
  EXPECT_EQ(nav.LastSource(), NavMesh::Source::Baked);
  EXPECT_TRUE(std::filesystem::exists(NavMeshCache(directory).PathFor(nav.Key())));
  EXPECT_TRUE(nav.Build());
  EXPECT_EQ(nav.LastSource(), NavMesh::Source::Unchanged) << "nothing moved: the mesh in use stays";
  EXPECT_EQ(nav.Bakes(), 1);

  // A fresh world has no mesh in memory, so only the file can spare it the bake.
  const Rerun same(directory);
  EXPECT_TRUE(same.built);
  EXPECT_EQ(same.source, NavMesh::Source::Cache);
  EXPECT_EQ(same.key, nav.Key());
  EXPECT_EQ(same.polygons, nav.PolygonCount());
  EXPECT_TRUE(same.pathed) << "the read mesh still routes around the box";

  const Rerun moved(directory, 4);
  EXPECT_EQ(moved.source, NavMesh::Source::Baked);
  EXPECT_NE(moved.key, nav.Key());

  // Settings that shape the mesh are part of its key.
  nav.Settings().agentRadius = 0.7f;
  ASSERT_TRUE(nav.Build());
  EXPECT_EQ(nav.LastSource(), NavMesh::Source::Baked);
  EXPECT_NE(nav.Key(), same.key);
}

TEST_F(NavMeshCacheTest, ADamagedCacheFileIsBakedAgainWithAWarning) {
  Level();
  ASSERT_TRUE(nav.Build());
  const std::string path = NavMeshCache(directory).PathFor(nav.Key());
  std::string good;
  {
    // The block closes the file before it is overwritten below.
    std::ifstream in(path, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Keeps the fixed offsets used by the damage cases, the highest being 24 + 6, inside the file.
  ASSERT_GT(good.size(), 100u);
  struct Case {
    const char* name;
    std::function<std::string(std::string)> damage;
  };
  // The flipped byte, the size field and the last case keep the file's length, so comparing
  // lengths on disk alone would not reveal them.
  const Case cases[] = {
      {"empty", [](std::string) { return std::string(); }},
      {"cut in its header", [](std::string s) { return s.substr(0, 12); }},
      {"cut in its data", [](std::string s) { return s.substr(0, s.size() / 2); }},
      {"a flipped byte in its data", [](std::string s) { s[s.size() - 7] ^= 0x40; return s; }},
      {"a huge size field", [](std::string s) { s[24 + 6] = '\x7f'; return s; }},
      {"bytes past its end", [](std::string s) { return s + "junk"; }},
      {"not ours at all", [](std::string s) { return std::string(s.size(), 'x'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // Closing the stream at the end of this block flushes it, so the rerun reads the complete
      // damaged file.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << c.damage(good);
    }
    const Rerun rerun(directory);
    EXPECT_TRUE(rerun.built);
    // A damaged file costs a bake and exactly one warning, never a failed build.
    EXPECT_EQ(rerun.source, NavMesh::Source::Baked);
    EXPECT_TRUE(rerun.pathed);
    ASSERT_EQ(rerun.warnings.size(), 1u);
    EXPECT_NE(rerun.warnings[0].find("is damaged"), std::string::npos) << rerun.warnings[0];
    // The file is whole again for the next run.
    EXPECT_EQ(Rerun(directory).source, NavMesh::Source::Cache);
  }

  // A whole file whose data is not a mesh.
  std::string problem;
  // Written through the cache itself, so the file around the data is well formed and the refusal
  // comes only when Detour is handed the 300 bytes.
  ASSERT_TRUE(NavMeshCache(directory).Write(nav.Key(), std::vector<unsigned char>(300, 7), problem)) << problem;
  const Rerun rerun(directory);
  EXPECT_EQ(rerun.source, NavMesh::Source::Baked);
  ASSERT_EQ(rerun.warnings.size(), 1u);
  EXPECT_NE(rerun.warnings[0].find("Detour refuses"), std::string::npos) << rerun.warnings[0];
}

TEST_F(NavMeshCacheTest, TheCacheLivesBesideThePreferenceStoreUnlessToldOtherwise) {
  Level();
  // Undoes the directory set by the fixture, so that the default applies.
  nav.Settings().cacheDirectory.clear();
  EXPECT_EQ(nav.CacheDirectory(), "") << "a world without preferences keeps no cache";
  ASSERT_TRUE(nav.Build());
  // The fixture removed this directory, so its absence shows that the build wrote nothing there.
  EXPECT_FALSE(std::filesystem::exists(directory));

  std::filesystem::create_directories(directory);
  auto store = PreferenceStore::Open(directory + "/preferences.db");
  ASSERT_NE(store, nullptr);
  world.SetPreferences(store.get());
  EXPECT_EQ(nav.CacheDirectory(), directory + "/navmesh");
  nav.Settings().agentClimb = 0.3f;  // another key, so that it bakes and writes
  ASSERT_TRUE(nav.Build());
  EXPECT_TRUE(std::filesystem::exists(NavMeshCache(directory + "/navmesh").PathFor(nav.Key())));
  // The store is a local and is destroyed before the fixture's world, which must not keep a
  // pointer to it.
  world.SetPreferences(nullptr);
}

TEST_F(NavMeshCacheTest, AnUnwritableDirectoryOnlyWarns) {
  Level();

  // A plain file where the directory should be.
  std::filesystem::create_directories(std::filesystem::path(directory).parent_path());
  // The temporary stream creates the file and closes it within this statement. With a file of that
  // name, no directory can be made there.
  std::ofstream(directory) << "in the way";
  const Rerun rerun(directory);
  EXPECT_TRUE(rerun.built);
  // The mesh is baked and used from memory; only keeping it on disk fails.
  EXPECT_EQ(rerun.source, NavMesh::Source::Baked);
  ASSERT_EQ(rerun.warnings.size(), 1u);
  EXPECT_NE(rerun.warnings[0].find("not cached"), std::string::npos) << rerun.warnings[0];
}

}  // namespace
}  // namespace corvel::test
