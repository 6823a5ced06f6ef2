/*
 * Returns the Cursor service of the world current at the call.
 */
#include "engine/input/Cursor.h"

#include "engine/core/World.h"

namespace corvel {

Cursor& Cursor::Get() { return CurrentWorld().Service<Cursor>(); }

}  // namespace corvel
