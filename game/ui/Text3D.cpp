/*
 * Shows, hides and turns a text by the camera's position in LateUpdate, using the object's scale
 * as the switch. SetText and Text both reach the text through Mesh, so they agree on which one is
 * meant.
 */
#include "game/ui/Text3D.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"

namespace corvel {

void Text3D::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("text", text);
  v("Distance", Distance);
}

TextMesh* Text3D::Mesh() const { return text ? text.Get() : GetComponent<TextMesh>(); }

void Text3D::LateUpdate() {
  const Camera* camera = Camera::Main();
  if (!camera) return;
  Transform& t = transform();
  const Vector3 away = t.Position() - camera->transform().Position();
  // The limit itself still counts as near: at 3000 the tag is drawn, at 3001 it shrinks to zero
  // and keeps its last rotation.
  if (away.Magnitude() > Distance) {
    t.SetLocalScale(Vector3::Zero());
    return;
  }
  // Rewritten on every near frame, so another scale set on this object does not last.
  t.SetLocalScale(Vector3::One());
  // Readable from the camera: the text faces back along its forward.
  if (away.SqrMagnitude() > 0) t.SetRotation(Quaternion::LookRotation(away));
}

void Text3D::SetText(const std::string& texts) {
  if (TextMesh* mesh = Mesh()) mesh->text = texts;
}

std::string Text3D::Text() const {
  const TextMesh* mesh = Mesh();
  return mesh ? mesh->text : std::string();
}

}  // namespace corvel
