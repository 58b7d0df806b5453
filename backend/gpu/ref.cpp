#include "backend/gpu/ref.h"

#include <atomic>

namespace gpu {
namespace {
std::atomic<std::size_t> g_live{0};
}

RefCounted::RefCounted() { ++g_live; }
RefCounted::~RefCounted() { --g_live; }

std::uint32_t RefCounted::release() {
  if (count_ == 0) return 0;  // a release too many: ignore rather than double-delete
  std::uint32_t left = --count_;
  if (left == 0) delete this;
  return left;
}

std::size_t live_object_count() { return g_live.load(); }

}  // namespace gpu
