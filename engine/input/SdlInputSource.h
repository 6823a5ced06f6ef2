#pragma once
// Translates SDL events into input: keyboard (by scancode, so bindings are positions on the
// keyboard), typed text and input-method compositions, mouse motion, buttons and wheel, game controllers (buttons, sticks, triggers) and
// fingers. The window backend feeds it every event it polls; nothing here opens a window or
// calls into SDL, so tests feed hand-made events.
//
// Conversions: positions become pixels with the origin at the bottom left (y flipped against
// the screen height of the frame); pointer motion and stick Y become up-positive; triggers
// also act as the digital keys GamepadLeftTrigger/GamepadRightTrigger (pressed at half travel).
// Several controllers act as one: buttons are held while any holds them, each axis follows the
// controller deflected most.

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "engine/input/InputSource.h"
#include "engine/input/KeyCode.h"

union SDL_Event;

namespace corvel {

class SdlInputSource final : public InputSource {
public:
  SdlInputSource();
  ~SdlInputSource() override;

  // Keeps a copy until the next poll; events of no use to input are dropped there.
  void Feed(const SDL_Event& event);

  // SDL also reports fingers as mouse events. By default those are dropped, so a thumb on the
  // on-screen stick does not also click "Fire1"; the canvas reads touches itself.
  void SetMouseFromTouch(bool accept) { mouseFromTouch_ = accept; }

  void Poll(Input& input) override;
  // Releases every key and button still held, centres the axes and cancels the touches.
  void Detach(Input& input) override;

private:
  struct Pad {
    int32_t id = 0;
    std::array<float, kGamepadAxisCount> axes{};
    std::bitset<kKeyCodeCount> buttons;
  };
  struct Finger {
    int64_t device = 0;
    int64_t finger = 0;
    int id = 0;
  };

  void Translate(const SDL_Event& event, Input& input);
  void Press(Input& input, KeyCode key);
  void Release(Input& input, KeyCode key);
  bool AcceptMouse(uint32_t which) const;
  Pad& PadOf(int32_t id);
  // Re-derives the combined state of every controller after one of them changed.
  void SettlePads(Input& input);
  int FingerId(int64_t device, int64_t finger, bool begin);

  std::vector<SDL_Event> queue_;
  std::bitset<kKeyCodeCount> held_;  // as delivered to the input
  std::vector<Pad> pads_;
  std::array<float, kGamepadAxisCount> padAxes_{};  // as delivered
  std::vector<Finger> fingers_;
  bool mouseFromTouch_ = false;
};

}  // namespace corvel
