#pragma once
// Test support for the host bridge's game side: a bridge that records every command and answers
// only when the test tells it to, and a world with the receiver in it.

#include <string>
#include <utility>
#include <vector>

#include "engine/platform/HostBridgeSystem.h"
#include "game/GameComponents.h"
#include "game/platform/ClientIdeMessage.h"
#include "support/WorldFixture.h"

namespace corvel::test {

class RecordingBridge : public HostBridge {
public:
  void Send(const std::string& command, const std::string& parameter) override {
    sent.emplace_back(command, parameter);
  }
  // Queued like a host's answer: delivered at the next poll.
  void Answer(std::string name, std::string text) { PostEvent(std::move(name), std::move(text)); }

  std::vector<std::pair<std::string, std::string>> sent;
};

class PlatformFixture : public WorldFixture {
protected:
  PlatformFixture() {
    RegisterGameComponents(world.Registry());
    auto recording = std::make_unique<RecordingBridge>();
    bridge = recording.get();
    HostBridgeSystem::Of(world).Install(std::move(recording));
    receiver = ClientIdeMessage::Create(world);
  }

  // Delivers what the bridge has queued, as the frame does.
  void Answer(std::string name, std::string text) {
    bridge->Answer(std::move(name), std::move(text));
    Frames(1);
  }
  std::pair<std::string, std::string> LastSent() const {
    return bridge->sent.empty() ? std::pair<std::string, std::string>{} : bridge->sent.back();
  }

  RecordingBridge* bridge = nullptr;
  ClientIdeMessage* receiver = nullptr;
};

}  // namespace corvel::test
