// The screens' own behaviour: pausing stops game time until resumed or left, the settings
// sliders drive the stored volumes, the pop-up's answers run once, and the menu's counters.

#include "ScreensFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIText.h"
#include "game/locale/LanguageManager.h"
#include "game/ui/MainPanel.h"
#include "game/ui/PausePanel.h"
#include "game/ui/PopUpInfo.h"
#include "game/ui/PopUpPassword.h"
#include "game/ui/Popup.h"
#include "game/ui/SettingPanel.h"

namespace corvel::test {
namespace {

// Each test builds its own fixture, so a scene or template put in the in-memory assets by one test
// is not there for the next.
class ScreensTest : public ScreensFixture {};

TEST_F(ScreensTest, PausingStopsGameTimeAndResumingOrLeavingRestartsIt) {
  // The in-memory assets are looked up before the repository's, so leaving loads this one-object
  // scene in place of the shipped menu.
  assets["scenes/mainmenu.json"] = R"({"objects": [{"name": "Menu"}]})";
  for (const bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "home" : "resume");
    PausePanel* pause = ui().ShowPanel<PausePanel>();
    ASSERT_NE(pause, nullptr);
    Frames(2);
    EXPECT_FLOAT_EQ(world.Time().TimeScale(), 0.0f);
    // Compared exactly below, as a double: at scale 0 nothing may be added to the clock, and a
    // tolerant comparison would let a small drift through.
    const double before = world.Time().TimeExact();
    RealSeconds(0.5f);
    EXPECT_EQ(world.Time().TimeExact(), before) << "game time stands still";
    (leave ? pause->homeBtn : pause->resumeBtn)->Press();
    // No frame has run since the press, so time must restart at once and not when the panel has
    // finished dropping out. The same check after the panel is gone shows that its end does not
    // stop time again.
    EXPECT_FLOAT_EQ(world.Time().TimeScale(), 1.0f);
    RealSeconds(0.6f);
    EXPECT_EQ(ui().GetPanel<PausePanel>(), nullptr);
    EXPECT_FLOAT_EQ(world.Time().TimeScale(), 1.0f);
  }
  // The leaving round comes last, so this reads the scene that its press loaded.
  EXPECT_EQ(world.Scenes().ActiveSceneName(), "mainmenu") << "home without a match loads the menu";
}

TEST_F(ScreensTest, TheSettingsSlidersSetTheStoredVolumes) {
  // Made before the panel opens, so that the music slider has a playing source to change as well
  // as a stored value.
  BKMusic* music = AudioService();
  SettingPanel* settings = ui().ShowPanel<SettingPanel>();
  ASSERT_NE(settings, nullptr);
  Frames(1);
  // Nothing has been stored yet, so the 1 is the default and not a kept value.
  EXPECT_FLOAT_EQ(settings->musicSlider->Value(), 1.0f) << "a fresh install plays at full volume";
  EXPECT_FLOAT_EQ(settings->soundSlider->Value(), 1.0f);

  // The two values differ, so sliders wired to each other's key would fail. No frame runs before
  // the checks: a change is stored and heard at once.
  settings->musicSlider->SetValue(0.3f);
  settings->soundSlider->SetValue(0.65f);
  EXPECT_FLOAT_EQ(preferences->GetFloat(BKMusic::kMusicKey), 0.3f);
  EXPECT_FLOAT_EQ(preferences->GetFloat(BKMusic::kSoundKey), 0.65f);
  EXPECT_FLOAT_EQ(music->bkSource->volume, 0.3f);

  // Another session's screen shows what was kept.
  settings->closeBtn->Press();
  // The old panel must be gone first. While it is live, showing the type again returns the same
  // panel with the sliders it already has.
  RealSeconds(0.6f);
  ASSERT_EQ(ui().GetPanel<SettingPanel>(), nullptr);
  // Written straight to the store, past the slider, so the 0.2 read below can only have come from
  // there.
  preferences->SetFloat(BKMusic::kSoundKey, 0.2f);  // as another run of the game left it
  settings = ui().ShowPanel<SettingPanel>();
  EXPECT_FLOAT_EQ(settings->musicSlider->Value(), 0.3f);
  EXPECT_FLOAT_EQ(settings->soundSlider->Value(), 0.2f);
}

TEST_F(ScreensTest, APopUpAnswerRunsItsActionOnceAndForgetsBoth) {
  GameObject* holder = world.Instantiate(*world.LoadTemplate("ui/Popup.json"));
  ASSERT_NE(holder, nullptr);
  Frames(1);
  Popup* popup = Popup::Pop();
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->PopupObject->ActiveSelf()) << "both boxes start hidden";
  EXPECT_FALSE(popup->PopupPasswordObject->ActiveSelf());

