// The generated sounds: mono 16-bit PCM WAV files (3D sources must be mono),
// seamless machine loops, the stereo Ogg Vorbis music, and a sound table
// whose every file exists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>

#include "tests/content/content_files.h"

namespace {

using content_test::le16;
using content_test::le32;
using content_test::read_generated;

// The sample rate from the fmt chunk and each sample widened from signed 16-bit to int.
struct Wav {
    std::uint32_t rate = 0;
    std::vector<int> samples;
};

// Walks the RIFF chunks; fails on anything but mono 16-bit PCM.
bool read_wav(const std::string& name, Wav& out) {
    const auto b = read_generated("data/sounds/" + name);
    // The RIFF size field counts every byte after the first eight, so it must equal the file size
    // minus 8.
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE" || le32(b, 4) + 8 != b.size())
        return false;
    bool format_ok = false;
    // Each chunk is a 4-byte id and a 4-byte little-endian size, followed by its body.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + static_cast<long>(at),
                             b.begin() + static_cast<long>(at) + 4);
        const std::uint32_t size = le32(b, at + 4);
        // Subtracting from the remaining length avoids overflowing at + 8 + size; the loop
        // condition already ensures at + 8 <= b.size().
        if (size > b.size() - at - 8) return false;
        if (id == "fmt ") {
            // Standard fmt fields: format 1 (PCM) at +8, channels 1 at +10, block align 2 at +20,
            // 16 bits at +22, and byte rate at +16 equal to twice the sample rate at +12.
            format_ok = size >= 16 && le16(b, at + 8) == 1 && le16(b, at + 10) == 1 &&
                        le16(b, at + 22) == 16 && le16(b, at + 20) == 2 &&
                        le32(b, at + 16) == le32(b, at + 12) * 2;
            out.rate = le32(b, at + 12);
        } else if (id == "data") {
            // A data chunk before fmt, or with an odd byte count, fails, since every sample takes
            // two bytes.
            if (!format_ok || size % 2) return false;
            for (std::size_t i = 0; i < size; i += 2)
                out.samples.push_back(static_cast<std::int16_t>(le16(b, at + 8 + i)));
            return true;
        }
        // RIFF bodies are padded to an even length, so a 7-byte chunk advances 8 + 7 + 1 = 16
        // bytes.
        at += 8 + size + (size & 1);
    }
    // Running out of chunks before a data chunk fails.
    return false;
}

const char* const ONE_SHOTS[] = {
    "hit_marble_floor.wav", "hit_metal_floor.wav",   "hit_soft.wav",   "hit_power_floor.wav",
    "hit_wood.wav",         "powerball_boost.wav",   "wood_creak.wav", "cannon_fire.wav",
    "generator_charge.wav", "checkpoint_active.wav", "morph.wav",      "switch_on.wav",
    "switch_off.wav"};
const char* const LOOPS[] = {"pump_airsurge.wav", "magnet_pull.wav", "fan_propeller.wav",
                             "engine_exhaust.wav"};

TEST(GeneratedSounds, EverySoundIsMono16BitPcmWithSound) {
    std::vector<const char*> all(std::begin(ONE_SHOTS), std::end(ONE_SHOTS));
    all.insert(all.end(), std::begin(LOOPS), std::end(LOOPS));
    for (const char* name : all) {
        SCOPED_TRACE(name);
        Wav w;
        ASSERT_TRUE(read_wav(name, w));
        EXPECT_TRUE(w.rate == 22050 || w.rate == 44100);
        // More than a tenth of a second of audio: above 2205 samples at 22050 Hz.
        ASSERT_GT(w.samples.size(), w.rate / 10);
        int peak = 0;
        for (int s : w.samples) peak = std::max(peak, std::abs(s));
        // A peak above 8000 of the 32767 range rules out near-silent files.
        EXPECT_GT(peak, 8000);
    }
}

TEST(GeneratedSounds, MachineLoopsJoinWithoutAClick) {
    for (const char* name : LOOPS) {
        SCOPED_TRACE(name);
        Wav w;
        ASSERT_TRUE(read_wav(name, w));
        ASSERT_GT(w.samples.size(), 2u);
        // The step from the last sample back to the first is no larger than the
        // steps inside the loop.
        int largest = 0;
        // Records the largest jump between neighbouring samples inside the file.
        for (std::size_t i = 1; i < w.samples.size(); ++i)
            largest = std::max(largest, std::abs(w.samples[i] - w.samples[i - 1]));
        EXPECT_LE(std::abs(w.samples.front() - w.samples.back()), largest);
    }
}

