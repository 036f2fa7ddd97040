/*
 * Checks an append buffer through its whole cycle on a driver without a device: creation at fixed
 * capacities, vertex layout, mapping, setting the used sizes, release and reset. The layout comes
 * before the used sizes, because the vertex count is derived from the stride. The buffer's vertex
 * streams and primitive stream are read after each step to see that they follow.
 */
#include "vantor/scene/CAppendMeshBuffer.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"

#include <gtest/gtest.h>

namespace {

using vantor::Ptr;
using vantor::scene::CAppendMeshBuffer;
using namespace vantor::video;

// One bit per attribute, all set; the shift needs fewer than 32 attributes.
constexpr uint32_t kAllAttributes = (1u << EVA_COUNT) - 1;

struct AppendMeshBufferTest : ::testing::Test {
    Ptr<IVideoDriver> driver{new CNullDriver(nullptr, {64, 64})};
};

TEST_F(AppendMeshBufferTest, BuffersOfTheCapacitiesInClientMemoryWithoutDeviceStorage) {
    // Static usage must also keep client memory.
    for (const auto usage : {EBU_CLIENT_MEMORY, EBU_STATIC}) {
        const Ptr<CAppendMeshBuffer> buffer(
            new CAppendMeshBuffer(4096, 600, driver.get(), usage, kAllAttributes, EIT_16BIT));
        EXPECT_TRUE(buffer->ownsClientMemory());
        EXPECT_EQ(buffer->getVertexBuffer()->getSize(), 4096u);
        ASSERT_NE(buffer->getVertexBuffer()->getClientData(), nullptr);
        EXPECT_EQ(buffer->getIndexBuffer()->getSize(), 600u);
        EXPECT_EQ(buffer->getIndexSize(), 2u);
        // Until a layout is set the stride is 1, and no indices count as used.
        EXPECT_EQ(buffer->getVertexStride(), 1u);
        EXPECT_EQ(buffer->getVertexStreams()->getStreamCount(), 30u);
        const CPrimitiveStream& primitives = buffer->getPrimitiveStream();
        EXPECT_EQ(primitives.indexBuffer, buffer->getIndexBuffer());
        EXPECT_EQ(primitives.indexType, EIT_16BIT);
        EXPECT_EQ(primitives.primitiveType, EPT_TRIANGLES);
        EXPECT_EQ(primitives.count, 0u);
    }
    EXPECT_EQ(Ptr<CAppendMeshBuffer>(new CAppendMeshBuffer(64, 64, driver.get(), EBU_CLIENT_MEMORY, 1, EIT_32BIT))
                  ->getIndexSize(),
              4u);
}

TEST_F(AppendMeshBufferTest, StreamsFollowTheLayoutAndMappingsPair) {
    const Ptr<CAppendMeshBuffer> buffer(
        new CAppendMeshBuffer(4096, 600, driver.get(), EBU_STATIC, kAllAttributes, EIT_16BIT));
    buffer->ReleaseBuffers(); // not mapped: nothing happens
    EXPECT_FALSE(buffer->getVertexBuffer()->isMapped());

    buffer->addStream(EVA_POSITION, 0, EVAVT_FLOAT, 3);
    buffer->addStream(EVA_COLOR0, 12, EVAVT_UNSIGNED_BYTE, 4);
    // Three floats take 12 bytes and the colour 4, hence 16. The stride reaches streams added
    // before it, as the colour stream shows.
    buffer->setVertexStride(16);
    // A reference, so the checks after setUsed and resetStreams see the live streams.
    const CVertexStreams& streams = *buffer->getVertexStreams();
    EXPECT_EQ(streams[EVA_COLOR0].buffer, buffer->getVertexBuffer());
    EXPECT_EQ(streams[EVA_COLOR0].offset, 12u);
    EXPECT_EQ(streams[EVA_COLOR0].stride, 16u);
    // The mask given at creation makes room for normals, but a stream has no buffer until it is
    // added.
    EXPECT_EQ(streams[EVA_NORMAL].buffer, nullptr);
    EXPECT_TRUE(streams.isSingleBuffer());
    EXPECT_EQ(buffer->getStreamList(), (std::vector<uint8_t>{EVA_POSITION, EVA_COLOR0}));

    buffer->mapForWriting();
    // Mappings do not nest: the count stays at 1, so a single ReleaseBuffers unmaps both buffers.
    buffer->mapForWriting(); // mapped once only
    ASSERT_NE(buffer->getMappedVertexData(), nullptr);
    EXPECT_EQ(buffer->getVertexBuffer()->getMapCount(), 1u);
    // Sizes are in bytes: 160 / 16 gives 10 vertices and 24 / 2 gives 12 indices.
    buffer->setUsed(10 * 16, 12 * 2);
    EXPECT_EQ(streams.getVertexCount(), 10u);
    EXPECT_EQ(buffer->getPrimitiveStream().count, 12u);
    EXPECT_EQ(buffer->getPrimitiveStream().endVertex, 10u);
    buffer->ReleaseBuffers();
    EXPECT_EQ(buffer->getMappedVertexData(), nullptr);
    EXPECT_FALSE(buffer->getVertexBuffer()->isMapped());
    EXPECT_FALSE(buffer->getIndexBuffer()->isMapped());
    // Written through a write mapping: the device copy is due for an upload.
    EXPECT_TRUE(buffer->getVertexBuffer()->hasStateFlag(IBuffer::EBSF_UPLOAD));

    // Mapped again on purpose: resetStreams has to unmap by itself, besides dropping the layout
    // and the used bytes.
    buffer->mapForWriting();
    buffer->resetStreams();
    EXPECT_FALSE(buffer->getVertexBuffer()->isMapped());
    EXPECT_EQ(buffer->getVertexBytesUsed(), 0u);
    EXPECT_EQ(streams[EVA_POSITION].buffer, nullptr);
    EXPECT_TRUE(buffer->getStreamList().empty());
}

} // namespace
