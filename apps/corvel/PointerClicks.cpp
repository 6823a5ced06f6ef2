/*
 * Turns a text of clicks into scripted pointer input. The parser fills a list of its own before
 * handing anything over; the component sorts its clicks once in Start, and each Update then passes
 * on those whose time has come, with next_ moving past them so none is sent twice. The clicks must
 * be there before Start, because later ones would not be sorted in.
 */
#include "apps/corvel/PointerClicks.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInputSource.h"

namespace corvel {
namespace {

// A number ending at `end` (or, when `orEnd`, at the end of the text).
bool ReadNumber(const char*& at, char end, bool orEnd, double& out) {
  char* stop = nullptr;
  // strtod never clears errno, so an older error would make a good number fail below; 1e999 sets
  // it and is refused.
  errno = 0;
  out = std::strtod(at, &stop);
  if (stop == at || errno != 0 || !std::isfinite(out) || out < 0) return false;
  if (*stop != end && !(orEnd && *stop == '\0')) return false;
  at = *stop == '\0' ? stop : stop + 1;
  return true;
}

}  // namespace

bool ParsePointerClicks(const std::string& text, std::vector<PointerClick>& out) {
  std::vector<PointerClick> parsed;
  const char* at = text.c_str();
  do {
    double x = 0, y = 0, seconds = 0;
    if (!ReadNumber(at, ',', false, x) || !ReadNumber(at, '@', false, y) || !ReadNumber(at, ',', true, seconds))
      return false;
    if (*at == '\0' && at[-1] == ',') return false;  // a trailing comma
    parsed.push_back({static_cast<float>(x), static_cast<float>(y), seconds});
  } while (*at != '\0');
  out.insert(out.end(), parsed.begin(), parsed.end());
  return true;
}

void PointerClicks::Start() {
  std::stable_sort(clicks.begin(), clicks.end(),
                   [](const PointerClick& a, const PointerClick& b) { return a.seconds < b.seconds; });
  script_ = &InputSystem::Of(world()).AddSource(std::make_unique<ScriptedInputSource>());
}

void PointerClicks::Update() {
  const double now = world().Time().UnscaledTimeExact();
  const int frame = world().Time().FrameCount();
  const float height = static_cast<float>(Screen::Get().height);
  // The pointer arrives a frame before the press, so the canvas sees it over its target first.
  for (; next_ < clicks.size() && clicks[next_].seconds <= now; ++next_) {
    // The y axis is turned to count from the bottom: at a height of 720, y 100 becomes 620.
    script_->MovePointerTo(0, {clicks[next_].x, height - clicks[next_].y});
    script_->PressKey(frame + 2, MouseButtonKey(0));
    script_->ReleaseKey(frame + 3, MouseButtonKey(0));
  }
}

}  // namespace corvel
