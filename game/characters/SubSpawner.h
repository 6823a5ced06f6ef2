#pragma once
// An alternative spawn area of an EnemySpawner: its position and its x and z scale mark it.

#include "engine/core/Component.h"

namespace corvel {

class SubSpawner : public Component {};

}  // namespace corvel
