/*
 * Exercises a set of vertex streams, from allocation by attribute mask through binding buffers to
 * copying, bounding boxes and cloning. The tests allocate a set, attach client-memory buffers
 * either by letting the set compute an interleaved layout or by passing explicit stream data, and
 * then check offsets, flags, masks and copied bytes. Since buffers are reference counted and
 * shared between sets, some checks compare buffer identity or reference counts.
 */
#include "vantor/video/CVertexStreams.h"

#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;

// A buffer in client memory only.
class CClientBuffer : public IBuffer {
public:
    // The trailing parentheses zero the storage, so bytes that a test does not write have a known
    // value.
    explicit CClientBuffer(uint32_t size) : IBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, size, new uint8_t[size](), true) {}
    void bindImpl(uint32_t, uint32_t) override {}
    void unbindImpl(uint32_t, uint32_t) override {}
    // There is no device mapping to hand out; tests reach the bytes through getClientData().
    void* mapImpl(uint32_t) override { return nullptr; }
    void unmapImpl() override {}
    void* getDeviceMapping() const override { return nullptr; }
    Ptr<IBuffer> cloneImpl() override { return nullptr; }
    void subDataImpl(uint32_t, uint32_t, const void*, uint32_t, uint32_t) override {}
};

// The bytes are copied, so the source array may go away afterwards; it must hold at least size
// bytes.
Ptr<IBuffer> makeClientBuffer(const void* bytes, uint32_t size) {
    Ptr<IBuffer> buffer(new CClientBuffer(size));
    std::memcpy(buffer->getClientData(), bytes, size);
    return buffer;
}

// The attribute must be below 32, as a wider shift of a 32-bit value is undefined.
constexpr uint32_t bit(uint32_t attribute) {
    return 1u << attribute;
}

// Ids come out in storage order, so comparing the result with a list checks the sorting as well as
// the contents.
std::vector<uint16_t> attributesOf(const CVertexStreams& streams) {
    std::vector<uint16_t> ids;
    for (const SVertexStream* stream = streams.begin(); stream != streams.end(); ++stream) {
        ids.push_back(stream->attribute);
    }
    return ids;
}

TEST(CVertexStreams, AllocationSortsStreamsAndSizesSlots) {
    // Positions are present even when the mask is empty, hence a mask of 1 and one stream.
    const Ptr<CVertexStreams> positionsOnly = CVertexStreams::allocate(0);
    EXPECT_EQ(positionsOnly->getAttributeMask(), 1u);
    EXPECT_EQ(positionsOnly->getStreamCount(), 1u);
    EXPECT_EQ(positionsOnly->getTexCoordSetCount(), 0u);
    EXPECT_EQ(positionsOnly->getFlags(), CVertexStreams::EVSF_SINGLE_BUFFER | CVertexStreams::EVSF_ALL_DATA);
    // A stream that was allocated but not yet bound is marked by this component type.
    EXPECT_EQ((*positionsOnly)[0].componentType, CVertexStreams::kNoValueType);

    // Attribute 3 is a texture coordinate, the third set. The set count below is still 1, because
    // it counts the sets present and not the highest one.
    const Ptr<CVertexStreams> mixed = CVertexStreams::allocate(bit(EVA_COLOR0) | bit(EVA_NORMAL) | bit(3));
    EXPECT_EQ(attributesOf(*mixed), (std::vector<uint16_t>{0, 3, EVA_NORMAL, EVA_COLOR0}));
    EXPECT_EQ(mixed->getTexCoordSetCount(), 1u);

    // Two texture-coordinate sets asked for; TexCoord5 of the mask keeps its stream but has no slot.
    const Ptr<CVertexStreams> withTexCoords =
        CVertexStreams::allocateWithTexCoords(2, bit(EVA_TEXCOORD0 + 5) | bit(0) | bit(31));
    // The two requested sets become ids 1 and 2, TexCoord5 is id 6, and bit 31 yields no stream.
    EXPECT_EQ(attributesOf(*withTexCoords), (std::vector<uint16_t>{0, 1, 2, 6}));
    EXPECT_EQ(withTexCoords->getTexCoordSetCount(), 2u);
}

