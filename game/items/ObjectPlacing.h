#pragma once
// A placed object in the world (a box, a wall, a light): which placeable item made it, the data
// text it was given and its unique id, by which saves and stores find it again. When it starts on
// the server, every client is told the three once more and its object hears "OnPlacingReady".

#include <cstdint>
#include <string>

#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"

namespace corvel {

class World;

class ObjectPlacing : public net::NetworkBehaviour {
public:
  net::SyncVar<std::string> ItemID{this, ""};
  net::SyncVar<std::string> ItemData{this, ""};
  net::SyncVar<std::string> ItemUID{this, ""};

  // The channel of RpcTellAllItemData.
  static constexpr int kItemDataChannel = 2;

  void Fields(FieldVisitor& v) override;
  static void Messages(MessageTable& t);
  static void NetOperations(net::NetOperationTable& t);
  const net::NetOperationTable& Operations() const override { return net::NetOperationTable::Of<ObjectPlacing>(); }

  void Start() override;

  void RpcTellAllItemData(std::string itemid, std::string itemdata, std::string itemuid);
  void SetItemID(std::string id);
  void SetItemUID(std::string uid);
  void SetItemData(std::string data);
  std::string GetUniqueID() const;
};

// A new unique id: the seconds since 1970-01-01 08:00:00 UTC, the world's running time in
// microseconds (wrapping at 2^31, so it stays a 32-bit value) and a random number below
// 1,000,000,000, each in upper-case hexadecimal without leading zeros, joined by "-"
// (e.g. 5F3A1C20-2DC6C0-1A2B3C4D).
std::string NewUniqueID(World& world);
std::string FormatUniqueID(int64_t unixSeconds, double runningSeconds, int random);

// The one wall-clock reading of the game's logic: ids must differ between sessions.
struct UniqueIDClock {
  int64_t unixSeconds = 0;
  uint64_t seed = 0;
};
UniqueIDClock ReadUniqueIDClock();

}  // namespace corvel
