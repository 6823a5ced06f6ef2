// Several worlds in one process (a host and its clients) each have their own input, pointer
// lock and on-screen controls.

#include "InputTestWorld.h"
#include "engine/input/Cursor.h"
#include "engine/input/OnScreenControls.h"

namespace corvel::test {
namespace {

TEST(InputWorldsTest, EachWorldReadsOnlyItsOwnInput) {
  InputTestWorld host("host");
  InputTestWorld client("client");
  host.script.PressKey(1, KeyCode::Escape).MovePointerTo(1, {30, 40});
  client.script.PressKey(1, KeyCode::Tab).SetAxis(1, "Horizontal", -1);
  client.system.OnScreen().AddButton("Jump").Press();
  host.world.Service<Cursor>().lockState = CursorLockMode::Locked;
  host.Step();
  client.Step();

  {
    World::Scope scope(host.world);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Tab));
    EXPECT_FALSE(Input::GetButton("Jump"));
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
    EXPECT_EQ(Input::MousePosition(), Vector2(640, 360));  // locked: the centre
    EXPECT_NEAR(Input::GetAxis("Mouse X"), 3, 1e-5f);
  }
  {
    World::Scope scope(client.world);
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Tab));
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_EQ(Input::GetAxis("Horizontal"), -1);
    EXPECT_EQ(Input::MousePosition(), Vector2(0, 0));
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0);
  }

  // Stepping one world does not advance the other's frame.
  host.Step();
  World::Scope scope(client.world);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Tab));
  EXPECT_NE(&Input::Get(), &host.In());
}

}  // namespace
}  // namespace corvel::test
