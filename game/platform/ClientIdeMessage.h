#pragma once
// The persistent receiver of host events: one per process, kept across scene loads. It keeps the
// callbacks of the requests that wait for an answer and the last channel information, and turns
// each host event into the game's reaction. Events come from the world's host bridge, by name.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/platform/ChannelObj.h"

namespace corvel {

class HostBridge;

class ClientIdeMessage : public Component {
public:
  // The receiver that registered first; null before.
  static ClientIdeMessage* Instance();
  // Makes the receiver's persistent object in the world (the game's start-up does this once).
  static ClientIdeMessage* Create(World& world);

  // Pending callbacks.
  std::function<void(bool)> Action;                      // the running rewarded video
  std::deque<std::function<void(const ChannelObj&)>> ActionCh;  // channel listeners, oldest first
  std::function<void(const std::string&)> ActionString;  // the privacy-policy text
  std::function<void(const std::vector<std::string>&)> ActionAb;  // content-package paths

  // The last channel information.
  Channel initChannel = Channel::Null;
  std::string mail;
  bool showMail = false;
  bool moreGames = false;
  bool ysclBtn = false;
  bool showAdIcon = false;
  bool showLogout = false;
  bool showExit = false;
  Platform platform = Platform::Null;

  void Awake() override;
  void OnDestroy() override;

  // Routes a host event by name; an unknown name is logged and dropped.
  void Dispatch(const std::string& name, const std::string& text);

  void callMsg(const std::string& info);
  void callFail(const std::string& info);
  void callChannel(const std::string& info);
  void callYSVal(const std::string& text);
  // A JSON array of paths; a text that is no array is one path.
  void callAbPath(const std::string& paths);
  void abMask(const std::string& val);
  void callAcceptOperate(const std::string& type);
  void callNaviteData(const std::string& ad);
  void hideNavite();
  void callIconNaviteData(const std::string& ad);
  void IconSetActive(const std::string& type);
  void hideIconNavite();

  ChannelObj CurrentChannel() const;

private:
  void ResetChannel();
  // False (fields unchanged) when the message cannot be read.
  bool ParseChannel(const std::string& info);
  bool registered_ = false;
};

}  // namespace corvel