TEST(CVertexStreams, FindStreamAnswersEndForMissingAttributes) {
    const Ptr<CVertexStreams> streams = CVertexStreams::allocate(bit(EVA_NORMAL) | bit(EVA_COLOR1));
    EXPECT_EQ(streams->findStream(EVA_NORMAL)->attribute, EVA_NORMAL);
    EXPECT_EQ(streams->findStream(EVA_COLOR0), streams->end());
    EXPECT_EQ(streams->findStream(EVA_TEXCOORD0), streams->end());
    EXPECT_EQ(streams->findStream(EVA_INSTANCE_ID), streams->end());
    // A search from a later stream does not look back.
    EXPECT_EQ(streams->findStreamFrom(EVA_POSITION, &(*streams)[1]), streams->end());
}

TEST(CVertexStreams, InterleavingGivesOffsetsAndOneStride) {
    const Ptr<CVertexStreams> streams =
        CVertexStreams::allocate(bit(EVA_TEXCOORD0) | bit(EVA_COLOR0) | bit(EVA_NORMAL));
    const Ptr<IBuffer> buffer(new CClientBuffer(240));
    // The selected streams are packed in attribute order: 12 bytes of position, 8 of texture
    // coordinates and 4 of colour make a stride of 24, with offsets 0, 12 and 20.
    const uint16_t stride =
        streams->setBufferForStreams(buffer, bit(EVA_POSITION) | bit(EVA_TEXCOORD0) | bit(EVA_COLOR0), false, false);
    EXPECT_EQ(stride, 24u);
    const SVertexStream* texCoords = streams->findStream(EVA_TEXCOORD0);
    const SVertexStream* colours = streams->findStream(EVA_COLOR0);
    EXPECT_EQ((*streams)[0].offset, 0u);
    EXPECT_EQ(texCoords->offset, 12u);
    EXPECT_EQ(colours->offset, 20u);
    EXPECT_EQ(colours->componentType, EVAVT_UNSIGNED_BYTE);
    EXPECT_EQ(texCoords->stride, 24u);
    EXPECT_FALSE(streams->findStream(EVA_NORMAL)->buffer); // not selected: cleared
    EXPECT_EQ(streams->getBoundAttributeMask(), bit(EVA_POSITION) | bit(EVA_TEXCOORD0) | bit(EVA_COLOR0));
    // The cleared normal stream has no buffer and does not count against the flag.
    EXPECT_TRUE(streams->isSingleBuffer());
}

TEST(CVertexStreams, SingleBufferFlagFollowsAdjacentStreams) {
    const Ptr<IBuffer> a(new CClientBuffer(64));
    const Ptr<IBuffer> b(new CClientBuffer(64));
    const Ptr<CVertexStreams> streams = CVertexStreams::allocate(bit(EVA_TEXCOORD0) | bit(EVA_NORMAL));
    // Entries are matched to streams by index: 0 is position, 1 texture coordinates, 2 normals.
    SVertexStreamData data[3];
    data[0] = {a, 0, EVAVT_FLOAT, 3, 12};
    data[2] = {b, 0, EVAVT_FLOAT, 3, 12};
    // Buffers A, none, B: the stream without a buffer breaks the chain and the flag stays set.
    EXPECT_EQ(streams->setStreams(data, 0xFFFFFFFF, false), bit(0) | bit(1) | bit(EVA_NORMAL));
    EXPECT_TRUE(streams->isSingleBuffer());
    data[1] = {b, 0, EVAVT_FLOAT, 2, 8};
    streams->setStreams(data, 0xFFFFFFFF, false);
    // With buffers A, B, B the first neighbouring pair differs, which clears the flag.
    EXPECT_FALSE(streams->isSingleBuffer());
    data[1] = {a, 0, EVAVT_FLOAT, 2, 8};
    streams->setStreams(data, 0xFFFFFFFF, true);
    // With A, A, B it is the second pair that differs.
    EXPECT_FALSE(streams->isSingleBuffer());
}

