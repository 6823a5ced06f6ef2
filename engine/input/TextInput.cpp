/*
 * Resolves the text-entry state through whichever world is current at the call.
 */
#include "engine/input/TextInput.h"

#include "engine/core/World.h"

namespace corvel {

TextInput& TextInput::Get() { return CurrentWorld().Service<TextInput>(); }

}  // namespace corvel
