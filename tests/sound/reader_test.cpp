/*
 * Tests the WAVE and Ogg Vorbis readers and the reader factory through the SoundReader interface,
 * using byte images built by the fixtures. Each reader is opened from bytes, its format and size
 * are checked, and then it is read, drained and rewound with reset to show the same bytes come
 * back. A bad input must fail open_bytes and leave a reader whose size is zero, whose format is
 * zeroed and whose reads return nothing. The memory data source test calls the Vorbis callbacks
 * directly to check that reads and seeks stay inside the byte range.
 */
#include <gtest/gtest.h>

#include <memory>

#include "sound/ogg_reader.h"
#include "sound/wav_reader.h"
#include "sound_fixtures.h"

namespace {

using fixtures::Chunk;

// Makes a single read call for up to ask bytes (1 MiB by default) and shrinks the vector to the
// count returned, so a drained reader yields an empty vector.
std::vector<std::uint8_t> read_all(SoundReader& reader, std::uint32_t ask = 1 << 20) {
    std::vector<std::uint8_t> out(ask);
    out.resize(reader.read(out.data(), ask));
    return out;
}

// The data chunk sits among LIST, fmt, an odd-sized chunk that riff pads to even length, and a
// trailing cue chunk, so the reader must step over the pad byte and stop at the data chunk's six
// bytes.
TEST(WavReader, ReadsOnlyTheDataChunkAmongOthers) {
    auto file = fixtures::riff({{"LIST", {'I', 'N', 'F', 'O'}},
                                {"fmt ", fixtures::fmt_data(1, 22050, 16)},
                                {"odd ", {1, 2, 3}},
                                {"data", {10, 11, 12, 13, 14, 15}},
                                {"cue ", {9, 9, 9, 9}}});
    WavReader reader;
    ASSERT_TRUE(reader.open_bytes(file, "t.wav"));
    EXPECT_EQ(reader.get_size(), 6u);
    EXPECT_EQ(reader.get_format()->samples_per_sec, 22050u);
    // One channel of 16 bits gives a block align of 1 * 16 / 8 = 2.
    EXPECT_EQ(reader.get_format()->block_align, 2);
    std::uint8_t part[4];
    EXPECT_EQ(reader.read(part, 4), 4u);
    EXPECT_EQ(part[0], 10);
    // Four of the six bytes were already read, so only 14 and 15 remain.
    EXPECT_EQ(read_all(reader), (std::vector<std::uint8_t>{14, 15}));
    EXPECT_EQ(read_all(reader).size(), 0u);
    reader.reset();
    EXPECT_EQ(read_all(reader), (std::vector<std::uint8_t>{10, 11, 12, 13, 14, 15}));
}

// The data chunk's size field claims 1000000 bytes but only 8 follow, and the reader is expected
// to cut its size to what the file holds.
TEST(WavReader, DataChunkClaimingMoreThanTheFileIsCut) {
    auto file = fixtures::riff({{"fmt ", fixtures::fmt_data(2, 44100, 16)},
                                {"data", {1, 2, 3, 4, 5, 6, 7, 8}, 1000000}});
    WavReader reader;
    ASSERT_TRUE(reader.open_bytes(file, "big.wav"));
    EXPECT_EQ(reader.get_size(), 8u);
    EXPECT_EQ(read_all(reader).size(), 8u);
}

TEST(WavReader, BadFilesGiveAnEmptyReader) {
    auto good = fixtures::wav16(1, 8000, {1, 2, 3, 4});
    // Each image must fail in its own way: 10 bytes stop inside the 12-byte RIFF header, and 24
    // bytes stop 4 bytes into the fmt body. A 24-bit format, zero channels or rate, a 4-byte fmt
    // body and a missing chunk are all refused.
    std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"truncated header", {good.begin(), good.begin() + 10}},
        {"truncated in fmt", {good.begin(), good.begin() + 24}},
        {"not riff", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"no fmt", fixtures::riff({{"data", {1, 2}}})},
        {"no data", fixtures::riff({{"fmt ", fixtures::fmt_data(1, 8000, 16)}})},
        {"zero channels", fixtures::riff({{"fmt ", fixtures::fmt_data(0, 8000, 16)}, {"data", {1, 2}}})},
        {"zero rate", fixtures::riff({{"fmt ", fixtures::fmt_data(1, 0, 16)}, {"data", {1, 2}}})},
        {"24 bit", fixtures::riff({{"fmt ", fixtures::fmt_data(1, 8000, 24)}, {"data", {1, 2, 3}}})},
        {"short fmt", fixtures::riff({{"fmt ", {1, 0, 1, 0}}, {"data", {1, 2}}})},
    };
    for (auto& [name, bytes] : cases) {
        WavReader reader;
        EXPECT_FALSE(reader.open_bytes(bytes, name)) << name;
        EXPECT_EQ(reader.get_size(), 0u) << name;
        EXPECT_EQ(reader.get_format()->channels, 0) << name;
        std::uint8_t out[8];
        EXPECT_EQ(reader.read(out, 8), 0u) << name;
        // reset is called on a reader that never opened, which must not fail either.
        reader.reset();
    }
}

