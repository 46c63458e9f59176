// Intrusive reference counting for views, paths, gradients, fonts and timers.
#pragma once

#include <cstdint>
#include <utility>

namespace Tindral::ui {

// A new object holds one reference: its creator's. forget() on the last one deletes it.
class ReferenceCounted {
 public:
  ReferenceCounted() = default;
  ReferenceCounted(const ReferenceCounted&) : count_(1) {}
  ReferenceCounted& operator=(const ReferenceCounted&) { return *this; }
  virtual ~ReferenceCounted() = default;

  void remember() { ++count_; }
  void forget() {
    if (--count_ == 0) delete this;
  }
  int32_t getNbReference() const { return count_; }

 private:
  int32_t count_ = 1;
};

template <class T>
class SharedPointer {
 public:
  SharedPointer() = default;
  SharedPointer(std::nullptr_t) {}
  // remember = false adopts the reference the caller already holds.
  SharedPointer(T* p, bool remember = true) : p_(p) {
    if (p_ && remember) p_->remember();
  }
  SharedPointer(const SharedPointer& o) : SharedPointer(o.p_) {}
  SharedPointer(SharedPointer&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  SharedPointer(const SharedPointer<U>& o) : SharedPointer(o.get()) {}
  ~SharedPointer() {
    if (p_) p_->forget();
  }
  SharedPointer& operator=(SharedPointer o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  operator T*() const { return p_; }

 private:
  T* p_ = nullptr;
};

// Creates an object whose first reference belongs to the returned pointer.
template <class T, class... Args>
SharedPointer<T> makeOwned(Args&&... args) {
  return SharedPointer<T>(new T(std::forward<Args>(args)...), false);
}

}  // namespace Tindral::ui
