#pragma once
// A test world that knows the game core's components.

#include <memory>

#include "engine/core/PreferenceStore.h"
#include "game/core/CoreComponents.h"
#include "support/WorldFixture.h"

namespace corvel::test {

class CoreFixture : public WorldFixture {
protected:
  CoreFixture() { RegisterCoreComponents(world.Registry()); }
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
