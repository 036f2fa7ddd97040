/*
 * Writes shadow volume entries into a file kept in memory and compares the bytes with chunks
 * worked out by hand. makeEntry() and oneVertex() supply the input, and MemoryWriteFile collects
 * the output in order. The tests cover the layout in both byte orders, the merging of several
 * entries into one vertex and index list, and the refusal of volumes too large for 16-bit indices.
 */
#include "vantor/scene/writeShadowVolumes.h"

#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::aabbox3df;
using vantor::core::matrix4;
using vantor::core::vector3df;
using vantor::scene::SShadowVolumeEntry;
using vantor::scene::writeShadowVolumes;
using Bytes = std::vector<uint8_t>;

// A file that keeps what is written to it.
class MemoryWriteFile : public vantor::io::IWriteFile {
public:
    int32_t write(const void* buffer, int32_t count) override {
        const auto* first = static_cast<const uint8_t*>(buffer);
        bytes.insert(bytes.end(), first, first + count);
        return count;
    }
    void flush() override {}
    // Seeking is refused, so the counts that precede the vertices and indices have to be known
    // before they are written.
    bool seek(int32_t, bool) override { return false; }
    int32_t getPos() const override { return static_cast<int32_t>(bytes.size()); }
    const char* getFileName() const override { return "volumes.bin"; }
    const char* getFullPath() const override { return "volumes.bin"; }

    Bytes bytes;
};

SShadowVolumeEntry makeEntry(std::vector<vector3df> slots, const std::vector<uint16_t>& indices) {
    SShadowVolumeEntry entry;
    // The capacity is read before slots is moved from; afterwards its size could no longer be
    // relied on.
    entry.vertexCapacity = static_cast<uint32_t>(slots.size());
    entry.vertices = std::move(slots);
    entry.indices16 = indices;
    entry.indexCount = static_cast<uint32_t>(indices.size());
    return entry;
}

// One vertex: near (1, 0, 0), far (0, 0, 2); the far slot is used first. Moved by (1, 0, 0).
std::vector<SShadowVolumeEntry> oneVertex() {
    std::vector<SShadowVolumeEntry> entries;
    entries.push_back(makeEntry({{1, 0, 0}, {0, 0, 2}}, {1, 0, 1}));
    return entries;
}
// The box goes into the chunk as given and is not moved: with shiftX() a vertex lies at x = 2
// while the box still ends at 1.
const aabbox3df kUnitBox({0, 0, 0}, {1, 1, 1});

matrix4 shiftX() {
    matrix4 transformation;
    transformation.setTranslation({1, 0, 0});
    return transformation;
}

// The chunk of oneVertex() as worked out by hand, little-endian.
const Bytes kOneVertexChunk = {
    'S', 'T', 'S',  'V',  0x34, 0x12, 0x01,                         // magic, byte-order mark, depth fail
    0,   0,   0,    0,    0,    0,    0,    0,    0, 0, 0,    0,    // box minimum 0, 0, 0
    0,   0,   0x80, 0x3F, 0,    0,    0x80, 0x3F, 0, 0, 0x80, 0x3F, // box maximum 1, 1, 1
    2,   0,   0,    0,                                              // two vertices
    0,   0,   0x80, 0x3F, 0,    0,    0,    0,    0, 0, 0,    0x40, // (1, 0, 2): the far slot moved
    0,   0,   0,    0x40, 0,    0,    0,    0,    0, 0, 0,    0,    // (2, 0, 0): the near slot moved
    3,   0,   0,    0,                                              // three indices
    0,   0,   1,    0,    0,    0,                                  // 0, 1, 0
    0,   0,   2,    0,                                              // 0, then the vertex count again
};

TEST(WriteShadowVolumesTest, TheChunkIsLaidOutByteByByte) {
    const Ptr<MemoryWriteFile> file(new MemoryWriteFile);
    EXPECT_EQ(writeShadowVolumes(*file, oneVertex(), true, kUnitBox, shiftX(), false), kOneVertexChunk.size());
    EXPECT_EQ(file->bytes, kOneVertexChunk);
}

