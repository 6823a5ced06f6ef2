#pragma once
// The built-in host for desktop runs: answers the game's commands as the phone's host application
// would, through the same event path as an external host. What it shows (the video card, the
// house advert, toasts, the quit question) is state here for the screen to draw:
//  - rewarded videos: a card counting down real time; it completes with callMsg("ok"), or fails
//    with callFail("skipped") when the player closes it;
//  - interstitials: a house advert card; native adverts: the house adverts as native advert data;
//  - alerts and toasts: a text with a lifetime; the quit dialog: a question;
//  - more games and the privacy policy: a page in the system browser (from the settings), the
//    policy text as a card when no page is set;
//  - channel information, the policy text and the settings come from assets/host/.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/HostBridge.h"
#include "game/platform/QorNaviteAdData.h"

namespace corvel {

class DesktopHost : public HostBridge {
public:
  using AssetReader = std::function<std::optional<std::string>(std::string_view)>;
  using UrlOpener = std::function<void(const std::string&)>;
  using QuitRequest = std::function<void()>;

  static constexpr const char* kChannelFile = "host/channel.json";
  static constexpr const char* kPrivacyFile = "host/privacy.txt";
  static constexpr const char* kAdvertsFile = "host/adverts.json";
  static constexpr const char* kSettingsFile = "host/desktop.json";

  struct Settings {
    float videoSeconds = 3;
    float toastSeconds = 2.5f;
    std::string moreGamesUrl;
    std::string privacyUrl;
    // Sent as the content-package paths when the game asks for them.
    std::vector<std::string> contentPackages;
    // The operation started when the game asks for one ("Lucky bag rain", "Random props"); empty:
    // none, as most of the time on a phone.
    std::string operateAnswer;
    // Whether the program puts up the native advert canvases for this host's answers (a phone
    // host's adverts always have them). Off by default: house adverts on every change of screen
    // would cover the desktop game's menus.
    bool nativeAdverts = false;
  };

  struct VideoCard {
    bool open = false;
    std::string placement;
    std::string title;
    float secondsLeft = 0;
  };

  struct Card {
    bool open = false;
    std::string title;
    std::string text;
    std::string image;  // asset path; empty for none
  };

  struct Toast {
    std::string text;
    float secondsLeft = 0;
  };

  // `quit` asks the application to end; `openUrl` opens a page (the system browser by default).
  DesktopHost(AssetReader readAsset, QuitRequest quit, UrlOpener openUrl = OpenInSystemBrowser);

  // The current world's desktop host, for the screens that draw its cards; null with another host.
  static DesktopHost* Current();

  void Send(const std::string& command, const std::string& parameter) override;

  const Settings& GetSettings() const { return settings_; }
  const VideoCard& Video() const { return video_; }
  void CloseVideo();
  void FinishVideo();
  const Card& House() const { return house_; }
  void CloseHouse() { house_.open = false; }
  const std::deque<Toast>& Toasts() const { return toasts_; }
  bool QuitAsked() const { return quitAsked_; }
  void ConfirmQuit();
  void CancelQuit() { quitAsked_ = false; }
  // Pages asked for, in order, whether or not they could be opened.
  const std::vector<std::string>& OpenedPages() const { return openedPages_; }
  // Advert reports received (command, advert id), newest last.
  const std::vector<std::pair<std::string, std::string>>& Reports() const { return reports_; }
  // The operation a phone host would start after the lose screen's request (a debug trigger).
  void StartOperation(const std::string& type);

  // The native advert data sent for a placement (the house adverts in turn).
  QorNaviteAdData HouseNativeAdvert(bool icon);

  // xdg-open with a fixed argument list, no shell; only http and https pages.
  static void OpenInSystemBrowser(const std::string& url);

protected:
  void Advance(float unscaledDelta) override;

private:
  struct Advert {
    std::string adId, title, desc, source, clickBtnTxt, image;
  };
  void LoadFiles();
  const Advert* NextAdvert();
  void OpenPage(const std::string& url);
  void ShowToast(const std::string& text);

  AssetReader readAsset_;
  QuitRequest quit_;
  UrlOpener openUrl_;
  Settings settings_;
  std::string channelMessage_;
  std::optional<std::string> privacyText_;
  std::vector<Advert> adverts_;
  size_t nextAdvert_ = 0;

  VideoCard video_;
  Card house_;
  std::deque<Toast> toasts_;
  bool quitAsked_ = false;
  std::vector<std::string> openedPages_;
  std::vector<std::pair<std::string, std::string>> reports_;
};

}  // namespace corvel
