// What the multiplayer layer puts on the wire: bytes for one sync-var update and for one command
// with small arguments, over ENet on loopback (wire bytes include ENet's own headers).

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/World.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/SyncVar.h"

namespace {

using namespace corvel;
using namespace corvel::net;

// Joins a host and a client in one process and divides the bytes one side's transport sent by the
// number of operations made. Each benchmark builds a Session, which steps two separate worlds
// until the client has its own player, lets the traffic settle, then takes the sender's counters
// before and after the loop. Updates are written on the server's Probe and commands called on the
// client's, two copies of one player matched by netId.
class Probe : public NetworkBehaviour {
public:
  SyncVar<uint8_t> HP{this, 100};
  SyncVar<int> Score{this, 0};
  int received = 0;
  static void NetOperations(NetOperationTable& t) { t.Command("CmdAttack", &Probe::CmdAttack); }
  const NetOperationTable& Operations() const override { return NetOperationTable::Of<Probe>(); }
  void CmdAttack(uint8_t kind, int target) {
    // A true result ends the call here, so the body runs just where nothing was sent on. The name
    // must match the one given in NetOperations.
    if (SendCommand(&Probe::CmdAttack, "CmdAttack", kind, target)) return;
    ++received;
  }
};

const char* kPlayer = R"({"name": "player", "components": [{"type": "NetworkIdentity"}, {"type": "Probe"}]})";

struct Peer {
  // Keeps alive the object that manager points at. The world sits on the heap, so returning a Peer
  // by value leaves that pointer good.
  std::unique_ptr<World> world;
  NetworkManager* manager = nullptr;
};

Peer MakePeer(const char* name) {
  Peer peer;
  peer.world = std::make_unique<World>(name, 1);
  World& world = *peer.world;
  world.SetAssetReader([](std::string_view path) -> std::optional<std::string> {
    if (path == "templates/player.json") return std::string(kPlayer);
    return std::nullopt;
  });
  world.Registry().Register<NetworkIdentity>();
  world.Registry().Register<Probe>();
  World::Scope scope(world);
  GameObject* go = world.CreateGameObject("Net");
  // Inactive until the prefab and port are set, so the manager is not activated with its defaults.
  go->SetActive(false);
  peer.manager = go->AddComponent<NetworkManager>();
  peer.manager->playerPrefab = world.LoadTemplate("templates/player.json");
  // Port 0 lets the system pick a free one; Session reads the host's real port back and overwrites
  // the client's zero.
  peer.manager->networkPort = 0;
  go->SetActive(true);
  return peer;
}

struct Session {
  Peer host = MakePeer("host");
  Peer client = MakePeer("client");
  Probe* onServer = nullptr;
  Probe* own = nullptr;

  Session() {
    LogSinks::SetStderrEnabled(false);
    {
      World::Scope scope(*host.world);
      host.manager->StartHost();
      client.manager->networkPort = host.manager->Server().GetTransport()->Port();
    }
    {
      World::Scope scope(*client.world);
      client.manager->StartClient();
    }
    // Joining takes many steps, so poll for at most 2000, about 33 simulated seconds. On a timeout
    // own and onServer both stay null and the benchmarks skip.
    for (int i = 0; i < 2000 && !own; ++i) {
      Step();
      for (Probe* p : client.world->FindObjectsOfType<Probe>())
        if (p->IsLocalPlayer()) own = p;
    }
    for (Probe* p : host.world->FindObjectsOfType<Probe>())
      if (own && p->netId() == own->netId()) onServer = p;
  }
  void Step() {
    host.world->Step(1.0f / 60);
    client.world->Step(1.0f / 60);
  }
  const TrafficCounters& ServerCounters() { return host.manager->Server().GetTransport()->Counters(); }
  const TrafficCounters& ClientCounters() { return client.manager->Client().GetTransport()->Counters(); }
};

void BM_SyncVarUpdateBytes(benchmark::State& state) {
  Session s;
  if (!s.onServer) {
    state.SkipWithError("no session");
    return;
  }
  // Let the join traffic settle, then count only the updates.
  for (int i = 0; i < 30; ++i) s.Step();
  const TrafficCounters before = s.ServerCounters();
  // The 200 iterations write 1 to 200, so each write differs from the value before it, the initial
  // 100 included.
  uint8_t hp = 1;
  int64_t updates = 0;
  for (auto _ : state) {
    {
      World::Scope scope(*s.host.world);
      s.onServer->HP = hp++;
    }
    // Past the send interval, so each update goes out on its own.
    for (int i = 0; i < 7; ++i) s.Step();
    ++updates;
  }
  const TrafficCounters after = s.ServerCounters();
  // Everything the server's transport sent during the loop counts, so any other traffic in the
  // seven steps per update is averaged in.
  state.counters["user_bytes_per_update"] =
      static_cast<double>(after.userBytesSent - before.userBytesSent) / static_cast<double>(updates);
  state.counters["wire_bytes_per_update"] =
      static_cast<double>(after.bytesSent - before.bytesSent) / static_cast<double>(updates);
}
BENCHMARK(BM_SyncVarUpdateBytes)->Iterations(200);

void BM_CommandBytes(benchmark::State& state) {
  Session s;
  if (!s.own) {
    state.SkipWithError("no session");
    return;
  }
  for (int i = 0; i < 30; ++i) s.Step();
  const TrafficCounters before = s.ClientCounters();
  int64_t commands = 0;
  for (auto _ : state) {
    {
      World::Scope scope(*s.client.world);
      s.own->CmdAttack(2, 17);
    }
    s.Step();
    ++commands;
  }
  const TrafficCounters after = s.ClientCounters();
  state.counters["user_bytes_per_command"] =
      static_cast<double>(after.userBytesSent - before.userBytesSent) / static_cast<double>(commands);
  state.counters["wire_bytes_per_command"] =
      static_cast<double>(after.bytesSent - before.bytesSent) / static_cast<double>(commands);
}
BENCHMARK(BM_CommandBytes)->Iterations(200);

}  // namespace
