// What characters walking cost each client downstream: a host and K clients over ENet on
// 127.0.0.1, N characters moving (one per client, the rest the server's), each sending five
// movement samples a second as the game's characters do. Reported per client and second: the
// wire bytes (ENet's counters, its headers, acks and pings included, plus 28 bytes of IP and UDP
// header per datagram), the datagrams, the message bytes by type, and the ratio to the floor
// (N x 5 samples x 8 bytes, plus one 28-byte datagram header for each of the five sample times).
//
// Two forms of the same samples: "state" sends them the generic way (sync vars, reliable, echoed
// to the owner), "compact" the layer's movement form (quantised, unreliable, batched per tick, not
// echoed). The walker follows the character's sample code, so the compact numbers are the game's.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/InternalMessages.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/SyncVar.h"

namespace {

using namespace corvel;
using namespace corvel::net;

constexpr float kFrame = 1.0f / 60;
constexpr float kSampleRate = 5;
constexpr double kSampleBytes = 8;
constexpr double kDatagramHeader = 28;  // IPv4 and UDP: on the link, outside ENet's counters

bool gCompact = true;

class Walker : public NetworkBehaviour {
public:
  SyncVar<Vector3> positionSync{this, Vector3{}};
  SyncVar<float> rotationYSync{this, 0.0f};
  float phase = 0;
  float sentAt = -1e9f;
  bool restShared = true;

  static void NetOperations(NetOperationTable& t) {
    t.Command("CmdUpdateTransform", &Walker::CmdUpdateTransform, 1);
  }
  const NetOperationTable& Operations() const override { return NetOperationTable::Of<Walker>(); }

  // Walks a circle and sends a sample at the game's rate.
  void Drive() {
    const float now = world().Time().Time();
    const float angle = phase + now * 0.8f;
    transform().SetPosition({std::cos(angle) * 6 + phase * 3, 0.05f, std::sin(angle) * 6});
    transform().SetRotation(Quaternion::Euler(0, angle * 57.29578f, 0));
    if (now - sentAt < 1 / kSampleRate - 1e-4f) return;
    sentAt = now;
    CmdUpdateTransform(transform().Position(), transform().EulerAngles().y);
  }

  void CmdUpdateTransform(Vector3 position, float rotationY) {
    if (SendCommand(&Walker::CmdUpdateTransform, "CmdUpdateTransform", position, rotationY)) return;
    if (!gCompact) {
      positionSync = position;
      rotationYSync = rotationY;
      return;
    }
    if (position == positionSync.Get() && rotationY == rotationYSync.Get()) {
      if (!restShared) SetDirtyBit(positionSync.Bit() | rotationYSync.Bit());
      restShared = true;
      return;
    }
    if (ShareMoveSample(position, rotationY)) {
      positionSync.SetSilently(position);
      rotationYSync.SetSilently(rotationY);
      restShared = false;
      return;
    }
    positionSync = position;
    rotationYSync = rotationY;
  }
  void OnMoveSample(const Vector3& position, float rotationY) override {
    positionSync = position;
    rotationYSync = rotationY;
  }
};

const char* kWalker = R"({"name": "walker", "components": [{"type": "NetworkIdentity"}, {"type": "Walker"}]})";

struct Peer {
  std::unique_ptr<World> world;
  NetworkManager* manager = nullptr;
};

Peer MakePeer(const std::string& name) {
  Peer peer;
  peer.world = std::make_unique<World>(name, 1);
  World& world = *peer.world;
  world.SetAssetReader([](std::string_view path) -> std::optional<std::string> {
    if (path == "templates/walker.json") return std::string(kWalker);
    return std::nullopt;
  });
  world.Registry().Register<NetworkIdentity>();
  world.Registry().Register<Walker>();
  World::Scope scope(world);
  GameObject* go = world.CreateGameObject("Net");
  go->SetActive(false);
  peer.manager = go->AddComponent<NetworkManager>();
  peer.manager->playerPrefab = world.LoadTemplate("templates/walker.json");
  peer.manager->networkPort = 0;
  go->SetActive(true);
  return peer;
}

struct Crowd {
  Peer host = MakePeer("host");
  std::vector<Peer> clients;
  std::vector<Walker*> serverDriven;
  std::vector<Walker*> clientDriven;  // one per client, in its world

  Crowd(int characters, int clientCount) {
    LogSinks::SetStderrEnabled(false);
    {
      World::Scope scope(*host.world);
      host.manager->StartHost();
    }
    const int port = host.manager->Server().GetTransport()->Port();
    for (int i = 0; i < clientCount; ++i) {
      clients.push_back(MakePeer("client" + std::to_string(i)));
      World::Scope scope(*clients.back().world);
      clients.back().manager->networkPort = port;
      clients.back().manager->StartClient();
    }
    clientDriven.assign(clients.size(), nullptr);
    for (int frame = 0; frame < 3000 && !AllJoined(); ++frame) Step();
    World::Scope scope(*host.world);
    // The host's own character and the server's characters fill the crowd up to N.
    for (Walker* w : host.world->FindObjectsOfType<Walker>())
      if (!w->ConnectionToClient() || w->ConnectionToClient()->IsLocal()) serverDriven.push_back(w);
    while (static_cast<int>(serverDriven.size() + clients.size()) < characters) {
      GameObject* go = host.world->Instantiate(*host.manager->playerPrefab.Get());
      host.manager->Server().Spawn(go);
      serverDriven.push_back(go->GetComponent<Walker>());
    }
    // Spread over the path and over the sample period, as characters that started apart are.
    float phase = 0;
    int order = 0;
    auto place = [&](Walker* w) {
      w->phase = phase += 0.37f;
      w->sentAt = -static_cast<float>(order++ % 12) * kFrame;
    };
    for (Walker* w : serverDriven) place(w);
    for (Walker* w : clientDriven)
      if (w) place(w);
  }

