#pragma once
// The advert hooks the screens call at each change of screen, and the two-language helpers.

#include <chrono>
#include <functional>
#include <string>

namespace corvel {

class AdShow {
public:
  static void AdCom();          // a dialog or confirmation opens
  static void AdLoad();         // a loading bar starts
  static void AdWin();          // the win screen shows
  static void AdLost();         // the lose screen shows
  static void AdLevelChoose();  // the level list opens or an unlock dialog closes
  static void AdHome();         // the main menu is back in front
  static void AdOther();
  static void AdInGame();       // play resumes
  static void AdInGamePause();
  static void AdStartToGame();  // a match is about to start
  static void AdLoadEnd();      // a loading bar completes
  static void AdPause();        // the game is paused
  static void AdQuit();         // the player confirms exit
  static void AdLogout();
  static void AdYscl();         // the privacy-policy button
  static void AdMore();         // the more-games button

  // Sends the Chinese text as an alert when the language is Chinese, the English one otherwise.
  static void AdAlert(const std::string& ch, const std::string& en);
  static const std::string& AdFanYi(const std::string& ch, const std::string& en);
  // Asks for the channel information; when it arrives, quits through the host's dialog unless the
  // channel wants the game's own exit confirmation, which `action` shows.
  static void AdQuitFrom(std::function<void()> action);
  // Whole calendar days from start's date to end's (times of day dropped; negative when end is
  // earlier), on the local civil time the caller gives.
  static int AdDayDiff(std::chrono::local_seconds start, std::chrono::local_seconds end);
};

}  // namespace corvel
