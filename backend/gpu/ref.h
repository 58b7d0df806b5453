#pragma once
// Intrusive reference counting for every object the device hands out. The
// render code keeps objects alive across modules (a surface keeps its texture,
// a saved render target is released later), so counts are explicit.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace gpu {

class RefCounted {
 public:
  RefCounted();
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  void add_ref() { ++count_; }
  // Drops one reference; the object is deleted when none remain. Returns the remainder.
  std::uint32_t release();
  std::uint32_t ref_count() const { return count_; }

 protected:
  virtual ~RefCounted();

 private:
  std::uint32_t count_ = 1;
};

// Number of device objects alive in the process, for leak checks in tests.
std::size_t live_object_count();

// Owning handle: holds one reference.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // Takes over a reference the caller already owns (a new object starts at 1).
  static Ref adopt(T* p) {
    Ref r;
    r.p_ = p;
    return r;
  }
  // Adds a reference of its own.
  static Ref share(T* p) {
    if (p != nullptr) p->add_ref();
    return adopt(p);
  }
  Ref(const Ref& o) : p_(o.p_) {
    if (p_ != nullptr) p_->add_ref();
  }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  Ref(const Ref<U>& o) : p_(o.get()) {
    if (p_ != nullptr) p_->add_ref();
  }
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Ref() { reset(); }

  void reset() {
    if (p_ != nullptr) std::exchange(p_, nullptr)->release();
  }
  // Hands the reference to the caller (who must release it).
  T* detach() { return std::exchange(p_, nullptr); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const Ref& o) const { return p_ == o.p_; }

 private:
  T* p_ = nullptr;
};

}  // namespace gpu
