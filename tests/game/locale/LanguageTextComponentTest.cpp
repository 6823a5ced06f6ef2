// Two-language labels: the built-in corrections of short Chinese template texts, the two
// line-break markers, absent texts, and re-applying on every activation.

#include "LocaleFixture.h"

#include "game/locale/LanguageChoice.h"
#include "game/locale/LanguageImageComponent.h"
#include "game/locale/LanguageTextComponent.h"

namespace corvel::test {
namespace {

// Labels are built directly, with no language manager: the world's LanguageChoice alone decides
// which text they show, as it does for a label in the game when it is activated.
class LanguageTextComponentTest : public LocaleFixture {
protected:
  // A label as a template would build it: the fields are set before it wakes.
  LanguageTextComponent* Label(const std::string& chinese, const std::string& english, bool inChinese) {
    // Set before the label is activated, because waking is when it picks its text.
    world.Service<LanguageChoice>().chinese = inChinese;
    GameObject* go = world.CreateGameObject("Label");
    go->SetActive(false);
    auto* label = go->AddComponent<LanguageTextComponent>();
    // Belongs to neither language, so a label that was left untouched can be told apart.
    label->text = "template text";
    label->ChineseText = chinese;
    label->EnglishText = english;
    go->SetActive(true);
    return label;
  }
};

// A correction replaces the ChineseText field itself and needs the whole text to match. 加载 becomes
// 加载中, and 加载中 then matches nothing, so waking again does not lengthen it further.
TEST_F(LanguageTextComponentTest, ShortChineseTemplateTextsAreCorrectedAndEnglishIsLeftAlone) {
  struct Case {
    const char* templateText;
    const char* shown;
  };
  const Case cases[] = {
      {"对", "确定"},      {"不", "取消"},   {"加载", "加载中"}, {"戏", "开始"},
      {"附件", "配件"},    {"范围", "开始射击"},
      {"对不起", "对不起"},  // whole texts only
      {"确定", "确定"},      // a corrected text stays as it is
      {"加载中", "加载中"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateText);
    LanguageTextComponent* chinese = Label(c.templateText, "Loading", true);
    EXPECT_EQ(chinese->text, c.shown);
    EXPECT_EQ(chinese->ChineseText, c.shown) << "the correction sticks";
    LanguageTextComponent* english = Label(c.templateText, "Loading", false);
    EXPECT_EQ(english->text, "Loading");
    // Switches a label that woke in English, which shows that its Chinese text was corrected
    // although it was not on display.
    english->ChangLanguage(Language::Chinese);
    EXPECT_EQ(english->text, c.shown) << "corrected on waking, whatever the language";
  }
}

// In these literals \\n is a backslash followed by the letter n, as an asset may hold it, while \n
// is a real line break. A backslash without the n stays, and each marker gives its own break, so
// two asterisks make two.
TEST_F(LanguageTextComponentTest, BackslashNAndAsteriskBothBreakTheLine) {
  struct Case {
    const char* templateText;
    const char* shown;
  };
  const Case cases[] = {
      {"Start*Game", "Start\nGame"},
      {"Start\\nGame", "Start\nGame"},
      {"One*Two\\nThree", "One\nTwo\nThree"},
      {"**", "\n\n"},
      {"Ends with a backslash\\", "Ends with a backslash\\"},
      {"Line\nalready", "Line\nalready"},
      {"开始*游戏", "开始\n游戏"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateText);
    // Every text is tried in both fields; the other one is only filler and must not appear.
    EXPECT_EQ(Label("中文", c.templateText, false)->text, c.shown);
    EXPECT_EQ(Label(c.templateText, "English", true)->text, c.shown);
  }
}

// An empty text is not replaced by the other language: the label keeps what it last showed,
// whether that is the template's text or the one from an earlier switch.
TEST_F(LanguageTextComponentTest, AnAbsentTextLeavesTheLabelAsItIs) {
  EXPECT_EQ(Label("", "Backpack", true)->text, "template text");
  EXPECT_EQ(Label("背包", "", false)->text, "template text");
  LanguageTextComponent* label = Label("背包", "", true);
  label->ChangLanguage(Language::English);
  EXPECT_EQ(label->text, "背包");
}

TEST_F(LanguageTextComponentTest, ALabelShowsTheCurrentLanguageEachTimeItBecomesActive) {
  LanguageTextComponent* label = Label("背包", "Backpack", false);
  EXPECT_EQ(label->text, "Backpack");
  world.Service<LanguageChoice>().chinese = true;
  EXPECT_EQ(label->text, "Backpack") << "nothing happens by itself";
  label->gameObject().SetActive(false);
  label->gameObject().SetActive(true);
  EXPECT_EQ(label->text, "背包");
  // Activation writes the text anew, so anything put on the label directly lasts only until then.
  label->text = "typed over";
  label->gameObject().SetActive(false);
  label->gameObject().SetActive(true);
  EXPECT_EQ(label->text, "背包");
}

// Images are switched by direct calls here, since they do not follow activation as labels do.
TEST_F(LanguageTextComponentTest, AnImageTakesTheSpriteOfTheLanguage) {
  auto* image = world.CreateGameObject("Logo")->AddComponent<LanguageImageComponent>();
  image->sprite = "ui/logo";
  image->ChineseSprite = "ui/logo_ch";
  image->EnglishSprite = "ui/logo_en";
  image->ChangLanguage(Language::Chinese);
  EXPECT_EQ(image->sprite, "ui/logo_ch");
  image->ChangLanguage(Language::English);
  EXPECT_EQ(image->sprite, "ui/logo_en");
  image->EnglishSprite.clear();
  image->ChangLanguage(Language::English);
  EXPECT_EQ(image->sprite, "") << "an image has no fallback: an unset sprite shows nothing";
}

}  // namespace
}  // namespace corvel::test
