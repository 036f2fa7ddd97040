/*
 * Checks the conversion of index ranges of several primitive kinds into plain triangle lists,
 * first through the raw pointer overloads and then through primitive streams with buffers. The two
 * helpers run one conversion into a scratch array and return just what was written, so the table
 * tests can compare whole lists. The last test covers placement in a destination buffer, the byte
 * count returned and the requests that are refused with 0.
 */
#include "vantor/video/convertToTriangleIndices.h"

#include "vantor/video/CNullDriver.h"
#include "vantor/video/CPrimitiveStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;

using Triangles = std::vector<uint32_t>;

Triangles generated(uint32_t kind, uint32_t first, uint32_t end, uint32_t base = 0) {
    // Room for 16 triangles, more than the cases produce. The filler would show up in a comparison
    // if the returned pointer ran ahead of the indices written.
    std::vector<uint32_t> out(3 * 16, 0xDEAD);
    // The 12 is the bytes of one output triangle, three 32-bit indices; the 16-bit variant below
    // passes 6.
    uint32_t* after = convertToTriangleIndices(kind, first, end, out.data(), 12, base);
    out.resize(static_cast<std::size_t>(after - out.data()));
    return out;
}

// Index must match indexType, since the type number alone tells the converter how wide the source
// elements are. The 16-bit output is widened on return to compare with the same expected lists.
template <class Index>
Triangles fromIndices(uint32_t kind, uint32_t first, uint32_t end, uint32_t indexType,
                      const std::vector<Index>& indices) {
    std::vector<uint16_t> out(3 * 16, 0xDEAD);
    uint16_t* after = convertToTriangleIndices(kind, first, end, indexType, indices.data(), out.data(), 6, 0);
    return Triangles(out.data(), after);
}

