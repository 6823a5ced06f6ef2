// The transform hierarchy: world and local values, re-parenting with and without keeping the
// world position, sibling order and lookups by name, index and path.

#include "support/WorldFixture.h"

namespace corvel::test {
namespace {

constexpr float kEps = 1e-4f;

// Compares each component within kEps, because rotations leave small rounding errors that exact
// equality would reject.
void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, kEps);
  EXPECT_NEAR(a.y, b.y, kEps);
  EXPECT_NEAR(a.z, b.z, kEps);
}

using TransformTest = WorldFixture;

TEST_F(TransformTest, WorldValuesComeFromTheParentChain) {
  Transform& parent = world.CreateGameObject("parent")->transform();
  Transform& child = world.CreateGameObject("child", &parent)->transform();
  parent.SetPosition({10, 0, 0});
  parent.SetRotation(Quaternion::Euler(0, 90, 0));
  parent.SetLocalScale({2, 2, 2});
  child.SetLocalPosition({0, 0, 1});
  // Forward of a parent turned 90° right is +x; two units because of the scale.
  ExpectNear(child.Position(), {12, 0, 0});
  ExpectNear(child.Forward(), {1, 0, 0});
  ExpectNear(child.LossyScale(), {2, 2, 2});
  // Setting a world position works back through the parent: (10, 5, 0) minus (10, 0, 0) is (0, 5,
  // 0), the turn about y leaves that alone, and dividing by the scale 2 gives 2.5.
  child.SetPosition({10, 5, 0});
  ExpectNear(child.LocalPosition(), {0, 2.5f, 0});
  ExpectNear(parent.InverseTransformPoint(child.Position()), child.LocalPosition());
  // The child has no rotation of its own, so its world angles are the parent's.
  ExpectNear(child.EulerAngles(), {0, 90, 0});
}

TEST_F(TransformTest, SetParentKeepsOrResetsTheWorldPosition) {
  Transform& a = world.CreateGameObject("a")->transform();
  Transform& b = world.CreateGameObject("b")->transform();
  a.SetPosition({1, 2, 3});
  b.SetPosition({5, 0, 0});
  b.SetRotation(Quaternion::Euler(0, 180, 0));
  a.SetParent(&b, true);
  ExpectNear(a.Position(), {1, 2, 3});
  // The offset from b is (-4, 2, 3). Undoing the half turn about y flips the signs of x and z,
  // which gives (4, 2, -3).
  ExpectNear(a.LocalPosition(), {4, 2, -3});

  Transform& c = world.CreateGameObject("c")->transform();
  c.SetLocalPosition({1, 0, 0});
  c.SetParent(&b, false);
  ExpectNear(c.LocalPosition(), {1, 0, 0});
  // The local value is kept, so the object moves: (1, 0, 0) turned by 180 degrees is (-1, 0, 0),
  // and b's position adds 5.
  ExpectNear(c.Position(), {4, 0, 0});

  // Without a second argument the world position is kept, here with no parent left to work back
  // through.
  c.SetParent(nullptr);
  ExpectNear(c.Position(), {4, 0, 0});
  EXPECT_EQ(c.Parent(), nullptr);
}

TEST_F(TransformTest, ACycleIsRefused) {
  Transform& a = world.CreateGameObject("a")->transform();
  Transform& b = world.CreateGameObject("b", &a)->transform();
  // b is already below a, so accepting this would make a loop and any walk up the parents would
  // never end. The call logs an error and leaves a as a root.
  a.SetParent(&b);
  EXPECT_EQ(a.Parent(), nullptr);
  EXPECT_EQ(CountLogs("is the object itself or below it", LogLevel::Error), 1);
}

