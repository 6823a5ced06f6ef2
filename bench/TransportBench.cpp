// Messages per second through each transport: one server, one client, 64-byte messages on the
// reliable ordered channel, sent in batches of Arg and polled until the server has them all.
// ENet goes over UDP on loopback (syscalls, acks, retransmit timers); the in-process network is
// the floor: queueing and copying only. Arg 1 is a round per message, Arg 100 a busy frame.

#include "engine/net/EnetTransport.h"
#include "engine/net/InProcessNetwork.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace corvel::net {
namespace {

constexpr size_t kMessageBytes = 64;

// Polls both until `server` has received `expected` data packets; false after five seconds.
bool Deliver(Transport& server, Transport& client, int expected, std::vector<TransportEvent>& events) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int received = 0;
  while (received < expected) {
    client.Poll(events);
    events.clear();
    server.Poll(events);
    for (const TransportEvent& e : events) received += e.type == TransportEvent::Type::Data;
    events.clear();
    if (std::chrono::steady_clock::now() > deadline) return false;
  }
  return true;
}

bool WaitConnected(Transport& server, Transport& client) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::vector<TransportEvent> events;
  bool serverSeen = false;
  bool clientSeen = false;
  while (!(serverSeen && clientSeen) && std::chrono::steady_clock::now() < deadline) {
    server.Poll(events);
    for (const TransportEvent& e : events) serverSeen |= e.type == TransportEvent::Type::Connected;
    events.clear();
    client.Poll(events);
    for (const TransportEvent& e : events) clientSeen |= e.type == TransportEvent::Type::Connected;
    events.clear();
  }
  return serverSeen && clientSeen;
}

void RunBatches(benchmark::State& state, Transport& server, Transport& client) {
  const int batch = static_cast<int>(state.range(0));
  const std::vector<uint8_t> message(kMessageBytes, 0x5a);
  std::vector<TransportEvent> events;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      if (!client.Send(0, 0, message)) {
        state.SkipWithError("Send refused");
        return;
      }
    }
    if (!Deliver(server, client, batch, events)) {
      state.SkipWithError("messages did not arrive");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * batch);
  state.SetBytesProcessed(state.iterations() * batch * static_cast<int64_t>(kMessageBytes));
}

void BM_EnetLoopbackReliable64(benchmark::State& state) {
  TransportLimits limits;
  std::string error;
  auto server = EnetTransport::Listen(0, DefaultChannels(), limits, error, "127.0.0.1");
  if (!server) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto client = EnetTransport::Connect("127.0.0.1", server->Port(), DefaultChannels(), limits, error);
  if (!client || !WaitConnected(*server, *client)) {
    state.SkipWithError("could not connect on loopback");
    return;
  }
  RunBatches(state, *server, *client);
}
BENCHMARK(BM_EnetLoopbackReliable64)->Arg(1)->Arg(100)->UseRealTime();

void BM_InProcessReliable64(benchmark::State& state) {
  InProcessNetwork net(1);
  auto server = net.Listen("bench", DefaultChannels());
  auto client = net.Connect("bench", DefaultChannels());
  if (!WaitConnected(*server, *client)) {
    state.SkipWithError("could not connect in-process");
    return;
  }
  RunBatches(state, *server, *client);
}
BENCHMARK(BM_InProcessReliable64)->Arg(1)->Arg(100)->UseRealTime();

}  // namespace
}  // namespace corvel::net
