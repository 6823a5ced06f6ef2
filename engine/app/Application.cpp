/*
 * Looks the settings up in whichever world is current at the call.
 */
#include "engine/app/Application.h"

#include "engine/core/World.h"

namespace corvel {

Application& Application::Get() { return CurrentWorld().Service<Application>(); }

}  // namespace corvel
