#pragma once
// A synchronised member of a NetworkBehaviour:
//
//   SyncVar<uint8_t> HP{this, 100, &DamageManager::OnHPChanged};
//   SyncVar<uint8_t> Team{this, 0};
//
// Each one takes the next change bit of its component in declaration order (1, 2, 4, ...), a
// subclass's continuing after its base's, because members are constructed in that order.
// The server writes; a joining client gets every value, later updates carry the changed ones.
// A client's own write only changes its local copy. With a hook, a client hands a received
// value to the hook, which stores it; on a host every server-side write runs the hook first
// (not re-entrantly), then stores, and marks the value dirty only when it changed. Hooks do not
// run for the initial state of a newly spawned object.

#include <cstdint>
#include <functional>
#include <utility>

#include "engine/core/FieldVisitor.h"
#include "engine/net/NetCodec.h"

namespace corvel::net {

class NetworkBehaviour;
class NetworkReader;
class NetworkWriter;

class SyncVarBase {
public:
  explicit SyncVarBase(NetworkBehaviour* owner);
  SyncVarBase(const SyncVarBase&) = delete;
  SyncVarBase& operator=(const SyncVarBase&) = delete;
  virtual ~SyncVarBase() = default;

  uint64_t Bit() const { return bit_; }
  virtual void Write(NetworkWriter& writer) const = 0;
  // Reads a value; `initial` stores it directly, otherwise the hook (if any) receives it.
  virtual void Read(NetworkReader& reader, bool initial) = 0;

protected:
  // True when a write here is the server's and is to be sent.
  bool ServerWrite() const;
  void MarkDirty() const;

  NetworkBehaviour* owner_;
  uint64_t bit_;
};

template <class T>
class SyncVar final : public SyncVarBase {
public:
  using Hook = std::function<void(NetworkBehaviour&, const T&)>;

  template <class Owner>
  SyncVar(Owner* owner, T initial) : SyncVarBase(owner), value_(std::move(initial)) {}

  template <class Owner, class Arg>
  SyncVar(Owner* owner, T initial, void (Owner::*hook)(Arg))
      : SyncVarBase(owner), value_(std::move(initial)), hook_([hook](NetworkBehaviour& b, const T& v) {
          (static_cast<Owner&>(b).*hook)(v);
        }) {}

  const T& Get() const { return value_; }
  operator const T&() const { return value_; }
  const T* operator->() const { return &value_; }

  SyncVar& operator=(const T& value) {
    Set(value);
    return *this;
  }

  void Set(const T& value) {
    if (!ServerWrite()) {
      value_ = value;  // a client's local copy, or an object that is not networked
      return;
    }
    const bool changed = !(value_ == value);
    if (hook_ && !inHook_) {
      inHook_ = true;
      hook_(*owner_, value);
      inHook_ = false;
    }
    value_ = value;
    if (changed) MarkDirty();
  }

  // Sets the value with no hook and no dirty bit (designer values, tests).
  void SetSilently(const T& value) { value_ = value; }
  T& Raw() { return value_; }

  void Write(NetworkWriter& writer) const override { NetCodec<T>::Write(writer, value_); }
  void Read(NetworkReader& reader, bool initial) override {
    T value = NetCodec<T>::Read(reader);
    if (!initial && hook_) {
      inHook_ = true;
      hook_(*owner_, value);
      inHook_ = false;
    } else {
      value_ = std::move(value);
    }
  }

private:
  T value_;
  Hook hook_;
  bool inHook_ = false;
};

// In scenes and templates a sync var is its plain value.
template <class T>
void Visit(FieldVisitor& v, std::string_view name, SyncVar<T>& value) {
  fields::Visit(v, name, value.Raw());
}

}  // namespace corvel::net
