#pragma once
// The field list of a component, written once:
//
//   void Fields(FieldVisitor& v) override { Base::Fields(v); v("HPmax", HPmax); v("Target", target); }
//
// One list serves loading scenes and templates, cloning live objects (with references inside the
// copied tree remapped) and the developer inspector. Supported field types: bool, integers,
// enums, float, double, std::string, the math types, Ref<T>, std::vector of any of these, and
// records that have their own `void Fields(FieldVisitor&)`.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace corvel {

class Component;

// Type-erased access to a Ref field.
class RefAccess {
public:
  virtual ~RefAccess() = default;
  virtual Object* Target() const = 0;
  // Points the field at `target`: a game object, or a component. A Ref to a component type takes
  // the first component of that type on a game object; a Ref to a game object takes a
  // component's object. Returns false (field cleared) when nothing fits.
  virtual bool Assign(Object* target) = 0;
  virtual void Clear() = 0;
};

class FieldVisitor {
public:
  virtual ~FieldVisitor() = default;

  // True while the visitor writes into the fields (loading, cloning into a copy).
  virtual bool IsReading() const = 0;

  virtual void Bool(std::string_view name, bool& value) = 0;
  virtual void Int(std::string_view name, int64_t& value) = 0;
  virtual void Float(std::string_view name, double& value) = 0;
  virtual void String(std::string_view name, std::string& value) = 0;
  virtual void Floats(std::string_view name, float* values, int count) = 0;
  virtual void Reference(std::string_view name, RefAccess& ref) = 0;

  // Records and arrays. Begin* returns false when a reader has no such field (it then stays as
  // it is) and End* must not be called. A reader sets `size` to the stored element count.
  virtual bool BeginRecord(std::string_view name) = 0;
  virtual void EndRecord() = 0;
  virtual bool BeginArray(std::string_view name, size_t& size) = 0;
  virtual void EndArray() = 0;

  template <class T>
  void operator()(std::string_view name, T& value);
};

template <class T>
concept FieldRecord = requires(T& t, FieldVisitor& v) { t.Fields(v); };

template <class T>
class RefAccessOf final : public RefAccess {
public:
  explicit RefAccessOf(Ref<T>& ref) : ref_(ref) {}
  Object* Target() const override { return ref_.Get(); }
  bool Assign(Object* target) override {
    ref_.Reset();
    if (!target) return true;
    if constexpr (std::is_same_v<T, GameObject>) {
      if (auto* go = dynamic_cast<GameObject*>(target)) ref_ = go;
      else if (auto* c = dynamic_cast<Component*>(target)) ref_ = &c->gameObject();
    } else if constexpr (std::is_base_of_v<Component, T>) {
      if (auto* c = dynamic_cast<T*>(target)) ref_ = c;
      else if (auto* other = dynamic_cast<Component*>(target)) ref_ = other->gameObject().template GetComponent<T>();
      else if (auto* go = dynamic_cast<GameObject*>(target)) ref_ = go->template GetComponent<T>();
    } else {
      if (auto* t = dynamic_cast<T*>(target)) ref_ = t;
    }
    return static_cast<bool>(ref_);
  }
  void Clear() override { ref_.Reset(); }

private:
  Ref<T>& ref_;
};

namespace fields {

template <class T>
void Visit(FieldVisitor& v, std::string_view name, T& value);
template <class T>
void Visit(FieldVisitor& v, std::string_view name, Ref<T>& value);
template <class T>
void Visit(FieldVisitor& v, std::string_view name, std::vector<T>& values);
void Visit(FieldVisitor& v, std::string_view name, Keyframe& key);
void Visit(FieldVisitor& v, std::string_view name, AnimationCurve& curve);
void Visit(FieldVisitor& v, std::string_view name, Gradient& gradient);

inline void Visit(FieldVisitor& v, std::string_view name, bool& value) { v.Bool(name, value); }
inline void Visit(FieldVisitor& v, std::string_view name, std::string& value) { v.String(name, value); }
inline void Visit(FieldVisitor& v, std::string_view name, Vector2& value) { v.Floats(name, &value.x, 2); }
inline void Visit(FieldVisitor& v, std::string_view name, Vector3& value) { v.Floats(name, &value.x, 3); }
inline void Visit(FieldVisitor& v, std::string_view name, Vector4& value) { v.Floats(name, &value.x, 4); }
inline void Visit(FieldVisitor& v, std::string_view name, Quaternion& value) { v.Floats(name, &value.x, 4); }
inline void Visit(FieldVisitor& v, std::string_view name, Color& value) { v.Floats(name, &value.r, 4); }

template <class T>
void Visit(FieldVisitor& v, std::string_view name, Ref<T>& value) {
  RefAccessOf<T> access(value);
  v.Reference(name, access);
}

template <class T>
void Visit(FieldVisitor& v, std::string_view name, std::vector<T>& values) {
  size_t size = values.size();
  if (!v.BeginArray(name, size)) return;
  if (v.IsReading()) values.resize(size);
  for (auto& element : values) Visit(v, "", element);
  v.EndArray();
}

template <class T>
void Visit(FieldVisitor& v, std::string_view name, T& value) {
  if constexpr (std::is_enum_v<T>) {
    int64_t raw = static_cast<int64_t>(value);
    v.Int(name, raw);
    value = static_cast<T>(raw);
  } else if constexpr (std::is_integral_v<T>) {
    int64_t raw = static_cast<int64_t>(value);
    v.Int(name, raw);
    value = static_cast<T>(raw);
  } else if constexpr (std::is_floating_point_v<T>) {
    double raw = static_cast<double>(value);
    v.Float(name, raw);
    value = static_cast<T>(raw);
  } else if constexpr (FieldRecord<T>) {
    if (!v.BeginRecord(name)) return;
    value.Fields(v);
    v.EndRecord();
  } else {
    static_assert(sizeof(T) == 0, "this type cannot be a component field");
  }
}

}  // namespace fields

// Found through argument-dependent lookup as well, so a module can add field types of its own
// (a Visit overload in the type's namespace).
template <class T>
void FieldVisitor::operator()(std::string_view name, T& value) {
  using fields::Visit;
  Visit(*this, name, value);
}

}  // namespace corvel
