#include "game/items/ObjectPlacing.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"

namespace corvel {

namespace {

constexpr int64_t kEpochOffsetSeconds = 8 * 3600;
constexpr int kRandomBound = 1000000000;

std::string Hex(uint32_t value) {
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

void ObjectPlacing::NetOperations(net::NetOperationTable& t) { net::NetworkBehaviour::NetOperations(t); }

void ObjectPlacing::SetItemID(std::string id) { ItemID = id; }
void ObjectPlacing::SetItemUID(std::string uid) { ItemUID = uid; }
void ObjectPlacing::SetItemData(std::string data) { ItemData = data; }

std::string ObjectPlacing::GetUniqueID() const { return NewUniqueID(world()); }

std::string FormatUniqueID(int64_t unixSeconds, float runningSeconds, int random) {
  const auto seconds = static_cast<uint32_t>(static_cast<int32_t>(unixSeconds - kEpochOffsetSeconds));
  // Multiplied in single precision, rounded half to even, kept to 32 bits.
  const float micro = runningSeconds * 1000000.0f;
  const auto running = static_cast<uint32_t>(static_cast<int64_t>(std::nearbyint(static_cast<double>(micro))));
  return Hex(seconds) + "-" + Hex(running) + "-" + Hex(static_cast<uint32_t>(random));
}

std::string NewUniqueID(World& world) {
  // An id must differ between sessions too, so the first part is the calendar time.
  const int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return FormatUniqueID(now, world.Time().UnscaledTime(), world.Rand().Range(0, kRandomBound));
}

}  // namespace corvel
