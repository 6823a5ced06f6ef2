/*
 * Answers the game's host commands on a desktop, where no phone application stands behind them.
 * The constructor reads the settings, channel message, policy text and house adverts once. Send
 * then turns a command into a posted event, a change to the card, toast or quit state, or a
 * browser page. Advance runs the video and toast timers down, and the view's buttons come back
 * through methods such as CloseVideo and ConfirmQuit. A video request is therefore answered later,
 * when its card finishes or is closed, unless the configured length is zero.
 */
#include "game/platform/DesktopHost.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/HostBridgeSystem.h"
#include "engine/platform/HttpFetcher.h"
#include "game/platform/ClientIde.h"

// POSIX leaves this declaration to the program; posix_spawnp below uses it to hand the child our
// environment.
extern char** environ;

namespace corvel {
namespace {

using nlohmann::json;

// Returns an object in every case, so callers can look up keys without checking. A missing file or
// reader gives an empty object silently, since the files are optional; text that does not parse,
// or parses to something like an array, also logs a warning.
json ReadJson(const DesktopHost::AssetReader& read, const char* path) {
  auto text = read ? read(path) : std::nullopt;
  if (!text) return json::object();
  // The false argument turns parse exceptions off: bad text comes back as a discarded value,
  // tested on the next line.
  json j = json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    LogWarning(Str("Desktop host: ", path, " is not a JSON object; using defaults"));
    return json::object();
  }
  return j;
}

// T follows from the fallback, which is why callers pass std::string() rather than a literal. One
// bad entry costs only that entry: a number under "privacyUrl" is logged and read as the fallback,
// and the other keys still load.
template <class T>
T Value(const json& j, const char* key, T fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  try {
    return it->get<T>();
  } catch (const json::exception&) {
    LogWarning(Str("Desktop host: '", key, "' has the wrong type; using the default"));
    return fallback;
  }
}

bool IsVideo(const std::string& command) { return command == ClientIde::Video || command == ClientIde::TestVideo; }

bool IsReport(const std::string& command) {
  static const char* const reports[] = {"reportAdShow",      "reportAdClick",      "startDownload",
                                        "reportAdclose",     "icon_reportAdShow",  "icon_reportAdClick",
                                        "icon_startDownload", "icon_reportAdclose"};
  return std::any_of(std::begin(reports), std::end(reports), [&](const char* r) { return command == r; });
}

}  // namespace

DesktopHost::DesktopHost(AssetReader readAsset, QuitRequest quit, UrlOpener openUrl)
    : readAsset_(std::move(readAsset)), quit_(std::move(quit)), openUrl_(std::move(openUrl)) {
  LoadFiles();
}

// The defaults in Settings serve as the fallbacks, so a key that is absent keeps its declared
// value. Negative times are raised to 0: videoSeconds of -2 becomes 0, which makes Send complete a
// video at once.
void DesktopHost::LoadFiles() {
  const json settings = ReadJson(readAsset_, kSettingsFile);
  settings_.videoSeconds = std::max(0.0f, Value(settings, "videoSeconds", settings_.videoSeconds));
  settings_.toastSeconds = std::max(0.0f, Value(settings, "toastSeconds", settings_.toastSeconds));
  settings_.moreGamesUrl = Value(settings, "moreGamesUrl", std::string());
  settings_.privacyUrl = Value(settings, "privacyUrl", std::string());
  settings_.contentPackages = Value(settings, "contentPackages", std::vector<std::string>());
  settings_.operateAnswer = Value(settings, "operateAnswer", std::string());
  settings_.nativeAdverts = Value(settings, "nativeAdverts", settings_.nativeAdverts);

  // Sent as it is: the receiver reads the channel message by its own rules.
  const json channel = ReadJson(readAsset_, kChannelFile);
  // An absent, malformed or empty channel file gives an empty message, and ChannelInfo still gets
  // its callChannel event with that empty text.
  channelMessage_ = channel.empty() ? "" : channel.dump();

  // Stays nullopt when there is no file, which differs from an empty file: YsclVal answers "-1"
  // for the first and an empty text for the second.
  privacyText_ = readAsset_ ? readAsset_(kPrivacyFile) : std::nullopt;

  const json adverts = ReadJson(readAsset_, kAdvertsFile);
  for (const json& a : Value(adverts, "adverts", json::array())) {
    // Entries that are not objects are skipped, because Value looks its keys up with find and
    // expects an object.
    if (!a.is_object()) continue;
    adverts_.push_back({Value(a, "adId", std::string()), Value(a, "title", std::string()),
                        Value(a, "desc", std::string()), Value(a, "source", std::string()),
                        Value(a, "clickBtnTxt", std::string()), Value(a, "image", std::string())});
  }
}

