/*
 * Tests RiffFile's chunk walk on byte vectors built in memory. put_u32 writes little-endian words,
 * and put_chunk writes an id, a declared size and raw data, so a test can declare a size that
 * differs from the bytes it actually gives. descend with no parent reads the top chunk and its
 * form type; descend with a parent searches for a named child only within that parent's bounds.
 */
#include <gtest/gtest.h>

#include "backend/audio/riff_file.h"

namespace audio {
namespace {

void put_u32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_chunk(std::vector<std::uint8_t>& b, const char* id, std::uint32_t declared,
               std::vector<std::uint8_t> data) {
    b.insert(b.end(), id, id + 4);
    put_u32(b, declared);
    b.insert(b.end(), data.begin(), data.end());
}

TEST(RiffFile, WalksChunksWithPadBytesWithinTheParent) {
    std::vector<std::uint8_t> body;
    body.insert(body.end(), {'W', 'A', 'V', 'E'});
    // A declared size of 3 is followed by a pad byte, so the walk must skip 4 bytes to reach the
    // even-aligned "data" chunk.
    put_chunk(body, "odd ", 3, {1, 2, 3, 0});  // pad byte
    put_chunk(body, "data", 2, {7, 8});
    std::vector<std::uint8_t> file;
    put_chunk(file, "RIFF", static_cast<std::uint32_t>(body.size()), body);
    put_chunk(file, "late", 2, {9, 9});  // outside the RIFF chunk

    RiffFile riff_file(file);
    ChunkInfo riff;
    ASSERT_TRUE(riff_file.descend(riff, nullptr, 0));
    EXPECT_EQ(riff.id, FOURCC_RIFF);
    EXPECT_EQ(riff.form_type, make_fourcc('W', 'A', 'V', 'E'));
    ChunkInfo data;
    ASSERT_TRUE(riff_file.descend(data, &riff, make_fourcc('d', 'a', 't', 'a')));
    EXPECT_EQ(data.size, 2u);
    std::uint8_t out[4] = {};
    // read returns all 4 bytes asked for, although "data" declares only 2.
    EXPECT_EQ(riff_file.read(out, 4), 4u);  // reads run to the end of the file, not the chunk
    EXPECT_EQ(out[0], 7);

    // Seeking just past the form type restarts the search from the first child.
    ASSERT_TRUE(riff_file.seek(riff.data_offset + 4));
    ChunkInfo late;
    // "late" lies after the RIFF chunk's declared end, so a search within riff must not find it.
    EXPECT_FALSE(riff_file.descend(late, &riff, make_fourcc('l', 'a', 't', 'e')));
}

TEST(RiffFile, SizesPastTheEndAreCut) {
    std::vector<std::uint8_t> file;
    // Declared sizes past the file's end are cut to what is there: RIFF to file.size() - 8, data
    // to its 3 bytes.
    put_chunk(file, "RIFF", 0xFFFFFFF0u, {'W', 'A', 'V', 'E'});
    put_chunk(file, "data", 0x7FFFFFFFu, {1, 2, 3});
    RiffFile riff_file(file);
    ChunkInfo riff;
    ASSERT_TRUE(riff_file.descend(riff, nullptr, 0));
    EXPECT_EQ(riff.size, file.size() - 8);
    ChunkInfo data;
    ASSERT_TRUE(riff_file.descend(data, &riff, make_fourcc('d', 'a', 't', 'a')));
    EXPECT_EQ(data.size, 3u);
    ChunkInfo none;
    // An empty file and a 3-byte file are both too short for an 8-byte chunk header.
    RiffFile empty({});
    EXPECT_FALSE(empty.descend(none, nullptr, 0));
    RiffFile short_file({'R', 'I', 'F'});
    EXPECT_FALSE(short_file.descend(none, nullptr, 0));
}

}  // namespace
}  // namespace audio
