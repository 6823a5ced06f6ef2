#pragma once
// Speeds and view limits of one body state: 0 upright, 1 and 2 the lower stances, 3 skydiving,
// 4 under the open parachute.

namespace corvel {

class FieldVisitor;

struct BodyStatePreset {
  float MoveSpeed = 3;
  float MoveSpeedMax = 5;
  // First-person look pitch limits, degrees.
  float FPSCameraMinY = -90;
  float FPSCameraMaxY = 90;
  // Upper-body bend, degrees.
  float UpperChestOffset = -90;
  // Weight of the animator's upper-body layer (layer 1).
  float UpperWeightBlend = 1;

  void Fields(FieldVisitor& v);
};

}  // namespace corvel
