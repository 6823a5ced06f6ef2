// Particle systems stepped with a fixed frame time and drawn through the null backend: how many
// particles a burst, a rate and a cap give, when they die, what Stop and Play do, that a seed
// fixes the spread, gravity, the fade over life, the two simulation spaces, and what is drawn.

#include "support/WorldFixture.h"

#include <cmath>
#include <functional>

#include "engine/core/Screen.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/render/Camera.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"

namespace corvel::test {
namespace {

// Fills in a system before it wakes, as a template would.
using Configure = std::function<void(ParticleSystem&)>;

// Builds the object inactive so that the component wakes only at the last SetActive, with its
// fields already set; playOnAwake and the burst then see the configured values. The presets give
// long-lived, motionless particles and no rate, so a test sees just what its setup asks for.
ParticleSystem* AddSystem(World& world, const Vector3& at, const Configure& setup, const char* name = "particles") {
  GameObject* go = world.CreateGameObject(name);
  go->SetActive(false);
  go->transform().SetPosition(at);
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->startLifetime = 10;
  ps->startSpeed = 0;
  ps->emissionRate = 0;
  if (setup) setup(*ps);
  go->SetActive(true);
  return ps;
}

// World, recording backend and one camera for each test. The camera stands at z = -10 and,
// unrotated, looks along +z, so particles near the origin are in view.
class ParticleSystemTest : public WorldFixture {
protected:
  ParticleSystemTest() {
    RegisterRenderComponents(world.Registry());
    auto null = std::make_unique<NullRenderBackend>();
    null->record = true;
    backend = null.get();
    RenderSystem::Of(world).SetBackend(std::move(null));
    world.Service<Screen>() = {160, 90};
    GameObject* go = world.CreateGameObject("camera");
    go->transform().SetPosition({0, 0, -10});
    camera = go->AddComponent<Camera>();
  }

  ParticleSystem* Add(const Configure& setup, const Vector3& at = {}) { return AddSystem(world, at, setup); }
  // Needs a frame to have been drawn, since back() on an empty list is undefined. The reference
  // points into the backend's recording, so tests fetch it again after running more frames.
  const std::vector<SpriteDraw>& Drawn() const { return backend->Recorded().back().sprites; }

