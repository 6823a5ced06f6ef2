#pragma once
// An on-screen copy of its world's log, as many entries as fit the screen height, drawn each frame
// as one label.

#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/Component.h"

namespace corvel {

struct LogEntry;

class DebugRenderer : public Component {
public:
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnGUI() override;

  // The text drawn each frame as one label: every entry, oldest first.
  const std::string& LabelText() const { return log_; }
  const std::deque<std::string>& Entries() const { return entries_; }

private:
  void HandleLog(const LogEntry& entry);

  std::deque<std::string> entries_;
  std::string log_;
  uint64_t logToken_ = 0;  // 0 while not subscribed
};

}  // namespace corvel
