// A dead body freezes once its delay is over and its root part has come to rest: every body
// kinematic, every collider gone, the component itself gone.

#include "support/WorldFixture.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/RagdollReplace.h"

namespace corvel::test {
namespace {

class RagdollReplaceTest : public WorldFixture {
protected:
  RagdollReplaceTest() {
    RegisterPhysicsComponents(world.Registry());
    RegisterCharacterComponents(world.Registry());
  }

  // Depth-first the first body is Spine/Chest, though Legs is nearer the root.
  GameObject* MakeBody(const std::string& ragdollFields = "", bool withBodies = true) {
    const std::string body = withBodies ? R"({"type": "Rigidbody"}, )" : "";
    // Templates are cached by path: each variant gets its own.
    const std::string path = Str("templates/body", ++variants_, ".json");
    assets[path] = Str(R"({"name": "body", "components": [{"type": "RagdollReplace", "DisableDelay": 1)",
                                        ragdollFields, R"(}],
      "children": [{"name": "Spine", "children": [{"name": "Chest", "components": [)", body, R"({"type": "Collider"}]}]},
                   {"name": "Legs", "components": [)", body, R"({"type": "Collider"}]}]})");
    GameObject* go = world.Instantiate(*world.LoadTemplate(path));
    EXPECT_NE(go, nullptr);
    return go;
  }
  static Rigidbody* BodyOf(GameObject* root, std::string_view part) {
    return root->transform().Find(part)->gameObject().GetComponent<Rigidbody>();
  }
  static bool Frozen(GameObject* root) {
    if (root->GetComponent<RagdollReplace>()) return false;
    if (!root->GetComponentsInChildren<Collider>(true).empty()) return false;
    for (Rigidbody* b : root->GetComponentsInChildren<Rigidbody>(true))
      if (!b->isKinematic) return false;
    return true;
  }
  // Steps to just before and to just after the one-second delay.
  void ToJustBeforeTheDelay() { Frames(57); }
  void PastTheDelay() { Frames(6); }

private:
  int variants_ = 0;
};

TEST_F(RagdollReplaceTest, FreezesAfterTheDelayOnlyOnceTheRootPartIsAtRest) {
  struct Case {
    const char* name;
    std::string fields;
    bool withBodies;
    float chestSpeed;
    float legsSpeed;
    bool frozenAfterDelay;
  } cases[] = {
      {"root part at rest", "", true, 0.05f, 0.05f, true},
      {"root part still moving: the first body depth-first decides", "", true, 1.0f, 0.0f, false},
      {"a root part set by the designer decides", R"(, "RootRagdoll": {"ref": "Legs"})", true, 1.0f, 0.0f, true},
      {"no body at all", "", false, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* go = MakeBody(c.fields, c.withBodies);
    if (c.withBodies) {
      BodyOf(go, "Spine/Chest")->velocity = {0, 0, c.chestSpeed};
      BodyOf(go, "Legs")->velocity = {c.legsSpeed, 0, 0};
    }
    ToJustBeforeTheDelay();
    EXPECT_FALSE(Frozen(go)) << "not before the delay";
    PastTheDelay();
    EXPECT_EQ(Frozen(go), c.frozenAfterDelay);
    world.Destroy(go);
    Frames(1);
  }
}

TEST_F(RagdollReplaceTest, AMovingBodyFreezesWhenItComesToRest) {
  GameObject* go = MakeBody();
  Rigidbody* chest = BodyOf(go, "Spine/Chest");
  chest->velocity = {0, -3, 0};
  Frames(120);
  EXPECT_FALSE(Frozen(go));
  chest->velocity = {0, -0.09f, 0};
  Frames(1);
  EXPECT_TRUE(Frozen(go));
}

}  // namespace
}  // namespace corvel::test