  int yes = 0, no = 0;
  // Each row names the button to press and how often each action must have run in the end.
  const struct {
    const char* answer;
    int yes, no;
  } cases[] = {{"ok", 1, 0}, {"close", 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    yes = no = 0;
    popup->Asking("Leave the room?", [&] { ++yes; }, [&] { ++no; });
    PopUpInfo* box = popup->PopupObject->GetComponent<PopUpInfo>();
    ASSERT_TRUE(popup->PopupObject->ActiveSelf());
    EXPECT_EQ(box->ContentText->text, "Leave the room?");
    (std::string(c.answer) == "ok" ? box->OkBtn : box->CloseBtn)->Press();
    EXPECT_FALSE(popup->PopupObject->ActiveSelf());
    // Both answers are given again by hand after the box has closed. In the "ok" round a kept
    // action would raise yes to 2 or no to 1.
    popup->Option1();
    popup->Option2();
    EXPECT_EQ(yes, c.yes);
    EXPECT_EQ(no, c.no);
  }

  // The password box: what was typed reaches the action; each opening starts empty.
  std::string given;
  // The action reads the pop-up's own Password, not the box's, so the box must hand its text over
  // before it runs the action.
  popup->AskingPassword("", [&] { given = popup->Password; }, nullptr);
  PopUpPassword* box = popup->PopupPasswordObject->GetComponent<PopUpPassword>();
  // Typed into the field, whose change reaches the box; the field shows it masked.
  box->ServerNameText->SetText("hunter2");
  EXPECT_EQ(box->Password, "hunter2");
  EXPECT_EQ(box->ServerNameText->DisplayText(), "*******");
  box->OkBtn->Press();
  EXPECT_EQ(given, "hunter2");
  EXPECT_TRUE(popup->PopupPasswordObject->ActiveSelf()) << "the action decides whether the box closes";
  // Reopened without a new question, so it is the opening itself that must empty the box, the
  // pop-up and the field.
  popup->HidePopupPassword();
  popup->ShowPopupPassword();
  EXPECT_EQ(box->Password, "");
  EXPECT_EQ(popup->Password, "");
  EXPECT_EQ(box->ServerNameText->Text(), "");
  // The typed password must not turn up in the log on its way from the field to the action.
  EXPECT_EQ(CountLogs("hunter2"), 0);
}

TEST_F(ScreensTest, TheMenuCountersReadAsPlayersExpect) {
  // Minutes and seconds without padding: 247 is 4 × 60 + 7, so "4:7". Part seconds are cut, not
  // rounded (299.9 stays "4:59"), and a negative time reads as zero.
  const struct {
    float seconds;
    const char* text;
  } clocks[] = {{0, "0:0"}, {247, "4:7"}, {299.9f, "4:59"}, {660, "11:0"}, {-3, "0:0"}};
  for (const auto& c : clocks) EXPECT_EQ(MainPanel::ClockText(c.seconds), c.text) << c.seconds;

  MainPanel* menu = ui().ShowPanel<MainPanel>();
  ASSERT_NE(menu, nullptr);
  Frames(1);
  EXPECT_EQ(menu->brawns->text, "10/10");
  EXPECT_FALSE(menu->brawnsTime->gameObject().ActiveSelf()) << "no refill clock at the most";
  menu->ChangeBrawn(7, 10);
  EXPECT_EQ(menu->brawns->text, "7/10");
  EXPECT_TRUE(menu->brawnsTime->gameObject().ActiveSelf());
  menu->ChangeCoins(1250);
  EXPECT_EQ(menu->coins->text, "1250");
}

// The store channel (the desktop host's assets/host/channel.json: more games and privacy on,
// logout off, the support address shown) decides which host buttons the menu shows and whether
// the settings show the support address, in the world's language.
TEST_F(ScreensTest, TheChannelShowsTheHostsButtonsAndTheSupportAddress) {
  const struct {
    Language language;
    const char* email;
  } cases[] = {{Language::Chinese, "客服邮箱:support@corvel.example"},
               {Language::English, "Email:support@corvel.example"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.email);
    // Set before the panels are made, so that the support address is written in this round's
    // language.
    LanguageManager::SetLanguageOverride(world, c.language);
    MainPanel* menu = ui().ShowPanel<MainPanel>();
    SettingPanel* settings = ui().ShowPanel<SettingPanel>();
    ASSERT_TRUE(menu && settings);
    EXPECT_FALSE(menu->moveBtn->gameObject().ActiveSelf()) << "hidden until the channel says";
    Frames(3);  // the panels start, ask, and the host answers
    EXPECT_TRUE(menu->moveBtn->gameObject().ActiveSelf());
    EXPECT_TRUE(menu->privacyBtn->gameObject().ActiveSelf());
    EXPECT_FALSE(menu->logoutBtn->gameObject().ActiveSelf());
    EXPECT_TRUE(settings->email->gameObject().ActiveSelf());
    EXPECT_EQ(settings->email->text, c.email);
    // Both panels must be gone before the next round. A menu still live would be returned with its
    // buttons already showing, and the check that they start hidden would fail.
    ui().HidePanel<MainPanel>();
    ui().HidePanel<SettingPanel>();
    RealSeconds(0.6f);
  }
}

TEST_F(ScreensTest, EveryLabelSpeaksTheWorldsLanguage) {
  LanguageManager::SetLanguageOverride(world, Language::Chinese);
  MainPanel* menu = ui().ShowPanel<MainPanel>();
  ASSERT_NE(menu, nullptr);
  Frames(1);
  // The caption sits on a child named "Text", so the shipped template has to keep that name.
  EXPECT_EQ(menu->playModTwoBtn->transform().Find("Text")->gameObject().GetComponent<UIText>()->text, "训练场");
}

}  // namespace
}  // namespace corvel::test
