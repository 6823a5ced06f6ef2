#pragma once
// The compact wire form of a character's movement sample: a position to the centimetre within
// ±10.4 km across and ±1.3 km up, and a heading to 4096 steps of the circle, in nine bytes.
// Samples go out many times a second for every moving character, so every byte counts there.

#include <cstdint>

#include "engine/math/Vector3.h"

namespace corvel::net {

class NetworkReader;
class NetworkWriter;

struct MoveSample {
  static constexpr size_t kWireBytes = 9;

  // The quantised fields, as they travel.
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  uint16_t heading = 0;

  // False when the position is outside the range the wire form covers (or not finite).
  static bool FromValues(const Vector3& position, float headingDegrees, MoveSample& out);
  Vector3 Position() const;
  // Degrees in [0, 360).
  float Heading() const;

  void Write(NetworkWriter& writer) const;
  // False (and the reader failed) when fewer than kWireBytes remain.
  static bool Read(NetworkReader& reader, MoveSample& out);

  bool operator==(const MoveSample&) const = default;
};

}  // namespace corvel::net
