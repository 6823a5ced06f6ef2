#pragma once
// Clips its object's subtree to its rect (the rect's bounds on screen when it is rotated): what
// falls outside is neither drawn nor hit. Masks nest by intersection.

#include "engine/core/Component.h"

namespace corvel {

class RectMask : public Component {};

}  // namespace corvel