TEST(CVertexStreams, CopyStreamsMovesOffsetsAndLeavesDisjointSetsAlone) {
    const Ptr<IBuffer> buffer(new CClientBuffer(256));
    const Ptr<CVertexStreams> source = CVertexStreams::allocate(bit(EVA_NORMAL));
    source->setBufferForStreams(buffer, bit(EVA_POSITION) | bit(EVA_NORMAL), false, false);
    const Ptr<CVertexStreams> target = CVertexStreams::allocate(bit(EVA_NORMAL) | bit(EVA_COLOR0));
    target->setFlags(0x5); // single buffer and quantised positions: must survive an empty copy

    // The source has neither colours nor tangents, so no stream is copied and the flags must not
    // be recomputed.
    EXPECT_EQ(target->copyStreams(*source, bit(EVA_COLOR0) | bit(EVA_TANGENT0), 0, false), 0u);
    EXPECT_EQ(target->getFlags(), 0x5);

    // Only attributes present in both sets are copied, so the target's colours are missing from
    // the result.
    EXPECT_EQ(target->copyStreams(*source, 0xFFFFFFFF, 100, false), bit(EVA_POSITION) | bit(EVA_NORMAL));
    EXPECT_EQ((*target)[0].offset, 100u);
    // The source normals start at 12, after the positions, and the base offset of 100 is added;
    // the stride stays as it was.
    EXPECT_EQ(target->findStream(EVA_NORMAL)->offset, 112u);
    EXPECT_EQ(target->findStream(EVA_NORMAL)->stride, 24u);
    EXPECT_EQ(target->findStream(EVA_NORMAL)->buffer, buffer);
}

