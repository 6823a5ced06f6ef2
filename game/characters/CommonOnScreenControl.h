#pragma once
// Marks an object as one of the on-screen controls; it carries no behaviour of its own.

#include "engine/core/Component.h"

namespace corvel {

class CommonOnScreenControl : public Component {};

}  // namespace corvel
