#pragma once
// Named handlers of a component type. A type lists its handlers once, in a static
// `Messages(MessageTable&)`; a subclass calls its base's first and adds its own. Handlers bound
// to virtual member functions dispatch to the override. The same table names the methods that
// Invoke and InvokeRepeating call.

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"

namespace corvel {

class Component;

// The optional argument of a message: a non-owning view of one value. Delivery is synchronous,
// so the value lives for the whole dispatch.
class MessageArg {
public:
  MessageArg() = default;
  template <class T>
    requires(!std::is_same_v<std::decay_t<T>, MessageArg> && !std::is_array_v<T>)
  MessageArg(const T& value) : ptr_(&value), type_(&typeid(T)) {
    if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>)
      object_ = const_cast<std::remove_cv_t<std::remove_pointer_t<T>>*>(value);
    isObjectPointer_ = std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>;
  }
  // Text literals travel as std::string; keep the string alive in the caller.
  MessageArg(const char*) = delete;

  bool Empty() const { return ptr_ == nullptr; }
  const std::type_info* Type() const { return type_; }

  // The value if it has exactly type T (object pointers also convert along the class tree).
  template <class T>
  bool Get(T& out) const {
    if (!ptr_) return false;
    if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>) {
      if (!isObjectPointer_) return false;
      if (!object_) {
        out = nullptr;
        return true;
      }
      out = dynamic_cast<T>(object_);
      return out != nullptr;
    } else {
      if (*type_ != typeid(T)) return false;
      out = *static_cast<const T*>(ptr_);
      return true;
    }
  }

private:
  const void* ptr_ = nullptr;
  const std::type_info* type_ = nullptr;
  Object* object_ = nullptr;
  bool isObjectPointer_ = false;
};

enum class MessageResult { Handled, WrongArgument };

class MessageTable {
public:
  using Handler = std::function<MessageResult(Component&, const MessageArg&)>;

  template <class C>
  void On(std::string_view name, void (C::*method)()) {
    Add(name, true, [method](Component& c, const MessageArg&) {
      (static_cast<C&>(c).*method)();
      return MessageResult::Handled;
    });
  }

  template <class C, class P>
  void On(std::string_view name, void (C::*method)(P)) {
    using Value = std::remove_cv_t<std::remove_reference_t<P>>;
    Add(name, false, [method](Component& c, const MessageArg& arg) {
      Value value{};
      if (!arg.Get(value)) return MessageResult::WrongArgument;
      (static_cast<C&>(c).*method)(value);
      return MessageResult::Handled;
    });
  }

  struct Entry {
    std::string name;
    bool takesNoArgument;
    Handler handler;
  };
  const Entry* Find(std::string_view name) const;

private:
  void Add(std::string_view name, bool noArgument, Handler handler);
  std::vector<Entry> entries_;  // a later entry of the same name (a subclass) replaces the earlier
};

enum class SendMessageOptions { DontRequireReceiver, RequireReceiver };

}  // namespace corvel
