#include "engine/core/Random.h"

#include <cmath>

namespace corvel {

Random::Random(int seed) : seed_(seed), generator_(seed) {}

void Random::Reseed(int seed) {
  seed_ = seed;
  generator_ = SeededRandom(seed);
}

int Random::Range(int min, int max) { return generator_.Next(min, max); }

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

float Random::Value() { return static_cast<float>(generator_.NextUInt() >> 8) * (1.0f / 16777215.0f); }

RandomVector2 Random::InsideUnitCircle() {
  // Rejection from the enclosing square keeps the density uniform; about 1.27 tries on average.
  for (;;) {
    float x = generator_.Range(-1.0f, 1.0f);
    float y = generator_.Range(-1.0f, 1.0f);
    if (x * x + y * y <= 1.0f) return {x, y};
  }
}

RandomVector3 Random::OnUnitSphere() {
  // Marsaglia (1972): a uniform point of the disc maps to a uniform point of the sphere.
  for (;;) {
    float a = generator_.Range(-1.0f, 1.0f);
    float b = generator_.Range(-1.0f, 1.0f);
    float s = a * a + b * b;
    if (s >= 1.0f) continue;
    float k = 2.0f * std::sqrt(1.0f - s);
    return {a * k, b * k, 1.0f - 2.0f * s};
  }
}

bool Random::Chance(float p) { return generator_.NextFloat() < p; }

}  // namespace corvel
