#pragma once
// A view into the world: where the renderer draws from. The camera with the highest depth among
// the enabled ones on active objects draws last (on top); the main camera is the enabled one
// tagged "MainCamera", else the one drawn last.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"

namespace corvel {

// What a camera clears before it draws: the world's sky colour, its own background colour, only
// the depth (a camera drawn over another, such as a weapon view), or nothing.
enum class CameraClearFlags { Sky, SolidColor, Depth, Nothing };

std::string_view ToString(CameraClearFlags flags);
// Scenes name the flags ("Sky", "SolidColor", "Depth", "Nothing").
void Visit(FieldVisitor& v, std::string_view name, CameraClearFlags& flags);

class Camera : public Component {
public:
  // Vertical field of view, degrees.
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  // Cameras draw in increasing depth.
  float depth = 0;
  CameraClearFlags clearFlags = CameraClearFlags::Sky;
  // The layers it draws, one bit per layer: a first-person view leaves out its own body.
  uint32_t cullingMask = 0xFFFFFFFFu;
  // What the camera clears to where nothing is drawn, with SolidColor.
  Color backgroundColor{0.53f, 0.70f, 0.88f, 1};

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // The current world's main camera, or null.
  static Camera* Main();
  // Every camera that draws this frame, in drawing order.
  static std::vector<Camera*> AllDrawing();

  // View space is the camera's own (left-handed, +z ahead).
  Matrix4x4 WorldToCameraMatrix() const;
  // Into clip space for a viewport of `aspect` = width / height.
  Matrix4x4 ProjectionMatrix(float aspect) const;
};

}  // namespace corvel
