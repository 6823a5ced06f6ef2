/*
 * Plays gestures back as SDL events. Start flattens them, earliest first, into one list of steps;
 * Update walks that list strictly in order and Push builds the event for each. The list is not
 * sorted again, so a gesture that begins during a drag waits until the drag's release has gone
 * out. Gestures must be in place before Start.
 */
#include "apps/corvel/PointerScript.h"

#include <algorithm>

#include <SDL_events.h>
#include <SDL_mouse.h>
#include <SDL_video.h>

#include "engine/core/World.h"

namespace corvel {

void PointerScript::Start() {
  std::stable_sort(gestures.begin(), gestures.end(),
                   [](const PointerGesture& a, const PointerGesture& b) { return a.seconds < b.seconds; });
  for (const PointerGesture& g : gestures) {
    if (!g.text.empty()) {
      // One event holds at most 31 bytes: longer text goes in pieces cut between characters.
      size_t at = 0;
      while (at < g.text.size()) {
        // Twenty two-byte characters make 40 bytes: the cut at 31 would split one, so it moves
        // back to 30 and leaves a piece of 10.
        size_t end = std::min(g.text.size(), at + sizeof(SDL_TextInputEvent::text) - 1);
        while (end < g.text.size() && end > at && (static_cast<unsigned char>(g.text[end]) & 0xC0) == 0x80) --end;
        steps_.push_back({g.seconds, SDL_TEXTINPUT, 0, 0, 0, g.text.substr(at, end - at)});
        at = end;
      }
      continue;
    }
    steps_.push_back({g.seconds, SDL_MOUSEMOTION, g.x, g.y, 0});
    steps_.push_back({g.seconds, SDL_MOUSEBUTTONDOWN, g.x, g.y, 0});
    if (g.drag) {
      for (int i = 1; i <= kDragSteps; ++i) {
        const double t = static_cast<double>(i) / kDragSteps;
        // A drag at 2 s from x 100 to 300 is at x 200 at 2.125 s (i = 4) and reaches 300 at 2.25
        // s.
        steps_.push_back({g.seconds + kDragSeconds * t, SDL_MOUSEMOTION, g.x + static_cast<int>((g.toX - g.x) * t),
                          g.y + static_cast<int>((g.toY - g.y) * t), 0});
      }
    }
    // Held for two frames, as a hand's click is: the press and the release never share a poll.
    steps_.push_back({g.seconds + (g.drag ? kDragSeconds : 0), SDL_MOUSEBUTTONUP, g.toX, g.toY, 2});
  }
}

void PointerScript::Update() {
  const double now = world().Time().UnscaledTimeExact();
  const int frame = world().Time().FrameCount();
  while (next_ < steps_.size() && steps_[next_].seconds <= now) {
    if (frame < holdUntilFrame_) return;
    const Step& step = steps_[next_];
    // The wait counts from the frame that first reaches the due step: a click pressed in frame 10
    // meets its release in frame 11, holds until 13 and sends it then.
    if (step.afterFrames > 0 && holdUntilFrame_ < 0) {
      holdUntilFrame_ = frame + step.afterFrames;
      return;
    }
    holdUntilFrame_ = -1;
    Push(step);
    ++next_;
    // One button change per frame.
    if (step.type != SDL_MOUSEMOTION) return;
  }
}

void PointerScript::Push(const Step& step) {
  SDL_Event e{};
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  const Uint32 windowId = window ? SDL_GetWindowID(window) : 0;
  if (step.type == SDL_TEXTINPUT) {
    e.type = SDL_TEXTINPUT;
    e.text.windowID = windowId;
    step.text.copy(e.text.text, sizeof(e.text.text) - 1);
    SDL_PushEvent(&e);
    return;
  }
  if (step.type == SDL_MOUSEMOTION) {
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId;
    e.motion.x = step.x;
    e.motion.y = step.y;
    // SDL does not work out relative motion for pushed events, so it is taken from the last
    // pointer event's position; text leaves that position alone.
    e.motion.xrel = step.x - lastX_;
    e.motion.yrel = step.y - lastY_;
    e.motion.state = 0;
  } else {
    e.type = static_cast<Uint32>(step.type);
    e.button.windowID = windowId;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = step.type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = step.x;
    e.button.y = step.y;
  }
  lastX_ = step.x;
  lastY_ = step.y;
  SDL_PushEvent(&e);
}

}  // namespace corvel
