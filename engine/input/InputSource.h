#pragma once
// Something that produces input for one world: the window's events, a test script, the
// on-screen controls. The world's InputSystem polls every source once per frame, in the order
// they were added, and hands each the world's Input to feed.

namespace corvel {

class Input;

class InputSource {
public:
  virtual ~InputSource() = default;
  // Feeds what happened since the previous poll, and re-feeds the per-frame levels it holds
  // (Input::AddAxisValue).
  virtual void Poll(Input& input) = 0;
  // The source is leaving the world: it releases whatever it still holds so that nothing stays
  // pressed. Runs inside a frame's input pass, so the releases read as Up in that frame.
  virtual void Detach(Input& input) { (void)input; }
};

}  // namespace corvel
