#include "game/characters/SubSpawner.h"
