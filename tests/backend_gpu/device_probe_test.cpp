#include "backend/gpu/device_probe.h"

#include <gtest/gtest.h>

// The test machine runs Mesa's software renderer off screen, so a 3.3 core
// context must be available; probing twice checks that the first probe left
// SDL in a state where another start works.
TEST(DeviceProbe, FindsCoreContextTwice) {
  EXPECT_TRUE(gpu::probe_device());
  EXPECT_TRUE(gpu::probe_device());
}