  bool AllJoined() {
    for (size_t i = 0; i < clients.size(); ++i)
      if (!clientDriven[i])
        for (Walker* w : clients[i].world->FindObjectsOfType<Walker>())
          if (w->IsLocalPlayer()) clientDriven[i] = w;
    for (Walker* w : clientDriven)
      if (!w) return false;
    return true;
  }

  void Step(bool drive = false) {
    {
      World::Scope scope(*host.world);
      if (drive)
        for (Walker* w : serverDriven) w->Drive();
      host.world->Step(kFrame);
    }
    for (size_t i = 0; i < clients.size(); ++i) {
      World::Scope scope(*clients[i].world);
      if (drive && clientDriven[i]) clientDriven[i]->Drive();
      clients[i].world->Step(kFrame);
    }
  }
};

std::string TypeName(uint16_t type) {
  switch (type) {
    case msg::Spawn: return "spawn";
    case msg::SyncState: return "state";
    case msg::Rpc: return "rpc";
    case msg::TargetRpc: return "target_rpc";
    case msg::MoveSamples: return "move_samples";
    default: return "type" + std::to_string(type);
  }
}

void BM_MovementDownstream(benchmark::State& state) {
  const int characters = static_cast<int>(state.range(0));
  const int clientCount = static_cast<int>(state.range(1));
  gCompact = state.range(2) != 0;
  Crowd crowd(characters, clientCount);
  if (!crowd.AllJoined()) {
    state.SkipWithError("clients did not join");
    return;
  }
  // Everyone walking for a while first: the spawn traffic settles and the rates are steady.
  for (int i = 0; i < 60; ++i) crowd.Step(true);
  std::vector<uint64_t> wireBefore, packetsBefore;
  std::vector<ConnectionTraffic> messagesBefore;
  for (Peer& c : crowd.clients) {
    wireBefore.push_back(c.manager->Client().GetTransport()->Counters().bytesReceived);
    packetsBefore.push_back(c.manager->Client().GetTransport()->Counters().datagramsReceived);
    messagesBefore.push_back(c.manager->Client().Connection()->Traffic());
  }
  constexpr int kFrames = 600;
  for (auto _ : state)
    for (int i = 0; i < kFrames; ++i) crowd.Step(true);
  const double seconds = kFrames * kFrame * static_cast<double>(state.iterations());
  double wire = 0, messages = 0, packets = 0;
  std::map<uint16_t, double> byType;
  for (size_t i = 0; i < crowd.clients.size(); ++i) {
    NetworkClient& client = crowd.clients[i].manager->Client();
    wire += static_cast<double>(client.GetTransport()->Counters().bytesReceived - wireBefore[i]);
    packets += static_cast<double>(client.GetTransport()->Counters().datagramsReceived - packetsBefore[i]);
    const ConnectionTraffic& now = client.Connection()->Traffic();
    messages += static_cast<double>(now.received.bytes - messagesBefore[i].received.bytes);
    for (const auto& [type, t] : now.receivedByType) {
      auto was = messagesBefore[i].receivedByType.find(type);
      byType[type] += static_cast<double>(t.bytes - (was == messagesBefore[i].receivedByType.end() ? 0 : was->second.bytes));
    }
  }
  const double perClient = seconds * static_cast<double>(crowd.clients.size());
  const double floor = characters * kSampleRate * kSampleBytes + kSampleRate * kDatagramHeader;
  // ENet counts its own headers, acks and pings; the IP and UDP headers of each datagram are added.
  const double link = (wire + packets * kDatagramHeader) / perClient;
  state.counters["wire_B_per_client_s"] = link;
  state.counters["enet_B_per_client_s"] = wire / perClient;
  state.counters["msg_B_per_client_s"] = messages / perClient;
  state.counters["datagrams_per_client_s"] = packets / perClient;
  state.counters["floor_B_per_client_s"] = floor;
  state.counters["ratio_to_floor"] = link / floor;
  for (const auto& [type, bytes] : byType)
    if (bytes > 0) state.counters[TypeName(type) + "_B_s"] = bytes / perClient;
}
// N characters, K clients, form (0: state, 1: compact).
BENCHMARK(BM_MovementDownstream)
    ->ArgsProduct({{10, 50, 100}, {2, 3, 4}, {0, 1}})
    ->ArgNames({"N", "K", "compact"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
