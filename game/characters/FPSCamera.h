#pragma once
// The first-person camera rig: a child of the character that the controller pitches. It carries
// the main camera and the first-person item view (the held model in front of the camera). In
// the third-person view it pulls the main camera back over a shoulder, stopping at the first
// wall in the way at once and easing back out when the way is clear; it hides the item view
// there. In either view the item view sways a little when the character turns or the rig
// pitches, and not while aiming.
//
// Sends "OnViewChanged" (no argument) upwards from the character's root whenever IsThirdView
// changes, so that held item models can be rebuilt for the other view.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace corvel {

class Camera;
class Transform;

class FPSCamera : public Component {
public:
  // Local position of the main camera in the third-person view: right, up, back.
  Vector3 ThirdViewOffset{1, 0, -2};
  Vector3 FreeViewOffset{0, 0, -10};
  // Factor on the back distance of ThirdViewOffset.
  float ThirdViewZoomMult = 1;
  // +1 or -1: the shoulder; multiplies the sideways part of both offsets.
  int ThirdViewInvert = 1;
  Ref<Camera> MainCamera;
  // Holder of the first-person item model. Only its transform is used here; the item sticker
  // that fills it comes with the inventory.
  Ref<Transform> FPSItemView;
  // Kept along the rig in the inside look: interaction rays start from it.
  Ref<Transform> RayPointer;
  float HorizonSway = 0.4f;
  float VerticalSway = 0.4f;
  // Extra item view offset while aiming; written every frame by the controller.
  Vector3 aimOffset;
  // Written every frame by the player view.
  bool IsThirdView = false;
  // Set in the scene only.
  bool IsFreeView = false;
  // Aiming through the weapon; written every frame by the controller.
  bool zooming = false;
  // The equipped weapon brings back the inside look while aiming; written by the weapon.
  bool hideWhenScoping = false;
  Vector3 swayOffset;
  // Rest position of the item view, taken at start.
  Vector3 positionTmpOffset;
  // Forward directions of the character root and of the rig in the previous frame.
  Vector3 rootDirTmp;
  Vector3 fpsDirTmp;
  float rootDirHDot = 0;
  float rootDirVDot = 0;
  // The view last reported by "OnViewChanged".
  bool isThirdViewTmp = false;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  void Aim(const Vector3& offset) { aimOffset = offset; }
  // The inside look is used: first person, or aiming with a weapon that hides the outside view.
  bool InsideLook() const { return !IsThirdView || (zooming && hideWhenScoping); }

private:
  void PullBackOverTheShoulder(float dt);
  void Sway(Transform& itemView, float dt);
};

}  // namespace corvel
