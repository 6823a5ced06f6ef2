// The language manager: the language decided once from the system language (or the command
// line), applied to every label and image after each scene load, and one manager per world.

#include "LocaleFixture.h"

#include "engine/audio/AudioSource.h"
#include "game/locale/BKMusic.h"
#include "game/locale/LanguageChoice.h"
#include "game/locale/LanguageImageComponent.h"
#include "game/locale/LanguageTextComponent.h"

namespace corvel::test {
namespace {

// Holds the manager and one case of each kind: an active label, an inactive one and an image. The
// logo starts with a sprite of neither language, so a skipped switch shows.
constexpr const char* kFirstScene = R"({"objects": [
  {"name": "Language", "components": [{"type": "LanguageManager"}]},
  {"name": "OkLabel", "components": [
    {"type": "LanguageTextComponent", "ChineseText": "对", "EnglishText": "OK"}]},
  {"name": "Hidden", "active": false, "components": [
    {"type": "LanguageTextComponent", "ChineseText": "背包", "EnglishText": "Backpack"}]},
  {"name": "Logo", "components": [
    {"type": "LanguageImageComponent", "sprite": "ui/logo", "ChineseSprite": "ui/logo_ch", "EnglishSprite": "ui/logo_en"}]}
]})";

// Has no manager of its own, so its texts and sprites can only be set by the one that survived
// from the first scene.
constexpr const char* kSecondScene = R"({"objects": [
  {"name": "StartLabel", "components": [
    {"type": "LanguageTextComponent", "ChineseText": "戏", "EnglishText": "Start*Game"}]},
  {"name": "Banner", "active": false, "components": [
    {"type": "LanguageImageComponent", "ChineseSprite": "ui/banner_ch", "EnglishSprite": "ui/banner_en"}]}
]})";

constexpr const char* kBadgeTemplate = R"({"name": "Badge", "components": [
  {"type": "LanguageImageComponent", "ChineseSprite": "ui/badge_ch", "EnglishSprite": "ui/badge_en"}]})";

// Scenes are served from strings in memory and loaded through the real scene manager, so the
// manager wakes and hears of scene loads as in the game. The language is fixed by the scripted
// LANG before the load.
class LanguageManagerTest : public LocaleFixture {
protected:
  LanguageManagerTest() {
    assets["scenes/first.json"] = kFirstScene;
    assets["scenes/second.json"] = kSecondScene;
    assets["templates/Badge.json"] = kBadgeTemplate;
  }
  template <class T>
  T* On(const char* name) {
    // The true includes inactive objects, which several tests need.
    for (T* t : world.FindObjectsOfType<T>(true))
      if (t->gameObject().Name() == name) return t;
    return nullptr;
  }
  // For names known to exist: a missing object would be a null dereference here, not a failed
  // check.
  const std::string& Label(const char* name) { return On<LanguageTextComponent>(name)->text; }
  const std::string& Sprite(const char* name) { return On<LanguageImageComponent>(name)->sprite; }
};

// Each locale gets its own world, since the manager decides once on waking and then keeps the
// language.
TEST_F(LanguageManagerTest, TraditionalChineseShowsChineseAndJapaneseShowsEnglishEverywhere) {
  struct Case {
    const char* locale;
    Language language;
    const char* ok;
    const char* hidden;
    const char* logo;
  };
  const Case cases[] = {
      {"zh_TW.UTF-8", Language::Chinese, "确定", "背包", "ui/logo_ch"},
      {"ja_JP.UTF-8", Language::English, "OK", "Backpack", "ui/logo_en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    World device("device");
    // The static calls of LanguageManager read the current world, so this one must be current
    // before they are used.
    World::Scope scope(device);
    RegisterGameComponents(device.Registry());
    // The new world has no assets of its own and reads those of the fixture.
    device.SetAssetReader([this](std::string_view path) { return world.ReadAsset(path); });
    // Must come before the load, because the manager reads the environment when it wakes.
    LanguageManager::SetEnvironment(device, ScriptedEnvironment({{"LANG", c.locale}}));
    ASSERT_TRUE(device.Scenes().LoadScene("first"));
    EXPECT_EQ(LanguageManager::CurrentLanguage(), c.language);
    EXPECT_EQ(IsChineseLanguage(), c.language == Language::Chinese) << "what the rest of the game reads";
    auto find = [&device](const char* name) {
      for (auto* t : device.FindObjectsOfType<LanguageTextComponent>(true))
        if (t->gameObject().Name() == name) return t;
      // The cast gives both returns the same type; a bare nullptr would stop the lambda's return
      // type from being deduced.
      return static_cast<LanguageTextComponent*>(nullptr);
    };
    // The scene holds 对 as the Chinese text, which the label itself corrects to 确定.
    EXPECT_EQ(find("OkLabel")->text, c.ok);
    EXPECT_EQ(find("Hidden")->text, c.hidden) << "inactive labels are set too";
    EXPECT_EQ(device.FindObjectOfType<LanguageImageComponent>()->sprite, c.logo);
  }
}

// The manager writes one log line each time it applies the language, so the count goes to 1 after
// the first load and 2 after the second.
TEST_F(LanguageManagerTest, TheLanguageIsReappliedAfterEverySceneLoadToImagesLabelsAndTemplates) {
  SystemLocale("zh_CN.UTF-8");
  // Loaded before the manager exists, with no sprite set, so it has to be reached through the
  // loaded templates rather than through a scene.
  GameObject* badgeTemplate = world.LoadTemplate("templates/Badge.json");  // already in memory
  ASSERT_NE(badgeTemplate, nullptr);
  ASSERT_TRUE(world.Scenes().LoadScene("first"));
  EXPECT_EQ(CountLogs("Chinese======================="), 1);
  GameObject* manager = world.Find("Language");
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetScene(), &world.Scenes().PersistentScene());

  ASSERT_TRUE(world.Scenes().LoadScene("second"));
  EXPECT_EQ(world.Find("Language"), manager) << "it outlives the scene";
  EXPECT_EQ(CountLogs("Chinese======================="), 2);
  EXPECT_EQ(Label("StartLabel"), "开始");
  EXPECT_EQ(Sprite("Banner"), "ui/banner_ch") << "inactive images are switched too";
  // Copied after the switch: the copy takes its sprite from the template and is not switched
  // itself.
  GameObject* badge = world.Instantiate(*badgeTemplate);
  EXPECT_EQ(badge->GetComponent<LanguageImageComponent>()->sprite, "ui/badge_ch") << "the template was switched";
}

