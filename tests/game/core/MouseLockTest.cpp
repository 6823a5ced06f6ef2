// The pointer-lock switch: locking hides and captures the pointer, except while touch controls
// are in use; each world has its own switch and pointer.

#include "CoreFixture.h"

#include "engine/input/Cursor.h"
#include "game/core/MouseLock.h"

namespace corvel::test {
namespace {

class MouseLockTest : public CoreFixture {};

TEST_F(MouseLockTest, WritingAppliesThePointerStateUnlessTouchControlsAreActive) {
  const struct {
    bool touch;
    bool value;
    bool locked;
  } cases[] = {
      {false, true, true},
      {false, false, false},
      {true, true, false},
      {true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "touch " << c.touch << ", value " << c.value);
    // Start from the opposite state so that every write shows.
    MouseLock::SetIsMobileControl(false);
    MouseLock::SetMouseLocked(!c.locked);
    MouseLock::SetIsMobileControl(c.touch);
    MouseLock::SetMouseLocked(c.value);
    EXPECT_EQ(MouseLock::MouseLocked(), c.locked);
    EXPECT_EQ(Cursor::Get().visible, !c.locked);
    EXPECT_EQ(Cursor::Get().lockState, c.locked ? CursorLockMode::Locked : CursorLockMode::None);
  }
}

TEST_F(MouseLockTest, EachWorldHasItsOwnSwitch) {
  MouseLock::SetMouseLocked(true);
  World other("other");
  {
    World::Scope scope(other);
    EXPECT_FALSE(MouseLock::MouseLocked());
    EXPECT_TRUE(Cursor::Get().visible);
    MouseLock::SetIsMobileControl(true);
  }
  EXPECT_TRUE(MouseLock::MouseLocked());
  EXPECT_FALSE(MouseLock::IsMobileControl());
  EXPECT_EQ(Cursor::Get().lockState, CursorLockMode::Locked);
}

}  // namespace
}  // namespace corvel::test