TEST_F(TransformTest, SiblingOrderAndLookups) {
  Transform& root = world.CreateGameObject("root")->transform();
  Transform& x = world.CreateGameObject("x", &root)->transform();
  Transform& y = world.CreateGameObject("y", &root)->transform();
  Transform& z = world.CreateGameObject("z", &root)->transform();
  world.CreateGameObject("deep", &y);
  EXPECT_EQ(root.ChildCount(), 3);
  EXPECT_EQ(root.GetChild(1), &y);
  // The order goes from x, y, z to z, x, y. Moving x to the end below then gives z, y, x.
  z.SetAsFirstSibling();
  EXPECT_EQ(root.GetChild(0), &z);
  EXPECT_EQ(x.GetSiblingIndex(), 1);
  x.SetAsLastSibling();
  EXPECT_EQ(root.GetChild(2), &x);
  EXPECT_EQ(root.Find("y"), &y);
  EXPECT_EQ(root.Find("y/deep")->Name(), "deep");
  EXPECT_EQ(root.Find("deep"), nullptr) << "Find looks at direct children only";
  // The world's lookup starts its path with the name of a root object, while Transform::Find
  // starts below the transform it is called on.
  EXPECT_EQ(world.Find("root/y/deep")->Name(), "deep");
  // An index past the last child gives null.
  EXPECT_EQ(root.GetChild(7), nullptr);
  EXPECT_EQ(&y.Root(), &root);
}

TEST_F(TransformTest, ParentingUnderAnInactiveObjectDeactivates) {
  GameObject* hidden = world.CreateGameObject("hidden");
  hidden->SetActive(false);
  GameObject* go = world.CreateGameObject("go");
  go->transform().SetParent(&hidden->transform());
  // The object was never switched off itself; it is inactive only through its parent, so it
  // becomes active again once it is detached.
  EXPECT_FALSE(go->ActiveInHierarchy());
  go->transform().SetParent(nullptr);
  EXPECT_TRUE(go->ActiveInHierarchy());
}

}  // namespace
}  // namespace corvel::test

namespace corvel::test {
namespace {

// The list of changed transforms a reader takes instead of walking every transform.
TEST_F(TransformTest, TheChangeListNamesEachChangedTransformAndOwnsUpWhenObjectsWereFreed) {
  GameObject* a = world.CreateGameObject("a");
  GameObject* b = world.CreateGameObject("b");
  std::vector<Transform*> changed;
  a->transform().SetPosition({1, 0, 0});
  ASSERT_TRUE(world.TakeTransformChanges(changed));
  EXPECT_TRUE(changed.empty()) << "nothing is listed before a reader asks";

  // Recording starts with this call. A reader has to make it before the changes it wants to see.
  world.LogTransformChanges();
  a->transform().SetPositionAndRotation({2, 0, 0}, Quaternion::Euler(0, 90, 0));
  // Re-parenting counts as a change of b, and the scale change right after it adds no second
  // entry.
  b->transform().SetParent(&a->transform());
  b->transform().SetLocalScale({2, 2, 2});
  ASSERT_TRUE(world.TakeTransformChanges(changed));
  EXPECT_EQ(changed, (std::vector<Transform*>{&a->transform(), &b->transform()}))
      << "a pose set at once is one entry, and so are back-to-back changes of one transform";
  // The output vector is replaced, not appended to, so the two entries from the previous call are
  // gone.
  ASSERT_TRUE(world.TakeTransformChanges(changed));
  EXPECT_TRUE(changed.empty()) << "taken";

  world.Destroy(b);
  // The step frees b, whose pointer must not be used from here on.
  world.Step(0.02f);
  a->transform().SetPosition({3, 0, 0});
  // False tells the reader not to use the list and to look at every transform instead. The failed
  // call also resets the list, so the next one succeeds and names just the latest change.
  EXPECT_FALSE(world.TakeTransformChanges(changed)) << "a freed object may still be listed";
  a->transform().SetPosition({4, 0, 0});
  ASSERT_TRUE(world.TakeTransformChanges(changed));
  EXPECT_EQ(changed, (std::vector<Transform*>{&a->transform()}));
}

}  // namespace
}  // namespace corvel::test