// The shared choice is flipped behind the manager's back. Labels read it each time they are
// activated, while images wait for the manager to apply it, either on a scene load or by a direct
// call.
TEST_F(LanguageManagerTest, ImagesSwitchOnlyAfterASceneLoadWhileLabelsFollowEachActivation) {
  ASSERT_TRUE(world.Scenes().LoadScene("first"));  // English
  ASSERT_TRUE(world.Scenes().LoadScene("second"));
  GameObject* label = world.Find("StartLabel");
  GameObject* banner = &On<LanguageImageComponent>("Banner")->gameObject();
  ASSERT_TRUE(label && banner);
  EXPECT_EQ(Label("StartLabel"), "Start\nGame");
  EXPECT_EQ(Sprite("Banner"), "ui/banner_en");

  world.Service<LanguageChoice>().chinese = true;  // as if the language had changed
  label->SetActive(false);
  label->SetActive(true);
  // Its first activation ever, and still the sprite set while it was inactive remains.
  banner->SetActive(true);
  EXPECT_EQ(Label("StartLabel"), "开始");
  EXPECT_EQ(Sprite("Banner"), "ui/banner_en") << "activation does not switch images";
  On<LanguageManager>("Language")->ChangLanguge();
  EXPECT_EQ(Sprite("Banner"), "ui/banner_ch");
}

TEST_F(LanguageManagerTest, LabelsThatShowBeforeTheManagerWakesAreEnglish) {
  SystemLocale("zh_CN.UTF-8");
  GameObject* early = world.CreateGameObject("Early");
  auto* text = early->AddComponent<LanguageTextComponent>();
  text->ChineseText = "背包";
  text->EnglishText = "Backpack";
  // The object was active when the component was added, before its texts were set, so it is
  // switched off and on to apply them.
  early->SetActive(false);
  early->SetActive(true);
  EXPECT_EQ(text->text, "Backpack");
  // No manager has woken yet, so the Chinese system language is still unread and the label used
  // English.
  EXPECT_FALSE(LanguageManager::IsLoad());
  // Otherwise the load of the first scene would destroy the label and leave the pointer below
  // dangling.
  world.DontDestroyOnLoad(early);
  ASSERT_TRUE(world.Scenes().LoadScene("first"));
  EXPECT_TRUE(LanguageManager::IsLoad());
  EXPECT_EQ(text->text, "背包") << "until the first scene load after it woke";
}

