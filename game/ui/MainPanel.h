#pragma once
// The main menu: the two play buttons, the way to the menu's pages, settings, exit and logout confirmations, the host's
// privacy and more-games buttons (shown as the store channel allows), and the currency counters
// with their buttons.
//
// The counters show the purse (BrawnManager); the menu runs the stamina's time refill every frame
// and shows how long the current refill has run while brawns are below the ceiling. A play
// button costs one brawn; without one it opens the brawn screen. The "+" by each counter opens
// its video screen; the shop and reward-game buttons still answer "coming soon".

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
  static constexpr float kMessageSeconds = 1.5f;

  Ref<UIText> coins, brawns, brawnsTime;
  Ref<Button> playModOneBtn, playModTwoBtn, privacyBtn, moveBtn, settingBtn, exitBtn, logoutBtn;
  Ref<Button> coinsBtn, brawnBtn, signBtn, shopBtn, turnBtn, girdBtn, debugBtn;
  // The menu's pages: saved characters, the level list and the four ways to start.
  Ref<Button> moreWaysBtn;
  float timeSpan = 0;  // since the last stamina refill
  std::string firstValueName = "FirstVoxaroValue";

  void Fields(FieldVisitor& v) override;
  void Init() override;
  void Update() override;
  // Shown at once (no pop-in), telling the advert layer the menu is in front.
  void ShowPanel() override;
  // Gone at once, then the base drop-out (which completes on the inactive panel).
  void HidePanel(Callback callback) override;

  // The stamina clock: the time refill, the elapsed time on the clock, the count when it changed.
  void GetBrawn();
  void ChangeCoins(int count);
  void ChangeBrawn(int count, int max);
  // Minutes and seconds of `seconds`, each without leading zeros: 247 s reads 4:7.
  static std::string ClockText(float seconds);
  // What the channel information shows: more games, logout and privacy buttons.
  void ApplyChannel(const ChannelObj& channel);

private:
  void Play(int level);
  void MoreWays();
  void ComingSoon();
  void Message(const std::string& text);
};

}  // namespace corvel
