// Saves survive a crash: a child process saves a character (inventory, equipment, place, needs,
// health) and the level's placed objects in a loop, and is killed with SIGKILL at random moments.
// Every reload finds one whole save, the last one reported or the one after it (committed, not
// yet reported); a generation counter written in the same transaction says which. Then the
// character and the objects come back in a new process as they were saved.
//
// The child is this test program itself, running one of the disabled cases below.

#include "game/persistence/SaveWorld.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

namespace corvel::test {
namespace {

constexpr const char* kStoreVariable = "CORVEL_SAVE_CRASH_STORE";
constexpr const char* kReportVariable = "CORVEL_SAVE_CRASH_FD";
constexpr const char* kGenerationKey = "generation";
const std::string kSaveKey = "crash-user_nettest_K_Tom";

// The state saved in generation g.
std::string ItemsOf(int g) { return Str("CV4,CV2,|", 1 + g % 997, ",1,|-1,", g % 30, ",|0,1,"); }
Vector3 PositionOf(int g) { return {static_cast<float>(g % 101) * 0.5f, 1.25f, -static_cast<float>(g % 13)}; }
uint8_t HealthOf(int g) { return static_cast<uint8_t>(1 + g % 100); }
uint8_t FoodOf(int g) { return static_cast<uint8_t>(1 + g % 90); }
uint8_t WaterOf(int g) { return static_cast<uint8_t>(2 + g % 80); }
bool RifleEquippedIn(int g) { return g % 2 == 0; }
// The equipment text names the rifle (registry index 2) only while it is on a sticker.
bool NamesTheRifle(const std::string& equipment) { return equipment.find("2,") != std::string::npos; }
size_t PlacedCountOf(int g) { return 1 + static_cast<size_t>(g % 4); }
Vector3 PlacedAt(int g, size_t i) { return {static_cast<float>(i) * 2, 0, static_cast<float>(g % 50)}; }

// A host with the player-save service on the store file, one survivor and the level's saver.
struct CrashWorld {
  explicit CrashWorld(const std::string& path) {
    std::unique_ptr<PreferenceStore> opened = PreferenceStore::Open(path);
    store = opened.get();
    w.Start(0, std::move(opened));
    hero = w.s.Spawn("templates/test/starter_survivor.json", -1, {0, 0, 0});
    saver = w.AddSceneSave();
    ItemSession::In(w.host(), [&] {
      hero->UserID = "crash-user";
      hero->CharacterKey = "K";
      hero->UserName = "Tom";
      ItemSession::Game(w.host()).UserID = "crash-user";
      ItemSession::Game(w.host()).UserName = "Tom";
    });
  }
  template <class F>
  auto In(F&& f) {
    return ItemSession::In(w.host(), std::forward<F>(f));
  }
  PlayerSave& Save() { return SaveSession::Save(w.host()); }
  CharacterLiving& Living() { return *hero->gameObject().GetComponent<CharacterLiving>(); }

  SaveSession w;
  PreferenceStore* store = nullptr;
  CharacterSystem* hero = nullptr;
  SceneSave* saver = nullptr;
};

const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

TEST(SaveCrashChild, DISABLED_SavesInALoopUntilKilled) {
  const char* path = Variable(kStoreVariable);
  const char* report = Variable(kReportVariable);
  if (!path || !report) GTEST_SKIP() << "run by SaveCrashTest";
  const int fd = std::atoi(report);
  CrashWorld c(path);
  for (int g = c.store->GetInt(kGenerationKey) + 1;; ++g) {
    c.w.s.net.Frames(1);
    c.In([&] {
      for (ObjectPlacing* p : c.w.Placed(c.w.host())) c.w.host().world->Destroy(&p->gameObject());
      for (size_t i = 0; i < PlacedCountOf(g); ++i)
        ItemSession::Items(c.w.host()).DirectPlacingObject("CV7", Str("u", g, "-", i), PlacedAt(g, i),
                                                           Quaternion::Euler(0, static_cast<float>(g % 360), 0));
      c.hero->inventory->SetItemsFromText(ItemsOf(g));
      if (RifleEquippedIn(g)) c.hero->inventory->EquipItemByCollector(c.hero->inventory->Items[1]);
      c.hero->transform().SetPosition(PositionOf(g));
      c.hero->HP = HealthOf(g);
      c.Living().Hungry = FoodOf(g);
      c.Living().Water = WaterOf(g);
      const std::string text = c.Save().GetPlayerSaveToText(*c.hero);
      c.store->Batch([&] {
        c.Save().SaveToLocal(text);
        c.saver->SaveObjectPlacing();
        c.store->SetInt(kGenerationKey, g);
      });
    });
    ASSERT_EQ(write(fd, &g, sizeof g), static_cast<ssize_t>(sizeof g));
  }
}

TEST(SaveCrashChild, DISABLED_LoadsTheLastSave) {
  const char* path = Variable(kStoreVariable);
  if (!path) GTEST_SKIP() << "run by SaveCrashTest";
  CrashWorld c(path);
  const int g = c.store->GetInt(kGenerationKey);
  ASSERT_GT(g, 0);
  c.In([&] {
    c.hero->inventory->RemoveAllItem();
    c.Save().LoadPlayer(*c.hero);
  });
  // The saver placed the level's objects again as it started.
  EXPECT_EQ(c.hero->inventory->GetItemDataText(), ItemsOf(g));
  EXPECT_EQ(c.hero->transform().Position(), PositionOf(g));
  EXPECT_EQ(NamesTheRifle(c.hero->inventory->StickerTextData.Get()), RifleEquippedIn(g)) << "the equipment others see";
  EXPECT_EQ(c.hero->HP.Get(), HealthOf(g));
  EXPECT_EQ(c.Living().Hungry.Get(), FoodOf(g));
  EXPECT_EQ(c.Living().Water.Get(), WaterOf(g));
  const std::vector<ObjectPlacing*> placed = c.w.Placed(c.w.host());
  ASSERT_EQ(placed.size(), PlacedCountOf(g));
  for (size_t i = 0; i < placed.size(); ++i) {
    EXPECT_EQ(placed[i]->ItemUID.Get(), Str("u", g, "-", i));
    EXPECT_EQ(placed[i]->transform().Position(), PlacedAt(g, i));
  }
}

class SaveCrashTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvel-crash-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    path = dir + "/prefs.db";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // This program running one child case; `reportFd` is the write end the child reports through.
  pid_t Run(const char* test, int reportFd) {
    const std::string filter = Str("--gtest_filter=SaveCrashChild.", test);
    const std::string storeVar = Str(kStoreVariable, "=", path);
    const std::string reportVar = Str(kReportVariable, "=", reportFd);
    const pid_t pid = fork();
    if (pid == 0) {
      const int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0 && std::string(test) != "DISABLED_LoadsTheLastSave") {
        dup2(quiet, 1);
        dup2(quiet, 2);
      }
      char* argv[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(filter.c_str()),
                      const_cast<char*>("--gtest_also_run_disabled_tests"), nullptr};
      char* envp[] = {const_cast<char*>(storeVar.c_str()), const_cast<char*>(reportVar.c_str()), nullptr};
      execve("/proc/self/exe", argv, envp);
      _exit(127);
    }
    return pid;
  }

