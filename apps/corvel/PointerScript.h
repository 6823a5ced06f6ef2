#pragma once
// Mouse clicks and drags, and typed text, from the command line (--click X,Y@SECONDS, --drag
// X,Y>X2,Y2@SECONDS, --type TEXT@SECONDS): pushed into SDL's event queue as a mouse or a keyboard
// would send them (a move, a press, a release a couple of frames later; a drag moves in steps
// between them; text arrives as text-input events, which the focused field takes), so the canvas
// and the game see them as from a real person. Times are on the game's unscaled clock; positions
// are window pixels from the top left.

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace corvel {

struct PointerGesture {
  int x = 0, y = 0;
  // A drag's end; the same as the start for a click.
  int toX = 0, toY = 0;
  double seconds = 0;
  bool drag = false;
  // Typed text instead of a pointer gesture when not empty (UTF-8).
  std::string text;
};

class PointerScript : public Component {
public:
  // A drag's moves, and the seconds they take.
  static constexpr int kDragSteps = 8;
  static constexpr double kDragSeconds = 0.25;

  std::vector<PointerGesture> gestures;

  void Start() override;
  void Update() override;

private:
  struct Step {
    double seconds = 0;
    int type = 0;  // an SDL event type
    int x = 0, y = 0;
    int afterFrames = 0;  // a release waits this many frames after the step before it
    std::string text;     // a text-input step's characters
  };
  void Push(const Step& step);

  std::vector<Step> steps_;
  size_t next_ = 0;
  int lastX_ = 0, lastY_ = 0;
  int holdUntilFrame_ = -1;
};

}  // namespace corvel
