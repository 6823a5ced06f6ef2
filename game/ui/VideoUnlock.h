#pragma once
// The unlock of a locked menu entry (a level, a character) by a rewarded video from the host:
// watched to the end, the player is told it is unlocked and the entry stores its flag; skipped,
// the player is told to watch it all and nothing is stored.

#include <functional>

#include "engine/core/Ref.h"

namespace corvel {

class Component;

class VideoUnlock {
public:
  // Asks the host for the video; `unlocked` runs on the entry once it was watched, unless the
  // entry is gone by then.
  static void Ask(Component& entry, std::function<void()> unlocked);
};

}  // namespace corvel
