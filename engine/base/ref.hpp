// Intrusive reference counting. Engine objects (nodes, actions, listeners) derive from
// RefCounted and are held through Ref<T>: a parent holds its children, the director its scenes,
// the action manager its actions. Raw pointers are non-owning.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace eng {

class RefCounted {
 public:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  void retain() const { ++refs_; }
  void release() const {
    if (--refs_ == 0) delete this;
  }
  int referenceCount() const { return refs_; }

 protected:
  virtual ~RefCounted() = default;

 private:
  mutable int refs_ = 0;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : p_(p) {
    if (p_) p_->retain();
  }
  Ref(const Ref& o) : Ref(o.p_) {}
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}
  template <class U>
  Ref(Ref<U>&& o) noexcept : p_(o.detach()) {}
  ~Ref() {
    if (p_) p_->release();
  }
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Only a named Ref converts to a raw pointer: `Node* n = Node::create();` would leave n
  // dangling at the end of the statement, so it does not compile.
  operator T*() const& { return p_; }
  operator T*() const&& = delete;
  // Gives up ownership without releasing.
  T* detach() { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};

// Creates a T, runs its init(args...) and yields it, or nothing when init fails: the
// create() pattern of every engine and game object.
template <class T, class... Args>
Ref<T> makeInitialized(Args&&... args) {
  Ref<T> object(new (std::nothrow) T());
  if (!object || !object->init(std::forward<Args>(args)...)) return nullptr;
  return object;
}

}  // namespace eng
