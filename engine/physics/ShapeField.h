#pragma once
// A collider setting that decides its shape (a size, a radius, whether it is a trigger). It reads
// as its value; writing a different value tells the physics system, which then checks only the
// colliders that changed instead of every collider before every query.
//
//   box->size = {2, 1, 2};          // the next query sees the new box
//   float r = sphere->radius * 2;   // reads as a float
//   Vector3 c = box->center.Get();  // members of the value through Get()

#include <string_view>

#include "engine/core/FieldVisitor.h"

namespace corvel {

class Collider;

// Defined in Collider.cpp: marks the collider for the physics system's next check.
void NoteShapeChange(Collider& collider);

template <class T>
class ShapeField {
public:
  ShapeField(Collider* owner, T value) : owner_(owner), value_(value) {}
  ShapeField(const ShapeField&) = delete;
  ShapeField& operator=(const ShapeField& other) { return *this = other.value_; }

  ShapeField& operator=(const T& value) {
    // Compared with ==, so a NaN always counts as a change, as the check compares too.
    if (!(value_ == value)) {
      value_ = value;
      NoteShapeChange(*owner_);
    }
    return *this;
  }

  operator const T&() const { return value_; }
  const T& Get() const { return value_; }
  // For the field visitor, which writes in place; it reports the change itself.
  T& Raw() { return value_; }
  void Changed() { NoteShapeChange(*owner_); }

private:
  Collider* owner_;
  T value_;
};

// In scenes and templates a shape field is its plain value.
template <class T>
void Visit(FieldVisitor& v, std::string_view name, ShapeField<T>& field) {
  fields::Visit(v, name, field.Raw());
  if (v.IsReading()) field.Changed();
}

}  // namespace corvel
