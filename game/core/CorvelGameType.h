#pragma once
// How the main menu enters a match.

namespace corvel {

enum class CorvelGameType {
  Connect = 0,     // join a host
  HostOnline = 1,  // host through the relay match-maker
  HostLan = 2,     // host on the local network
  Single = 3,      // play alone against bots
};

}  // namespace corvel
