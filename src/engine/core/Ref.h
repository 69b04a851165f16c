#pragma once
// Weak handles to engine-owned things: a destroyed object or component reads as null.
#include <memory>

namespace eng {

// Destruction only happens between frames, so a pointer taken from a live Ref stays valid for the
// rest of the frame.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  template <class U>
  Ref(const std::shared_ptr<U>& p) : weak_(p), raw_(p.get()) {}
  template <class U>
  Ref(const Ref<U>& other) : weak_(other.weak_), raw_(other.raw_) {}
  // Build from an engine-owned object whose lifetime is tracked by `owner`.
  Ref(std::weak_ptr<void> owner, T* raw) : weak_(std::move(owner)), raw_(raw) {}

  T* get() const { return raw_ && !weak_.expired() ? raw_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  template <class U>
  friend class Ref;
  std::weak_ptr<void> weak_;
  T* raw_ = nullptr;
};

}  // namespace eng
