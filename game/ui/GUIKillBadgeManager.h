#pragma once
// The kill feed of the HUD: one line per kill. Keeps the pushed lines; the badges that show them
// are drawn when the canvas lands.

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace corvel {

struct KillBadgeText {
  std::string killer;
  std::string victim;
  std::string killword;

  bool operator==(const KillBadgeText&) const = default;
};

class GUIKillBadgeManager : public Component {
public:
  static constexpr size_t kMaxLines = 64;
  std::vector<KillBadgeText> kills;

  void PushKillText(const std::string& killer, const std::string& victim, const std::string& killword);
};

}  // namespace corvel
