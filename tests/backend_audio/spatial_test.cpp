/*
 * Tests spatialise and volume_gain as plain functions on default ListenerParams and Params3D, with
 * only position, velocity, mode or max distance changed, checking the resulting pitch and channel
 * gains.
 */
#include <gtest/gtest.h>

#include "backend/audio/spatial.h"

namespace audio {
namespace {

TEST(Spatial, DopplerRaisesTheFrequencyOfAnApproachingSource) {
    ListenerParams listener;
    Params3D source;
    source.position = {0, 0, 100};
    source.velocity = {0, 0, -34.33f};  // a tenth of the speed of sound, towards the listener
    Spatial s = spatialise(listener, source, true);
    // Pitch is c / (c - v) with c = 343.3: approaching at 34.33 gives about 1.111, receding gives
    // less than 1, and a doppler factor of zero gives exactly 1.
    EXPECT_NEAR(s.pitch, 343.3f / (343.3f - 34.33f), 1e-4);
    source.velocity = {0, 0, 34.33f};
    EXPECT_LT(spatialise(listener, source, true).pitch, 1.0f);
    listener.doppler_factor = 0.0f;
    EXPECT_EQ(spatialise(listener, source, true).pitch, 1.0f);
}

TEST(Spatial, DisabledModeIsPlainStereo) {
    ListenerParams listener;
    Params3D source;
    source.position = {100, 0, 0};
    source.mode = MODE_3D_DISABLE;
    Spatial s = spatialise(listener, source, true);
    EXPECT_EQ(s.left, 1.0f);
    EXPECT_EQ(s.right, 1.0f);
}

TEST(Spatial, BeyondMaxDistanceHoldsItsLevelUnlessMuted) {
    ListenerParams listener;
    Params3D source;
    source.position = {0, 0, 20};
    source.max_distance = 10.0f;
    // At 20, beyond a max distance of 10, the level holds at 1/10; the last argument set to true
    // mutes it instead.
    EXPECT_NEAR(spatialise(listener, source, false).left, 0.1f, 1e-6);
    EXPECT_EQ(spatialise(listener, source, true).left, 0.0f);
}

TEST(Spatial, VolumeGain) {
    EXPECT_EQ(volume_gain(0), 1.0f);
    EXPECT_EQ(volume_gain(VOLUME_MIN), 0.0f);
    // The gain is 10^(v/2000), so -2000 gives 0.1 and VOLUME_MIN gives exactly zero.
    EXPECT_NEAR(volume_gain(-2000), 0.1f, 1e-6);
}

}  // namespace
}  // namespace audio