// Interstitials and native adverts share this one counter, so any of them moves the turn on. With
// two adverts the picks run 0, 1, 0, 1. The pointer stays valid for the host's life because
// adverts_ is filled only during construction.
const DesktopHost::Advert* DesktopHost::NextAdvert() {
  if (adverts_.empty()) return nullptr;
  const Advert& advert = adverts_[nextAdvert_ % adverts_.size()];
  ++nextAdvert_;
  return &advert;
}

// Each call uses up a turn of the rotation, also when it is called directly and not through Send.
// With no adverts loaded the result has only its code set and an empty adList.
QorNaviteAdData DesktopHost::HouseNativeAdvert(bool icon) {
  QorNaviteAdData data;
  const Advert* advert = NextAdvert();
  if (!advert) {
    data.code = 404;  // nothing to show
    return data;
  }
  data.code = 200;
  QorNaviteAdItem item;
  item.adId = advert->adId;
  item.title = advert->title;
  item.desc = advert->desc;
  item.source = advert->source;
  item.clickBtnTxt = advert->clickBtnTxt;
  // Local house pictures are asset paths; without one the advert is text only.
  if (!advert->image.empty()) {
    item.imgUrlList.push_back(advert->image);
    item.icon = advert->image;
    item.creativeType = 2;
  } else {
    item.creativeType = 5;
  }
  data.adList.push_back(std::move(item));
  data.config.isTextBtn = true;
  data.config.closeBtnWidth = 48;
  data.config.closeBtnHeight = 48;
  if (icon) {
    data.icon.type = 2;
    data.icon.horizontal = "right";
    data.icon.vertical = "top";
    data.icon.horizontal_num = 10;
    data.icon.vertical_num = 10;
  }
  return data;
}

// The chain runs from top to bottom and the first match wins. Commands that need an answer get it
// before Send returns from here, except videos, quitting and pages, which wait for a timer, the
// player or the browser.
void DesktopHost::Send(const std::string& command, const std::string& parameter) {
  if (IsVideo(command)) {
    // A newer request takes the card; the receiver has already let the older callback go.
    video_ = {true, parameter, Str("Rewarded video: ", parameter), settings_.videoSeconds};
    // With a length of 0 the card never stays open for a frame; the reward event is posted within
    // the request.
    if (video_.secondsLeft <= 0) FinishVideo();
  } else if (command == ClientIde::ChannelInfo) {
    PostEvent("callChannel", channelMessage_);
  } else if (command == ClientIde::Interstitial || command == ClientIde::TestInterstitial) {
    // Without adverts nothing opens and no event is posted.
    if (const Advert* advert = NextAdvert()) house_ = {true, advert->title, advert->desc, advert->image};
  } else if (command == ClientIde::Native || command == ClientIde::TestNative || command == ClientIde::NativeNt) {
    PostEvent("callNaviteData", HouseNativeAdvert(false).ToJson());
  } else if (command == ClientIde::iconNative) {
    PostEvent("callIconNaviteData", HouseNativeAdvert(true).ToJson());
  } else if (command == ClientIde::HideNative) {
    PostEvent("hideNavite", "");
  } else if (command == ClientIde::Alert || command == ClientIde::Toast) {
    ShowToast(parameter);
  } else if (command == ClientIde::Quit) {
    quitAsked_ = true;
  } else if (command == ClientIde::MoreExciting) {
    OpenPage(settings_.moreGamesUrl);
  } else if (command == ClientIde::Yscl) {
    // The card has no image path, which makes the view choose its wide scrolling page. A missing
    // policy text opens it empty.
    if (!settings_.privacyUrl.empty()) OpenPage(settings_.privacyUrl);
    else house_ = {true, "隐私政策 / Privacy policy", privacyText_.value_or(""), ""};
  } else if (command == ClientIde::YsclVal) {
    PostEvent("callYSVal", privacyText_.value_or("-1"));
  } else if (command == ClientIde::ABPath) {
    PostEvent("callAbPath", json(settings_.contentPackages).dump());
  } else if (IsReport(command)) {
    reports_.emplace_back(command, parameter);
  } else if (command == ClientIde::ReqOperate) {
    if (!settings_.operateAnswer.empty()) StartOperation(settings_.operateAnswer);
  } else if (command == ClientIde::Ready || command == ClientIde::Logout ||
             command == ClientIde::EnterGame) {
    // A phone host starts its own work here; the desktop has none.
  } else {
    LogDebug(Str("Desktop host: '", command, "' needs no answer"));
  }
}

