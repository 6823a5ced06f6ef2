#pragma once
// Test support: a world with in-memory assets, captured log lines and a fixed frame time.

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/World.h"

namespace corvel::test {

class WorldFixture : public ::testing::Test {
protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  WorldFixture() : scope_(world) {
    world.SetAssetReader([this](std::string_view path) -> std::optional<std::string> {
      auto it = assets.find(std::string(path));
      if (it == assets.end()) return std::nullopt;
      return it->second;
    });
    logToken_ = world.Logs().Subscribe([this](const LogEntry& e) { logs.push_back(e); });
  }
  ~WorldFixture() override { world.Logs().Unsubscribe(logToken_); }

  // Serves assets from the repository's assets/ folder instead of the in-memory map.
  void UseSourceAssets() {
    world.SetAssetReader([](std::string_view path) -> std::optional<std::string> {
      if (path.find("..") != std::string_view::npos) return std::nullopt;
      std::ifstream in(std::string(CORVEL_SOURCE_ASSETS) + "/" + std::string(path), std::ios::binary);
      if (!in) return std::nullopt;
      std::ostringstream text;
      text << in.rdbuf();
      return text.str();
    });
  }

  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }
  // Log lines of at least `level` that contain `text`.
  int CountLogs(std::string_view text, LogLevel level = LogLevel::Debug) const {
    int n = 0;
    for (const auto& e : logs)
      if (e.level >= level && e.message.find(text) != std::string::npos) ++n;
    return n;
  }

  World world{"test"};
  std::map<std::string, std::string> assets;
  std::vector<LogEntry> logs;

private:
  World::Scope scope_;
  LogHub::Token logToken_ = 0;
};

// Shared event journal of the recording components below.
struct Journal {
  std::vector<std::string> lines;
  void Add(std::string line) { lines.push_back(std::move(line)); }
  bool Has(std::string_view line) const {
    for (const auto& l : lines)
      if (l == line) return true;
    return false;
  }
  int IndexOf(std::string_view line) const {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == line) return static_cast<int>(i);
    return -1;
  }
};

}  // namespace corvel::test
