// SDL events, made by hand, translated into input without a window: keys by scancode, the
// mouse with a bottom-left origin, controllers as one gamepad, fingers as touches, typed text and
// input-method compositions.

#include <cstring>

#include <SDL_events.h>

#include "InputTestWorld.h"
#include "engine/input/Cursor.h"
#include "engine/input/SdlInputSource.h"

namespace corvel::test {
namespace {

// Only the scancode is filled in, not the key symbol, so the translation has to come from the
// physical key.
SDL_Event KeyEvent(SDL_Scancode code, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = code;
  return e;
}

// SDL measures from the top left with y pointing down: x and y are the position in the window, dx
// and dy the motion. SDL_TOUCH_MOUSEID as which marks a mouse event that SDL made from a touch.
SDL_Event Motion(int x, int y, int dx, int dy, uint32_t which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}

// Button events carry a position too, and the source moves the pointer there.
SDL_Event MouseButton(uint8_t button, bool down, int x, int y, uint32_t which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.which = which;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Fills the precise and the whole-number fields as SDL does. The cast turns 0.5 into 0, so a test
// that expects 0.5 can only pass through the precise field.
SDL_Event Wheel(float x, float y, bool flipped) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.preciseX = x;
  e.wheel.preciseY = y;
  e.wheel.x = static_cast<Sint32>(x);
  e.wheel.y = static_cast<Sint32>(y);
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}

SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // Text that does not fit is cut at a byte, which can split a UTF-8 character, so test strings
  // have to be short.
  std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
  return e;
}

// start is the cursor, counted in characters and not bytes: 2 is the end of 中文, which takes six
// bytes.
SDL_Event Editing(const char* utf8, int start) {
  SDL_Event e{};
  e.type = SDL_TEXTEDITING;
  std::strncpy(e.edit.text, utf8, sizeof(e.edit.text) - 1);
  e.edit.start = start;
  e.edit.length = 0;
  return e;
}

// Sticks run from -32768 to 32767 with y pointing down; triggers run from 0 to 32767.
SDL_Event PadAxis(SDL_JoystickID pad, SDL_GameControllerAxis axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = pad;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = value;
  return e;
}

SDL_Event PadButton(SDL_JoystickID pad, SDL_GameControllerButton button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = pad;
  e.cbutton.button = static_cast<Uint8>(button);
  e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

// For a removal, SDL puts the joystick's instance id in which, the same id that its axis and
// button events carry.
SDL_Event PadRemoved(SDL_JoystickID pad) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERDEVICEREMOVED;
  e.cdevice.which = pad;
  return e;
}

// x and y are fractions of the window from its top left corner. The touch device is the same for
// all fingers, so only the finger id tells them apart.
SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 7;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

class SdlInputSourceTest : public ::testing::Test {
protected:
  SdlInputSourceTest() : sdl(w.system.AddSource(std::make_unique<SdlInputSource>())) {
    // The pixel positions expected in these tests follow from this size.
    w.world.Service<Screen>() = Screen{800, 600};
  }
  // Feeds the events before stepping, so they belong to the frame just run. An empty list runs a
  // frame without events.
  void Frame(std::initializer_list<SDL_Event> events) {
    for (const SDL_Event& e : events) sdl.Feed(e);
    w.Step();
  }

