// Safe handles to objects and components. A handle reads as none once its target has been
// destroyed; it never dangles.
#pragma once
#include <memory>
#include <type_traits>

namespace kx {

class Object;
class Component;

// Shared between a target and every handle to it; cleared when the target is destroyed.
struct Anchor {
  Object* object = nullptr;
  Component* component = nullptr;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target);  // defined in object.h / component.h, which know T
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
  Handle(const Handle<U>& other) : anchor_(other.anchor()) {}

  T* get() const;
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { anchor_.reset(); }

  const std::shared_ptr<Anchor>& anchor() const { return anchor_; }
  static Handle from_anchor(std::shared_ptr<Anchor> a) {
    Handle h;
    h.anchor_ = std::move(a);
    return h;
  }

 private:
  std::shared_ptr<Anchor> anchor_;
};

template <class T>
T* Handle<T>::get() const {
  if (!anchor_) return nullptr;
  if constexpr (std::is_same_v<T, Object>) {
    return anchor_->object;
  } else {
    // Handles to a component type are only ever made from that type or a derived one.
    return static_cast<T*>(anchor_->component);
  }
}

}  // namespace kx
