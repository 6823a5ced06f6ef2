#pragma once
// Which icons the game ships: one per item kind, named as the items' ImageSprite names them
// ("textures/items/<name>.png"), each drawn from one of the item's models from a chosen view.

#include <string>
#include <vector>

#include "tools/icongen/IconRaster.h"

namespace corvel::icongen {

struct IconEntry {
  std::string name;   // file name without extension
  std::string model;  // template path under assets/
  IconView view;
};

// In the order of the item registry.
const std::vector<IconEntry>& ItemIcons();

}  // namespace corvel::icongen
