/*
 * Tests SoundInterface end to end against a manual mixer at 8000 Hz that renders only when a test
 * calls render, so each check sees exactly the frames it asked for. SetUp writes two small WAVE
 * files. The tests create buffers by name and flags, play them, render, and call update, which is
 * where released buffers are removed and listener changes take effect. The mixer's created,
 * duplicated and live counters, together with the interface's cache size, show whether a static
 * sound was loaded anew or shared.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "backend/audio/mixer.h"
#include "scene/vector3.h"
#include "sound/sound_buffer.h"
#include "sound/sound_interface.h"
#include "sound_fixtures.h"

namespace {

constexpr std::uint32_t RATE = 8000;

struct SoundTest : ::testing::Test {
    SoundInterface sound;
    audio::Mixer* mixer = nullptr;

    void SetUp() override {
        sound.init_device(audio::Mixer::create_manual(RATE, 64));
        mixer = sound.get_device();
        // 400 frames at 16384 render as 16384 / 32768 = 0.5, which is the level the playback tests
        // look for.
        fixtures::write_file("zs_tone.wav", fixtures::wav16(1, RATE, std::vector<std::int16_t>(400, 16384)));
        fixtures::write_file("zs_stereo.wav", fixtures::wav16(2, RATE, std::vector<std::int16_t>(400, 16384)));
    }
    void TearDown() override { sound.shutdown(); }

    // The mixer output is interleaved stereo, two floats per frame, so out[0] is left and out[1]
    // is right.
    std::vector<float> render(std::uint32_t frames) {
        std::vector<float> out(2 * frames);
        mixer->render(out.data(), frames);
        return out;
    }
};

// Handles count up from 1 in creation order. b shares a's name and flags, so it is duplicated from
// the cached a; c differs in flags and is loaded anew. Each stream loads its own copy even though
// d and e differ only in case. That makes four created, one duplicated, and two cached entries
// (plain and 3D).
TEST_F(SoundTest, HandlesCountUpAndStaticSoundsAreShared) {
    std::uint32_t a = sound.create_buffer("zs_tone.wav", 0, 0);
    std::uint32_t b = sound.create_buffer("zs_tone.wav", 0, 0);
    std::uint32_t c = sound.create_buffer("zs_tone.wav", SOUND_3D, 0);
    std::uint32_t d = sound.create_buffer("ZS_TONE.WAV", SOUND_STREAMING, 1);
    std::uint32_t e = sound.create_buffer("zs_tone.wav", SOUND_STREAMING, 1);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(c, 3u);
    EXPECT_EQ(e, 5u);
    EXPECT_EQ(mixer->created_count(), 4u);  // a, c (other flags), and the two streams
    EXPECT_EQ(mixer->duplicated_count(), 1u);
    EXPECT_EQ(sound.cache_size(), 2u);
    EXPECT_EQ(sound.get_buffer(d)->get_handle(), d);
    EXPECT_EQ(sound.get_buffer(99), nullptr);
}

// A missing file, a stereo file asked for as 3D, and a streaming request whose last argument is 0
// all give buffers that ignore play and set_volume and report volume 1 and frequency and rate 0.
// None of them is cached, so once the file is written the next request loads it.
TEST_F(SoundTest, MissingOrUnplayableSoundsGiveInertBuffersThatAreNotCached) {
    std::uint32_t missing = sound.create_buffer("zs_missing.wav", 0, 0);
    std::uint32_t again = sound.create_buffer("zs_missing.wav", 0, 0);
    std::uint32_t stereo_3d = sound.create_buffer("zs_stereo.wav", SOUND_3D, 0);
    std::uint32_t no_length = sound.create_buffer("zs_tone.wav", SOUND_STREAMING, 0);
    EXPECT_EQ(sound.cache_size(), 0u);
    for (std::uint32_t handle : {missing, again, stereo_3d, no_length}) {
        SoundBuffer* buffer = sound.get_buffer(handle);
        ASSERT_NE(buffer, nullptr);
        buffer->play(true);
        EXPECT_FALSE(buffer->is_playing());
        Vector3 v(1, 2, 3);
        buffer->set_position(&v);
        buffer->set_volume(0.5f);
        EXPECT_EQ(buffer->get_volume(), 1.0f);
        EXPECT_EQ(buffer->get_frequency(), 0u);
        EXPECT_EQ(buffer->get_sample_rate(), 0u);
        buffer->reset();
        buffer->stop();
        sound.update();
    }
    // Once the file is there, the next request loads it.
    fixtures::write_file("zs_missing.wav", fixtures::wav16(1, RATE, {1, 2, 3, 4}));
    SoundBuffer* later = sound.get_buffer(sound.create_buffer("zs_missing.wav", 0, 0));
    EXPECT_FALSE(later->is_inert());
    std::remove("zs_missing.wav");
}

TEST_F(SoundTest, VolumeAndFrequencyLimits) {
    SoundBuffer* buffer = sound.get_buffer(sound.create_buffer("zs_tone.wav", 0, 0));
    struct VolumeCase {
        float set;
        std::int32_t hundredths;
    };
    // The device volume is in hundredths. Very small values and NaN go to the floor of -10000,
    // values above 1 are held at 0, and 0.5 gives -693.
    for (VolumeCase c : {VolumeCase{0.00005f, -10000}, VolumeCase{2.0f, 0},
                         VolumeCase{0.5f, -693}, VolumeCase{NAN, -10000}, VolumeCase{1.0f, 0}}) {
        buffer->set_volume(c.set);
        EXPECT_EQ(buffer->get_device_buffer()->get_volume(), c.hundredths) << c.set;
    }
    EXPECT_NEAR(buffer->get_volume(), 1.0f, 1e-6);
    struct FrequencyCase {
        std::uint32_t set;
        std::uint32_t got;
    };
    // A frequency of 0 means the sound's own rate, 50 is raised to 100, and 300000 is capped at
    // 200000.
    for (FrequencyCase c : {FrequencyCase{0, RATE}, FrequencyCase{50, 100},
                            FrequencyCase{300000, 200000}, FrequencyCase{11025, 11025}}) {
        buffer->set_frequency(c.set);
        EXPECT_EQ(buffer->get_frequency(), c.got) << c.set;
    }
    buffer->set_volume(0.5f);
    // For a buffer that is not 3D, reset puts back full volume (0 hundredths) and the file's own
    // rate.
    buffer->reset();  // not 3D: volume and frequency only
    EXPECT_EQ(buffer->get_device_buffer()->get_volume(), 0);
    EXPECT_EQ(buffer->get_frequency(), RATE);
}

TEST_F(SoundTest, FinishedOneShotPlaysAgainAndStopRewinds) {
    SoundBuffer* buffer = sound.get_buffer(sound.create_buffer("zs_tone.wav", 0, 0));
    buffer->play(false);
    // 0.5 is the 16384-valued tone; 500 more frames outlast its 400, so it has stopped by the next
    // check.
    EXPECT_NEAR(render(1)[0], 0.5f, 1e-4);
    render(500);
    EXPECT_FALSE(buffer->is_playing());
    buffer->play(false);
    EXPECT_TRUE(buffer->is_playing());
    EXPECT_NEAR(render(1)[0], 0.5f, 1e-4);
    render(100);
    buffer->pause();
    std::uint32_t cursor = 0;
    buffer->get_device_buffer()->get_current_position(&cursor, nullptr);
    // After 1 + 100 rendered frames the cursor is 101 frames * 2 bytes = 202.
    EXPECT_EQ(cursor, 202u);
    buffer->play(false);  // pause goes on where it stood
    buffer->get_device_buffer()->get_current_position(&cursor, nullptr);
    EXPECT_EQ(cursor, 202u);
    buffer->stop();
    buffer->play(false);  // stop starts over
    buffer->get_device_buffer()->get_current_position(&cursor, nullptr);
    EXPECT_EQ(cursor, 0u);
}

// A released looping buffer stops at once and goes at the next update, while a released one-shot
// stays until it has played out. In the end no device buffer is live and the cache is empty.
TEST_F(SoundTest, ReleasedBuffersGoOnceSilent) {
    std::uint32_t loop = sound.create_buffer("zs_tone.wav", 0, 0);
    std::uint32_t once = sound.create_buffer("zs_tone.wav", SOUND_3D, 0);
    sound.get_buffer(loop)->play(true);
    sound.get_buffer(once)->play(false);
    sound.release_buffer(loop);
    sound.release_buffer(loop);  // a second release is ignored
    sound.release_buffer(once);
    EXPECT_FALSE(sound.get_buffer(loop)->is_playing());  // a released loop stops at once
    sound.update();
    EXPECT_EQ(sound.get_buffer(loop), nullptr);
    ASSERT_NE(sound.get_buffer(once), nullptr);  // the one-shot plays to its end
    render(500);
    sound.update();
    EXPECT_EQ(sound.get_buffer(once), nullptr);
    EXPECT_EQ(mixer->live_buffer_count(), 0u);
    EXPECT_EQ(sound.cache_size(), 0u);
}

// A duplicate keeps sounding after the cached original is released and removed. Because the cache
// is then empty, the next request loads the file again, which brings the created count to 2.
TEST_F(SoundTest, DuplicatesPlayOnWhenTheCachedBufferGoes) {
    std::uint32_t first = sound.create_buffer("zs_tone.wav", 0, 0);
    SoundBuffer* copy = sound.get_buffer(sound.create_buffer("zs_tone.wav", 0, 0));
    copy->play(true);
    sound.release_buffer(first);
    sound.update();
    EXPECT_EQ(sound.cache_size(), 0u);
    EXPECT_NEAR(render(1)[0], 0.5f, 1e-4);
    sound.create_buffer("zs_tone.wav", 0, 0);
    EXPECT_EQ(mixer->created_count(), 2u);  // loaded anew
}

TEST_F(SoundTest, ListenerChangesTakeEffectAtUpdate) {
    SoundBuffer* buffer = sound.get_buffer(sound.create_buffer("zs_tone.wav", SOUND_3D, 0));
    // A Doppler factor of 0 keeps pitch out of the comparison.
    sound.set_doppler_factor(0.0f);
    Vector3 at(4, 0, 0);
    buffer->set_position(&at);
    buffer->play(true);
    sound.update();
    auto out = render(1);
    EXPECT_GT(out[1], out[0]) << "right of a listener facing +z";

    Vector3 up(0, 1, 0);
    Vector3 front(0, 0, -1);  // turned round: the source is now on the left
    // The new orientation is stored but not applied: the render before update still favours the
    // right, and only after update does the left lead.
    sound.set_listener_orientation(&up, &front);
    out = render(1);
    EXPECT_GT(out[1], out[0]);
    sound.update();
    out = render(1);
    EXPECT_GT(out[0], out[1]);
    // The test expects the left channel at 0.5 / 4 for a source 4 units away.
    EXPECT_NEAR(out[0], 0.5f / 4.0f, 1e-4);
}

// A long sound streamed through a short buffer comes out whole: every sample
// once, in order, then silence and the stream stops by itself.
TEST_F(SoundTest, StreamingPlaysALongSoundWithoutGapsOrRepeats) {
    // 3 * 8000 + 123 = 24123 frames. The value 1 + i % 30000 is never 0, so the silence after the
    // end cannot be mistaken for a sample.
    constexpr int FRAMES = 3 * RATE + 123;
    std::vector<std::int16_t> samples(FRAMES);
    for (int i = 0; i < FRAMES; ++i) samples[i] = static_cast<std::int16_t>(1 + i % 30000);
    fixtures::write_file("zs_long.wav", fixtures::wav16(1, RATE, samples));
    SoundBuffer* stream = sound.get_buffer(sound.create_buffer("zs_long.wav", SOUND_STREAMING, 1));
    // The stream buffer holds 2 * 8000 bytes, one second of mono 16-bit sound, which is shorter
    // than the three-second file.
    ASSERT_EQ(stream->get_buffer_bytes(), 2u * RATE);
    stream->play(false);
    std::vector<float> heard;
    // Each render is 256 frames (32 ms at 8000 Hz); 200 of them cover 51200 frames, about twice
    // the sound.
    for (int frame = 0; frame < 200 && stream->is_playing(); ++frame) {
        auto out = render(256);  // a frame of 32 ms
        for (std::size_t i = 0; i < out.size(); i += 2) heard.push_back(out[i]);
        sound.update();
    }
    EXPECT_FALSE(stream->is_playing());
    ASSERT_GE(heard.size(), static_cast<std::size_t>(FRAMES));
    int mismatches = 0;
    for (int i = 0; i < FRAMES; ++i) {
        // Multiplying by 32768 and rounding recovers the 16-bit sample; only the first four
        // mismatches are reported.
        if (std::lround(heard[i] * 32768.0f) != samples[i] && ++mismatches < 5) {
            ADD_FAILURE() << "sample " << i << " heard " << heard[i] * 32768.0f;
        }
    }
    EXPECT_EQ(mismatches, 0);
    for (std::size_t i = FRAMES; i < heard.size(); ++i) {
        ASSERT_EQ(heard[i], 0.0f) << i;
    }
    // Played again, the stream starts from the beginning of the file.
    stream->play(false);
    EXPECT_NEAR(render(1)[0] * 32768.0f, samples[0], 0.5f);
    std::remove("zs_long.wav");
}

TEST_F(SoundTest, LoopingStreamStartsOverAfterItsEnd) {
    // 8500 frames hold the values 1 to 8500; 60 renders of 256 frames are 15360 frames, enough for
    // the loop to come round once.
    constexpr int FRAMES = RATE + 500;
    std::vector<std::int16_t> samples(FRAMES);
    for (int i = 0; i < FRAMES; ++i) samples[i] = static_cast<std::int16_t>(1 + i);
    fixtures::write_file("zs_loop.wav", fixtures::wav16(1, RATE, samples));
    SoundBuffer* stream = sound.get_buffer(sound.create_buffer("zs_loop.wav", SOUND_STREAMING, 1));
    stream->play(true);
    std::vector<float> heard;
    for (int frame = 0; frame < 60; ++frame) {
        auto out = render(256);
        for (std::size_t i = 0; i < out.size(); i += 2) heard.push_back(out[i]);
        sound.update();
    }
    EXPECT_TRUE(stream->is_playing());
    // After the first run, the first sample comes round again, followed by the second.
    bool restarted = false;
    // The search starts at FRAMES so that it finds the second start of the loop, not the first.
    for (std::size_t i = FRAMES; i + 1 < heard.size(); ++i) {
        if (std::lround(heard[i] * 32768.0f) == 1 && std::lround(heard[i + 1] * 32768.0f) == 2) {
            restarted = true;
            break;
        }
    }
    EXPECT_TRUE(restarted);
    std::remove("zs_loop.wav");
}

}  // namespace
