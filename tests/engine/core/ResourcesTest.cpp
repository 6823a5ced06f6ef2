/*
 * Runs the resource lookup against real files in a temporary directory that is built for each test
 * and removed after it. The fixture also puts its own log hub in the current log context, so a
 * test can check both the returned value and the message that went with it. Tests mount the base
 * directory, a stored zip or both, then read, list and resolve by virtual path. Mounts are shared
 * between live Resources objects, so a test starts with an empty search path only if no object
 * from elsewhere is still alive.
 */
#include "engine/core/Resources.h"

#include "engine/core/Log.h"
#include "support/StoredZip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace corvel {
namespace {

namespace fs = std::filesystem;
using test::StoredZip;

// Creates missing parent folders first, because an ofstream can't. Binary mode and the explicit
// size keep NUL bytes and newlines exactly as given.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string BigPattern() {
  std::string big(40000, '\0');
  // i * 7 alone would repeat every 256 bytes; adding i / 251 shifts later blocks. Byte 0 is 0,
  // while byte 256 is (1792 + 1) & 0xFF = 1, so a repeated or misplaced block shows up in the
  // comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return big;
}

class ResourcesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/corvel-resources-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr) << std::strerror(errno);
    root_ = pattern;
    base_ = (root_ / "base").string();
    // Lies beside base, not in it, so it can be reached only by a path that climbs out of the
    // mount.
    WriteFile(root_ / "secret.txt", "outside the mount");
    WriteFile(base_ + "/readme.txt", "hello\n");
    // The length is passed because the text starts with a NUL and would otherwise end up empty.
    WriteFile(base_ + "/data.bin", std::string("\x00\x01\x02\xff\x00\n", 6));
    WriteFile(base_ + "/big.bin", BigPattern());
    WriteFile(base_ + "/ui/MainPanel.json", "{\"panel\":1}");
    WriteFile(base_ + "/ui/icons/Gun.png", "png");
    WriteFile(base_ + "/levels/arena.json", "arena json");
    WriteFile(base_ + "/levels/arena.scene", "arena scene");
    WriteFile(base_ + "/levels/yard.json", "yard json");
    WriteFile(base_ + "/cfg/game.json", "lower json");
    WriteFile(base_ + "/cfg/Game.txt", "exact txt");
    // Two spellings of one folder: only the lower-case one holds b.txt.
    WriteFile(base_ + "/Maps/a.txt", "upper a");
    // Needs a case-sensitive file system. On one that ignores case this write would replace the
    // file above, and the spelling tests would lose their second folder.
    WriteFile(base_ + "/maps/a.txt", "lower a");
    WriteFile(base_ + "/maps/b.txt", "lower b");

    // The old hub is kept so that TearDown can put it back; the subscription fills logs_ for
    // Logged.
    previousHub_ = LogContext::Current().hub;
    LogContext::Current().hub = &hub_;
    hub_.Subscribe([this](const LogEntry& e) { logs_.push_back(e); });
  }

  void TearDown() override {
    // Must happen before the fixture is destroyed, or the context would go on pointing at the dead
    // hub_.
    LogContext::Current().hub = previousHub_;
    std::error_code ec;
    // The error_code overload reports a failed removal through ec instead of throwing out of
    // TearDown.
    fs::remove_all(root_, ec);
  }

  // Matches the exact level and any part of the message. Entries pile up during a test, so a test
  // that needs the message of one particular call clears logs_ first.
  bool Logged(LogLevel level, std::string_view containing) const {
    for (const LogEntry& e : logs_)
      if (e.level == level && e.message.find(containing) != std::string::npos) return true;
    return false;
  }

  fs::path root_;
  std::string base_;
  LogHub hub_;
  LogHub* previousHub_ = nullptr;
  std::vector<LogEntry> logs_;
};

TEST_F(ResourcesTest, ReadsTextBytesAndLists) {
  Resources res;
  ASSERT_TRUE(res.MountDirectory(base_));

  EXPECT_EQ(res.ReadText("readme.txt"), std::optional<std::string>("hello\n"));
  EXPECT_EQ(res.ReadBytes("data.bin"), (std::vector<uint8_t>{0x00, 0x01, 0x02, 0xff, 0x00, '\n'}));
  std::string big = BigPattern();
  EXPECT_EQ(res.ReadBytes("big.bin"), std::vector<uint8_t>(big.begin(), big.end()));

  EXPECT_TRUE(res.Exists("ui/MainPanel.json"));
  EXPECT_TRUE(res.Exists("ui"));
  EXPECT_FALSE(res.Exists("ui/Missing.json"));

  // Names come in byte order, where capitals sort before small letters: "Maps" precedes "big.bin".
  // Folders and files are mixed, and nested entries are left out.
  EXPECT_EQ(res.List(""), (std::vector<std::string>{"Maps", "big.bin", "cfg", "data.bin", "levels", "maps",
                                                    "readme.txt", "ui"}));
  EXPECT_EQ(res.List("ui/"), (std::vector<std::string>{"MainPanel.json", "icons"}));
  EXPECT_TRUE(res.List("nowhere").empty());

  EXPECT_EQ(res.ReadText("nowhere.txt"), std::nullopt);
  EXPECT_TRUE(Logged(LogLevel::Error, "nowhere.txt"));
}