  NullRenderBackend* backend = nullptr;
  Camera* camera = nullptr;
};

TEST_F(ParticleSystemTest, BurstRateDurationAndCapDecideTheCount) {
  struct Case {
    const char* what;
    int burst;
    float rate;
    float duration;
    bool loop;
    int maxParticles;
    int frames;
    int expected;
  };
  // The lifetime of 10 s outlasts every case, so the counts are births alone. 70 frames are about
  // 1.17 s, so a 0.5 s cycle bursts at 0, 0.5 and 1 s: 3 times 4 is 12. One cycle of 1 s with a
  // burst of 5 and 10 per second gives 15.
  const Case cases[] = {
      {"a burst alone, in the first frame", 7, 0, 5, false, 1000, 1, 7},
      {"10 per second for a second", 0, 10, 5, true, 1000, 60, 10},
      {"the rate stops with a single cycle", 0, 10, 1, false, 1000, 180, 10},
      {"burst plus rate over one cycle", 5, 10, 1, false, 1000, 120, 15},
      {"a loop bursts again each cycle", 4, 0, 0.5f, true, 1000, 70, 12},
      {"the cap holds a burst", 20, 0, 5, false, 5, 1, 5},
      {"the cap holds a rate", 0, 100, 5, true, 30, 60, 30},
  };
  for (const Case& c : cases) {
    ParticleSystem* ps = Add([&](ParticleSystem& p) {
      p.burst = c.burst;
      p.emissionRate = c.rate;
      p.duration = c.duration;
      p.loop = c.loop;
      p.maxParticles = c.maxParticles;
    });
    Frames(c.frames);
    EXPECT_NEAR(ps->ParticleCount(), c.expected, 1) << c.what;
    world.Destroy(&ps->gameObject());
    Frames(1);
  }

  ParticleSystem* capped = Add([](ParticleSystem& p) { p.maxParticles = 3; });
  capped->Emit(10);
  EXPECT_EQ(capped->ParticleCount(), 3) << "Emit obeys the cap too";
}

TEST_F(ParticleSystemTest, ParticlesDieAtTheEndOfTheirLifeAndADoneSystemDrawsNothing) {
  // Emission is over after 0.1 s while the particles live for 0.5 s, so the system counts as alive
  // through its particles after its cycle has ended.
  ParticleSystem* ps = Add([](ParticleSystem& p) {
    p.burst = 10;
    p.startLifetime = 0.5f;
    p.duration = 0.1f;
    p.loop = false;
  });
  Frames(1);
  EXPECT_EQ(ps->ParticleCount(), 10);
  EXPECT_EQ(Drawn().size(), 10u);
  Frames(20);  // 1/3 s
  EXPECT_EQ(ps->ParticleCount(), 10) << "still young";
  EXPECT_TRUE(ps->IsAlive());
  Frames(12);  // past 0.5 s
  EXPECT_EQ(ps->ParticleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
  EXPECT_TRUE(Drawn().empty());
  EXPECT_TRUE(ps->gameObject().IsAlive()) << "destroying it is the game's business";
}

TEST_F(ParticleSystemTest, StopLetsTheLivingFinishAndPlayStartsAgain) {
  // 30 frames are 0.5 s, short of the 0.6 s lifetime, so at 60 per second about 30 particles are
  // born and none has died yet.
  ParticleSystem* ps = Add([](ParticleSystem& p) {
    p.emissionRate = 60;
    p.startLifetime = 0.6f;
  });
  Frames(30);
  const int living = ps->ParticleCount();
  EXPECT_NEAR(living, 30, 1);
  ps->Stop();
  EXPECT_FALSE(ps->IsPlaying());
  // Now 40 frames, or 0.67 s, have passed: particles born in the first 0.07 s are gone. The 40
  // frames after that reach 1.33 s, beyond the 1.1 s at which the last one born dies.
  Frames(10);
  EXPECT_LT(ps->ParticleCount(), living) << "the oldest die, none is born";
  EXPECT_GT(ps->ParticleCount(), 0) << "the younger ones live on";
  EXPECT_TRUE(ps->IsAlive());
  Frames(40);
  EXPECT_EQ(ps->ParticleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());

  ps->Play();
  Frames(30);
  EXPECT_NEAR(ps->ParticleCount(), 30, 1);
  ps->Clear();
  EXPECT_EQ(ps->ParticleCount(), 0);
  EXPECT_TRUE(ps->IsAlive()) << "cleared, it still emits";
}

TEST_F(ParticleSystemTest, ASystemThatDoesNotPlayOnAwakeWaitsForPlay) {
  ParticleSystem* ps = Add([](ParticleSystem& p) {
    p.playOnAwake = false;
    p.burst = 3;
    p.emissionRate = 10;
  });
  Frames(30);
  EXPECT_EQ(ps->ParticleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
  ps->Play();
  Frames(1);
  // Just the burst: one frame at 10 per second is a sixth of a particle, and the 30 frames of
  // waiting have not been saved up, which would have added five.
  EXPECT_EQ(ps->ParticleCount(), 3);
}

// Positions after half a second of a spread-out fountain in a world of its own.
std::vector<Vector3> Fountain(uint32_t seed) {
  // A new world for each call starts its random numbers from the seed, untouched by the fixture's
  // world or an earlier call.
  World w("fountain", seed);
  World::Scope scope(w);
  RegisterRenderComponents(w.Registry());
  ParticleSystem* ps = AddSystem(w, {1, 2, 3}, [](ParticleSystem& p) {
    p.emissionRate = 40;
    p.startSpeed = 4;
    p.shapeAngle = 60;
    p.gravity = 1;
  });
  for (int i = 0; i < 30; ++i) w.Step(1.0f / 60.0f);
  std::vector<Vector3> out;
  for (int i = 0; i < ps->ParticleCount(); ++i) out.push_back(ps->Particle(i).position);
  return out;
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticles) {
  const std::vector<Vector3> a = Fountain(7), b = Fountain(7), c = Fountain(8);
  // Half a second at 40 per second is 20 particles. The check also keeps the comparisons below
  // from passing on empty lists.
  ASSERT_NEAR(static_cast<int>(a.size()), 20, 1);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST_F(ParticleSystemTest, GravityIsAShareOfThePhysicsGravityOnScaledTime) {
  struct Case {
    float share;
    float timeScale;
    float fallen;  // after a second of frames
  };
  // Each frame adds g·dt to the speed, then moves: 61/120 g rather than g/2 after 60 frames.
  const float g = 9.81f * 61 / 120;
  // The speed after frame n is n·g/60 and each frame moves a sixtieth of that; the numbers 1 to 60
  // add up to 1830, and 1830/3600 is 61/120, about 4.99 m here.
  for (const Case& c : {Case{1, 1, -g}, Case{0, 1, 0}, Case{-0.5f, 1, 0.5f * g}, Case{1, 0, 0}}) {
    ParticleSystem* ps = Add([&](ParticleSystem& p) {
      p.burst = 1;
      p.gravity = c.share;
    });
    Frames(1);  // emitted where the object is, not moved yet
    // Changed after the emitting frame, so that the particle exists even at time scale 0, and set
    // back below before the next case emits.
    world.Time().SetTimeScale(c.timeScale);
    Frames(60);
    world.Time().SetTimeScale(1);
    EXPECT_NEAR(ps->Particle(0).position.y, c.fallen, 0.05f) << c.share << " at time scale " << c.timeScale;
    world.Destroy(&ps->gameObject());
    Frames(1);
  }

  // This alters the world's setting, so it comes after the cases that count on 9.81.
  world.Service<PhysicsSettings>().gravity = {0, -1, 0};
  ParticleSystem* moon = Add([](ParticleSystem& p) {
    p.burst = 1;
    p.gravity = 1;
  });
  Frames(61);
  EXPECT_NEAR(moon->Particle(0).position.y, -61.0f / 120, 0.01f) << "it follows the physics setting";
}

TEST_F(ParticleSystemTest, TheConeSpreadsAroundTheObjectsForward) {
  struct Case {
    float angle;
    float widest;  // the largest angle from forward a particle may leave at
    float reached;  // some particle leaves at least this far from forward
  };
  // The angle is measured from forward, so 180 covers the whole sphere. The lower bounds catch a
  // spread that is too narrow, and 200 particles are plenty for one to pass them.
  for (const Case& c : {Case{0, 0.1f, 0}, Case{30, 30.1f, 20}, Case{180, 180, 150}}) {
    // Turned to face +x.
    ParticleSystem* ps = Add([&](ParticleSystem& p) {
      p.burst = 200;
      p.startSpeed = 1;
      p.shapeAngle = c.angle;
    });
    // Turned before the first frame, which is when the burst is emitted, so the particles leave
    // along +x.
    ps->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    // The second frame is needed: after the first, particles still sit on the origin, where their
    // position gives no direction to measure.
    Frames(2);
    float widest = 0;
    for (int i = 0; i < ps->ParticleCount(); ++i) {
      const float a = Vector3::Angle(Vector3::Right(), ps->Particle(i).position);
      widest = std::max(widest, a);
    }
    EXPECT_LE(widest, c.widest) << c.angle;
    EXPECT_GE(widest, c.reached) << c.angle;
    world.Destroy(&ps->gameObject());
    Frames(1);
  }
}

TEST_F(ParticleSystemTest, SizeAndColourFadeToTheirEndValuesOverLife) {
  ParticleSystem* ps = Add([](ParticleSystem& p) {
    p.burst = 1;
    p.startLifetime = 2;
    p.startSize = 1;
    p.endSize = 3;
    p.startColor = {1, 0, 0, 1};
    p.endColor = {0, 0, 1, 0};
  });
  Frames(61);  // emitted in the first frame, then a second: half its life
  const ParticleSystem::Drawn mid = ps->Particle(0);
  EXPECT_NEAR(mid.size, 2, 0.02f);
  EXPECT_NEAR(mid.color.r, 0.5f, 0.01f);
  EXPECT_NEAR(mid.color.b, 0.5f, 0.01f);
  EXPECT_NEAR(mid.color.a, 0.5f, 0.01f);

  // Drawn as a square of that width facing the camera, however the camera turns.
  camera->transform().SetRotation(Quaternion::Euler(0, 30, 0));
  Frames(1);
  ASSERT_EQ(Drawn().size(), 1u);
  const SpriteDraw& s = Drawn()[0];
  const Vector3 forward = camera->transform().Forward();
  // right and up reach from the centre to the sprite's edges, so each is half the size long.
  EXPECT_NEAR(s.right.Magnitude(), ps->Particle(0).size / 2, 1e-4f);
  EXPECT_NEAR(s.up.Magnitude(), ps->Particle(0).size / 2, 1e-4f);
  EXPECT_NEAR(Vector3::Dot(s.right, forward), 0, 1e-5f);
  EXPECT_NEAR(Vector3::Dot(s.up, forward), 0, 1e-5f);
  EXPECT_GT(Vector3::Dot(s.right, camera->transform().Right()), 0);
  EXPECT_GT(s.up.y, 0);
  EXPECT_NEAR(s.color.a, ps->Particle(0).color.a, 1e-6f);
  EXPECT_LT(s.u0, s.u1);
  EXPECT_LT(s.v0, s.v1);
}

TEST_F(ParticleSystemTest, WorldParticlesStayBehindAMovingEmitterAndLocalOnesGoAlong) {
  struct Case {
    ParticleSpace space;
    Vector3 expected;  // after the emitter moved to (5, 0, 0) and turned to face +x
  };
  // Five frames at 6 m/s cover 0.5 m along +z. In world space the particle stays at (0, 0, 0.5); a
  // local one takes the turn to (0.5, 0, 0) and the move to (5.5, 0, 0).
  for (const Case& c : {Case{ParticleSpace::World, {0, 0, 0.5f}}, Case{ParticleSpace::Local, {5.5f, 0, 0}}}) {
    ParticleSystem* ps = Add([&](ParticleSystem& p) {
      p.burst = 1;
      p.startSpeed = 6;
      p.shapeAngle = 0;
      p.simulationSpace = c.space;
    });
    Frames(6);  // emitted in the first frame, moved in the five after: half a metre ahead
    ps->transform().SetPositionAndRotation({5, 0, 0}, Quaternion::Euler(0, 90, 0));
    // Read with no frame in between, so a local particle is placed by the emitter's transform as
    // it is at the time of the call.
    const Vector3 at = ps->Particle(0).position;
    EXPECT_NEAR(Vector3::Distance(at, c.expected), 0, 1e-3f) << ToString(c.space) << ": " << at;
    world.Destroy(&ps->gameObject());
    Frames(1);
  }
}

TEST_F(ParticleSystemTest, OnlyEnabledSystemsOnActiveObjectsOnTheCamerasLayersAreDrawn) {
  ParticleSystem* ps = Add([](ParticleSystem& p) { p.burst = 4; });
  Frames(1);
  EXPECT_EQ(Drawn().size(), 4u);
  ps->SetEnabled(false);
  Frames(1);
  EXPECT_TRUE(Drawn().empty()) << "disabled";
  ps->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(Drawn().size(), 4u);
  ps->gameObject().SetActive(false);
  Frames(1);
  EXPECT_TRUE(Drawn().empty()) << "inactive";
  ps->gameObject().SetActive(true);
  ps->gameObject().SetLayer(5);
  camera->cullingMask = ~(1u << 5);
  Frames(1);
  EXPECT_TRUE(Drawn().empty()) << "on a layer the camera leaves out";
  EXPECT_EQ(ps->ParticleCount(), 4) << "still simulated";
}

TEST_F(ParticleSystemTest, SpritesComeFarthestFirst) {
  // Added out of order. Seen from z = -10 they are 12, 18, 6 and 15 m away, and -4 is still in
  // front of the camera.
  for (float z : {2.0f, 8.0f, -4.0f, 5.0f}) Add([](ParticleSystem& p) { p.burst = 1; }, {0, 0, z});
  Frames(1);
  ASSERT_EQ(Drawn().size(), 4u);
  std::vector<float> zs;
  for (const SpriteDraw& s : Drawn()) zs.push_back(s.centre.z);
  // After one frame the particles are still where they were emitted, so the depths can be compared
  // exactly.
  EXPECT_EQ(zs, (std::vector<float>{8, 5, 2, -4}));
}

TEST_F(ParticleSystemTest, TemplatesSetEveryField) {
  assets["templates/smoke.json"] = R"({"name": "smoke", "components": [{"type": "ParticleSystem",
      "duration": 2, "loop": false, "playOnAwake": false, "startLifetime": 3, "startSpeed": 4, "startSize": 0.5,
      "endSize": 2, "startColor": [1, 0, 0, 1], "endColor": [0, 1, 0, 0.5], "gravity": -0.25, "emissionRate": 12,
      "burst": 6, "shapeAngle": 40, "maxParticles": 50, "simulationSpace": "Local"}]})";
  GameObject* proto = world.LoadTemplate("templates/smoke.json");
  ASSERT_TRUE(proto);
  // Checked on a copy, so each field has to survive both the loading and the instantiation.
  GameObject* copy = world.Instantiate(*proto);
  const ParticleSystem* ps = copy->GetComponent<ParticleSystem>();
  ASSERT_TRUE(ps);
  EXPECT_EQ(ps->duration, 2);
  EXPECT_FALSE(ps->loop);
  EXPECT_FALSE(ps->playOnAwake);
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_EQ(ps->startLifetime, 3);
  EXPECT_EQ(ps->startSpeed, 4);
  EXPECT_EQ(ps->startSize, 0.5f);
  EXPECT_EQ(ps->endSize, 2);
  EXPECT_EQ(ps->startColor, (Color{1, 0, 0, 1}));
  EXPECT_EQ(ps->endColor, (Color{0, 1, 0, 0.5f}));
  EXPECT_EQ(ps->gravity, -0.25f);
  EXPECT_EQ(ps->emissionRate, 12);
  EXPECT_EQ(ps->burst, 6);
  EXPECT_EQ(ps->shapeAngle, 40);
  EXPECT_EQ(ps->maxParticles, 50);
  EXPECT_EQ(ps->simulationSpace, ParticleSpace::Local);
}

}  // namespace
}  // namespace corvel::test
