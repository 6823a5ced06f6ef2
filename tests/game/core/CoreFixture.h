#pragma once
// A test world that knows every component type of the game.

#include <memory>

#include "engine/core/PreferenceStore.h"
#include "game/GameComponents.h"
#include "support/WorldFixture.h"

namespace corvel::test {

class CoreFixture : public WorldFixture {
protected:
  CoreFixture() { RegisterGameComponents(world.Registry()); }
  ~CoreFixture() override { world.SetPreferences(nullptr); }

  // An in-memory preference store for this world.
  PreferenceStore& UsePreferences() {
    preferences = PreferenceStore::InMemory();
    world.SetPreferences(preferences.get());
    return *preferences;
  }

  std::unique_ptr<PreferenceStore> preferences;
};

}  // namespace corvel::test
