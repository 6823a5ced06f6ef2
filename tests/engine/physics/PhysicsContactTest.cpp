// Contact and trigger messages: enter, stay and exit to both sides, with what the other side is.

#include "tests/engine/physics/PhysicsFixture.h"

#include "engine/core/Log.h"
#include "engine/physics/Collision.h"

namespace corvel::test {
namespace {

// Journals every contact and trigger message its object receives.
class ContactRecorder : public Component {
public:
  static void Messages(MessageTable& t) {
    t.On("OnCollisionEnter", &ContactRecorder::OnCollisionEnter);
    t.On("OnCollisionStay", &ContactRecorder::OnCollisionStay);
    t.On("OnCollisionExit", &ContactRecorder::OnCollisionExit);
    t.On("OnTriggerEnter", &ContactRecorder::OnTriggerEnter);
    t.On("OnTriggerStay", &ContactRecorder::OnTriggerStay);
    t.On("OnTriggerExit", &ContactRecorder::OnTriggerExit);
  }
  // Copies the whole Collision so that a test can inspect contacts and velocity after the message
  // has returned; a later enter overwrites it.
  void OnCollisionEnter(const Collision& c) {
    Record("CollisionEnter", c.collider);
    lastEnter = c;
  }
  // Stays are counted, not journaled, so a test can compare the journal exactly without depending
  // on how many steps a pair touches.
  void OnCollisionStay(const Collision& c) { ++stays, (void)c; }
  void OnCollisionExit(const Collision& c) { Record("CollisionExit", c.collider); }
  void OnTriggerEnter(Collider* other) { Record("TriggerEnter", other); }
  void OnTriggerStay(Collider*) { ++stays; }
  void OnTriggerExit(Collider* other) { Record("TriggerExit", other); }

  // Collision and trigger stays share this counter: a step spent touching one collider and
  // overlapping one trigger adds 2.
  int stays = 0;
  Collision lastEnter;

private:
  // A line reads receiver, message, other side, as in "ground CollisionEnter box"; a missing other
  // side is written as "null".
  void Record(const char* what, Collider* other) {
    world().Service<Journal>().Add(Str(gameObject().Name(), " ", what, " ", other ? other->gameObject().Name() : "null"));
  }
};

class PhysicsContactTest : public PhysicsFixture {
protected:
  PhysicsContactTest() { world.Registry().Register<ContactRecorder>(); }
  // Refers to the live journal, so it also shows lines added after the call.
  const std::vector<std::string>& Lines() { return world.Service<Journal>().lines; }
  ContactRecorder* Record(Component* c) { return c->gameObject().AddComponent<ContactRecorder>(); }
};

TEST_F(PhysicsContactTest, ALandingBoxEntersStaysAndExitsOnBothSides) {
  BoxCollider* ground = Ground();
  Rigidbody* box = FallingBox("box", {0, 1.5f, 0});
  ContactRecorder* onGround = Record(ground);
  ContactRecorder* onBox = Record(box);
  Steps(40);
  // The whole vector is compared, so a repeated enter, an early exit or the box hearing before the
  // ground would fail too.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ground CollisionEnter box", "box CollisionEnter ground"}));
  EXPECT_GT(onBox->stays, 5);
  EXPECT_EQ(onBox->stays, onGround->stays);

  // What the box learnt when it landed.
  const Collision& hit = onBox->lastEnter;
  EXPECT_EQ(hit.collider, ground);
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(hit.gameObject, &ground->gameObject());
  ASSERT_FALSE(hit.contacts.empty());
  // Each side receives normals pointing towards itself: up for the box here, down for the ground
  // below. The relative velocity changes sign in the same way.
  for (const ContactPoint& p : hit.contacts) {
    EXPECT_GT(p.normal.y, 0.99f) << "towards the box";
    EXPECT_NEAR(p.point.y, 0, 0.05f);
  }
  EXPECT_LT(hit.relativeVelocity.y, -3) << "falling onto the ground";
  EXPECT_GT(onGround->lastEnter.relativeVelocity.y, 3) << "as the ground sees it";
  EXPECT_LT(onGround->lastEnter.contacts.front().normal.y, -0.99f) << "towards the ground";

  // Drops the enter lines, leaving just the exits to compare.
  world.Service<Journal>().lines.clear();
  box->velocity = {0, 8, 0};
  Steps(5);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ground CollisionExit box", "box CollisionExit ground"}));
}

// Pairs are followed whether or not anyone listens, so a listener that comes late hears the pair
// stay, not enter, and hears it end.
TEST_F(PhysicsContactTest, AListenerAddedWhileAPairTouchesHearsItStayAndThenExit) {
  BoxCollider* ground = Ground();
  Rigidbody* box = FallingBox("box", {0, 1.5f, 0});
  // The zone spans y = 0 to 1, so the box rests on the ground and inside the trigger at once,
  // giving two pairs to follow.
  BoxCollider* zone = Box("zone", {0, 0.5f, 0}, {3, 1, 3});
  zone->isTrigger = true;
  Steps(40);
  ContactRecorder* onBox = Record(box);
  Steps(3);
  EXPECT_TRUE(Lines().empty()) << "no enter for a pair that began before";
  EXPECT_EQ(onBox->stays, 6) << "three steps, staying on the ground and in the zone";
  Record(ground);
  box->velocity = {0, 8, 0};
  // Ten steps are 0.2 s: 8 m/s upwards less gravity lifts the box about 1.4 m, past the zone's top
  // at y = 1. It leaves the ground first and the zone later, hence the order below. The zone has
  // no recorder, so its own side is absent.
  Steps(10);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ground CollisionExit box", "box CollisionExit ground",
                                               "box TriggerExit zone"}));
}

