/*
 * Simulates particles on the CPU and works out each one's look on request. Update drives Simulate,
 * which ages and moves the living, then emits through EmitNow; Particle blends size and colour by
 * age. Play and Stop govern emission only, so particles already out live on after Stop until they
 * expire or Clear removes them.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/EnumNames.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/render/RenderRegistry.h"

namespace corvel {

namespace {

constexpr EnumNames<ParticleSpace, 2> kSpaceNames{{{ParticleSpace::World, "World"}, {ParticleSpace::Local, "Local"}}};

}  // namespace

std::string_view ToString(ParticleSpace space) { return EnumName(space, kSpaceNames); }

void Visit(FieldVisitor& v, std::string_view name, ParticleSpace& space) { VisitEnumByName(v, name, space, kSpaceNames); }

void ParticleSystem::Fields(FieldVisitor& v) {
  Renderer::Fields(v);
  v("duration", duration);
  v("loop", loop);
  v("playOnAwake", playOnAwake);
  v("startLifetime", startLifetime);
  v("startSpeed", startSpeed);
  v("startSize", startSize);
  v("endSize", endSize);
  v("startColor", startColor);
  v("endColor", endColor);
  v("gravity", gravity);
  v("emissionRate", emissionRate);
  v("burst", burst);
  v("shapeAngle", shapeAngle);
  v("maxParticles", maxParticles);
  v("simulationSpace", simulationSpace);
}

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

void ParticleSystem::OnEnable() { world().Service<RenderRegistry>().Add(this); }
void ParticleSystem::OnDisable() { world().Service<RenderRegistry>().Remove(this); }

void ParticleSystem::Update() {
  // A world that does not present skips the simulation altogether.
  if (world().Presents()) Simulate(world().Time().DeltaTime());
}

// Does nothing while already playing; otherwise the cycle starts afresh and the burst waits for
// the next Simulate.
void ParticleSystem::Play() {
  if (playing_) return;
  playing_ = true;
  burstDue_ = true;
  cycleTime_ = 0;
  owed_ = 0;
}

void ParticleSystem::Stop() {
  playing_ = false;
  burstDue_ = false;
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) { EmitNow(count); }

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  // Gravity is a world direction: a local system feels it turned into its own frame.
  Vector3 pull = world().Service<PhysicsSettings>().gravity * gravity;
  // Particle applies the object's rotation again when it reads the position, so the inverse here
  // keeps gravity pointing the same way in the world.
  if (simulationSpace == ParticleSpace::Local) pull = Quaternion::Inverse(transform().Rotation()) * pull;
  // The lifetime is read now, not kept per particle, so changing it also affects those already
  // out.
  const float lifetime = startLifetime;
  // Ageing and moving come before emission, so a new particle keeps age zero and its starting
  // place until the next step.
  std::erase_if(particles_, [&](State& p) {
    p.age += dt;
    return p.age >= lifetime;
  });
  for (State& p : particles_) {
    p.velocity += pull * dt;
    p.position += p.velocity * dt;
  }

  if (!playing_) return;
  if (burstDue_) {
    burstDue_ = false;
    EmitNow(burst);
  }
  if (duration <= 0) {
    // No cycle to run through: a looping one emits at its rate for ever, a single one is done.
    if (!loop) playing_ = false;
    else {
      // Fractions carry over between frames: at rate 10 and a step of 0.016 each frame owes 0.16,
      // so the seventh emits one and keeps 0.12.
      owed_ += emissionRate * dt;
      const float whole = std::floor(owed_);
      owed_ -= whole;
      EmitNow(static_cast<int>(whole));
    }
    return;
  }
  // The frame may run past the cycle's end: emit up to it, then start the next or finish.
  float remaining = dt;
  while (remaining > 0 && playing_) {
    // With duration 1, cycleTime_ 0.9 and dt 0.3, the first step is 0.1; a looping system then
    // bursts and spends the other 0.2 in the new cycle.
    const float step = std::min(remaining, duration - cycleTime_);
    owed_ += emissionRate * step;
    const float whole = std::floor(owed_);
    owed_ -= whole;
    EmitNow(static_cast<int>(whole));
    cycleTime_ += step;
    remaining -= step;
    if (cycleTime_ < duration) continue;
    if (loop) {
      cycleTime_ = 0;
      EmitNow(burst);
    } else {
      playing_ = false;
    }
  }
}

void ParticleSystem::EmitNow(int count) {
  // Whatever exceeds the room left under maxParticles is dropped, not queued; a negative limit
  // counts as zero.
  count = std::min(count, std::max(maxParticles, 0) - ParticleCount());
  if (count <= 0) return;
  Random& random = world().Rand();
  const Quaternion rotation = transform().Rotation();
  const Vector3 origin = transform().Position();
  // Directions spread evenly over the cap of the unit sphere within the cone: its height
  // (cos θ) is uniform between cos(angle) and 1.
  const float cosMax = std::cos(Mathf::Clamp(shapeAngle, 0.0f, 180.0f) * Mathf::Deg2Rad);
  for (int i = 0; i < count; ++i) {
    // At angle 0 cosMax is 1, so every direction is straight along +z; at 90 it is 0, and cosTheta
    // spreads over 0..1, a half sphere.
    const float cosTheta = 1 - random.Value() * (1 - cosMax);
    // Rounding could push the difference just below zero, and the root would be NaN.
    const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    const float phi = random.Range(0.0f, 2 * Mathf::PI);
    const Vector3 direction{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
    State& p = particles_.emplace_back();
    if (simulationSpace == ParticleSpace::Local) {
      p.velocity = direction * startSpeed;
    } else {
      // World particles take the object's position and rotation once, here, and do not follow it
      // afterwards.
      p.position = origin;
      p.velocity = rotation * direction * startSpeed;
    }
  }
}

ParticleSystem::Drawn ParticleSystem::Particle(int index) const {
  const State& p = particles_[static_cast<size_t>(index)];
  // Half way through its life t is 0.5, so sizes 1 and 3 give 2; without a positive lifetime the
  // end values are used.
  const float t = startLifetime > 0 ? Mathf::Clamp01(p.age / startLifetime) : 1;
  Drawn d;
  d.position = p.position;
  if (simulationSpace == ParticleSpace::Local) d.position = transform().Position() + transform().Rotation() * p.position;
  d.size = Mathf::LerpUnclamped(startSize, endSize, t);
  d.color = Color::LerpUnclamped(startColor, endColor, t);
  return d;
}

}  // namespace corvel
