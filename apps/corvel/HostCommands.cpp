#include "apps/corvel/HostCommands.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/platform/ClientIde.h"
#include "game/platform/ClientIdeSystem.h"

namespace corvel {

bool ParseHostCommand(const std::string& text, HostCommand& out) {
  const size_t at = text.rfind('@');
  if (at == std::string::npos || at == 0) return false;
  const std::string time = text.substr(at + 1);
  char* end = nullptr;
  errno = 0;
  const double seconds = std::strtod(time.c_str(), &end);
  if (time.empty() || *end != '\0' || errno != 0 || !std::isfinite(seconds) || seconds < 0) return false;
  const std::string head = text.substr(0, at);
  const size_t equals = head.find('=');
  HostCommand parsed{head.substr(0, equals), equals == std::string::npos ? "" : head.substr(equals + 1), seconds};
  if (parsed.name.empty()) return false;
  out = std::move(parsed);
  return true;
}

void HostCommands::Start() {
  std::stable_sort(commands.begin(), commands.end(),
                   [](const HostCommand& a, const HostCommand& b) { return a.seconds < b.seconds; });
}

void HostCommands::Update() {
  const double now = world().Time().UnscaledTimeExact();
  for (; next_ < commands.size() && commands[next_].seconds <= now; ++next_) {
    const HostCommand& c = commands[next_];
    if (c.name == ClientIde::Video || c.name == ClientIde::TestVideo) {
      ClientIdeSystem::Control(c.name, c.parameter,
                               ClientIdeSystem::ResultCallback([placement = c.parameter](bool granted) {
                                 LogInfo(Str("Rewarded video ", placement, ": ", granted ? "granted" : "not granted"));
                               }));
    } else {
      ClientIdeSystem::Control(c.name, c.parameter);
    }
  }
}

}  // namespace corvel
