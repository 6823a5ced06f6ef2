#include "apps/corvel/MatchReport.h"

#include <algorithm>
#include <fstream>
#include <numeric>

#include "engine/core/World.h"
#include "engine/net/InternalMessages.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSystem.h"
#include "engine/net/Transport.h"
#include "game/characters/CharacterSystem.h"
#include "game/core/Corvel.h"
#include "game/match/NetworkGameplayManager.h"
#include "game/match/ScoreManager.h"

namespace corvel {

namespace {

using nlohmann::json;

// Characters alive are counted once per simulated second: a search, but not a per-frame one.
constexpr double kAliveSampleSeconds = 1;

std::string MessageName(uint16_t type) {
  switch (type) {
    case net::msg::SceneChange: return "SceneChange";
    case net::msg::Ready: return "Ready";
    case net::msg::Spawn: return "Spawn";
    case net::msg::SpawnFinished: return "SpawnFinished";
    case net::msg::Destroy: return "Destroy";
    case net::msg::SyncState: return "SyncState";
    case net::msg::Command: return "Command";
    case net::msg::Rpc: return "Rpc";
    case net::msg::TargetRpc: return "TargetRpc";
    case net::msg::AddPlayer: return "AddPlayer";
    case net::msg::RemovePlayer: return "RemovePlayer";
    case net::msg::Owner: return "Owner";
    case net::msg::MoveSamples: return "MoveSamples";
    default: return "type " + std::to_string(type);
  }
}

json Traffic(const net::MessageTraffic& t) { return {{"messages", t.count}, {"bytes", t.bytes}}; }

json ByKind(const std::map<uint16_t, net::MessageTraffic>& kinds) {
  json out = json::object();
  for (const auto& [type, t] : kinds) out[MessageName(type)] = Traffic(t);
  return out;
}

json Connection(const net::NetworkConnection& conn, double seconds) {
  const net::ConnectionTraffic& t = conn.Traffic();
  const double perSecond = seconds > 0 ? 1 / seconds : 0;
  return {{"id", conn.Id()},
          {"address", conn.Address()},
          {"sent", Traffic(t.sent)},
          {"received", Traffic(t.received)},
          {"sentBytesPerSecond", static_cast<double>(t.sent.bytes) * perSecond},
          {"receivedBytesPerSecond", static_cast<double>(t.received.bytes) * perSecond},
          {"sentByKind", ByKind(t.sentByType)},
          {"receivedByKind", ByKind(t.receivedByType)}};
}

json Wire(const net::Transport* transport, double seconds) {
  if (!transport) return nullptr;
  const net::TrafficCounters& c = transport->Counters();
  const double perSecond = seconds > 0 ? 1 / seconds : 0;
  return {{"bytesSent", c.bytesSent},
          {"bytesReceived", c.bytesReceived},
          {"packetsSent", c.packetsSent},
          {"packetsReceived", c.packetsReceived},
          {"bytesSentPerSecond", static_cast<double>(c.bytesSent) * perSecond},
          {"bytesReceivedPerSecond", static_cast<double>(c.bytesReceived) * perSecond}};
}

float Percentile(std::vector<float> sorted, double p) {
  if (sorted.empty()) return 0;
  std::sort(sorted.begin(), sorted.end());
  const size_t at = std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5));
  return sorted[at];
}

}  // namespace

bool MatchReport::BeforeFrame(World&) {
  frameStart_ = Clock::now();
  if (!began_) {
    began_ = true;
    started_ = frameStart_;
  }
  return true;
}

void MatchReport::AfterFrame(World& world) {
  frameMs_.push_back(std::chrono::duration<float, std::milli>(Clock::now() - frameStart_).count());
  World::Scope scope(world);
  const double now = world.Time().Time();
  if (now < nextSample_) return;
  nextSample_ = now + kAliveSampleSeconds;
  AliveSample sample{now, 0, 0};
  for (const CharacterSystem* c : world.FindObjectsOfType<CharacterSystem>()) {
    ++sample.total;
    sample.alive += c->IsAlive ? 1 : 0;
  }
  alive_.push_back(sample);
  if (nlohmann::json network = Network(world, now); !network.is_null()) {
    network_ = std::move(network);
    connectedUntil_ = now;
  }
}

nlohmann::json MatchReport::Network(World& world, double seconds) {
  net::NetworkSystem& net = net::NetworkSystem::Of(world);
  json out;
  json connections = json::array();
  if (net.Server().Active()) {
    out["role"] = "server";
    for (const net::NetworkConnection* conn : net.Server().Connections())
      if (!conn->IsLocal()) connections.push_back(Connection(*conn, seconds));
    out["wire"] = Wire(net.Server().GetTransport(), seconds);
  } else if (const net::NetworkConnection* conn = net.Client().Connection()) {
    out["role"] = "client";
    connections.push_back(Connection(*conn, seconds));
    out["wire"] = Wire(net.Client().GetTransport(), seconds);
  } else {
    return nullptr;
  }
  out["connections"] = connections;
  return out;
}

bool MatchReport::Write(World& world, const std::string& path, std::string& error) const {
  World::Scope scope(world);
  const double wall = began_ ? std::chrono::duration<double>(Clock::now() - started_).count() : 0;
  const double simulated = world.Time().Time();
  json report;
  report["simulatedSeconds"] = simulated;
  report["wallSeconds"] = wall;
  report["frames"] = frameMs_.size();
  report["speedOverRealTime"] = wall > 0 ? simulated / wall : 0;
  const double sum = std::accumulate(frameMs_.begin(), frameMs_.end(), 0.0);
  report["frameMs"] = {{"mean", frameMs_.empty() ? 0 : sum / static_cast<double>(frameMs_.size())},
                       {"p50", Percentile(frameMs_, 0.5)},
                       {"p99", Percentile(frameMs_, 0.99)},
                       {"max", frameMs_.empty() ? 0 : *std::max_element(frameMs_.begin(), frameMs_.end())}};
  json alive = json::array();
  for (const AliveSample& s : alive_) alive.push_back({{"seconds", s.seconds}, {"alive", s.alive}, {"characters", s.total}});
  report["charactersAlive"] = alive;

  // Every character's deaths, bots' included; the player list counts only players'.
  int kills = 0, deaths = 0;
  const NetworkGameplayManager* gameplay = Corvel::Get().NetworkGameplay.Get();
  if (const ScoreManager* score = gameplay ? gameplay->scoreManager.Get() : nullptr) {
    kills = score->KillsSeen;
    deaths = score->DeathsSeen;
  }
  report["kills"] = kills;
  report["deaths"] = deaths;

  // The network as last sampled while the session was up; figures per second of that time.
  json network = Network(world, simulated);
  report["connectedSeconds"] = network.is_null() ? connectedUntil_ : simulated;
  if (network.is_null()) network = network_;
  report["role"] = network.is_null() ? "none" : network["role"];
  report["wire"] = network.is_null() ? json(nullptr) : network["wire"];
  report["connections"] = network.is_null() ? json::array() : network["connections"];

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot open it for writing";
    return false;
  }
  out << report.dump(2) << '\n';
  if (!out) {
    error = "the write failed";
    return false;
  }
  return true;
}

}  // namespace corvel