// The extension is matched without regard to case, so "a.ogg", "b.OGG" and "c.Ogg" get an
// OggReader, and ".WAVE" or no dot get another reader; none of these files exist, so each reports
// size 0.
TEST(SoundReaderFactory, PicksTheReaderByExtension) {
    struct Case {
        const char* name;
        bool ogg;
    };
    for (Case c : {Case{"a.ogg", true}, Case{"b.OGG", true}, Case{"c.Ogg", true},
                   Case{"d.wav", false}, Case{"e.WAVE", false}, Case{"nodot", false}}) {
        SoundReader* reader = create_sound_reader(c.name);  // missing: empty
        EXPECT_EQ(dynamic_cast<OggReader*>(reader) != nullptr, c.ogg) << c.name;
        EXPECT_EQ(reader->get_size(), 0u);
        destroy_sound_reader(c.name, reader);
    }
}

TEST(MemoryDataSource, CallbacksStayWithinTheBytes) {
    MemoryDataSource source;
    source.bytes.assign(100, 7);
    source.size = 100;
    source.position = 40;
    std::uint8_t out[100];
    // From position 40 in 100 bytes only 60 one-byte items are left, and the next read at the end
    // gives 0.
    EXPECT_EQ(VorbisRead(out, 1, 100, &source), 60u);
    EXPECT_EQ(VorbisRead(out, 1, 100, &source), 0u);
    // Seeks clamp to the range 0 to size: SET 500 ends at 100, CUR +30 from 80 ends at 100, and
    // CUR -500 ends at 0.
    EXPECT_EQ(VorbisSeek(&source, 500, SEEK_SET), 0);
    EXPECT_EQ(source.position, 100u);
    source.position = 80;
    VorbisSeek(&source, 30, SEEK_CUR);
    EXPECT_EQ(source.position, 100u);
    VorbisSeek(&source, -500, SEEK_CUR);
    EXPECT_EQ(source.position, 0u);
    VorbisSeek(&source, -20, SEEK_END);
    EXPECT_EQ(VorbisTell(&source), 100);
    source.position = 10;
    testing::internal::CaptureStdout();
    // An unknown whence value (7) prints the error line, returns 0 and leaves the position at 10.
    EXPECT_EQ(VorbisSeek(&source, 5, 7), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "*** ERROR *** Unknown seek command in VorbisSeek\n");
    EXPECT_EQ(source.position, 10u);
    EXPECT_EQ(VorbisClose(&source), 1);
}

// 4410 stereo frames of 16 bits are 4 bytes each, so size is 17640 bytes and bytes per second are
// 4 * 44100 = 176400; after reset the decode must match the first one byte for byte.
TEST(OggReader, DecodesStereoAndReadsAgainAfterReset) {
    constexpr int FRAMES = 4410;
    OggReader reader;
    ASSERT_TRUE(reader.open_bytes(fixtures::ogg(2, 44100, FRAMES), "t.ogg"));
    const audio::WaveFormat* format = reader.get_format();
    EXPECT_EQ(format->format_tag, 1);
    EXPECT_EQ(format->channels, 2);
    EXPECT_EQ(format->block_align, 4);
    EXPECT_EQ(format->avg_bytes_per_sec, 4u * 44100);
    EXPECT_EQ(reader.get_size(), 4u * FRAMES);
    auto first = read_all(reader);
    EXPECT_EQ(first.size(), 4u * FRAMES);
    EXPECT_EQ(read_all(reader).size(), 0u);
    reader.reset();
    EXPECT_EQ(read_all(reader), first);
}

TEST(OggReader, BadStreamsGiveAnEmptyReader) {
    auto good = fixtures::ogg(1, 22050, 2000);
    std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"garbage", std::vector<std::uint8_t>(3000, 0x5A)},
        {"headers cut", {good.begin(), good.begin() + 40}},
    };
    for (auto& [name, bytes] : cases) {
        OggReader reader;
        EXPECT_FALSE(reader.open_bytes(bytes, name)) << name;
        EXPECT_EQ(reader.get_size(), 0u) << name;
        std::uint8_t out[16];
        EXPECT_EQ(reader.read(out, 16), 0u) << name;
    }
    // Cut in the audio: opens, and reads end without hanging or overrunning.
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() * 3 / 4));
    OggReader reader;
    // A stream cut three quarters of the way in may or may not open; if it does, reading must end
    // and give at most the 2000 mono 16-bit frames, 4000 bytes.
    if (reader.open_bytes(cut, "cut")) {
        auto out = read_all(reader);
        EXPECT_LE(out.size(), 2u * 2000);
    }
}

}  // namespace
