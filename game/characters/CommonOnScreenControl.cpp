#include "game/characters/CommonOnScreenControl.h"
