#pragma once
// A world's input pass: once per frame, after the fixed steps and before Update, it starts a new
// input frame (clearing last frame's Down, Up and motion), polls every input source of the world
// in the order they were added, and settles the named axes. Game code then reads Input.

#include <memory>
#include <vector>

#include "engine/core/WorldSystem.h"
#include "engine/input/InputSource.h"

namespace corvel {

class OnScreenControls;

class InputSystem final : public WorldSystem {
public:
  // The world's input system, made and added on first use.
  static InputSystem& Of(World& world);

  InputSystem();
  ~InputSystem() override;

  template <class T>
  T& AddSource(std::unique_ptr<T> source) {
    T& added = *source;
    sources_.push_back(std::move(source));
    return added;
  }
  // The source leaves at the start of the next input pass, after releasing what it holds, so
  // the game sees those releases as Up in that frame.
  void RemoveSource(InputSource& source);

  // Every world has one set of on-screen controls for the canvas's stick and buttons to feed.
  OnScreenControls& OnScreen() { return *onScreen_; }

  void PreUpdate(World& world) override;

private:
  std::vector<std::unique_ptr<InputSource>> sources_;
  std::vector<InputSource*> leaving_;
  OnScreenControls* onScreen_ = nullptr;
};

}  // namespace corvel
