#pragma once
// What the match maker hands out: the match a create or join gave us (with the secret that lets
// us attach to its relay), and the public view of a listed match.

#include <cstdint>
#include <string>
#include <vector>

namespace corvel::net {

using MatchId = uint64_t;
constexpr MatchId kInvalidMatch = 0;

enum class MatchRole : uint8_t { Host = 0, Client = 1 };

struct MatchInfo {
  MatchId networkId = kInvalidMatch;
  std::string relayAddress;
  uint16_t relayPort = 0;
  // Host token (create) or join token (join): a secret, never logged or shown.
  std::vector<uint8_t> accessToken;
  MatchRole role = MatchRole::Client;

  bool IsValid() const { return networkId != kInvalidMatch && relayPort != 0 && !accessToken.empty(); }
  // For logs: id, role and relay; never the token.
  std::string ToString() const;
};

// One row of a match list.
struct MatchInfoSnapshot {
  std::string name;
  int currentSize = 0;
  int maxSize = 0;
  bool isPrivate = false;
  MatchId networkId = kInvalidMatch;
};

// 16 lower-case hex digits, the form ids take in logs.
std::string MatchIdText(MatchId id);

}  // namespace corvel::net