  std::string dir;
  std::string path;
};

TEST_F(SaveCrashTest, EveryKillLeavesAWholeSaveAndTheLastOneComesBackInANewProcess) {
  constexpr int kKills = 200;
  std::mt19937 random(20261226);
  std::uniform_int_distribution<int> wait(0, 25);
  int stored = 0;
  int waited = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = Run("DISABLED_SavesInALoopUntilKilled", fds[1]);
    ASSERT_GT(child, 0);
    close(fds[1]);
    // Mostly in the middle of the saving (after its first save, whatever its start-up took),
    // one time in eight at any moment of the start-up.
    int reported = stored, g = 0;
    if (kill == 0 || kill % 8 != 0) {
      pollfd ready{fds[0], POLLIN, 0};
      ASSERT_EQ(poll(&ready, 1, 20000), 1) << "the child never saved";
      ASSERT_EQ(read(fds[0], &g, sizeof g), static_cast<ssize_t>(sizeof g));
      reported = g;
      ++waited;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(wait(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
    while (read(fds[0], &g, sizeof g) == static_cast<ssize_t>(sizeof g)) reported = g;
    close(fds[0]);

    SCOPED_TRACE(Str("kill ", kill, ", last reported generation ", reported));
    std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(path);
    ASSERT_TRUE(store->IsPersistent());
    ASSERT_EQ(store->MovedAsidePath(), "") << "the store file was damaged";
    const int now = store->GetInt(kGenerationKey);
    ASSERT_TRUE(now == reported || now == reported + 1) << "found generation " << now;
    ASSERT_GT(now, 0);
    EXPECT_EQ(store->GetString("ITEM_" + kSaveKey), ItemsOf(now));
    EXPECT_EQ(NamesTheRifle(store->GetString("EQUIP_" + kSaveKey)), RifleEquippedIn(now));
    EXPECT_EQ(store->GetString("POS" + kSaveKey), save_text::FormatVector(PositionOf(now)));
    EXPECT_EQ(store->GetInt("HEALTH" + kSaveKey), HealthOf(now));
    EXPECT_EQ(store->GetInt("FOOD" + kSaveKey), FoodOf(now));
    EXPECT_EQ(store->GetInt("WATER" + kSaveKey), WaterOf(now));
    const std::string ids = store->GetString("nettestOBJID");
    EXPECT_EQ(static_cast<size_t>(std::count(ids.begin(), ids.end(), ',')), PlacedCountOf(now));
    EXPECT_EQ(store->GetString("nettestOBJUID").substr(0, Str("u", now, "-0,").size()), Str("u", now, "-0,"));
    stored = now;
    if (HasFailure()) return;
  }
  EXPECT_GE(stored, waited) << "every run that saved left its saves";

  const pid_t loader = Run("DISABLED_LoadsTheLastSave", -1);
  int status = 0;
  ASSERT_EQ(waitpid(loader, &status, 0), loader);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the new process found the save as it was";
}

}  // namespace
}  // namespace corvel::test
