// The camera's conventions: left-handed view space with +z ahead, a projection that maps near to
// -1 and far to +1 with right and up staying right and up, and which camera is the main one.

#include "support/WorldFixture.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"

namespace corvel::test {
namespace {

class CameraTest : public WorldFixture {
protected:
  CameraTest() { RegisterRenderComponents(world.Registry()); }

  Camera* Add(const char* name, const Vector3& at, const Vector3& euler, float depth = 0) {
    GameObject* go = world.CreateGameObject(name);
    go->transform().SetPositionAndRotation(at, Quaternion::Euler(euler));
    auto* camera = go->AddComponent<Camera>();
    camera->depth = depth;
    return camera;
  }
};

TEST_F(CameraTest, ViewSpaceIsTheCamerasOwnWithZAhead) {
  struct Case {
    Vector3 euler;
    Vector3 world;  // seen from a camera at (1, 2, 3)
    Vector3 view;
  };
  const Case cases[] = {
      {{0, 0, 0}, {1, 2, 13}, {0, 0, 10}},
      {{0, 0, 0}, {4, 2, 3}, {3, 0, 0}},     // to the right
      {{0, 90, 0}, {11, 2, 3}, {0, 0, 10}},  // yawed towards +x
      {{0, 90, 0}, {1, 2, -2}, {5, 0, 0}},   // -z is then on the right
      {{90, 0, 0}, {1, -8, 3}, {0, 0, 10}},  // a positive pitch looks down
  };
  for (const Case& c : cases) {
    Camera* camera = Add("camera", {1, 2, 3}, c.euler);
    const Vector3 view = camera->WorldToCameraMatrix().MultiplyPoint3x4(c.world);
    EXPECT_NEAR(Vector3::Distance(view, c.view), 0, 1e-4f) << c.euler.x << "," << c.euler.y << ": " << view.x << ","
                                                           << view.y << "," << view.z;
    world.Destroy(&camera->gameObject());
    Frames(1);
  }
}

TEST_F(CameraTest, TheProjectionKeepsRightAndUpAndMapsTheClipPlanesToTheDepthRange) {
  Camera* camera = Add("camera", {}, {});
  camera->fieldOfView = 60;
  camera->nearClipPlane = 0.5f;
  camera->farClipPlane = 200;
  const float aspect = 16.0f / 9.0f;
  const Matrix4x4 p = camera->ProjectionMatrix(aspect);
  const float t = std::tan(30 * Mathf::Deg2Rad);
  struct Case {
    Vector3 view;
    Vector3 ndc;
  };
  const Case cases[] = {
      {{0, 0, 0.5f}, {0, 0, -1}},
      {{0, 0, 200}, {0, 0, 1}},
      {{0, 10 * t, 10}, {0, 1, 0}},            // the top edge of the field of view
      {{-10 * t * aspect, 0, 10}, {-1, 0, 0}},  // the left edge
      {{2 * t * aspect, -2 * t, 4}, {0.5f, -0.5f, 0}},
  };
  for (const Case& c : cases) {
    const Vector3 ndc = p.MultiplyPoint(c.view);
    EXPECT_NEAR(ndc.x, c.ndc.x, 1e-4f) << c.view.z;
    EXPECT_NEAR(ndc.y, c.ndc.y, 1e-4f) << c.view.z;
    if (c.ndc.z != 0) {
      EXPECT_NEAR(ndc.z, c.ndc.z, 1e-4f) << c.view.z;
    }
  }
  // Depth grows with distance.
  EXPECT_LT(p.MultiplyPoint({0, 0, 5}).z, p.MultiplyPoint({0, 0, 6}).z);
}

TEST_F(CameraTest, TheMainCameraIsTheTaggedOneElseTheOneDrawnLast) {
  Camera* low = Add("low", {}, {}, -1);
  Camera* high = Add("high", {}, {}, 3);
  Camera* mid = Add("mid", {}, {}, 1);
  EXPECT_EQ(Camera::AllDrawing(), (std::vector<Camera*>{low, mid, high}));
  EXPECT_EQ(Camera::Main(), high);
  mid->gameObject().SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(), mid);
  mid->SetEnabled(false);
  high->gameObject().SetActive(false);
  EXPECT_EQ(Camera::AllDrawing(), (std::vector<Camera*>{low}));
  EXPECT_EQ(Camera::Main(), low);

  // Equal depths draw in the order the cameras were made, whenever they were switched back on;
  // of two tagged ones the first to draw is the main camera.
  Camera* late = Add("late", {}, {}, 1);
  high->gameObject().SetActive(true);
  high->depth = 1;
  mid->SetEnabled(true);
  EXPECT_EQ(Camera::AllDrawing(), (std::vector<Camera*>{low, high, mid, late}));
  EXPECT_EQ(Camera::Main(), mid);
  late->gameObject().SetTag("MainCamera");
  late->depth = 0;
  EXPECT_EQ(Camera::Main(), late);
  mid->gameObject().SetTag("Untagged");
  late->gameObject().SetTag("Untagged");
  EXPECT_EQ(Camera::Main(), mid) << "the last of the deepest";
}

TEST_F(CameraTest, ScenesNameTheClearFlags) {
  assets["scenes/view.json"] = R"({"objects": [
    {"name": "Overlay", "components": [{"type": "Camera", "clearFlags": "Depth", "depth": 2}]},
    {"name": "Odd", "components": [{"type": "Camera", "clearFlags": "Sometimes"}]}]})";
  ASSERT_TRUE(world.Scenes().LoadScene("view"));
  EXPECT_EQ(world.Find("Overlay")->GetComponent<Camera>()->clearFlags, CameraClearFlags::Depth);
  EXPECT_EQ(world.Find("Odd")->GetComponent<Camera>()->clearFlags, CameraClearFlags::Sky) << "unknown: the default stays";
  EXPECT_EQ(CountLogs("unknown clear flags 'Sometimes'", LogLevel::Warning), 1);
}

}  // namespace
}  // namespace corvel::test