TEST(WriteShadowVolumesTest, BigEndianTurnsEveryNumberAround) {
    // Field sizes of the chunk above; every field but the magic is turned around.
    const std::vector<int> fields = {4, 2, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 2, 2, 2, 2};
    Bytes expected = kOneVertexChunk;
    auto at = expected.begin();
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (f != 0) {
            // The byte-order mark 0x34, 0x12 becomes 0x12, 0x34, which tells a reader the order of
            // the rest. The one-byte flag stays as it is.
            std::reverse(at, at + fields[f]);
        }
        at += fields[f];
    }
    // The field sizes must add up to the whole chunk of 73 bytes, or some bytes would have been
    // left unturned.
    ASSERT_EQ(at, expected.end());
    EXPECT_EQ(expected[4], 0x12);

    const Ptr<MemoryWriteFile> file(new MemoryWriteFile);
    EXPECT_EQ(writeShadowVolumes(*file, oneVertex(), true, kUnitBox, shiftX(), true), expected.size());
    EXPECT_EQ(file->bytes, expected);
}

TEST(WriteShadowVolumesTest, EntriesMergeIntoOneListInFirstUseOrder) {
    // The second entry's slots follow the first's four; a slot used twice is one vertex.
    std::vector<SShadowVolumeEntry> entries;
    // Slots 2, 0 and 3 become vertices 0, 1 and 2 in the order the indices reach them, and slot 1
    // is dropped because no index uses it. The second entry goes on from there: its slot 1 becomes
    // vertex 3 and its slot 0 vertex 4.
    entries.push_back(makeEntry({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {2, 0, 3, 2, 3, 0}));
    entries.push_back(makeEntry({{4, 0, 0}, {5, 0, 0}}, {1, 1, 0}));
    const Ptr<MemoryWriteFile> file(new MemoryWriteFile);
    writeShadowVolumes(*file, entries, false, kUnitBox, matrix4(), false);
    const Bytes& bytes = file->bytes;
    // The fixed part is 43 bytes: 7 up to the flag, 24 for the box, two counts of 4 and the
    // closing 4. Five vertices and nine indices make it 121.
    ASSERT_EQ(bytes.size(), 43u + 12 * 5 + 2 * 9);
    EXPECT_EQ(bytes[6], 0);
    EXPECT_EQ(bytes[31], 5);
    // Vertex n's x is the source slot's: 2, 0, 3, 5, 4.
    const float xs[5] = {2, 0, 3, 5, 4};
    for (int n = 0; n < 5; ++n) {
        float x;
        // Copied rather than cast, because the vertices start at byte 35, which is not aligned for
        // a float.
        std::memcpy(&x, &bytes[35 + 12 * n], 4);
        EXPECT_EQ(x, xs[n]) << "vertex " << n;
    }
    const std::size_t indexStart = 35 + 12 * 5 + 4;
    EXPECT_EQ(bytes[indexStart - 4], 9);
    const uint16_t expected[9] = {0, 1, 2, 0, 2, 1, 3, 3, 4};
    for (int n = 0; n < 9; ++n) {
        EXPECT_EQ(bytes[indexStart + 2 * n] | bytes[indexStart + 2 * n + 1] << 8, expected[n]) << "index " << n;
    }
}

TEST(WriteShadowVolumesTest, VolumesPast16BitIndicesAreRefusedNotWrapped) {
    vantor::testing::ScopedCapturingLogSink log;
    SShadowVolumeEntry wide;
    // 65538 vertices, each used once, which makes whole triangles. The highest index is 65537, and
    // cut to 16 bits it would point at vertex 1.
    wide.vertexCapacity = 0x10002;
    wide.vertices.assign(wide.vertexCapacity, vector3df());
    wide.indices32.resize(wide.vertexCapacity);
    for (uint32_t n = 0; n < wide.vertexCapacity; ++n) {
        wide.indices32[n] = n;
    }
    wide.indexCount = wide.vertexCapacity;
    const Ptr<MemoryWriteFile> file(new MemoryWriteFile);
    EXPECT_EQ(
        writeShadowVolumes(*file, std::span<const SShadowVolumeEntry>(&wide, 1), false, kUnitBox, matrix4(), false),
        0u);
    // The size has to be checked before the first write, so that a refused volume leaves no
    // partial chunk behind.
    EXPECT_TRUE(file->bytes.empty());
    ASSERT_FALSE(log->messages.empty());
    EXPECT_EQ(log->messages.back().level, vantor::ELL_ERROR);
}

} // namespace