DesktopHost* DesktopHost::Current() { return dynamic_cast<DesktopHost*>(HostBridgeSystem::Current()); }

// Ends the video without a reward. Clearing the flag first means a second click, or a finish after
// the skip, finds the card closed and posts nothing, so one card gives at most one result.
void DesktopHost::CloseVideo() {
  if (!video_.open) return;
  video_.open = false;
  PostEvent("callFail", "skipped");
}

void DesktopHost::FinishVideo() {
  if (!video_.open) return;
  video_.open = false;
  video_.secondsLeft = 0;
  PostEvent("callMsg", "ok");
}

// The Quit command only raises the question; this is where the application is really asked to end.
// The flag is cleared first, so the question goes away even when no quit callback was given.
void DesktopHost::ConfirmQuit() {
  quitAsked_ = false;
  LogInfo("Desktop host: the player chose to quit");
  if (quit_) quit_();
}

void DesktopHost::StartOperation(const std::string& type) { PostEvent("callAcceptOperate", type); }

void DesktopHost::ShowToast(const std::string& text) {
  // Equal to the view's kToastSlots, so each toast held here has a slot to be drawn in. A fifth
  // toast drops the oldest at once.
  constexpr size_t kMaxToasts = 4;
  toasts_.push_back({text, settings_.toastSeconds});
  while (toasts_.size() > kMaxToasts) toasts_.pop_front();
}

void DesktopHost::OpenPage(const std::string& url) {
  // Recorded before the address check, because OpenedPages also lists the requests that were
  // refused.
  openedPages_.push_back(url);
  if (!HttpFetcher::IsAllowedUrl(url)) {
    LogWarning(Str("Desktop host: no page to open (", url.empty() ? "none set" : "not an http or https address",
                   ")"));
    return;
  }
  if (openUrl_) openUrl_(url);
}

void DesktopHost::Advance(float unscaledDelta) {
  if (video_.open) {
    video_.secondsLeft -= unscaledDelta;
    if (video_.secondsLeft <= 0) FinishVideo();
  }
  // All toasts start with the same lifetime and are appended in order, so the front one always
  // runs out first and popping from the front is enough.
  for (Toast& toast : toasts_) toast.secondsLeft -= unscaledDelta;
  while (!toasts_.empty() && toasts_.front().secondsLeft <= 0) toasts_.pop_front();
}

void DesktopHost::OpenInSystemBrowser(const std::string& url) {
  // Checked here again because this is a public static function that can be called without going
  // through OpenPage.
  if (!HttpFetcher::IsAllowedUrl(url)) return;
  std::string program = "xdg-open";
  std::string argument = url;
  // The argument array needs writable char pointers, hence the two local strings. The address
  // travels as a single argument, so no shell ever splits or interprets it.
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself instead of setting errno, so anything other than
  // 0 means that no child was started and there is nothing to wait for.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    LogWarning("Cannot start xdg-open to open a page");
    return;
  }
  // Reaped off the main thread: xdg-open may wait for the browser.
  std::thread([pid] {
    // Without this wait the finished child would remain as a zombie process until the game ends.
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
}

}  // namespace corvel
