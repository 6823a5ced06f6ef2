#include "game/core/ServerLog.h"

#include "engine/core/Screen.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/ui/Gui.h"

namespace corvel {

ServerLog* ServerLog::instance() { return CurrentWorld().Service<InstanceSlot>().value.Get(); }

void ServerLog::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("headerLog", headerLog);
  v("linesize", linesize);
}

void ServerLog::Start() { world().Service<InstanceSlot>().value = this; }

void ServerLog::OnGUI() { world().Service<Gui>().Label(LabelText()); }

void ServerLog::Log(const std::string& text) {
  logQueue_.push_back(text);
  log.clear();
  for (const std::string& line : logQueue_) {
    log += line;
    log += '\n';
  }
  // The drop comes after the rebuild, so the text just built may hold one line more than fits;
  // the next call shows the trimmed queue.
  const float fits = static_cast<float>(world().Service<Screen>().height) / linesize - 2;
  if (static_cast<float>(logQueue_.size()) > fits) logQueue_.pop_front();
}

std::string ServerLog::LabelText() const {
  // The network tracer's detail text takes the header's place once the tracer exists.
  return headerLog + "\n" + log;
}

}  // namespace corvel
