/*
 * Opens a 16 by 16 GL surface and closes it again; failing to open returns false.
 */
#include "backend/gpu/device_probe.h"

#include "backend/gpu/gl_context.h"

namespace gpu {

bool probe_device() {
  detail::GlSurface surface;
  if (!detail::open_gl_surface(nullptr, 16, 16, surface)) return false;
  detail::close_gl_surface(surface);
  return true;
}

}  // namespace gpu
