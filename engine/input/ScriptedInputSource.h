#pragma once
// Input played from a script: tests and scripted matches schedule presses, releases, axis
// levels, pointer moves, touches and typed text for given frames.
//
// Frames are the world's frame count as the frame's input pass sees it (the first Step is frame
// 1). A change scheduled for a frame that has already passed applies at the next poll; changes
// of one frame apply in the order they were scheduled.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputSource.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Vector2.h"

namespace corvel {

class ScriptedInputSource final : public InputSource {
public:
  ScriptedInputSource& PressKey(int frame, KeyCode key);
  ScriptedInputSource& ReleaseKey(int frame, KeyCode key);
  // Press and release within one frame.
  ScriptedInputSource& TapKey(int frame, KeyCode key);
  ScriptedInputSource& PressButton(int frame, std::string button);
  ScriptedInputSource& ReleaseButton(int frame, std::string button);
  // Holds a named axis at `value` from that frame on; 0 lets it go.
  ScriptedInputSource& SetAxis(int frame, std::string axis, float value);
  ScriptedInputSource& SetGamepadAxis(int frame, GamepadAxis axis, float value);
  // Moves the pointer to a position (pixels, bottom left), delivering the difference as motion.
  ScriptedInputSource& MovePointerTo(int frame, Vector2 position);
  // Delivers motion, and moves the pointer by it.
  ScriptedInputSource& MovePointerBy(int frame, Vector2 motion);
  ScriptedInputSource& Scroll(int frame, Vector2 delta);
  // Text committed as a keyboard or an input method would (UTF-8), and an input method's
  // composition shown until changed or committed (empty ends it).
  ScriptedInputSource& TypeText(int frame, std::string utf8);
  ScriptedInputSource& Compose(int frame, std::string utf8, int cursor = -1);
  ScriptedInputSource& BeginTouch(int frame, int fingerId, Vector2 position);
  ScriptedInputSource& MoveTouch(int frame, int fingerId, Vector2 position);
  ScriptedInputSource& EndTouch(int frame, int fingerId, Vector2 position);

  // True once every scheduled change has been delivered.
  bool Done() const { return pending_.empty(); }

  void Poll(Input& input) override;
  // Releases the keys and buttons it holds and lets go of its axes and touches.
  void Detach(Input& input) override;

private:
  struct Change {
    int frame;
    std::function<void(Input&)> apply;
  };
  ScriptedInputSource& At(int frame, std::function<void(Input&)> apply);

  std::vector<Change> pending_;  // in frame order, then scheduling order
  std::map<std::string, float, std::less<>> axes_;
  std::set<KeyCode> keys_;
  std::multiset<std::string, std::less<>> buttons_;
  std::set<int> touches_;
};

}  // namespace corvel