TEST(convertToTriangleIndices, EachKindWithoutIndices) {
    struct Case {
        const char* name;
        uint32_t kind, first, end;
        Triangles expected;
    };
    // The range counts primitives, not vertices: triangles 1 to 3 of a list give vertices 3 to 8,
    // and each quad of a strip gives two triangles. Odd strip triangles swap their first two
    // vertices, so triangle 1 is 2, 1, 3.
    const Case cases[] = {
        {"triangle list", EPT_TRIANGLES, 1, 3, {3, 4, 5, 6, 7, 8}},
        {"strip of 5 vertices: the odd triangle keeps the winding",
         EPT_TRIANGLE_STRIP,
         0,
         3,
         {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {"strip starting on an odd triangle", EPT_TRIANGLE_STRIP, 1, 2, {2, 1, 3}},
        {"fan", EPT_TRIANGLE_FAN, 0, 3, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {"quad strip", EPT_QUAD_STRIP, 0, 2, {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}},
        {"quads need indices", EPT_QUADS, 0, 2, {}},
        {"lines are no triangles", EPT_LINES, 0, 2, {}},
        {"empty range", EPT_TRIANGLES, 2, 2, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(generated(c.kind, c.first, c.end), c.expected) << c.name;
        // The count is in triangles, hence the factor 3.
        EXPECT_EQ(getTriangleIndexCount(c.kind, c.first, c.end, false) * 3, c.expected.size()) << c.name;
    }
    EXPECT_EQ(generated(EPT_TRIANGLES, 0, 1, 100), (Triangles{100, 101, 102}));
}

TEST(convertToTriangleIndices, EachKindFromIndexArraysOfEveryWidth) {
    // Values start at 10 so that an index cannot be mistaken for its position, and they fit in 8
    // bits so that one table serves all three widths.
    const std::vector<uint32_t> indices = {10, 11, 12, 13, 14, 15, 16, 17};
    struct Case {
        const char* name;
        uint32_t kind, first, end;
        Triangles expected;
    };
    const Case cases[] = {
        {"triangle list", EPT_TRIANGLES, 1, 2, {13, 14, 15}},
        {"strip", EPT_TRIANGLE_STRIP, 0, 2, {10, 11, 12, 12, 11, 13}},
        {"fan", EPT_TRIANGLE_FAN, 1, 3, {10, 12, 13, 10, 13, 14}},
        {"quads split like every other path", EPT_QUADS, 0, 2, {10, 11, 12, 10, 12, 13, 14, 15, 16, 14, 16, 17}},
        {"quad strip", EPT_QUAD_STRIP, 1, 2, {12, 13, 14, 14, 13, 15}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes(indices.begin(), indices.end());
        const std::vector<uint16_t> shorts(indices.begin(), indices.end());
        EXPECT_EQ(fromIndices(c.kind, c.first, c.end, EIT_8BIT, bytes), c.expected) << c.name;
        EXPECT_EQ(fromIndices(c.kind, c.first, c.end, EIT_16BIT, shorts), c.expected) << c.name;
        EXPECT_EQ(fromIndices(c.kind, c.first, c.end, EIT_32BIT, indices), c.expected) << c.name;
        // An upper bound, as most cases leave some indices unread; the two quads need all 8.
        EXPECT_LE(getSourceIndexEnd(c.kind, c.first, c.end), indices.size()) << c.name;
    }
    EXPECT_EQ(fromIndices(EPT_TRIANGLES, 0, 2, 7, indices), Triangles{}) << "unknown index type";
}

TEST(appendTriangleIndices, WritesAtTheDestinationTriangleAndAnswersTheBytes) {
    Ptr<CNullDriver> driver(new CNullDriver(nullptr, {320, 240}));
    const uint16_t strip[] = {4, 5, 6, 7};
    CPrimitiveStream source;
    source.indexBuffer = driver->createBuffer(EBT_INDEX, EBU_STATIC, sizeof strip, const_cast<uint16_t*>(strip), false);
    source.indexType = EIT_16BIT;
    source.primitiveType = EPT_TRIANGLE_STRIP;

    for (const uint16_t indexType : {EIT_16BIT, EIT_32BIT}) {
        const uint32_t size = getIndexTypeSize(indexType);
        CPrimitiveStream destination;
        destination.indexBuffer = driver->createBuffer(EBT_INDEX, EBU_STATIC, 4 + 4 * 3 * size, nullptr, true);
        // Four bytes of offset, then room for four triangles, all zeroed so that slots the call
        // leaves alone read as 0.
        destination.indexBuffer->reset(4 + 4 * 3 * size, new uint8_t[4 + 4 * 3 * size](), true, false);
        destination.indexOffset = 4;
        destination.indexType = indexType;

        // Two strip triangles go to triangle slots 1 and 2 with 100 added to each index, so 4, 5,
        // 6 becomes 104, 105, 106. The result is 12 bytes with 16-bit indices and 24 with 32-bit
        // ones.
        EXPECT_EQ(appendTriangleIndices(source, 0, 2, destination, 1, 100), 2 * 3 * size);
        const uint8_t* bytes = destination.indexBuffer->getClientData() + 4;
        std::vector<uint32_t> written;
        for (uint32_t i = 0; i < 12; ++i) {
            uint32_t value = 0;
            std::memcpy(&value, bytes + i * size, size);
            written.push_back(value);
        }
        EXPECT_EQ(written, (std::vector<uint32_t>{0, 0, 0, 104, 105, 106, 106, 105, 107, 0, 0, 0})) << size;
        EXPECT_TRUE(destination.indexBuffer->hasStateFlag(IBuffer::EBSF_UPLOAD));

        // Without source indices, vertex numbers.
        CPrimitiveStream vertices;
        vertices.primitiveType = EPT_TRIANGLES;
        EXPECT_EQ(appendTriangleIndices(vertices, 0, 1, destination, 3, 0), 3 * size);
        // Slot 3 starts at index 9, so index 10 is the middle vertex of the triangle. written[0]
        // was 0 before, so copying two bytes leaves a correct value.
        std::memcpy(&written[0], bytes + 10 * size, size);
        EXPECT_EQ(written[0], 1u);

        // Refused: the destination has room for 4 triangles; the source holds 2 strip triangles.
        EXPECT_EQ(appendTriangleIndices(vertices, 0, 2, destination, 3, 0), 0u);
        EXPECT_EQ(appendTriangleIndices(source, 0, 3, destination, 0, 0), 0u);
    }
    // One triangle of 8-bit indices would take 3 of the buffer's 8 bytes, so it is not space that
    // is lacking here.
    CPrimitiveStream bytesDestination;
    bytesDestination.indexBuffer = source.indexBuffer;
    bytesDestination.indexType = EIT_8BIT;
    EXPECT_EQ(appendTriangleIndices(source, 0, 1, bytesDestination, 0, 0), 0u);
}

} // namespace
