/*
 * Checks the advert hooks by comparing the commands they send with the record kept by the
 * fixture's bridge, as pairs of command and parameter. Where a hook waits for the host, the test
 * plays the reply with Answer and looks at what is sent or called next. The record grows during a
 * test, so it is cleared before the whole of it is compared. Calendar day counting is checked
 * separately, by return value and log line.
 */
#include "game/platform/AdShow.h"

#include "game/locale/LanguageManager.h"
#include "tests/game/platform/PlatformFixture.h"

namespace corvel {
namespace {

using Sent = std::pair<std::string, std::string>;
using namespace std::chrono;

class AdShowTest : public test::PlatformFixture {};

TEST_F(AdShowTest, EachHookSendsItsCommand) {
  // One hook without parameters and everything it must send, in order. A list is needed because
  // one call can send more than one command, as AdPause does.
  struct Case {
    const char* hook;
    void (*call)();
    std::vector<Sent> sent;
  };
  const std::vector<Case> cases = {
      {"AdCom", AdShow::AdCom, {{"ADShowNative", "101"}}},
      {"AdLoad", AdShow::AdLoad, {{"ADShowNative", "102"}}},
      {"AdWin", AdShow::AdWin, {{"TestADShowNative", "103"}}},
      {"AdLost", AdShow::AdLost, {{"TestADShowNative", "104"}}},
      {"AdLevelChoose", AdShow::AdLevelChoose, {{"ADShowNative", "105"}}},
      {"AdHome", AdShow::AdHome, {{"ADShowNative", "106"}}},
      {"AdOther", AdShow::AdOther, {{"ADShowNative", "107"}}},
      {"AdInGame", AdShow::AdInGame, {{"ADShowNative", "108"}}},
      {"AdInGamePause", AdShow::AdInGamePause, {{"ADShowNative", "109"}}},
      {"AdStartToGame", AdShow::AdStartToGame, {{"ADShowNative", "110"}}},
      {"AdLoadEnd", AdShow::AdLoadEnd, {{"ADShowNative", "144"}}},
      {"AdPause", AdShow::AdPause, {{"ADShowNative", "101"}, {"TestADInterstitial", ""}}},
      {"AdQuit", AdShow::AdQuit, {{"ADShowQuit", ""}}},
      {"AdLogout", AdShow::AdLogout, {{"onLogout", ""}}},
      {"AdYscl", AdShow::AdYscl, {{"YinSiZhengCe", ""}}},
      {"AdMore", AdShow::AdMore, {{"ADShowMoreExciting", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hook);
    // The whole record is compared below, so commands left by the fixture or by the previous hook
    // would make this case fail.
    bridge->sent.clear();
    c.call();
    EXPECT_EQ(bridge->sent, c.sent);
  }
}

TEST_F(AdShowTest, AlertsAndTextsFollowTheLanguage) {
  for (Language language : {Language::Chinese, Language::English}) {
    SCOPED_TRACE(LanguageName(language));
    LanguageManager::SetLanguageOverride(world, language);
    const bool chinese = language == Language::Chinese;
    AdShow::AdAlert("领取金币失败!", "Failed to collect coins!");
    EXPECT_EQ(LastSent(), Sent("ADShowAlert", chinese ? "领取金币失败!" : "Failed to collect coins!"));
    // Taken after the alert has been sent, so the comparison below measures AdFanYi alone.
    const size_t sent = bridge->sent.size();
    EXPECT_EQ(AdShow::AdFanYi("击败 ", "Kill "), chinese ? "击败 " : "Kill ");
    EXPECT_EQ(bridge->sent.size(), sent) << "a translation sends nothing";
  }
}

TEST_F(AdShowTest, QuitAsksTheChannelWhetherTheGameAsksFirst) {
  int ownDialog = 0;
  // The call itself only asks for the channel information. Whether the host's quit command or the
  // game's own dialog follows is decided when the answer arrives, by showExit.
  AdShow::AdQuitFrom([&] { ++ownDialog; });
  EXPECT_EQ(LastSent(), Sent("onChannelInfo", ""));
  Answer("callChannel", R"({"showExit":false})");
  EXPECT_EQ(LastSent(), Sent("ADShowQuit", ""));
  EXPECT_EQ(ownDialog, 0);

  bridge->sent.clear();
  AdShow::AdQuitFrom([&] { ++ownDialog; });
  Answer("callChannel", R"({"showExit":true})");
  EXPECT_EQ(ownDialog, 1);
  // With showExit true the callback takes over completely: the question stays the only command and
  // no ADShowQuit follows it.
  EXPECT_EQ(bridge->sent, std::vector<Sent>{Sent("onChannelInfo", "")});
}

// Builds a local time with no time zone attached, so the inputs do not shift with the machine's
// zone or daylight saving.
local_seconds At(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0) {
  return local_days(year(y) / month(m) / day(d)) + hours(hh) + minutes(mm) + seconds(ss);
}

TEST_F(AdShowTest, DayDifferenceCountsCalendarDays) {
  struct Case {
    const char* label;
    local_seconds start, end;
    int days;
  };
  // The count compares dates, not elapsed time. From 5 March 08:00 back to 2 March 20:00 is only
  // two and a half days, yet the result is -3. From 31 December 2027 to 1 March 2028 it is 1 + 31
  // + 29 = 61, the 29 being the leap February.
  const std::vector<Case> cases = {
      {"same day, morning to night", At(2026, 3, 1, 0, 0, 1), At(2026, 3, 1, 23, 59, 59), 0},
      {"across midnight by two minutes", At(2026, 3, 1, 23, 59), At(2026, 3, 2, 0, 1), 1},
      {"almost two days is one calendar day", At(2026, 3, 1, 0, 0), At(2026, 3, 2, 23, 59), 1},
      {"end earlier", At(2026, 3, 5, 8), At(2026, 3, 2, 20), -3},
      {"end earlier across midnight", At(2026, 3, 2, 0, 1), At(2026, 3, 1, 23, 59), -1},
      {"leap day and a year end", At(2027, 12, 31, 12), At(2028, 3, 1, 12), 61},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(AdShow::AdDayDiff(c.start, c.end), c.days);
  }
  // The second case above used this same pair of times, so without clearing, its log line would be
  // counted too.
  logs.clear();
  AdShow::AdDayDiff(At(2026, 3, 1, 23, 59), At(2026, 3, 2, 0, 1));
  EXPECT_EQ(CountLogs("2026/03/01 23:59:00-2026/03/02 00:01:00=1"), 1);
}

}  // namespace
}  // namespace corvel