  // Must be declared before sdl: members are initialised in this order, and sdl is created through
  // w.
  InputTestWorld w;
  SdlInputSource& sdl;
};

TEST_F(SdlInputSourceTest, KeysAreTranslatedByScancode) {
  // SDL numbers the digits 1 to 9 and then 0, on the keypad as well, so the zeros are checked
  // apart from the ends of the ranges.
  const struct {
    SDL_Scancode code;
    KeyCode key;
  } cases[] = {
      {SDL_SCANCODE_A, KeyCode::A},           {SDL_SCANCODE_Z, KeyCode::Z},
      {SDL_SCANCODE_1, KeyCode::Alpha1},      {SDL_SCANCODE_9, KeyCode::Alpha9},
      {SDL_SCANCODE_0, KeyCode::Alpha0},      {SDL_SCANCODE_KP_0, KeyCode::Keypad0},
      {SDL_SCANCODE_KP_9, KeyCode::Keypad9},  {SDL_SCANCODE_F1, KeyCode::F1},
      {SDL_SCANCODE_F12, KeyCode::F12},       {SDL_SCANCODE_ESCAPE, KeyCode::Escape},
      {SDL_SCANCODE_RETURN, KeyCode::Return}, {SDL_SCANCODE_TAB, KeyCode::Tab},
      {SDL_SCANCODE_SPACE, KeyCode::Space},   {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift},
      {SDL_SCANCODE_RSHIFT, KeyCode::RightShift}, {SDL_SCANCODE_LCTRL, KeyCode::LeftControl},
      {SDL_SCANCODE_UP, KeyCode::UpArrow},    {SDL_SCANCODE_LEFT, KeyCode::LeftArrow},
      {SDL_SCANCODE_GRAVE, KeyCode::BackQuote},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(KeyCodeName(c.key));
    Frame({KeyEvent(c.code, true)});
    EXPECT_EQ(w.KeyState(c.key), "HD-");
    Frame({KeyEvent(c.code, false)});
    EXPECT_EQ(w.KeyState(c.key), "--U");
  }
}

TEST_F(SdlInputSourceTest, AutoRepeatIsNoNewPressAndUnknownKeysAreDropped) {
  Frame({KeyEvent(SDL_SCANCODE_W, true), KeyEvent(SDL_SCANCODE_APPLICATION, true)});
  // The repeat flag marks a key-down that SDL sends for a key that is already held; it must not
  // set D again.
  Frame({KeyEvent(SDL_SCANCODE_W, true, true)});
  EXPECT_EQ(w.KeyState(KeyCode::W), "H--");
  EXPECT_EQ(w.In().AxisRaw("Vertical"), 1);
  EXPECT_FALSE(w.In().AnyKeyPressed());
}

TEST_F(SdlInputSourceTest, LosingFocusReleasesTheKeyboardAndMouse) {
  SDL_Event focusLost{};
  focusLost.type = SDL_WINDOWEVENT;
  focusLost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Frame({KeyEvent(SDL_SCANCODE_LSHIFT, true), MouseButton(SDL_BUTTON_LEFT, true, 0, 0),
         PadButton(1, SDL_CONTROLLER_BUTTON_A, true)});
  // No key-up or button-up events are fed here, so the source has to make the releases itself. The
  // gamepad does not depend on the window's focus and stays held.
  Frame({focusLost});
  EXPECT_EQ(w.KeyState(KeyCode::LeftShift), "--U");
  EXPECT_EQ(w.ButtonState("Fire1"), "--U");
  EXPECT_EQ(w.KeyState(KeyCode::GamepadA), "H--");
}

TEST_F(SdlInputSourceTest, MousePositionIsFlippedToABottomLeftOriginAndMotionUpIsPositive) {
  Frame({Motion(100, 50, 4, -2)});
  // Pixel rows run from 0 to 599, so row 50 becomes 600 - 1 - 50 = 549. Motion is flipped as well:
  // -2 in SDL is 2 upwards, or 0.2 after the sensitivity of 0.1.
  EXPECT_EQ(w.In().PointerPosition(), Vector2(100, 549));
  EXPECT_NEAR(w.In().Axis("Mouse X"), 0.4f, 1e-6f);
  EXPECT_NEAR(w.In().Axis("Mouse Y"), 0.2f, 1e-6f);

  Frame({MouseButton(SDL_BUTTON_LEFT, true, 10, 0), MouseButton(SDL_BUTTON_RIGHT, true, 10, 0)});
  EXPECT_EQ(w.In().PointerPosition(), Vector2(10, 599));
  EXPECT_EQ(w.ButtonState("Fire1"), "HD-");
  EXPECT_EQ(w.ButtonState("Fire2"), "HD-");
  // The button events moved the pointer from x 100 to 10, but a jump of position without a motion
  // event is not counted as motion.
  EXPECT_EQ(w.In().Axis("Mouse X"), 0);

  // SDL numbers the middle button 2 and the right one 3, while Mouse1 is the right button and
  // Mouse2 the middle one.
  Frame({MouseButton(SDL_BUTTON_MIDDLE, true, 10, 0), MouseButton(SDL_BUTTON_LEFT, false, 10, 0)});
  EXPECT_EQ(w.KeyState(KeyCode::Mouse2), "HD-");
  EXPECT_EQ(w.ButtonState("Fire1"), "--U");
  EXPECT_EQ(w.KeyState(KeyCode::Mouse1), "H--");
}

TEST_F(SdlInputSourceTest, TheWheelAddsUpWithinAFrameAndHonoursFlippedDevices) {
  // The two events add up to (0.5, 2), and the axis reads 2 * 0.1 = 0.2. A flipped device reports
  // the opposite sign, so its 1 becomes -1 below.
  Frame({Wheel(0, 1, false), Wheel(0.5f, 1, false)});
  EXPECT_EQ(w.In().Scroll(), Vector2(0.5f, 2));
  EXPECT_NEAR(w.In().Axis("Mouse ScrollWheel"), 0.2f, 1e-6f);
  Frame({Wheel(0, 1, true)});
  EXPECT_EQ(w.In().Scroll(), Vector2(0, -1));
  Frame({});
  EXPECT_EQ(w.In().Scroll(), Vector2(0, 0));
}

TEST_F(SdlInputSourceTest, TextArrivesForOneFrameAndACompositionStaysUntilCommitted) {
  Frame({Text("a"), Text("é")});
  EXPECT_EQ(w.In().TypedText(), "aé");
  EXPECT_EQ(w.In().Composition(), "");
  // An input method composing 中文: the composition shows across frames, typed text stays empty.
  Frame({Editing("zhong", 5)});
  EXPECT_EQ(w.In().TypedText(), "");
  EXPECT_EQ(w.In().Composition(), "zhong");
  EXPECT_EQ(w.In().CompositionCursor(), 5);
  // A frame without events clears typed text but not the composition, which stays until an editing
  // event changes it.
  Frame({});
  EXPECT_EQ(w.In().Composition(), "zhong");
  // The commit arrives as text, and the empty editing event ends the composition. Both fall into
  // one frame, so the text shows up just when the composition is gone.
  Frame({Editing("中文", 2), Text("中文"), Editing("", 0)});
  EXPECT_EQ(w.In().TypedText(), "中文");
  EXPECT_EQ(w.In().Composition(), "");
  Frame({});
  EXPECT_EQ(w.In().TypedText(), "");
}

TEST_F(SdlInputSourceTest, MouseEventsMadeFromTouchesAreDroppedUnlessAsked) {
  // The finger also arrives as touch events, so taking these as well would count one contact
  // twice.
  Frame({Motion(5, 5, 3, 3, SDL_TOUCH_MOUSEID), MouseButton(SDL_BUTTON_LEFT, true, 5, 5, SDL_TOUCH_MOUSEID)});
  EXPECT_EQ(w.In().PointerPosition(), Vector2(0, 0));
  EXPECT_EQ(w.ButtonState("Fire1"), "---");
  sdl.SetMouseFromTouch(true);
  Frame({MouseButton(SDL_BUTTON_LEFT, true, 5, 5, SDL_TOUCH_MOUSEID)});
  EXPECT_EQ(w.ButtonState("Fire1"), "HD-");
}

TEST_F(SdlInputSourceTest, WhileThePointerIsLockedThePositionStaysAtTheCentreAndMotionArrives) {
  Frame({Motion(100, 100, 0, 0)});
  w.world.Service<Cursor>().lockState = CursorLockMode::Locked;
  // While locked, the position reads as the centre of 800 x 600, but relative motion still counts:
  // 30 * 0.1 = 3.
  Frame({Motion(100, 100, 30, 0)});
  EXPECT_EQ(w.In().PointerPosition(), Vector2(400, 300));
  EXPECT_NEAR(w.In().Axis("Mouse X"), 3, 1e-5f);
  w.world.Service<Cursor>().lockState = CursorLockMode::None;
  Frame({});
  // The real position is kept during the lock and is back after it: 600 - 1 - 100 = 499.
  EXPECT_EQ(w.In().PointerPosition(), Vector2(100, 499));
}

TEST_F(SdlInputSourceTest, ControllerSticksAreUpPositiveAndButtonsFeedTheirNamedButtons) {
  // Up is negative in SDL, so the sign of y is turned. -32768 / 32767 lies slightly beyond -1, and
  // the exact comparison with 1 needs it clamped.
  Frame({PadAxis(1, SDL_CONTROLLER_AXIS_LEFTX, 32767), PadAxis(1, SDL_CONTROLLER_AXIS_LEFTY, -32768),
         PadButton(1, SDL_CONTROLLER_BUTTON_A, true)});
  EXPECT_EQ(w.In().Axis("Horizontal"), 1);
  EXPECT_EQ(w.In().Axis("Vertical"), 1);
  EXPECT_EQ(w.ButtonState("Jump"), "HD-");
  Frame({PadAxis(1, SDL_CONTROLLER_AXIS_LEFTY, 32767), PadButton(1, SDL_CONTROLLER_BUTTON_A, false)});
  EXPECT_EQ(w.In().Axis("Vertical"), -1);
  EXPECT_EQ(w.ButtonState("Jump"), "--U");
}

TEST_F(SdlInputSourceTest, TriggersPressAtHalfTravelAndReleaseAFewPercentLower) {
  // As parts of the full travel these are about 0.31, 0.61, 0.43, 0.37 and 0. At 0.43 the trigger
  // is below half but still held, and at 0.37 it lets go. The gap keeps a finger resting near half
  // travel from causing a series of presses. The axis value itself follows the travel without a
  // step.
  const struct {
    Sint16 value;
    const char* fire1;
  } steps[] = {{10000, "---"}, {20000, "HD-"}, {14000, "H--"}, {12000, "--U"}, {0, "---"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.value);
    Frame({PadAxis(1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, s.value)});
    EXPECT_EQ(w.ButtonState("Fire1"), s.fire1);
    EXPECT_NEAR(w.In().GamepadAxisValue(GamepadAxis::RightTrigger), s.value / 32767.0f, 1e-6f);
  }
}

TEST_F(SdlInputSourceTest, SeveralControllersActAsOne) {
  Frame({PadButton(1, SDL_CONTROLLER_BUTTON_A, true), PadAxis(1, SDL_CONTROLLER_AXIS_RIGHTX, 8000)});
  // The second A adds no new press, because the button is already held by controller 1. On the
  // axis the larger magnitude wins: 20000 against 8000.
  Frame({PadButton(2, SDL_CONTROLLER_BUTTON_A, true), PadAxis(2, SDL_CONTROLLER_AXIS_RIGHTX, -20000)});
  EXPECT_EQ(w.KeyState(KeyCode::GamepadA), "H--");
  EXPECT_NEAR(w.In().GamepadAxisValue(GamepadAxis::RightStickX), -20000 / 32767.0f, 1e-6f);
  // Values are kept per controller: A is still held by controller 2, and with its stick back at 0
  // the 8000 of controller 1 counts again.
  Frame({PadButton(1, SDL_CONTROLLER_BUTTON_A, false), PadAxis(2, SDL_CONTROLLER_AXIS_RIGHTX, 0)});
  EXPECT_EQ(w.KeyState(KeyCode::GamepadA), "H--");
  EXPECT_NEAR(w.In().GamepadAxisValue(GamepadAxis::RightStickX), 8000 / 32767.0f, 1e-6f);
  // Unplugging a controller lets go of what it held.
  Frame({PadRemoved(2), PadRemoved(1)});
  EXPECT_EQ(w.KeyState(KeyCode::GamepadA), "--U");
  EXPECT_EQ(w.In().GamepadAxisValue(GamepadAxis::RightStickX), 0);
}

TEST_F(SdlInputSourceTest, FingersBecomeTouchesInPixelsWithSmallIds) {
  // SDL's finger ids can be large, so touches get the smallest free id instead: 900 becomes 0 and
  // 901 becomes 1. The position is 0.25 * 800 = 200 and 600 - 0.25 * 600 = 450.
  Frame({FingerEvent(SDL_FINGERDOWN, 900, 0.25f, 0.25f), FingerEvent(SDL_FINGERDOWN, 901, 0.5f, 0.5f)});
  ASSERT_EQ(w.In().TouchesCount(), 2);
  EXPECT_EQ(w.In().TouchAt(0).fingerId, 0);
  EXPECT_EQ(w.In().TouchAt(0).position, Vector2(200, 450));
  EXPECT_EQ(w.In().TouchAt(0).phase, TouchPhase::Began);
  EXPECT_EQ(w.In().TouchAt(1).fingerId, 1);

  Frame({FingerEvent(SDL_FINGERMOTION, 900, 0.5f, 0.25f)});
  EXPECT_EQ(w.In().TouchAt(0).phase, TouchPhase::Moved);
  // The finger moved a quarter of the width, 0.25 * 800 = 200 pixels.
  EXPECT_EQ(w.In().TouchAt(0).deltaPosition, Vector2(200, 0));
  EXPECT_EQ(w.In().TouchAt(1).phase, TouchPhase::Stationary);

  // The first id is free again once its finger is lifted.
  Frame({FingerEvent(SDL_FINGERUP, 900, 0.5f, 0.25f)});
  // A lifted touch is still listed in the frame it ends and is gone in the next.
  EXPECT_EQ(w.In().TouchAt(0).phase, TouchPhase::Ended);
  Frame({FingerEvent(SDL_FINGERDOWN, 902, 0, 1)});
  ASSERT_EQ(w.In().TouchesCount(), 2);
  // The index into the touches is not the finger id: the new finger takes the free id 0 but is
  // listed after the older touch with id 1.
  EXPECT_EQ(w.In().TouchAt(0).fingerId, 1);
  EXPECT_EQ(w.In().TouchAt(1).fingerId, 0);
  // Fractions run up to 1 inclusive, so the bottom edge gives 600 - 600 = 0, without the extra 1
  // taken off mouse rows.
  EXPECT_EQ(w.In().TouchAt(1).position, Vector2(0, 0));
}

TEST_F(SdlInputSourceTest, RemovingTheSourceReleasesEverythingItHeld) {
  Frame({KeyEvent(SDL_SCANCODE_D, true), PadButton(1, SDL_CONTROLLER_BUTTON_A, true),
         PadAxis(1, SDL_CONTROLLER_AXIS_LEFTY, 32767), FingerEvent(SDL_FINGERDOWN, 5, 0.5f, 0.5f)});
  // The system took ownership of the source in AddSource, so sdl must not be used after this.
  w.system.RemoveSource(sdl);
  w.Step();
  EXPECT_EQ(w.KeyState(KeyCode::D), "--U");
  EXPECT_EQ(w.ButtonState("Jump"), "--U");
  EXPECT_EQ(w.In().GamepadAxisValue(GamepadAxis::LeftStickY), 0);
  ASSERT_EQ(w.In().TouchesCount(), 1);
  // The finger was not lifted, so the touch ends as Canceled and not as Ended.
  EXPECT_EQ(w.In().TouchAt(0).phase, TouchPhase::Canceled);
}

}  // namespace
}  // namespace corvel::test
