// The images a first-person weapon asks the HUD for: crosshair or scope by the controller's aim,
// the hit marker for a short while after a hit.

#include "ItemWorld.h"

#include "game/characters/FPSController.h"
#include "game/items/Crosshair.h"

namespace corvel::test {
namespace {

// A controller on the root and a crosshair on a child are built from an inline template, then
// driven by setting their fields directly.
TEST(CrosshairTest, TheScopeReplacesTheCrosshairWhileAimingAndTheHitMarkerFades) {
  ItemSession s;
  s.net.assets["templates/test/aimer.json"] = R"({"name": "Aimer", "components": [{"type": "FPSController"}],
    "children": [{"name": "Gun", "components": [{"type": "Crosshair", "CrosshairImg": "dot", "CrosshairHit": "hit"}]}]})";
  s.Start(0);
  World& w = *s.net.Host().world;
  World::Scope scope(w);
  GameObject* aimer = w.Instantiate(*w.LoadTemplate("templates/test/aimer.json"), {}, Quaternion::Identity());
  // Gives the crosshair a frame in which to find its controller before the link is checked.
  s.net.Frames(1);
  auto* controller = aimer->GetComponent<FPSController>();
  auto* crosshair = aimer->GetComponentInChildren<Crosshair>();
  ASSERT_EQ(crosshair->fpsController.Get(), controller) << "found on the root";
  // The scope needs both an image and an aiming controller; with either missing the crosshair
  // stays.
  struct Case {
    const char* zoomImage;
    bool zooming;
    const char* crosshairShown;
    const char* scopeShown;
  } cases[] = {{"", false, "dot", ""}, {"", true, "dot", ""}, {"scope", false, "dot", ""}, {"scope", true, "", "scope"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Str(c.zoomImage, c.zooming));
    // No frame runs between these assignments and the checks, so the shown images must follow the
    // fields at once.
    crosshair->CrosshairZoomImg = c.zoomImage;
    controller->zooming = c.zooming;
    EXPECT_EQ(crosshair->CrosshairShown(), c.crosshairShown);
    EXPECT_EQ(crosshair->ScopeShown(), c.scopeShown);
  }
  EXPECT_EQ(crosshair->HitMarkerShown(), "");
  crosshair->Hit();
  // Six frames must still lie within the marker's time, and the eighteen reached below must lie
  // past it.
  s.net.Frames(6);
  EXPECT_EQ(crosshair->HitMarkerShown(), "hit");
  s.net.Frames(12);
  EXPECT_EQ(crosshair->HitMarkerShown(), "") << "gone after its 0.2 s";
}

}  // namespace
}  // namespace corvel::test
