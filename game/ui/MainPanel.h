#pragma once
// The main menu: the two play buttons, settings, exit and logout confirmations, the host's
// privacy and more-games buttons (shown as the store channel allows), and the currency counters
// with their buttons.
//
// The currencies are not kept yet: the counters show a fresh player's purse and the currency
// screens answer with a short "coming soon" message; the play buttons start a match without
// spending.

#include <string>

#include "engine/core/Ref.h"
#include "game/ui/BasePanel.h"

namespace corvel {

class Button;
class UIText;
struct ChannelObj;

class MainPanel : public BasePanel {
public:
  // The levels the two play buttons start.
  static constexpr int kModeOneLevel = 0;
  static constexpr int kModeTwoLevel = 2;
  // A fresh player's purse, until the currencies are kept.
  static constexpr int kStartCoins = 0;
  static constexpr int kBrawnsMax = 10;
  static constexpr float kMessageSeconds = 1.5f;

  Ref<UIText> coins, brawns, brawnsTime;
  Ref<Button> playModOneBtn, playModTwoBtn, privacyBtn, moveBtn, settingBtn, exitBtn, logoutBtn;
  Ref<Button> coinsBtn, brawnBtn, signBtn, shopBtn, turnBtn, girdBtn, debugBtn;
  float timeSpan = 0;  // since the last stamina refill
  std::string firstValueName = "FirstVoxaroValue";

  void Fields(FieldVisitor& v) override;
  void Init() override;
  // Shown at once (no pop-in), telling the advert layer the menu is in front.
  void ShowPanel() override;
  // Gone at once, then the base drop-out (which completes on the inactive panel).
  void HidePanel(Callback callback) override;

  void ChangeCoins(int count);
  void ChangeBrawn(int count, int max);
  // Minutes and seconds of `seconds`, each without leading zeros: 247 s reads 4:7.
  static std::string ClockText(float seconds);
  // What the channel information shows: more games, logout and privacy buttons.
  void ApplyChannel(const ChannelObj& channel);

private:
  void Play(int level);
  void ComingSoon();
  void Message(const std::string& text);
};

}  // namespace corvel
