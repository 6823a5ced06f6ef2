#pragma once
// The on-screen server overlay: a header and the latest connection events, as many as fit the
// screen height, drawn each frame as one label.

#include <deque>
#include <string>

#include "engine/core/Component.h"

namespace corvel {

class ServerLog : public Component {
public:
  // The overlay of the current world, set when one starts; null before.
  static ServerLog* instance();

  std::string headerLog;
  // The shown text: every queued line followed by a line break.
  std::string log;
  // Pixel height of one line.
  float linesize = 20;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void OnGUI() override;

  void Log(const std::string& text);
  // What the overlay draws each frame: the header, a line break, the shown text.
  std::string LabelText() const;
  const std::deque<std::string>& Lines() const { return logQueue_; }

private:
  struct InstanceSlot {
    Ref<ServerLog> value;
  };

  std::deque<std::string> logQueue_;
};

}  // namespace corvel
