/*
 * Get looks up the Screen service of the current world.
 */
#include "engine/core/Screen.h"

#include "engine/core/World.h"

namespace corvel {

Screen& Screen::Get() { return CurrentWorld().Service<Screen>(); }

}  // namespace corvel
