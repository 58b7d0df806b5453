#pragma once

namespace gpu {

// True when an OpenGL 3.3 core context can be made on this machine. Opens a
// hidden window for the test and closes it again; when there is no display it
// tries SDL's off-screen driver (EGL). Leaves SDL's video subsystem as found.
bool probe_device();

}  // namespace gpu
