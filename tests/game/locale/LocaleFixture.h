/*
 * Replaces the process environment with a fixed map, so the language a test sees does not depend
 * on the machine it runs on.
 */
#pragma once
// A game test world whose language manager reads a scripted environment instead of the process's.

#include <map>
#include <string>

#include "engine/audio/AudioPlayback.h"
#include "game/core/CoreFixture.h"
#include "game/locale/LanguageManager.h"

namespace corvel::test {

// The reader owns its copy of the map and can outlive the call; a name not in it reads as unset.
inline EnvironmentReader ScriptedEnvironment(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

class LocaleFixture : public CoreFixture {
protected:
  LocaleFixture() { LanguageManager::SetEnvironment(world, ScriptedEnvironment({{"LANG", "en_US.UTF-8"}})); }

  // Call before the manager wakes, which is when it reads LANG.
  void SystemLocale(const std::string& lang) {
    LanguageManager::SetEnvironment(world, ScriptedEnvironment({{"LANG", lang}}));
  }
  const std::vector<AudioPlay>& Plays() { return world.Service<AudioPlayback>().plays; }
};

}  // namespace corvel::test