TEST_F(ResourcesTest, ResolveTriesExtensionsInOrder) {
  Resources res;
  ASSERT_TRUE(res.MountDirectory(base_));

  // arena exists with both extensions, so the order of the list alone decides which file is found.
  EXPECT_EQ(res.Resolve("levels/arena", {".scene", ".json"}), "levels/arena.scene");
  EXPECT_EQ(res.Resolve("levels/arena", {".json", ".scene"}), "levels/arena.json");
  EXPECT_EQ(res.Resolve("levels/yard", {".scene", ".json"}), "levels/yard.json");
  // With no extensions the name is looked up as it stands.
  EXPECT_EQ(res.Resolve("levels/arena.json", {}), "levels/arena.json");
  EXPECT_EQ(res.Resolve("levels/ghost", {".scene", ".json"}), std::nullopt);
  // A directory is not a resource, even when it is the name+ext spelled.
  EXPECT_EQ(res.Resolve("levels", {""}), std::nullopt);
}

TEST_F(ResourcesTest, CaseInsensitiveFallbackPrefersExactSpelling) {
  Resources res;
  ASSERT_TRUE(res.MountDirectory(base_));

  // The result carries the stored spelling "ui", not the requested "UI".
  EXPECT_EQ(res.Resolve("UI/MainPanel", {".json"}), "ui/MainPanel.json");
  EXPECT_EQ(res.ReadText("UI/MAINPANEL.JSON"), std::optional<std::string>("{\"panel\":1}"));
  EXPECT_TRUE(res.Exists("Ui/Icons/gun.PNG"));
  EXPECT_EQ(res.List("UI/ICONS"), std::vector<std::string>{"Gun.png"});

  // Every candidate's exact spelling is tried before any case-insensitive match.
  EXPECT_EQ(res.Resolve("cfg/Game", {".json", ".txt"}), "cfg/Game.txt");
  // Neither exact spelling exists here, so the order of the extensions decides and game.json comes
  // before Game.txt.
  EXPECT_EQ(res.Resolve("CFG/GAME", {".json", ".txt"}), "cfg/game.json");

  // Exact folder wins; among variants the first in byte order; a variant lacking the rest of the
  // path does not hide one that has it.
  EXPECT_EQ(res.ReadText("maps/a.txt"), std::optional<std::string>("lower a"));
  EXPECT_EQ(res.ReadText("MAPS/a.txt"), std::optional<std::string>("upper a"));
  // "Maps" sorts before "maps" but has no b.txt, so the search has to go on to the second folder.
  EXPECT_EQ(res.ReadText("MAPS/b.txt"), std::optional<std::string>("lower b"));
}

TEST_F(ResourcesTest, UnsafePathsAreRefused) {
  Resources res;
  ASSERT_TRUE(res.MountDirectory(base_));

  // Covers absolute paths, dot segments, backslashes, an embedded NUL and a drive prefix. The NUL
  // case passes length 15 (10 + 1 + 4), since the text would otherwise be cut to "readme.txt".
  const std::vector<std::string> unsafe = {
      "/readme.txt",  // PhysFS alone would read this as "readme.txt"
      base_ + "/readme.txt",
      "../secret.txt",
      "ui/../readme.txt",
      "./readme.txt",
      "ui\\MainPanel.json",
      std::string("readme.txt\0.png", 15),
      "c:/readme.txt",
  };
  for (const std::string& path : unsafe) {
    SCOPED_TRACE(path);
    // Without this, the warning from the previous path would satisfy the check for this one.
    logs_.clear();
    EXPECT_FALSE(res.Exists(path));
    EXPECT_EQ(res.ReadText(path), std::nullopt);
    EXPECT_EQ(res.ReadBytes(path), std::nullopt);
    EXPECT_TRUE(res.List(path).empty());
    EXPECT_TRUE(Logged(LogLevel::Warning, "unsafe"));
  }
  EXPECT_EQ(res.Resolve("../secret", {".txt"}), std::nullopt);
  // The name is harmless on its own; only joining it to the extension makes a path that climbs
  // out, so the joined path has to be checked.
  EXPECT_EQ(res.Resolve("readme", {"/../../secret.txt"}), std::nullopt);
}

