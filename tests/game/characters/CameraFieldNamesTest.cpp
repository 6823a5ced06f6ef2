// Templates set the cameras' fields by the names the designers use; a misspelt name would leave
// the code's default in every copy. Also the survivor template's camera rig as shipped.

#include "support/WorldFixture.h"

#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/GameComponents.h"
#include "game/characters/CameraSwing.h"
#include "game/characters/FPSCamera.h"
#include "game/characters/FPSController.h"
#include "game/characters/FPSFlyCamera.h"
#include "game/characters/HumanCharacter.h"
#include "game/characters/MouseLooking.h"
#include "game/characters/OrbitCamera.h"
#include "game/characters/PlayerView.h"
#include "game/characters/SpectreCamera.h"
#include "game/match/PlayerManager.h"

namespace corvel::test {
namespace {

// Templates are loaded into a bare world and their components read back, to prove that names and
// references in the JSON end up in the right C++ fields. The first test writes its own templates
// as text and gives the cameras' fields set values; the second loads the shipped survivor and also
// instantiates it, so that waking is covered too. Both combine two kinds of check: no warning may
// be logged, and the fields must hold what is expected. The fixture's world and log are shared by
// the steps of a test, so a warning from an earlier step still counts in a later one.
class CameraFieldNamesTest : public WorldFixture {
protected:
  // The component types have to be registered before the first template is loaded, because the
  // JSON names them only by their type strings.
  CameraFieldNamesTest() { RegisterGameComponents(world.Registry()); }
};

TEST_F(CameraFieldNamesTest, EveryCameraField) {
  assets["templates/free.json"] = R"({"name": "free", "components": [{"type": "OrbitCamera",
    "Target": {"ref": ""}, "distance": 6, "xSpeed": 100, "ySpeed": 90, "yMinLimit": -10, "yMaxLimit": 70,
    "distanceMin": 1, "distanceMax": 20, "x": 3, "y": 4}]})";
  // FreeCamera and freeCamera are two different fields, one filled from another template and one
  // from a child of this object, so names must be matched with regard to case. The children Arm,
  // Leg, Orbit and Rig exist to give the references something to point at.
  assets["templates/player.json"] = R"({"name": "player", "components": [
    {"type": "HumanCharacter", "SpectreOnDead": false},
    {"type": "PlayerView", "FPSCamera": {"ref": "Rig"}, "FreeCamera": {"template": "templates/free.json"},
     "PlayerObjects": [{"ref": "Arm"}, {"ref": "Leg"}], "freeCamera": {"ref": "Orbit"}, "OrbitDistance": 12,
     "View": 2, "character": {"ref": ""}}],
    "children": [{"name": "Arm"}, {"name": "Leg"}, {"name": "Orbit", "components": [{"type": "OrbitCamera"}]},
      {"name": "Rig", "components": [{"type": "FPSCamera", "ThirdViewOffset": [2, 0.5, -3],
        "FreeViewOffset": [0, 1, -8], "ThirdViewZoomMult": 1.5, "ThirdViewInvert": -1, "MainCamera": {"ref": "Rig/Cam"},
        "FPSItemView": {"ref": "Rig/Item"}, "RayPointer": {"ref": "Rig/Ray"}, "HorizonSway": 0.3, "VerticalSway": 0.2,
        "aimOffset": [0, 0, 0.1], "IsThirdView": true, "IsFreeView": true, "zooming": true, "hideWhenScoping": true,
        "swayOffset": [0.1, 0.2, 0.3], "positionTmpOffset": [0.2, -0.2, 0.4], "rootDirTmp": [0, 0, 1],
        "fpsDirTmp": [1, 0, 0], "rootDirHDot": 0.05, "rootDirVDot": 0.06, "isThirdViewTmp": true}],
       "children": [{"name": "Cam", "components": [{"type": "Camera"}]}, {"name": "Item"}, {"name": "Ray"}]}]})";
  // Everything sits on a single object, including the AudioListener and the PlayerManager, so that
  // references between these components can be resolved within one template.
  assets["templates/spectre.json"] = R"({"name": "spectre", "components": [
    {"type": "SpectreCamera", "LookAtPosition": [1, 2, 3], "PositionOffset": [0, 3, 4], "LookAtObject": {"ref": ""},
     "useragdoll": true, "lookAtSomething": true, "audioList": {"ref": ""}}, {"type": "AudioListener"},
    {"type": "FPSFlyCamera", "Speed": 20, "sensitivityX": 5, "sensitivityY": 6, "minimumX": -90, "maximumX": 90,
     "minimumY": -30, "maximumY": 30, "rotationX": 7, "rotationY": 8, "speedmult": 2},
    {"type": "CameraSwing", "Speed": [0, 0.02, 0.01]},
    {"type": "MouseLooking", "sensitivityX": 5, "sensitivityY": 6, "minimumX": -90, "maximumX": 90,
     "minimumY": -30, "maximumY": 30, "delayMouse": 4, "noiseX": 0.2, "noiseY": 0.3, "Noise": true, "rotationX": 1,
     "rotationY": 2, "rotationXtemp": 3, "rotationYtemp": 4, "originalRotation": [0, 0, 0, 1], "noisedeltaX": 0.5,
     "noisedeltaY": 0.6, "stunY": 7, "breathHolderValtarget": 0.5, "breathHolderVal": 0.25},
    {"type": "PlayerManager", "Spectre": {"ref": ""}}]})";
  // All three texts are in place before the first load, because the player's template itself
  // refers to the free camera's.
  GameObject* player = world.LoadTemplate("templates/player.json");
  GameObject* free = world.LoadTemplate("templates/free.json");
  GameObject* spectreObject = world.LoadTemplate("templates/spectre.json");
  // The components are dereferenced from here on, so a template that failed to load has to stop
  // the test.
  ASSERT_TRUE(player && free && spectreObject);
  // This catches a name that no field answers to. It cannot tell whether a value went to the wrong
  // field, which is what the comparisons below are for.
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 0) << "every name is known";

  const OrbitCamera& o = *free->GetComponent<OrbitCamera>();
  EXPECT_EQ(o.Target.Get(), free);
  // The numbers are compared as one list, in the same order on both sides; a new field must be
  // added at the same place in each. Nearly all the limits and speeds differ, so two swapped
  // fields show up.
  EXPECT_EQ((std::vector<float>{o.distance, o.xSpeed, o.ySpeed, o.yMinLimit, o.yMaxLimit, o.distanceMin,
                                o.distanceMax, o.x, o.y}),
            (std::vector<float>{6, 100, 90, -10, 70, 1, 20, 3, 4}));

  EXPECT_FALSE(player->GetComponent<HumanCharacter>()->SpectreOnDead);
  const PlayerView& v = *player->GetComponent<PlayerView>();
  Transform& root = player->transform();
  const FPSCamera& f = *root.Find("Rig")->gameObject().GetComponent<FPSCamera>();
  EXPECT_EQ(v.FPSCamera.Get(), &f);
  // The player's template and the separate load of free.json must give the very same component: a
  // template is loaded once and shared, not built anew for each reference.
  EXPECT_EQ(v.FreeCamera.Get(), &o);
  ASSERT_EQ(v.PlayerObjects.size(), 2u);
  // Checking the second entry together with the size shows that the list keeps the order of the
  // JSON.
  EXPECT_EQ(v.PlayerObjects[1].Get(), &root.Find("Leg")->gameObject());
  // The reference names an object, and the type of the field decides which component on it is
  // taken.
  EXPECT_EQ(v.freeCamera.Get(), root.Find("Orbit")->gameObject().GetComponent<OrbitCamera>());
  EXPECT_EQ(v.OrbitDistance, 12);
  // The JSON holds the plain number 2, so changing the order of the enum's values would change
  // what existing templates mean.
  EXPECT_EQ(v.View, PlayerViewType::FreeView);
  EXPECT_EQ(v.character.Get(), player->GetComponent<HumanCharacter>());

  EXPECT_EQ(f.ThirdViewOffset, Vector3(2, 0.5f, -3));
  EXPECT_EQ(f.FreeViewOffset, Vector3(0, 1, -8));
  EXPECT_EQ(f.ThirdViewZoomMult, 1.5f);
  EXPECT_EQ(f.ThirdViewInvert, -1);
  EXPECT_EQ(f.MainCamera.Get(), root.Find("Rig/Cam")->gameObject().GetComponent<Camera>());
  // These two fields hold a Transform, so the path gives the child's own transform. The slash
  // leads from the root through Rig to the child.
  EXPECT_EQ(f.FPSItemView.Get(), root.Find("Rig/Item"));
  EXPECT_EQ(f.RayPointer.Get(), root.Find("Rig/Ray"));
  // The comparison is exact although a float cannot hold 0.3 precisely. It works because the
  // loaded value and the literal 0.3f round to the same nearest float.
  EXPECT_EQ((std::vector<float>{f.HorizonSway, f.VerticalSway, f.rootDirHDot, f.rootDirVDot}),
            (std::vector<float>{0.3f, 0.2f, 0.05f, 0.06f}));
  EXPECT_EQ((std::vector<Vector3>{f.aimOffset, f.swayOffset, f.positionTmpOffset, f.rootDirTmp, f.fpsDirTmp}),
            (std::vector<Vector3>{{0, 0, 0.1f}, {0.1f, 0.2f, 0.3f}, {0.2f, -0.2f, 0.4f}, {0, 0, 1}, {1, 0, 0}}));
  // Both view flags can be on together, and passing state such as zooming can be compared, because
  // no frame runs in this test that could change them.
  EXPECT_TRUE(f.IsThirdView && f.IsFreeView && f.zooming && f.hideWhenScoping && f.isThirdViewTmp);

  const SpectreCamera& s = *spectreObject->GetComponent<SpectreCamera>();
  EXPECT_EQ(s.LookAtPosition, Vector3(1, 2, 3));
  EXPECT_EQ(s.PositionOffset, Vector3(0, 3, 4));
  EXPECT_EQ(s.LookAtObject.Get(), spectreObject);
  EXPECT_TRUE(s.useragdoll && s.lookAtSomething);
  EXPECT_EQ(s.audioList.Get(), spectreObject->GetComponent<AudioListener>());
  // The manager's field must point at the component on this same object, not at a copy of it.
  EXPECT_EQ(spectreObject->GetComponent<PlayerManager>()->Spectre.Get(), &s);

  const FPSFlyCamera& fly = *spectreObject->GetComponent<FPSFlyCamera>();
  EXPECT_EQ((std::vector<float>{fly.Speed, fly.sensitivityX, fly.sensitivityY, fly.minimumX, fly.maximumX,
                                fly.minimumY, fly.maximumY, fly.rotationX, fly.rotationY, fly.speedmult}),
            (std::vector<float>{20, 5, 6, -90, 90, -30, 30, 7, 8, 2}));
  EXPECT_EQ(spectreObject->GetComponent<CameraSwing>()->Speed, Vector3(0, 0.02f, 0.01f));

  const MouseLooking& m = *spectreObject->GetComponent<MouseLooking>();
  // Eighteen numbers are compared here and Noise just below. originalRotation appears only in the
  // JSON, so it is covered by the warning count alone.
  EXPECT_EQ((std::vector<float>{m.sensitivityX, m.sensitivityY, m.minimumX, m.maximumX, m.minimumY, m.maximumY,
                                m.delayMouse, m.noiseX, m.noiseY, m.rotationX, m.rotationY, m.rotationXtemp,
                                m.rotationYtemp, m.noisedeltaX, m.noisedeltaY, m.stunY, m.breathHolderValtarget,
                                m.breathHolderVal}),
            (std::vector<float>{5, 6, -90, 90, -30, 30, 4, 0.2f, 0.3f, 1, 2, 3, 4, 0.5f, 0.6f, 7, 0.5f, 0.25f}));
  EXPECT_TRUE(m.Noise);
}