TEST_F(PhysicsContactTest, TriggersReportOverlapsWithoutStoppingAnything) {
  Ground();
  BoxCollider* zone = Box("zone", {0, 2, 0}, {2, 1, 2});
  zone->isTrigger = true;
  Record(zone);
  Rigidbody* box = FallingBox("box", {0, 4, 0}, {0.5f, 0.5f, 0.5f});
  ContactRecorder* onBox = Record(box);
  // The box's bottom starts at 3.75 and the zone spans 1.5 to 2.5. At rest the box's top is at
  // 0.5, clear of the zone, so the exit has happened by then.
  Steps(100);
  EXPECT_NEAR(box->transform().Position().y, 0.25f, 0.05f) << "fell through the trigger onto the ground";
  const std::vector<std::string> expected{"zone TriggerEnter box", "box TriggerEnter zone", "zone TriggerExit box",
                                          "box TriggerExit zone"};
  std::vector<std::string> triggers;
  // The box also journals its landing on the ground; only the trigger lines matter here.
  for (const std::string& l : Lines())
    if (l.find("Trigger") != std::string::npos) triggers.push_back(l);
  EXPECT_EQ(triggers, expected);
  EXPECT_GT(onBox->stays, 0);
}

TEST_F(PhysicsContactTest, ATriggerNoticesAKinematicBodyMovedByCode) {
  BoxCollider* zone = Box("zone", {0, 0, 0}, {2, 2, 2});
  zone->isTrigger = true;
  Record(zone);
  Rigidbody* mover = FallingBox("mover", {5, 0, 0});
  mover->isKinematic = true;
  Steps(2);
  // The zone reaches from -1 to 1, so this puts the mover inside and the next position puts it
  // well outside. Steps run between the moves because messages come from steps; without them the
  // overlap would go unnoticed.
  mover->transform().SetPosition({0, 0, 0});
  Steps(2);
  mover->transform().SetPosition({-5, 0, 0});
  Steps(2);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"zone TriggerEnter mover", "zone TriggerExit mover"}));
}

TEST_F(PhysicsContactTest, DisablingOneSideEndsTheContactForTheOther) {
  BoxCollider* ground = Ground();
  Record(ground);
  Rigidbody* box = FallingBox("box", {0, 0.6f, 0});
  Steps(10);
  // Switched off while still touching: the ground must get its exit although the box has not moved
  // away.
  box->GetComponent<BoxCollider>()->SetEnabled(false);
  Steps(2);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ground CollisionEnter box", "ground CollisionExit box"}));
}

TEST_F(PhysicsContactTest, ContactsWithinOneBodyNameTheChildColliderAndReachTheBody) {
  BoxCollider* ground = Ground();
  Rigidbody* body = FallingBox("body", {0, 3, 0}, {0.2f, 0.2f, 0.2f});
  GameObject* foot = world.CreateGameObject("foot", &body->transform());
  foot->transform().SetLocalPosition({0, -1, 0});
  // The sphere's lowest point is 1.3 m below the body's origin, the body's own box reaches only
  // 0.1 m, so the foot lands first.
  foot->AddComponent<SphereCollider>()->radius = 0.3f;
  Record(body);
  Record(ground);
  Steps(60);
  ASSERT_FALSE(Lines().empty());
  // Only the first line is fixed, as the body's own box may touch the ground later.
  EXPECT_EQ(Lines().front(), "ground CollisionEnter foot") << "the collider that touched";
  EXPECT_TRUE(world.Service<Journal>().Has("body CollisionEnter ground")) << "the body's object hears of it";
}

TEST_F(PhysicsContactTest, ATriggerOnABodyRidesAlongAndNoticesStaticCollidersItPasses) {
  Rigidbody* body = FallingBox("body", {0, 5, 0}, {0.2f, 0.2f, 0.2f});
  GameObject* sensor = world.CreateGameObject("sensor", &body->transform());
  auto* zone = sensor->AddComponent<SphereCollider>();
  zone->isTrigger = true;
  zone->radius = 2;
  Record(zone);
  Box("post", {1.5f, -5, 0}, {0.2f, 0.2f, 0.2f});
  // The post's near side is 1.4 m from the path, so a 2 m sphere overlaps it from roughly 1.5 m
  // above to 1.5 m below. Eighty steps drop the body over 12 m, from y = 5 to below -7, beyond
  // that range around y = -5.
  Steps(80);  // falls past the post, 1.5 m beside its path
  // The body's own box sits inside the sensor throughout, yet no line names it: colliders of one
  // body don't report each other.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"sensor TriggerEnter post", "sensor TriggerExit post"}));
  RaycastHit hit;
  // Coming from x = 5, the ray meets the sphere at x = 2, before the body's small box, so the hit
  // shows that the trigger has followed the fall.
  ASSERT_TRUE(physics.Raycast({5, body->transform().Position().y, 0}, {-1, 0, 0}, hit));
  EXPECT_EQ(hit.collider, zone) << "the trigger is where its body is";
}

}  // namespace
}  // namespace corvel::test
