#pragma once
// A host bridge to an external host process over a Unix-domain stream socket that the host
// listens on. Both directions are JSON lines, one object per line:
//   out: {"command":"ADShowVideo","parameter":"unLock"}
//   in:  {"event":"callMsg","text":"ok"}
// A reader thread splits and checks the incoming lines; Poll delivers them on the main thread.
// A line over kMaxLineBytes, bad JSON or an object without a text "event" and "text" gives one
// warning and nothing else. When the host goes away the bridge warns once and keeps the game
// running: later commands are dropped, nothing more arrives.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "engine/platform/HostBridge.h"

namespace corvel {

class PipeHostBridge : public HostBridge {
public:
  static constexpr size_t kMaxLineBytes = 64 * 1024;

  // Null with `error` set when nothing listens at the path.
  static std::unique_ptr<PipeHostBridge> Connect(const std::string& socketPath, std::string& error);
  ~PipeHostBridge() override;

  void Send(const std::string& command, const std::string& parameter) override;
  bool Connected() const { return !lost_.load(); }

private:
  explicit PipeHostBridge(int fd);
  void ReadLoop();
  void HandleLine(const std::string& line);
  void Lose(const std::string& why);

  int fd_ = -1;
  std::atomic<bool> lost_{false};
  std::atomic<bool> stopping_{false};
  std::thread reader_;
};

}  // namespace corvel