TEST_F(ResourcesTest, PackageInFrontOverridesDirectoryUntilUnmounted) {
  const std::string zipPath = (root_ / "content.zip").string();
  WriteFile(zipPath, StoredZip({{"readme.txt", "from package"}, {"extra/only.txt", "package only"}}));

  Resources res;
  ASSERT_TRUE(res.MountDirectory(base_));
  ASSERT_TRUE(res.MountPackage(zipPath));

  EXPECT_EQ(res.ReadText("readme.txt"), std::optional<std::string>("from package"));
  // The case-insensitive fallback works inside packages too: the stored name is "extra/only.txt".
  EXPECT_EQ(res.ReadText("Extra/Only.txt"), std::optional<std::string>("package only"));
  EXPECT_EQ(res.ReadText("ui/MainPanel.json"), std::optional<std::string>("{\"panel\":1}"));
  auto top = res.List("");
  EXPECT_TRUE(std::is_sorted(top.begin(), top.end()));
  // Both mounts hold readme.txt, yet the merged list names it once.
  EXPECT_EQ(std::count(top.begin(), top.end(), "readme.txt"), 1);
  EXPECT_EQ(std::count(top.begin(), top.end(), "extra"), 1);

  ASSERT_TRUE(res.Unmount(zipPath));
  EXPECT_EQ(res.ReadText("readme.txt"), std::optional<std::string>("hello\n"));
  EXPECT_FALSE(res.Exists("extra/only.txt"));

  // Appended behind the directory, the package only fills gaps.
  ASSERT_TRUE(res.MountPackage(zipPath, /*append=*/true));
  EXPECT_EQ(res.ReadText("readme.txt"), std::optional<std::string>("hello\n"));
  EXPECT_TRUE(res.Exists("extra/only.txt"));
}

TEST_F(ResourcesTest, MountFailuresReturnFalseAndLogThePath) {
  WriteFile(root_ / "not-a-zip.zip", "plain text");
  struct Case {
    const char* label;
    std::string path;
    bool package;
  };
  const std::vector<Case> cases = {
      {"missing package", (root_ / "nope.zip").string(), true},
      {"not a zip", (root_ / "not-a-zip.zip").string(), true},
      {"directory as package", base_, true},
      {"missing directory", (root_ / "nodir").string(), false},
      {"file as directory", base_ + "/readme.txt", false},
  };
  Resources res;
  // One object goes through all the cases, so the Exists check after the loop also shows that no
  // failed attempt left a mount behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    logs_.clear();
    EXPECT_FALSE(c.package ? res.MountPackage(c.path) : res.MountDirectory(c.path));
    EXPECT_TRUE(Logged(LogLevel::Error, c.path));
  }
  EXPECT_FALSE(res.Exists("readme.txt"));

  logs_.clear();
  // base_ was only tried as a package and refused, so there is nothing to unmount.
  EXPECT_FALSE(res.Unmount(base_));
  EXPECT_TRUE(Logged(LogLevel::Error, base_));
}

TEST_F(ResourcesTest, ObjectsShareOneSearchPathAndTheLastDropsIt) {
  {
    Resources first;
    {
      Resources second;
      ASSERT_TRUE(second.MountDirectory(base_));
      EXPECT_TRUE(first.Exists("readme.txt"));
    }
    // The mount outlives the object that made it while PhysFS is still in use.
    EXPECT_EQ(first.ReadText("readme.txt"), std::optional<std::string>("hello\n"));
    // Unmount accepts another spelling of the same directory.
    EXPECT_TRUE(first.Unmount(base_ + "/./"));
    EXPECT_FALSE(first.Exists("readme.txt"));
    // Mounted again so that the last object has a mount to drop when it goes out of scope;
    // otherwise the check on later would prove nothing.
    ASSERT_TRUE(first.MountDirectory(base_));
  }
  Resources later;
  EXPECT_FALSE(later.Exists("readme.txt"));
}

TEST_F(ResourcesTest, DefaultAssetDirectoryHonoursEnvironment) {
  const char* saved = std::getenv("CORVEL_ASSETS");
  // Copied before the variable changes, because setenv and unsetenv may invalidate the pointer
  // from getenv.
  std::string previous = saved ? saved : "";
  setenv("CORVEL_ASSETS", base_.c_str(), 1);
  EXPECT_EQ(Resources::DefaultAssetDirectory(), base_);
  unsetenv("CORVEL_ASSETS");
  EXPECT_FALSE(Resources::DefaultAssetDirectory().empty());
  // If the variable wasn't set before, the unsetenv above has already restored that state.
  if (saved) setenv("CORVEL_ASSETS", previous.c_str(), 1);
}

}  // namespace
}  // namespace corvel
