/*
 * Keeps a placed object's three strings in sync variables, repeats them by RPC when the object
 * starts on the server, and makes new unique ids. An id's path runs from NewUniqueID, which
 * gathers the clock, running time and random number, to FormatUniqueID, whose result depends on
 * its arguments alone.
 */
#include "game/items/ObjectPlacing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace corvel {

namespace {

constexpr int64_t kEpochOffsetSeconds = 8 * 3600;
constexpr int kRandomBound = 1000000000;
// The running time in microseconds passes 2^31 after about 35 minutes; it starts again from 0
// there, and the calendar seconds in front keep such ids apart.
constexpr int64_t kRunningWrap = int64_t{1} << 31;

std::string Hex(uint32_t value) {
  // A 32-bit value needs at most 8 hexadecimal digits and the terminator, so 16 characters are
  // enough.
  char text[16];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

}  // namespace

void ObjectPlacing::Fields(FieldVisitor& v) {
  net::NetworkBehaviour::Fields(v);
  v("ItemID", ItemID);
  v("ItemData", ItemData);
  v("ItemUID", ItemUID);
}

void ObjectPlacing::Messages(MessageTable& t) {
  t.On("SetItemID", &ObjectPlacing::SetItemID);
  t.On("SetItemUID", &ObjectPlacing::SetItemUID);
}

void ObjectPlacing::NetOperations(net::NetOperationTable& t) {
  net::NetworkBehaviour::NetOperations(t);
  t.ClientRpc("RpcTellAllItemData", &ObjectPlacing::RpcTellAllItemData, kItemDataChannel);
}

void ObjectPlacing::Start() {
  if (IsServer()) RpcTellAllItemData(ItemID.Get(), ItemData.Get(), ItemUID.Get());
}

void ObjectPlacing::RpcTellAllItemData(std::string itemid, std::string itemdata, std::string itemuid) {
  // When SendRpc returns true this call ends here, with nothing assigned or announced; the rest
  // runs only when it returns false.
  if (SendRpc(&ObjectPlacing::RpcTellAllItemData, "RpcTellAllItemData", itemid, itemdata, itemuid)) return;
  ItemID = itemid;
  ItemData = itemdata;
  ItemUID = itemuid;
  // Sent after the three assignments, so a handler can already read the new values.
  gameObject().SendMessage("OnPlacingReady");
}

void ObjectPlacing::SetItemID(std::string id) { ItemID = id; }
void ObjectPlacing::SetItemUID(std::string uid) { ItemUID = uid; }
void ObjectPlacing::SetItemData(std::string data) { ItemData = data; }

std::string ObjectPlacing::GetUniqueID() const { return NewUniqueID(world()); }

std::string FormatUniqueID(int64_t unixSeconds, double runningSeconds, int random) {
  // The casts keep the low 32 bits, so a time before the offset wraps instead of printing a sign:
  // unixSeconds 0 gives -28800, written FFFF8F80.
  const auto seconds = static_cast<uint32_t>(static_cast<int32_t>(unixSeconds - kEpochOffsetSeconds));
  // Negative running time counts as 0; 3.0 seconds become 3000000 microseconds, written 2DC6C0.
  const int64_t micro = std::llround(std::max(runningSeconds, 0.0) * 1000000.0);
  const auto running = static_cast<uint32_t>(micro % kRunningWrap);
  return Hex(seconds) + "-" + Hex(running) + "-" + Hex(static_cast<uint32_t>(random));
}

UniqueIDClock ReadUniqueIDClock() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // Both fields come from the same reading, so the seconds and the seed describe one moment.
  return {std::chrono::duration_cast<std::chrono::seconds>(now).count(),
          static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count())};
}

std::string NewUniqueID(World& world) {
  // An id must differ between sessions too: calendar seconds, and a generator seeded by the
  // clock once (the world's own generator repeats with its seed).
  const UniqueIDClock clock = ReadUniqueIDClock();
  // Only the first call's seed is used, as the static is initialised once. The XOR folds the upper
  // half of the nanosecond count into the lower, so both halves affect the 32-bit seed.
  static std::mt19937 generator(static_cast<uint32_t>(clock.seed ^ (clock.seed >> 32)));
  // Both bounds of this distribution are inclusive, hence the minus 1.
  std::uniform_int_distribution<int> pick(0, kRandomBound - 1);
  return FormatUniqueID(clock.unixSeconds, world.Time().UnscaledTimeExact(), pick(generator));
}

}  // namespace corvel
