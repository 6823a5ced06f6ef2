#pragma once
// Test support: whole devices in one process. Each world runs the shipped assets from the title
// scene on (the persistent managers with the session, the menu, the levels), with physics, and
// devices talk over the in-process network or over ENet on 127.0.0.1; all step in lockstep.

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/net/InProcessNetwork.h"
#include "engine/net/InProcessTransportFactory.h"
#include "engine/net/NetworkSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/GameComponents.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"
#include "game/locale/LanguageManager.h"
#include "game/match/GameNetwork.h"
#include "support/NetHarness.h"

namespace corvel::test {

struct Device {
  std::unique_ptr<World> world;
  std::shared_ptr<std::vector<LogEntry>> logs = std::make_shared<std::vector<LogEntry>>();

  int CountLogs(std::string_view text) const {
    int n = 0;
    for (const auto& e : *logs)
      if (e.message.find(text) != std::string::npos) ++n;
    return n;
  }
  int CountLogsAtLeast(LogLevel level) const {
    int n = 0;
    for (const auto& e : *logs)
      if (e.level >= level) ++n;
    return n;
  }
  Corvel& Registry() const {
    World::Scope scope(*world);
    return Corvel::Get();
  }
  GameNetwork& Session() const { return *Registry().gameNetwork; }
  GameManager& Game() const { return *Registry().gameManager; }
  std::string Scene() const { return world->Scenes().ActiveSceneName(); }
  // Runs `f` with this device's world current.
  template <class F>
  auto In(F&& f) const {
    World::Scope scope(*world);
    return f();
  }
};

class SessionWorlds {
public:
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit SessionWorlds(Wire wire) : wire_(wire), network_(5) {}
  ~SessionWorlds() {
    for (auto it = devices_.rbegin(); it != devices_.rend(); ++it) (*it)->world.reset();
  }

  // A device started in the title scene and stepped into the menu, with its player identity.
  Device& Add(const std::string& name, const std::string& userID, const std::string& userName) {
    auto device = std::make_unique<Device>();
    device->world = std::make_unique<World>(name, static_cast<uint64_t>(devices_.size() + 3));
    World& world = *device->world;
    world.SetAssetReader([](std::string_view path) -> std::optional<std::string> {
      if (path.find("..") != std::string_view::npos) return std::nullopt;
      std::ifstream in(std::string(CORVEL_SOURCE_ASSETS) + "/" + std::string(path), std::ios::binary);
      if (!in) return std::nullopt;
      std::ostringstream text;
      text << in.rdbuf();
      return text.str();
    });
    world.Logs().Subscribe([logs = device->logs](const LogEntry& e) { logs->push_back(e); });
    RegisterGameComponents(world.Registry());
    // The title's language manager would read the machine's locale: every device speaks English.
    LanguageManager::SetEnvironment(world, [](std::string_view) { return std::optional<std::string>(); });
    {
      World::Scope scope(world);
      PhysicsSystem::Of(world);
      if (wire_ == Wire::InProcess)
        net::NetworkSystem::Of(world).SetTransportFactory(std::make_shared<net::InProcessTransportFactory>(network_));
      EXPECT_TRUE(world.Scenes().LoadScene("title"));
    }
    devices_.push_back(std::move(device));
    Device& d = *devices_.back();
    EXPECT_TRUE(Until([&] { return d.Scene() == "mainmenu"; }, 30));
    d.Game().UserID = userID;
    d.Game().UserName = userName;
    // ENet: any free port; the host reports the real one once it listens.
    if (wire_ == Wire::Enet) d.Session().networkPort = 0;
    return d;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      network_.Advance(kFrame);
      for (auto& d : devices_)
        if (d->world) d->world->Step(kFrame);
    }
  }
  // Steps until `done` holds, for at least `maxFrames` frames. Over real sockets it also gives
  // the other end (another process, a loaded machine) that many frames' worth of real time.
  bool Until(const std::function<bool()>& done, int maxFrames = 600) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxFrames * kFrame);
    for (int i = 0;; ++i) {
      if (done()) return true;
      const bool framesSpent = i >= maxFrames;
      if (framesSpent && (wire_ == Wire::InProcess || std::chrono::steady_clock::now() >= deadline)) break;
      Frames(1);
      if (wire_ == Wire::Enet) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // The port a hosting device listens on.
  int PortOf(Device& host) const {
    if (wire_ == Wire::InProcess) return host.Session().networkPort;
    net::Transport* transport = host.Session().Server().GetTransport();
    return transport ? transport->Port() : 0;
  }

private:
  Wire wire_;
  net::InProcessNetwork network_;
  std::vector<std::unique_ptr<Device>> devices_;
};

}  // namespace corvel::test