// The second load brings another object with a manager and a music service. If that service woke
// it would take over the instance slot and start a second music, so the whole duplicate must go
// before its other components wake.
TEST_F(LanguageManagerTest, OpeningTheFirstSceneAgainKeepsTheFirstManagerAndNothingOnTheSecondWakes) {
  // As in the shipped title scene, the audio service shares the manager's object.
  assets["scenes/first.json"] = R"({"objects": [
    {"name": "Language", "components": [
      {"type": "LanguageManager"},
      {"type": "AudioSource", "clip": "Sounds/Music", "loop": true},
      {"type": "BKMusic"}]},
    {"name": "OkLabel", "components": [{"type": "LanguageTextComponent", "ChineseText": "对", "EnglishText": "OK"}]}
  ]})";
  ASSERT_TRUE(world.Scenes().LoadScene("first"));
  LanguageManager* first = world.FindObjectOfType<LanguageManager>();
  BKMusic* service = BKMusic::Instance();
  ASSERT_TRUE(first && service);
  ASSERT_TRUE(world.Scenes().LoadScene("first"));
  // Lets the removal of the duplicate finish before objects are counted.
  Frames(1);
  EXPECT_EQ(world.FindObjectsOfType<LanguageManager>(true), std::vector<LanguageManager*>{first});
  EXPECT_EQ(BKMusic::Instance(), service);
  ASSERT_EQ(Plays().size(), 1u) << "one music";
  EXPECT_TRUE(Plays()[0].playing);
  // Were the duplicate listening as well, the second load would log twice and make the total 3.
  EXPECT_EQ(CountLogs("English======================="), 2) << "one listener for two loads";
  EXPECT_EQ(Label("OkLabel"), "OK");
}

// An accepted choice takes effect at once and must survive the manager's own decision on waking,
// so the language is checked both before and after the load. The flag's case does not matter, as
// EN shows, and a refused flag like fr returns false and changes nothing.
TEST_F(LanguageManagerTest, TheCommandLineChoiceWinsOverTheSystemLanguage) {
  struct Case {
    const char* flag;
    const char* locale;
    bool accepted;
    Language language;
  };
  const Case cases[] = {
      {"zh", "ja_JP.UTF-8", true, Language::Chinese},
      {"EN", "zh_TW.UTF-8", true, Language::English},
      {"fr", "zh_TW.UTF-8", false, Language::Chinese},  // refused: the system language stands
      {"", "en_US", false, Language::English},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    World device("device");
    World::Scope scope(device);
    RegisterGameComponents(device.Registry());
    device.SetAssetReader([this](std::string_view path) { return world.ReadAsset(path); });
    LanguageManager::SetEnvironment(device, ScriptedEnvironment({{"LANG", c.locale}}));
    EXPECT_EQ(LanguageManager::SetLanguageOverride(device, c.flag), c.accepted);
    if (c.accepted) {
      // Checked only for accepted flags: after a refusal nothing is decided until the manager
      // reads the system language.
      EXPECT_EQ(LanguageManager::CurrentLanguage(), c.language) << "at once, before any manager";
    }
    ASSERT_TRUE(device.Scenes().LoadScene("first"));
    EXPECT_EQ(LanguageManager::CurrentLanguage(), c.language);
  }
}

// The fixture's world loads first and decides Chinese; the second then decides English while the
// first is still alive. A choice or a single-manager rule shared across worlds would break one of
// the checks.
TEST_F(LanguageManagerTest, EachWorldDecidesItsOwnLanguage) {
  SystemLocale("zh_CN.UTF-8");
  World other("other");
  other.SetAssetReader([this](std::string_view path) { return world.ReadAsset(path); });
  RegisterGameComponents(other.Registry());
  LanguageManager::SetEnvironment(other, ScriptedEnvironment({{"LANG", "en_GB"}}));
  ASSERT_TRUE(world.Scenes().LoadScene("first"));
  {
    World::Scope scope(other);
    ASSERT_TRUE(other.Scenes().LoadScene("first"));
    EXPECT_EQ(LanguageManager::CurrentLanguage(), Language::English);
    EXPECT_EQ(other.FindObjectsOfType<LanguageManager>().size(), 1u) << "its own manager, not destroyed";
  }
  // The scope has ended, so the static call reads the fixture's world again and finds its choice
  // untouched.
  EXPECT_EQ(LanguageManager::CurrentLanguage(), Language::Chinese);
  EXPECT_EQ(Label("OkLabel"), "确定");
}

// Runs on the real asset files instead of the strings above, so it also catches a title scene
// whose components or clip no longer match the code.
TEST_F(LanguageManagerTest, TheShippedTitleDecidesTheLanguageAndStartsTheMusicAtTheStoredVolume) {
  UseSourceAssets();
  // Stored before the load, since the music starts as soon as the scene's service wakes.
  UsePreferences().SetFloat("GameMusicValue", 0.6f);
  SystemLocale("zh_HK.UTF-8");
  ASSERT_TRUE(world.Scenes().LoadScene("title"));
  Frames(2);  // on to the menu
  EXPECT_EQ(world.Scenes().ActiveSceneName(), "mainmenu");
  EXPECT_EQ(LanguageManager::CurrentLanguage(), Language::Chinese);
  ASSERT_NE(BKMusic::Instance(), nullptr);
  ASSERT_EQ(Plays().size(), 1u);
  EXPECT_EQ(Plays()[0].clip, "Sounds/Music");
  EXPECT_TRUE(Plays()[0].loop);
  EXPECT_TRUE(Plays()[0].playing) << "through the scene change";
  EXPECT_FLOAT_EQ(Plays()[0].volume, 0.6f);
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 0);
}

}  // namespace
}  // namespace corvel::test
