#pragma once
// A game world that makes its screens from the repository's own templates (assets/ui), with
// in-memory assets taking precedence (test-only templates), a preference store, the desktop
// host as its host bridge (it answers the channel questions from assets/host), and the audio
// service on demand.

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/platform/HostBridgeSystem.h"
#include "game/core/CoreFixture.h"
#include "game/locale/BKMusic.h"
#include "game/platform/ClientIdeMessage.h"
#include "game/platform/DesktopHost.h"
#include "game/ui/UIManager.h"

namespace corvel::test {

class ScreensFixture : public CoreFixture {
protected:
  ScreensFixture() {
    world.SetAssetReader([this](std::string_view path) { return Asset(path); });
    auto made = std::make_unique<DesktopHost>([this](std::string_view path) { return Asset(path); },
                                              [this] { ++quits; });
    host = made.get();
    HostBridgeSystem::Of(world).Install(std::move(made));
    ClientIdeMessage::Create(world);
    UsePreferences();
  }

  std::optional<std::string> Asset(std::string_view path) {
    if (auto it = assets.find(std::string(path)); it != assets.end()) return it->second;
    if (path.find("..") != std::string_view::npos) return std::nullopt;
    std::ifstream in(std::string(CORVEL_SOURCE_ASSETS) + "/" + std::string(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  BKMusic* AudioService() {
    GameObject* go = world.CreateGameObject("Audio");
    go->SetActive(false);
    go->AddComponent<AudioSource>();
    auto* service = go->AddComponent<BKMusic>();
    go->SetActive(true);
    return service;
  }

  // Steps whole frames of `dt` real seconds until `seconds` have passed.
  void RealSeconds(float seconds, float dt = kFrame) {
    const int frames = static_cast<int>(seconds / dt + 0.5f);
    Frames(frames, dt);
  }

  UIManager& ui() { return UIManager::Instance(); }

  DesktopHost* host = nullptr;
  int quits = 0;
};

}  // namespace corvel::test
