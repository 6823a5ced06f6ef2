#pragma once
// The channel information handed to a channel listener: what the store channel lets the game show.

#include <string>

#include "game/platform/Channel.h"

namespace corvel {

struct ChannelObj {
  ChannelObj() = default;
  ChannelObj(Channel initChannel, Platform platform, std::string mail, bool moreGames, bool ysclBtn, bool showMail,
             bool showAdIcon, bool showLogout, bool showExit)
      : initChannel(initChannel), mail(std::move(mail)), moreGames(moreGames), ysclBtn(ysclBtn), showMail(showMail),
        showAdIcon(showAdIcon), showLogout(showLogout), showExit(showExit), platform(platform) {}

  Channel initChannel = Channel::Null;
  std::string mail;         // the support address to show
  bool moreGames = false;   // the more-games button
  bool ysclBtn = false;     // the privacy-policy button
  bool showMail = false;    // the support address
  bool showAdIcon = false;  // advert icon buttons
  bool showLogout = false;  // the logout button
  bool showExit = false;    // the game asks before quitting instead of the host's quit dialog
  Platform platform = Platform::Null;
};

}  // namespace corvel