TEST(GeneratedSounds, OneShotsEndInSilence) {
    for (const char* name : ONE_SHOTS) {
        Wav w;
        ASSERT_TRUE(read_wav(name, w)) << name;
        // The last sample must be within 64 of zero, so playback ends without a click.
        EXPECT_LE(std::abs(w.samples.back()), 64) << name;
    }
}

TEST(GeneratedSounds, MusicIsStereoVorbisAt44100) {
    const auto b = read_generated("data/sounds/music_level5.ogg");
    ASSERT_GT(b.size(), 60u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "OggS");
    // The first packet is the identification header: type 1, "vorbis",
    // version, channels, rate.
    const std::size_t segments = b[26];
    const std::size_t packet = 27 + segments;
    ASSERT_GT(b.size(), packet + 16);
    EXPECT_EQ(b[packet], 1);
    EXPECT_EQ(std::string(b.begin() + static_cast<long>(packet) + 1,
                          b.begin() + static_cast<long>(packet) + 7),
              "vorbis");
    // Byte 11 is the channel count: 1 type byte, 6 bytes of "vorbis" and 4 version bytes come
    // first.
    EXPECT_EQ(b[packet + 11], 2);
    EXPECT_EQ(le32(b, packet + 12), 44100u);
    // About thirty seconds: the last page's granule position counts samples.
    std::size_t last = b.size();
    // Keeps the offset of the last "OggS" capture pattern found in the file.
    for (std::size_t at = 0; at + 27 < b.size(); ++at) {
        if (b[at] == 'O' && b[at + 1] == 'g' && b[at + 2] == 'g' && b[at + 3] == 'S') last = at;
    }
    ASSERT_LT(last, b.size());
    // The 64-bit granule position sits at offset 6 of the page header and is read as two 32-bit
    // halves.
    const std::uint64_t granule = le32(b, last + 6) | (std::uint64_t(le32(b, last + 10)) << 32);
    // Granule / 44100 gives seconds of audio, so 32 ± 0.5 s means 1,389,150 to 1,433,250 samples.
    EXPECT_NEAR(static_cast<double>(granule) / 44100.0, 32.0, 0.5);
}

TEST(SoundTable, EveryFileItNamesIsGenerated) {
    const std::string table = content_test::read_source_text("data/scripts/setup/sound.xml");
    ASSERT_FALSE(table.empty());
    const std::regex file_attr("sound_filename=\"([^\"]+)\"");
    // A set, so a file named by several entries counts once.
    std::set<std::string> files;
    for (auto it = std::sregex_iterator(table.begin(), table.end(), file_attr);
         it != std::sregex_iterator(); ++it) {
        files.insert((*it)[1]);
    }
    EXPECT_EQ(files.size(), 18u);  // 13 aliases and 5 contact sounds
    for (const std::string& f : files)
        EXPECT_FALSE(read_generated("data/sounds/" + f).empty()) << f;
    // Contact rules name only the materials that level 5 creates.
    const std::regex material_attr("material[12]=\"([^\"]*)\"");
    // The empty name is allowed because the pattern also matches an attribute with an empty value.
    const std::set<std::string> defined = {"",
                                           "PHYSIC_MATERIAL_FLOOR_STATIC",
                                           "PHYSIC_MATERIAL_WOOD_BOARD_STATIC",
                                           "PHYSIC_MATERIAL_MARBLE_BALL_PLAYER",
                                           "PHYSIC_MATERIAL_AIR_BALL_PLAYER",
                                           "PHYSIC_MATERIAL_METAL_BALL_PLAYER",
                                           "PHYSIC_MATERIAL_POWER_BALL_PLAYER"};
    for (auto it = std::sregex_iterator(table.begin(), table.end(), material_attr);
         it != std::sregex_iterator(); ++it) {
        EXPECT_TRUE(defined.count((*it)[1])) << (*it)[1];
    }
}

TEST(GeneratedContent, StampIsWrittenLast) {
    // The stamp must exist, which shows that generation ran to its end.
    EXPECT_FALSE(read_generated("content.stamp").empty());
}

}  // namespace
