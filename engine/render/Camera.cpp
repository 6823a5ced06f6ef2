#include "engine/render/Camera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/EnumNames.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderRegistry.h"
#include "engine/math/Mathf.h"

namespace corvel {

namespace {

constexpr EnumNames<CameraClearFlags, 4> kClearNames{{
    {CameraClearFlags::Sky, "Sky"},
    {CameraClearFlags::SolidColor, "SolidColor"},
    {CameraClearFlags::Depth, "Depth"},
    {CameraClearFlags::Nothing, "Nothing"},
}};

}  // namespace

std::string_view ToString(CameraClearFlags flags) { return EnumName(flags, kClearNames); }

void Visit(FieldVisitor& v, std::string_view name, CameraClearFlags& flags) {
  VisitEnumByName(v, name, flags, kClearNames, "clear flags");
}

void Camera::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("fieldOfView", fieldOfView);
  v("nearClipPlane", nearClipPlane);
  v("farClipPlane", farClipPlane);
  v("depth", depth);
  v("clearFlags", clearFlags);
  v("cullingMask", cullingMask);
  v("backgroundColor", backgroundColor);
}

void Camera::OnEnable() { world().Service<RenderRegistry>().Add(this); }
void Camera::OnDisable() { world().Service<RenderRegistry>().Remove(this); }

std::vector<Camera*> Camera::AllDrawing() {
  std::vector<Camera*> cameras = CurrentWorld().Service<RenderRegistry>().Cameras();
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return cameras;
}

Camera* Camera::Main() {
  // As AllDrawing orders them (by depth, then as made), without building the list: the first
  // tagged one, else the one drawn last. Called every frame by everything that faces the view.
  Camera* tagged = nullptr;
  Camera* last = nullptr;
  for (Camera* c : CurrentWorld().Service<RenderRegistry>().Cameras()) {
    if (c->CompareTag("MainCamera") && (!tagged || c->depth < tagged->depth)) tagged = c;
    if (!last || c->depth >= last->depth) last = c;
  }
  return tagged ? tagged : last;
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
  const Transform& t = transform();
  return Matrix4x4::InverseTRS(t.Position(), t.Rotation(), Vector3::One());
}

Matrix4x4 Camera::ProjectionMatrix(float aspect) const {
  // Left-handed: view z from near to far goes to depth -1 to 1, and w carries z.
  const float f = 1.0f / std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  const float n = nearClipPlane;
  const float fa = farClipPlane;
  Matrix4x4 p;
  p(0, 0) = f / std::max(aspect, 1e-6f);
  p(1, 1) = f;
  p(2, 2) = (fa + n) / (fa - n);
  p(2, 3) = -2 * fa * n / (fa - n);
  p(3, 2) = 1;
  return p;
}

}  // namespace corvel
