/*
 * Turns the screens' hook calls into named host commands sent through ClientIdeSystem::Control,
 * and holds no state of its own. The native placements share one command and differ in the number
 * text they pass. Alerts are put into the current language before they are sent. Leaving the game
 * takes two steps: the channel information is requested first, and its answer decides between the
 * host's quit command and the caller's own action.
 */
#include "game/platform/AdShow.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "game/locale/LanguageManager.h"
#include "game/platform/ClientIde.h"
#include "game/platform/ClientIdeSystem.h"

namespace corvel {
namespace {

void Native(const char* placement) { ClientIdeSystem::Control(ClientIde::Native, std::string(placement)); }

// Splits the time into a calendar date and the remainder since midnight, then prints both
// zero-padded, as in 2024/03/05 07:08:09. AdDayDiff uses it for its log line.
std::string DateTimeText(std::chrono::local_seconds t) {
  using namespace std::chrono;
  const local_days day = floor<days>(t);
  const year_month_day ymd(day);
  const hh_mm_ss<seconds> time(t - day);
  char text[40];
  std::snprintf(text, sizeof(text), "%04d/%02u/%02u %02ld:%02ld:%02ld", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                static_cast<long>(time.seconds().count()));
  return text;
}

}  // namespace

void AdShow::AdCom() { Native("101"); }
void AdShow::AdLoad() { Native("102"); }
// The bool argument selects the test overload, so this goes out as TestADShowNative with parameter
// 103.
void AdShow::AdWin() { ClientIdeSystem::Control(ClientIde::Native, std::string("103"), true); }
void AdShow::AdLost() { ClientIdeSystem::Control(ClientIde::Native, std::string("104"), true); }
void AdShow::AdLevelChoose() { Native("105"); }
void AdShow::AdHome() { Native("106"); }
void AdShow::AdOther() { Native("107"); }
void AdShow::AdInGame() { Native("108"); }
void AdShow::AdInGamePause() { Native("109"); }
void AdShow::AdStartToGame() { Native("110"); }
void AdShow::AdLoadEnd() { Native("144"); }

void AdShow::AdPause() {
  AdCom();
  ClientIdeSystem::Control(ClientIde::Interstitial, true);
}

void AdShow::AdQuit() { ClientIdeSystem::Control(ClientIde::Quit); }
void AdShow::AdLogout() { ClientIdeSystem::Control(ClientIde::Logout); }
void AdShow::AdYscl() { ClientIdeSystem::Control(ClientIde::Yscl); }
void AdShow::AdMore() { ClientIdeSystem::Control(ClientIde::MoreExciting); }

void AdShow::AdAlert(const std::string& ch, const std::string& en) {
  ClientIdeSystem::Control(ClientIde::Alert, AdFanYi(ch, en));
}

// Returns a reference to one of the two arguments, not a copy. With temporaries as arguments, use
// the result within the same full expression, as AdAlert does.
const std::string& AdShow::AdFanYi(const std::string& ch, const std::string& en) {
  return LanguageManager::CurrentLanguage() == Language::Chinese ? ch : en;
}

// The action is moved into the callback and waits there until the host answers, so whatever it
// captures must stay valid until then. An empty action is allowed and does nothing.
void AdShow::AdQuitFrom(std::function<void()> action) {
  ClientIdeSystem::Control(ClientIde::ChannelInfo,
                           ClientIdeSystem::ChannelCallback([action = std::move(action)](const ChannelObj& channel) {
                             if (!channel.showExit) AdQuit();
                             else if (action) action();
                           }));
}

int AdShow::AdDayDiff(std::chrono::local_seconds start, std::chrono::local_seconds end) {
  using namespace std::chrono;
  // Both times are floored to midnight before subtracting, so 23:59 to 00:01 the next day gives 1
  // although two minutes passed, and 00:01 to 23:59 on one day gives 0.
  const int diff = static_cast<int>((floor<days>(end) - floor<days>(start)).count());
  LogInfo(Str(DateTimeText(start), "-", DateTimeText(end), "=", diff));
  return diff;
}

}  // namespace corvel
