#pragma once
// Particles drawn as camera-facing soft dots: muzzle smoke, sparks, blood, explosions. Particles
// leave the object's position in a cone around its forward, fall with a share of the physics
// gravity, and fade in colour and size from their start to their end values over their life.
// They advance with the world's scaled frame time and draw their spread from the world's
// generator, so a run with the same seed and frame times is the same run.
//
// One cycle lasts `duration`: `burst` particles at its start, `emissionRate` per second through
// it; a looping system starts the next cycle at its end. Stop ends the emission and lets the
// living particles finish. A system that neither emits nor has particles left is not alive and
// draws nothing; destroying its object is the game's business (a timed destroy).

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Renderer.h"

namespace corvel {

// World: particles stay where they were emitted as the object moves. Local: they move and turn
// with it.
enum class ParticleSpace { World, Local };

std::string_view ToString(ParticleSpace space);
// Scenes name it ("World", "Local").
void Visit(FieldVisitor& v, std::string_view name, ParticleSpace& space);

class ParticleSystem : public Renderer {
public:
  // A particle as drawn: where it is in the world, its width (metres) and its colour.
  struct Drawn {
    Vector3 position;
    float size = 0;
    Color color;
  };

  float duration = 5;  // seconds of one cycle
  bool loop = true;
  bool playOnAwake = true;
  float startLifetime = 5;  // seconds
  float startSpeed = 5;     // metres per second
  float startSize = 1;      // metres
  float endSize = 1;
  Color startColor = Color::White();
  Color endColor = Color::White();
  // A multiple of the physics gravity: 1 falls like a dropped stone, 0 floats, -0.1 rises.
  float gravity = 0;
  float emissionRate = 10;  // per second
  int burst = 0;            // at the start of each cycle
  // Half-angle of the cone around the object's forward, in degrees: 0 a jet, 180 every way.
  float shapeAngle = 25;
  int maxParticles = 1000;
  ParticleSpace simulationSpace = ParticleSpace::World;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Starts a cycle from its beginning, unless one is playing.
  void Play();
  // Ends the emission; the living particles finish their lives.
  void Stop();
  // Removes every living particle.
  void Clear();
  // Emits `count` particles at once, playing or not (up to maxParticles).
  void Emit(int count);

  bool IsPlaying() const { return playing_; }
  // Emitting, or with particles left.
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  Drawn Particle(int index) const;

  // Advances the system by `dt` scaled seconds; Update does it with the frame's time.
  void Simulate(float dt);

private:
  struct State {
    Vector3 position;  // in the world, or in the object's frame (position and rotation) for Local
    Vector3 velocity;
    float age = 0;
  };

  void EmitNow(int count);

  std::vector<State> particles_;
  bool playing_ = false;
  bool burstDue_ = false;
  float cycleTime_ = 0;
  float owed_ = 0;  // fractions of particles the rate has owed so far
};

}  // namespace corvel
