/*
 * Matches an object's keys against the area's own by exact string comparison; one shared key is
 * enough.
 */
#include "game/items/PlacingArea.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"

namespace corvel {

void PlacingArea::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("Snap", Snap);
  v("KeyPair", KeyPair);
}

void PlacingArea::Start() {
  if (KeyPair.empty()) KeyPair.emplace_back();
}

bool PlacingArea::KeyPairChecker(const std::vector<std::string>& keys) const {
  // Needed because any_of over an empty list is false, so two empty lists would otherwise not
  // match.
  if (keys.empty() && KeyPair.empty()) return true;
  return std::any_of(keys.begin(), keys.end(), [this](const std::string& key) {
    return std::find(KeyPair.begin(), KeyPair.end(), key) != KeyPair.end();
  });
}

}  // namespace corvel