TEST_F(CameraFieldNamesTest, TheSurvivorCarriesItsRigAndFindsItWhenItWakes) {
  // From here on templates come from the shipped assets and not from texts written by the test.
  UseSourceAssets();
  GameObject* prototype = world.LoadTemplate("templates/characters/Survivor.json");
  ASSERT_NE(prototype, nullptr);
  // Warnings are counted once before the survivor is instantiated and again at the end, which
  // separates faults in the template from those that arise when the copy wakes.
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 0);
  GameObject* survivor = world.Instantiate(*prototype);
  ASSERT_NE(survivor, nullptr);

  Transform& root = survivor->transform();
  Transform* rig = root.Find("FPSCamera");
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->LocalPosition(), Vector3(0, 1.5f, 0));
  const FPSCamera* camera = rig->gameObject().GetComponent<FPSCamera>();
  ASSERT_NE(camera, nullptr);
  ASSERT_TRUE(camera->MainCamera);
  // The expected transform is looked up in the instance's own rig. A reference still pointing at
  // the prototype's camera would fail here, even though the names are the same.
  EXPECT_EQ(&camera->MainCamera->transform(), rig->Find("MainCamera"));
  EXPECT_TRUE(camera->MainCamera->CompareTag("MainCamera"));
  EXPECT_EQ(camera->FPSItemView.Get(), rig->Find("ItemView"));
  EXPECT_EQ(camera->RayPointer.Get(), rig->Find("RayPointer"));

  const PlayerView* view = survivor->GetComponent<PlayerView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->FPSCamera.Get(), camera);
  // The field is compared with a lookup by the base type CharacterSystem, which finds the
  // survivor's character whatever its derived class is.
  EXPECT_EQ(view->character.Get(), survivor->GetComponent<CharacterSystem>());
  ASSERT_TRUE(view->FreeCamera);
  // The free camera is more than an orbit script: its object must carry a Camera as well, or there
  // would be nothing to render the view with.
  EXPECT_NE(view->FreeCamera->gameObject().GetComponent<Camera>(), nullptr);
  // The controller has to find the view on the same survivor, which closes the chain from
  // controller to view to camera rig.
  EXPECT_EQ(survivor->GetComponent<FPSController>()->PlayerView.Get(), view);
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 0);
}

}  // namespace
}  // namespace corvel::test
