/*
 * Tests the software mixer through a manually driven instance. Each test makes PCM buffers with
 * create_buffer, fills them through lock and unlock, starts them with play, then pulls frames from
 * render and checks the samples, cursors, status and counts. Render output is interleaved stereo
 * floats, so frame i's left sample is out[2*i] and its right sample is out[2*i+1]. A 16-bit sample
 * reads back as its value over 32768, so 16384 gives 0.5 and 8192 gives 0.25. A mono buffer sounds
 * equally on both channels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "backend/audio/mixer.h"

namespace audio {
namespace {

// Output rate and default buffer rate alike, so a buffer steps one source frame per output frame
// until its frequency is changed.
constexpr std::uint32_t RATE = 44100;

// block_align is bytes per frame, two per channel: stereo at 44100 gives block_align 4 and
// avg_bytes_per_sec 176400.
WaveFormat pcm16(std::uint16_t channels, std::uint32_t rate = RATE) {
    WaveFormat f;
    f.format_tag = FORMAT_PCM;
    f.channels = channels;
    f.samples_per_sec = rate;
    f.bits_per_sample = 16;
    f.block_align = static_cast<std::uint16_t>(2 * channels);
    f.avg_bytes_per_sec = rate * f.block_align;
    return f;
}

struct MixerTest : ::testing::Test {
    // The 64 matches the write cursor lead the cursor test expects: 64 frames, or 128 bytes for
    // mono 16-bit.
    std::unique_ptr<Mixer> mixer = Mixer::create_manual(RATE, 64);

    Buffer* make(std::uint32_t flags, std::uint16_t channels, std::uint32_t frames) {
        WaveFormat format = pcm16(channels);
        // The size is given in bytes, frames times block_align, so make(0, 1, 100) asks for 200
        // bytes.
        BufferDesc desc{flags, frames * format.block_align, &format};
        Buffer* buffer = nullptr;
        // EXPECT does not stop the test, so a refused creation is recorded and the still-null
        // pointer is returned.
        EXPECT_EQ(mixer->create_buffer(desc, &buffer), Result::ok);
        return buffer;
    }

    // Writes 16-bit samples from the start of the buffer.
    static void write(Buffer* buffer, const std::vector<std::int16_t>& samples) {
        void* p1 = nullptr;
        void* p2 = nullptr;
        std::uint32_t n1 = 0;
        std::uint32_t n2 = 0;
        std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 2);
        ASSERT_EQ(buffer->lock(0, bytes, &p1, &n1, &p2, &n2, 0), Result::ok);
        // Only the first region is copied: the lock starts at offset 0 and never asks for more
        // than the buffer, so the range cannot wrap and n1 covers every byte.
        std::memcpy(p1, samples.data(), n1);
        ASSERT_EQ(buffer->unlock(p1, n1, p2, n2), Result::ok);
    }

    std::vector<float> render(std::uint32_t frames) {
        // Two floats per output frame, left then right.
        std::vector<float> out(2 * frames);
        mixer->render(out.data(), frames);
        return out;
    }
};

TEST_F(MixerTest, VolumeIsHundredthsOfADecibel) {
    Buffer* buffer = make(BUFFER_CTRL_VOLUME, 1, 100);
    write(buffer, std::vector<std::int16_t>(100, 16384));
    buffer->play(PLAY_LOOPING);
    struct Case {
        std::int32_t volume;
        float gain;
    };
    // Gain is 10^(volume/2000): -600 gives 10^-0.3, about 0.50119; -2000 gives 0.1; -10000 is
    // silence. The source value 0.5 is scaled by it on both channels.
    for (Case c : {Case{0, 1.0f}, Case{-600, 0.50119f}, Case{-2000, 0.1f}, Case{-10000, 0.0f}}) {
        ASSERT_EQ(buffer->set_volume(c.volume), Result::ok);
        auto out = render(10);
        EXPECT_NEAR(out[0], 0.5f * c.gain, 1e-4) << c.volume;
        EXPECT_NEAR(out[1], 0.5f * c.gain, 1e-4) << c.volume;
    }
    // The accepted range runs from 0 down to -10000; a value past either end is refused.
    EXPECT_EQ(buffer->set_volume(1), Result::invalid_param);
    EXPECT_EQ(buffer->set_volume(-10001), Result::invalid_param);
}

TEST_F(MixerTest, OneShotStopsAtItsEndWithPositionBackAtZero) {
    Buffer* buffer = make(0, 1, 100);
    write(buffer, std::vector<std::int16_t>(100, 8192));
    buffer->play(0);
    // 100 frames of 0.25: frame 99 still sounds, frame 120 must be silent rather than wrapped to
    // the start.
    auto out = render(150);
    EXPECT_GT(out[2 * 99], 0.2f);
    EXPECT_EQ(out[2 * 120], 0.0f);  // silence after the end, no wrap
    EXPECT_EQ(buffer->get_status(), 0u);
    // Both cursors start at 1 so the test sees that get_current_position overwrites them.
    std::uint32_t play = 1;
    std::uint32_t write_cursor = 1;
    buffer->get_current_position(&play, &write_cursor);
    EXPECT_EQ(play, 0u);
    // Played again without rewinding, it sounds again from the start.
    buffer->play(0);
    out = render(10);
    EXPECT_GT(out[0], 0.2f);
}

TEST_F(MixerTest, LoopingWrapsToTheFirstFrame) {
    Buffer* buffer = make(0, 1, 4);
    write(buffer, {1000, 2000, 3000, 4000});
    buffer->play(PLAY_LOOPING);
    auto out = render(10);
    // A 4-frame loop repeats after frame 3; multiplying back by 32768 recovers the samples within
    // half a unit.
    const float expected[] = {1000, 2000, 3000, 4000, 1000, 2000, 3000, 4000, 1000, 2000};
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(out[2 * i] * 32768.0f, expected[i], 0.5f) << i;
    }
    EXPECT_EQ(buffer->get_status(), STATUS_PLAYING | STATUS_LOOPING);
}

TEST_F(MixerTest, StereoKeepsItsChannelsApart) {
    Buffer* buffer = make(0, 2, 2);
    // Frames are left, right pairs, so the two channels must come out as +0.5 and -0.5.
    write(buffer, {16384, -16384, 16384, -16384});
    buffer->play(PLAY_LOOPING);
    auto out = render(2);
    EXPECT_NEAR(out[0], 0.5f, 1e-4);
    EXPECT_NEAR(out[1], -0.5f, 1e-4);
}

TEST_F(MixerTest, FrequencyResamplesAndOriginalRestoresTheRate) {
    Buffer* buffer = make(BUFFER_CTRL_FREQUENCY, 1, 1000);
    buffer->play(PLAY_LOOPING);
    // At twice the output rate the buffer steps two source frames per output frame; its contents
    // are never written because only the cursor is checked.
    ASSERT_EQ(buffer->set_frequency(2 * RATE), Result::ok);
    render(100);
    std::uint32_t play = 0;
    buffer->get_current_position(&play, nullptr);
    // 100 output frames times 2 is 200 source frames, each 2 bytes, so the play cursor sits at
    // byte 400.
    EXPECT_EQ(play, 200u * 2);  // 200 frames of 2 bytes
    EXPECT_EQ(buffer->set_frequency(FREQUENCY_ORIGINAL), Result::ok);
    EXPECT_EQ(buffer->get_frequency(), RATE);
    // 99 and 200001 both lie outside the accepted frequency range.
    EXPECT_EQ(buffer->set_frequency(99), Result::invalid_param);
    EXPECT_EQ(buffer->set_frequency(200001), Result::invalid_param);
}

TEST_F(MixerTest, LockSplitsARangeThatWrapsIntoTwoRegions) {
    Buffer* buffer = make(0, 1, 8);  // 16 bytes
    void* p1 = nullptr;
    void* p2 = nullptr;
    std::uint32_t n1 = 0;
    std::uint32_t n2 = 0;
    // From byte 12 of a 16-byte ring, 8 bytes split into bytes 12 to 15 in p1 and bytes 0 to 3 in
    // p2.
    ASSERT_EQ(buffer->lock(12, 8, &p1, &n1, &p2, &n2, 0), Result::ok);
    EXPECT_EQ(n1, 4u);
    EXPECT_EQ(n2, 4u);
    ASSERT_NE(p2, nullptr);
    const std::int16_t tail[2] = {100, 200};
    const std::int16_t head[2] = {300, 400};
    std::memcpy(p1, tail, 4);
    std::memcpy(p2, head, 4);
    ASSERT_EQ(buffer->unlock(p1, n1, p2, n2), Result::ok);

    // A full range from 0 never wraps, so p2 is null; samples 0 and 1 came through p2, samples 6
    // and 7 through p1.
    ASSERT_EQ(buffer->lock(0, 16, &p1, &n1, &p2, &n2, 0), Result::ok);
    EXPECT_EQ(n2, 0u);
    EXPECT_EQ(p2, nullptr);
    std::int16_t all[8];
    std::memcpy(all, p1, 16);
    EXPECT_EQ(all[0], 300);
    EXPECT_EQ(all[1], 400);
    EXPECT_EQ(all[6], 100);
    EXPECT_EQ(all[7], 200);
    ASSERT_EQ(buffer->unlock(p1, n1, p2, n2), Result::ok);

    // An offset at the end, a length past the size and a zero length are each refused.
    EXPECT_EQ(buffer->lock(16, 2, &p1, &n1, &p2, &n2, 0), Result::invalid_param);
    EXPECT_EQ(buffer->lock(0, 17, &p1, &n1, &p2, &n2, 0), Result::invalid_param);
    EXPECT_EQ(buffer->lock(0, 0, &p1, &n1, &p2, &n2, 0), Result::invalid_param);
}

TEST_F(MixerTest, CursorsRunWithTheWriteCursorAheadWhilePlaying) {
    Buffer* buffer = make(0, 1, 1000);
    std::uint32_t play = 9;
    std::uint32_t write_cursor = 9;
    buffer->get_current_position(&play, &write_cursor);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write_cursor, 0u);
    buffer->play(PLAY_LOOPING);
    render(100);
    buffer->get_current_position(&play, &write_cursor);
    // 100 mono 16-bit frames advance the play cursor by 200 bytes.
    EXPECT_EQ(play, 200u);
    EXPECT_EQ(write_cursor, 200u + 64 * 2);  // lead of 64 frames
    ASSERT_EQ(buffer->set_current_position(1998), Result::ok);
    buffer->get_current_position(&play, &write_cursor);
    // Byte 1998 is frame 999, the last; 64 frames ahead wraps to frame 63, byte 126.
    EXPECT_EQ(write_cursor, (999u + 64 - 1000) * 2);  // wraps round the ring
    buffer->stop();
    EXPECT_EQ(buffer->get_status(), 0u);
    buffer->get_current_position(&play, nullptr);
    EXPECT_EQ(play, 1998u);  // stop keeps the position
}

TEST_F(MixerTest, DuplicatesShareMemoryButNotSettings) {
    Buffer* original = make(BUFFER_CTRL_VOLUME, 1, 10);
    Buffer* copy = nullptr;
    ASSERT_EQ(mixer->duplicate_buffer(original, &copy), Result::ok);
    write(original, std::vector<std::int16_t>(10, 16384));
    // The copy is muted and not playing, so the original's output shows that its own volume stayed
    // at 0 dB.
    copy->set_volume(-10000);
    original->play(PLAY_LOOPING);
    auto out = render(4);
    EXPECT_NEAR(out[0], 0.5f, 1e-4);
    original->stop();
    copy->set_volume(0);
    copy->play(PLAY_LOOPING);
    out = render(4);
    EXPECT_NEAR(out[0], 0.5f, 1e-4);  // the copy hears what the original wrote

    // Each buffer counts its own references: one add_ref and two releases bring the original to
    // zero while the copy stays live.
    EXPECT_EQ(original->add_ref(), 2u);
    EXPECT_EQ(original->release(), 1u);
    EXPECT_EQ(original->release(), 0u);
    EXPECT_EQ(mixer->live_buffer_count(), 1u);
    out = render(4);
    EXPECT_NEAR(out[0], 0.5f, 1e-4);  // the memory lives on with the copy
    EXPECT_EQ(copy->release(), 0u);
    // created_count and duplicated_count count creations, not live buffers, so they stay at one
    // after every release.
    EXPECT_EQ(mixer->created_count(), 1u);
    EXPECT_EQ(mixer->duplicated_count(), 1u);
}

TEST_F(MixerTest, RefusesWhatItCannotPlay) {
    Buffer* buffer = nullptr;
    WaveFormat stereo = pcm16(2);
    // A 3D buffer must be mono, so stereo is refused; buffer is still null afterwards.
    EXPECT_EQ(mixer->create_buffer({BUFFER_CTRL_3D, 400, &stereo}, &buffer), Result::invalid_param);
    EXPECT_EQ(buffer, nullptr);
    WaveFormat bad = pcm16(1);
    bad.bits_per_sample = 24;
    EXPECT_EQ(mixer->create_buffer({0, 400, &bad}, &buffer), Result::bad_format);
    WaveFormat none = pcm16(0);
    EXPECT_EQ(mixer->create_buffer({0, 400, &none}, &buffer), Result::bad_format);
    WaveFormat mono = pcm16(1);
    // A zero-byte buffer is refused as invalid_param, while a bad or null format gives bad_format.
    EXPECT_EQ(mixer->create_buffer({0, 0, &mono}, &buffer), Result::invalid_param);
    EXPECT_EQ(mixer->create_buffer({0, 400, nullptr}, &buffer), Result::bad_format);
    // None of the refused calls leaves a buffer alive.
    EXPECT_EQ(mixer->live_buffer_count(), 0u);
}

TEST_F(MixerTest, EightBitSamplesAreUnsigned) {
    WaveFormat format = pcm16(1);
    format.bits_per_sample = 8;
    format.block_align = 1;
    Buffer* buffer = nullptr;
    ASSERT_EQ(mixer->create_buffer({0, 4, &format}, &buffer), Result::ok);
    void* p1 = nullptr;
    std::uint32_t n1 = 0;
    // Null second-region pointers are passed; a 4-byte lock from 0 on a 4-byte buffer cannot wrap.
    ASSERT_EQ(buffer->lock(0, 4, &p1, &n1, nullptr, nullptr, 0), Result::ok);
    // 8-bit samples centre on 128: 128 is silence, 192 is +64/128 = 0.5 and 64 is -0.5.
    const std::uint8_t bytes[4] = {128, 192, 64, 128};
    std::memcpy(p1, bytes, 4);
    buffer->unlock(p1, n1, nullptr, 0);
    buffer->play(PLAY_LOOPING);
    auto out = render(3);
    EXPECT_NEAR(out[0], 0.0f, 1e-6);
    EXPECT_NEAR(out[2], 0.5f, 1e-6);
    EXPECT_NEAR(out[4], -0.5f, 1e-6);
}

TEST_F(MixerTest, ThreeDSourceIsPannedAndFallsOffWithDistance) {
    Buffer* buffer = make(BUFFER_CTRL_3D | BUFFER_MUTE_3D_AT_MAX_DISTANCE, 1, 10);
    write(buffer, std::vector<std::int16_t>(10, 16384));
    buffer->play(PLAY_LOOPING);
    Listener* listener = mixer->get_listener();
    // With doppler off the pitch stays at 1, so the read position moves exactly as the output
    // does.
    listener->set_doppler_factor(0.0f, APPLY_IMMEDIATE);

    buffer->set_position({1, 0, 0}, APPLY_IMMEDIATE);
    auto out = render(2);
    EXPECT_GT(out[1], out[0]) << "a source at +x sounds on the right";
    EXPECT_NEAR(out[1], 0.5f, 1e-4);

    buffer->set_position({0, 0, 5}, APPLY_IMMEDIATE);
    out = render(2);
    EXPECT_NEAR(out[0], out[1], 1e-6);
    // At distance 5 the gain is 1/5, so 0.5 becomes 0.1 on both channels.
    EXPECT_NEAR(out[0], 0.5f / 5.0f, 1e-4);  // halves per doubling of distance

    // A rolloff of zero removes distance falloff and restores the full 0.5.
    listener->set_rolloff_factor(0.0f, APPLY_IMMEDIATE);
    out = render(2);
    EXPECT_NEAR(out[0], 0.5f, 1e-4);

    // A max distance of 4 puts the source at 5 beyond it, and the mute flag set at creation makes
    // it silent.
    buffer->set_max_distance(4.0f, APPLY_IMMEDIATE);
    out = render(2);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
}

TEST_F(MixerTest, DeferredSettingsWaitForCommit) {
    Buffer* buffer = make(BUFFER_CTRL_3D, 1, 10);
    write(buffer, std::vector<std::int16_t>(10, 16384));
    buffer->play(PLAY_LOOPING);
    Listener* listener = mixer->get_listener();
    listener->set_doppler_factor(0.0f, APPLY_IMMEDIATE);
    buffer->set_position({0, 0, 1}, APPLY_IMMEDIATE);

    // Turning to face +x puts the source (at +z) on the left, but only once committed.
    listener->set_orientation({1, 0, 0}, {0, 1, 0}, APPLY_DEFERRED);
    buffer->set_position({0, 0, 2}, APPLY_DEFERRED);
    // Before commit the source is still straight ahead at distance 1, so both channels carry the
    // full 0.5.
    auto out = render(2);
    EXPECT_NEAR(out[0], out[1], 1e-6);
    EXPECT_NEAR(out[0], 0.5f, 1e-4);
    listener->commit_deferred_settings();
    out = render(2);
    // After commit the source sits at distance 2, giving 0.25 on the louder left channel.
    EXPECT_GT(out[0], out[1]);
    EXPECT_NEAR(out[0], 0.25f, 1e-4);
}

TEST_F(MixerTest, ThreeDSettingsNeedAThreeDBuffer) {
    Buffer* buffer = make(0, 1, 10);
    // 3D setters need a buffer created with BUFFER_CTRL_3D.
    EXPECT_EQ(buffer->set_position({1, 2, 3}, APPLY_IMMEDIATE), Result::invalid_call);
    // A rolloff factor of 11 is out of range.
    EXPECT_EQ(mixer->get_listener()->set_rolloff_factor(11.0f, APPLY_IMMEDIATE),
              Result::invalid_param);
}

TEST(MixerOutput, OpensADeviceOrTheDummyDriver) {
    // Whichever output opens, the mixer must report output and play a buffer; releasing its only
    // reference returns 0.
    auto mixer = Mixer::open_output();
    ASSERT_NE(mixer, nullptr);
    EXPECT_TRUE(mixer->has_output());
    WaveFormat format = pcm16(1);
    Buffer* buffer = nullptr;
    ASSERT_EQ(mixer->create_buffer({0, 400, &format}, &buffer), Result::ok);
    EXPECT_EQ(buffer->play(PLAY_LOOPING), Result::ok);
    EXPECT_EQ(buffer->release(), 0u);
}

}  // namespace
}  // namespace audio