TEST(CVertexStreams, CopyVerticesNeedsEqualFormatsAndRangesInsideTheBuffers) {
    const float positions[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const float normals[] = {0, 0, 1, 0, 1, 0, 1, 0, 0};
    const Ptr<CVertexStreams> source = CVertexStreams::allocate(bit(EVA_NORMAL));
    SVertexStreamData sourceData[2] = {{makeClientBuffer(positions, sizeof positions), 0, EVAVT_FLOAT, 3, 12},
                                       {makeClientBuffer(normals, sizeof normals), 0, EVAVT_FLOAT, 3, 12}};
    source->setStreams(sourceData, 0xFFFFFFFF, false);

    // Interleaved destination: short positions (another format), float normals.
    const Ptr<IBuffer> interleaved(new CClientBuffer(5 * 18));
    const Ptr<CVertexStreams> target = CVertexStreams::allocate(bit(EVA_NORMAL));
    SVertexStreamData targetData[2] = {{interleaved, 0, EVAVT_SHORT, 3, 18}, {interleaved, 6, EVAVT_FLOAT, 3, 18}};
    target->setStreams(targetData, 0xFFFFFFFF, false);

    // The source range is half open: vertices 1 and 2 go to destination vertices 2 and 3.
    // Positions are left out of the result because floats are not converted to shorts.
    EXPECT_EQ(target->copyVertices(*source, 1, 3, 2, 0xFFFFFFFF), bit(EVA_NORMAL));
    float copied[3];
    // Destination vertex 2 starts at byte 36 and its normal 6 bytes later, at 42.
    std::memcpy(copied, interleaved->getClientData() + 2 * 18 + 6, sizeof copied);
    EXPECT_EQ(copied[1], 1.0f); // source vertex 1's normal (0, 1, 0)
    std::memcpy(copied, interleaved->getClientData() + 3 * 18 + 6, sizeof copied);
    EXPECT_EQ(copied[0], 1.0f); // source vertex 2's normal (1, 0, 0)

    // A destination range past the end of the buffer copies nothing.
    EXPECT_EQ(target->copyVertices(*source, 0, 3, 4, bit(EVA_NORMAL)), 0u);
    // Here the destination has room for four vertices, but the source buffers hold only three.
    EXPECT_EQ(target->copyVertices(*source, 0, 4, 0, bit(EVA_NORMAL)), 0u);
}

struct SBoxCase {
    const char* name;
    bool interleaved;
    bool quantised;
};

TEST(CVertexStreams, PositionBoxesOfInterleavedSeparateAndQuantisedLayouts) {
    // Three vertices of short positions (for the quantised case) or float positions.
    const int16_t quantised[] = {-100, 0, 50, 100, 20, -50, 0, 40, 0};
    const float plain[] = {-1, 0, 0.5f, 1, 0.2f, -0.5f, 0, 0.4f, 0};
    const SBoxCase cases[] = {
        {"separate floats", false, false},
        {"interleaved floats", true, false},
        {"separate quantised", false, true},
        {"interleaved quantised", true, true},
    };
    for (const SBoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t elementSize = c.quantised ? 6 : 12;
        // The strides are 6 or 12 bytes when separate and 14 or 20 when interleaved.
        const uint32_t stride = c.interleaved ? elementSize + 8 : elementSize; // a texture coordinate between
        // The filler stays in the gaps between positions, so a reader that ignored the stride
        // would pick it up and get a wrong box.
        std::vector<uint8_t> bytes(3 * stride, 0xEE);
        for (int v = 0; v < 3; ++v) {
            std::memcpy(&bytes[v * stride],
                        c.quantised ? static_cast<const void*>(&quantised[v * 3])
                                    : static_cast<const void*>(&plain[v * 3]),
                        elementSize);
        }
        const Ptr<CVertexStreams> streams = CVertexStreams::allocate(bit(EVA_TEXCOORD0));
        SVertexStreamData data[2] = {{makeClientBuffer(bytes.data(), static_cast<uint32_t>(bytes.size())), 0,
                                      c.quantised ? uint32_t(EVAVT_SHORT) : uint32_t(EVAVT_FLOAT), 3,
                                      static_cast<uint16_t>(stride)}};
        // Only the position entry is applied; the second entry was left without a buffer.
        streams->setStreams(data, bit(EVA_POSITION), false);
        if (c.quantised) {
            streams->setQuantized(EVA_POSITION, true);
            // The scale brings the shorts to the same extremes as the floats, for example -100 *
            // 0.01 = -1 and 40 * 0.01 = 0.4, so one set of expectations serves all cases.
            streams->getScaleOffset(0) = {{0.01f, 0.01f, 0.01f}, {0, 0, 0}};
        }
        vantor::core::aabbox3df box;
        ASSERT_TRUE(streams->computePositionBoundingBox(0, 3, box));
        // The comparison needs a tolerance because 0.01 has no exact float representation.
        EXPECT_NEAR(box.MinEdge.X, -1, 1e-6f);
        EXPECT_NEAR(box.MaxEdge.X, 1, 1e-6f);
        EXPECT_NEAR(box.MaxEdge.Y, 0.4f, 1e-6f);
        EXPECT_NEAR(box.MinEdge.Z, -0.5f, 1e-6f);
        EXPECT_NEAR(box.MaxEdge.Z, 0.5f, 1e-6f);
        // Vertices past the buffer are refused.
        EXPECT_FALSE(streams->computePositionBoundingBox(1, 4, box));
    }
}

TEST(CVertexStreams, QuantisedBoxWithANegativeScaleKeepsItsCornersOrdered) {
    const int16_t positions[] = {0, 0, 0, 10, 10, 10};
    const Ptr<CVertexStreams> streams = CVertexStreams::allocate(0);
    SVertexStreamData data[1] = {{makeClientBuffer(positions, sizeof positions), 0, EVAVT_SHORT, 3, 6}};
    streams->setStreams(data, 1, false);
    streams->setQuantized(EVA_POSITION, true);
    // Raw x runs from 0 to 10 and becomes 0 to -10. Scaling the two corners alone would leave the
    // minimum at 0 and the maximum at -10, so they have to be reordered.
    streams->getScaleOffset(0) = {{-1, 1, 1}, {0, 0, 0}};
    vantor::core::aabbox3df box;
    ASSERT_TRUE(streams->computePositionBoundingBox(0, 2, box));
    EXPECT_EQ(box.MinEdge.X, -10.0f);
    EXPECT_EQ(box.MaxEdge.X, 0.0f);
}

TEST(CVertexStreams, CloneSharesBuffersAndReleasingTheLastSetReleasesThem) {
    // Two vertices of 24 bytes, a float position and a float normal each.
    const Ptr<IBuffer> buffer(new CClientBuffer(48));
    Ptr<CVertexStreams> streams = CVertexStreams::allocate(bit(EVA_NORMAL));
    streams->setBufferForStreams(buffer, 0xFFFFFFFF, false, false);
    streams->setVertexCount(2);
    streams->setQuantized(EVA_POSITION, true);
    streams->getScaleOffset(0).scale = {2, 2, 2};
    // The clone has its own stream entries, each with its own reference to the shared buffer, and
    // takes over vertex count, flags and scale.
    Ptr<CVertexStreams> copy = CVertexStreams::clone(*streams);
    EXPECT_EQ(buffer->getReferenceCount(), 5); // test, two streams of each set
    EXPECT_EQ(copy->getVertexCount(), 2u);
    EXPECT_EQ(copy->getFlags(), streams->getFlags());
    EXPECT_EQ(copy->getScaleOffset(0).scale, vantor::core::vector3df(2, 2, 2));
    streams.reset();
    copy.reset();
    // Only the test's own pointer is left once both sets are gone.
    EXPECT_EQ(buffer->getReferenceCount(), 1);
}

} // namespace
