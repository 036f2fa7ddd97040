/*
 * Checks what the driver's drawing helpers submit, using a null driver in place of a real one.
 * RecordingDriver overrides drawImpl to copy the scratch vertex data, indices, primitive stream
 * and transforms of a draw, so a test calls a helper and then compares the record. Other tests
 * call the static helpers for primitive counts and rectangle clipping directly. The last three
 * follow process buffers: allocation puts a buffer into the streams, release takes it out again,
 * and the returned code tells which path was taken.
 */
#include "vantor/core/triangle3d.h"
#include "vantor/video/CNullBuffer.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/E_DRIVER_FEATURE.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;

// A null driver that keeps a copy of what each draw submitted: the vertices of every stream, the indices and
// the primitive stream, and the transforms at the time of the draw.
class RecordingDriver : public CNullDriver {
public:
    // Vertex and index bytes are held as copies, because the pointers behind them need not outlive
    // the draw.
    struct SDraw {
        CPrimitiveStream primitives;
        // Indexed by scratch buffer number. An entry stays empty when that buffer had no client
        // data during the draw.
        std::vector<uint8_t> vertexBytes[2];
        std::vector<uint16_t> indices;
        uint32_t vertexCount = 0;
        core::matrix4 world;
        core::matrix4 projection;
    };

    // drawImpl dereferences both scratch buffers without a null check, so they have to exist
    // before the first draw.
    RecordingDriver() : CNullDriver(nullptr, {64, 64}) { createScratchObjects(); }

    // Runs inside the helper under test, while the scratch buffers still point at the helper's
    // vertices and the temporary transforms are still set. Reading either after the helper returns
    // would be too late.
    void drawImpl(const CVertexStreams* streams, const CPrimitiveStream& primitives, CDriverBinding**) override {
        SDraw draw;
        draw.primitives = primitives;
        draw.vertexCount = streams->getVertexCount();
        draw.world = getTransform(ETS_WORLD);
        draw.projection = getTransform(ETS_PROJECTION);
        for (uint32_t buffer = 0; buffer < 2; ++buffer) {
            // Reads the driver's own scratch buffers and not those named by the streams, so
            // vertexBytes describes only draws made from scratch memory.
            const IBuffer* scratch = getScratchBuffer(static_cast<int>(buffer));
            if (scratch->getClientData() != nullptr) {
                draw.vertexBytes[buffer].assign(scratch->getClientData(),
                                                scratch->getClientData() + scratch->getSize());
            }
        }
        // A draw without an index buffer leaves indices empty.
        if (primitives.indexBuffer != nullptr) {
            draw.indices.resize(primitives.count);
            // Copies two bytes per index from the start of the buffer, which holds only for 16-bit
            // indices that begin at offset 0. The box test's 24 indices make 48 bytes.
            std::memcpy(draw.indices.data(), primitives.indexBuffer->getClientData(), primitives.count * 2);
        }
        draws.push_back(draw);
    }

    std::vector<SDraw> draws;
};

// Reinterprets raw bytes as floats. The division drops a trailing partial float, and memcpy avoids
// reading a byte array through a float pointer.
std::vector<float> floatsOf(const std::vector<uint8_t>& bytes) {
    std::vector<float> floats(bytes.size() / 4);
    std::memcpy(floats.data(), bytes.data(), floats.size() * 4);
    return floats;
}

TEST(IVideoDriverDrawing, ABoxIsTwelveLinesOverItsEightCorners) {
    Ptr<RecordingDriver> driver(new RecordingDriver);
    driver->draw3DBox(core::aabbox3d<float>(core::vector3df(-1, -2, -3), core::vector3df(4, 5, 6)), SColor(0xFF00FF00));
    // An assertion that stops the test, since draws[0] on an empty vector would be undefined
    // behaviour.
    ASSERT_EQ(driver->draws.size(), 1u);
    const RecordingDriver::SDraw& draw = driver->draws[0];
    EXPECT_EQ(draw.primitives.primitiveType, EPT_LINES);
    EXPECT_EQ(draw.primitives.indexType, EIT_16BIT);
    EXPECT_EQ(draw.vertexCount, 8u);
    // Each pair is one edge: the first four pairs loop round the face at y = 5, the next four
    // round the face at y = -2, and the last four join the two. That makes 24 indices for 12
    // lines.
    EXPECT_EQ(draw.indices,
              (std::vector<uint16_t>{5, 1, 1, 3, 3, 7, 7, 5, 0, 2, 2, 6, 6, 4, 4, 0, 1, 0, 3, 2, 7, 6, 5, 4}));
    // The corner number is a bit pattern: 4 selects the larger x, 2 the larger z and 1 the larger
    // y. Corner 5 is 4 + 1, so it is (4, 5, -3). The index list above relies on this order.
    EXPECT_EQ(floatsOf(draw.vertexBytes[0]),
              (std::vector<float>{-1, -2, -3, -1, 5, -3, -1, -2, 6, -1, 5, 6, 4, -2, -3, 4, 5, -3, 4, -2, 6, 4, 5, 6}));
    // The second scratch buffer carries the colours, 4 bytes for each of the 8 corners.
    EXPECT_EQ(draw.vertexBytes[1].size(), 32u);
    // The scratch buffers borrow the caller's memory only for the draw.
    EXPECT_EQ(driver->getScratchBuffer(0)->getClientData(), nullptr);
}

TEST(IVideoDriverDrawing, TrianglesAreOutlinedOrFilled) {
    Ptr<RecordingDriver> driver(new RecordingDriver);
    const core::triangle3d<float> triangle(core::vector3df(0, 0, 0), core::vector3df(1, 0, 0),
                                           core::vector3df(0, 1, 0));
    // The last argument chooses between outline and fill. Both submit the same three corners, but
    // the outline needs six indices to close the loop with the edge from 2 back to 0.
    driver->draw3DTriangle(triangle, SColor(0xFFFFFFFF), false);
    driver->draw3DTriangle(triangle, SColor(0xFFFFFFFF), true);
    ASSERT_EQ(driver->draws.size(), 2u);
    EXPECT_EQ(driver->draws[0].primitives.primitiveType, EPT_LINES);
    EXPECT_EQ(driver->draws[0].indices, (std::vector<uint16_t>{0, 1, 1, 2, 2, 0}));
    EXPECT_EQ(driver->draws[1].primitives.primitiveType, EPT_TRIANGLES);
    EXPECT_EQ(driver->draws[1].indices, (std::vector<uint16_t>{0, 1, 2}));
}

TEST(IVideoDriverDrawing, LinesInterleaveColourAndPosition) {
    Ptr<RecordingDriver> driver(new RecordingDriver);
    driver->draw2DLine(core::vector2d<int>(3, 4), core::vector2d<int>(5, 6), SColor(0x11223344));
    ASSERT_EQ(driver->draws.size(), 1u);
    const RecordingDriver::SDraw& draw = driver->draws[0];
    // Two vertices in order already make the line, so count here is a number of vertices and not
    // of indices.
    EXPECT_FALSE(draw.primitives.isIndexed());
    EXPECT_EQ(draw.primitives.count, 2u);
    // One vertex is 16 bytes, a 4-byte colour followed by three floats, so two of them make 32.
    ASSERT_EQ(draw.vertexBytes[0].size(), 32u);
    uint32_t color = 0;
    float position[3] = {};
    // Byte 16 starts the second vertex: its colour fills bytes 16 to 19 and its position bytes 20
    // to 31. Checking the second vertex also proves the stride.
    std::memcpy(&color, draw.vertexBytes[0].data() + 16, 4);
    std::memcpy(position, draw.vertexBytes[0].data() + 20, 12);
    EXPECT_EQ(color, 0x11223344u);
    EXPECT_EQ(position[0], 5.0f);
    EXPECT_EQ(position[1], 6.0f);
    // A 2D point has no depth of its own, so z is filled in as 0.
    EXPECT_EQ(position[2], 0.0f);
}

TEST(IVideoDriverDrawing, AFullScreenQuadDrawsInClipSpaceAndRestoresTheTransforms) {
    Ptr<RecordingDriver> driver(new RecordingDriver);
    // Neither matrix is the identity, so the test can tell a draw that replaced the transforms
    // from one that merely inherited them.
    core::matrix4 world;
    world.setTranslation(core::vector3df(1, 2, 3));
    core::matrix4 projection;
    projection[0] = 2.0f;
    driver->setTransform(ETS_WORLD, world);
    driver->setTransform(ETS_PROJECTION, projection);
    const SColor colors[4] = {SColor(1), SColor(2), SColor(3), SColor(4)};
    driver->drawFullScreenQuad(colors);
    ASSERT_EQ(driver->draws.size(), 1u);
    // The record holds the transforms as they were inside the draw, while the checks on the driver
    // further down see them after the helper has put the caller's values back.
    EXPECT_TRUE(driver->draws[0].world.isIdentity());
    EXPECT_TRUE(driver->draws[0].projection.isIdentity());
    EXPECT_EQ(driver->draws[0].primitives.primitiveType, EPT_TRIANGLE_STRIP);
    EXPECT_EQ(driver->getTransform(ETS_WORLD), world);
    EXPECT_EQ(driver->getTransform(ETS_PROJECTION), projection);
}

TEST(IVideoDriverDrawing, ADrawOfNoIndicesDrawsNothing) {
    Ptr<RecordingDriver> driver(new RecordingDriver);
    CPrimitiveStream empty;
    empty.primitiveType = EPT_TRIANGLES;
    // The stream keeps its default count. The same draw is made twice because batching may take
    // another route, and neither may reach drawImpl.
    driver->draw(driver->getScratchStreams(IVideoDriver::ESS_COLORED), empty, nullptr);
    driver->enableFeatures(EDF_BATCHING, true);
    driver->draw(driver->getScratchStreams(IVideoDriver::ESS_COLORED), empty, nullptr);
    EXPECT_TRUE(driver->draws.empty());
}

TEST(IVideoDriverDrawing, PrimitiveCounts) {
    const struct {
        uint32_t type, count, primitives;
    } cases[] = {{4, 1, 0}, {7, 3, 0}, {7, 6, 2}, {6, 7, 2}, {9, 10, 0}, {1, 0, 0}, {3, 5, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(IVideoDriver::getPrimitiveCount(c.type, c.count), c.primitives) << c.type << " " << c.count;
    }
}

TEST(IVideoDriverDrawing, ClippingMovesTextureCoordinatesWithTheSides) {
    struct Case {
        core::rect<int> destination;
        core::rect<int> clip;
        bool inside;
        core::rect<int> clipped;
        // Ordered u0, v0, u1, v1, so entries 0 and 1 move with the upper left corner and entries 2
        // and 3 with the lower right one.
        float texture[4];
    };
    const Case cases[] = {
        // The left half is cut: u0 moves half way toward u1.
        {{0, 0, 100, 100}, {50, 0, 200, 100}, true, {50, 0, 100, 100}, {0.5f, 0.0f, 1.0f, 1.0f}},
        // Right and bottom quarters cut.
        {{0, 0, 100, 100}, {0, 0, 75, 75}, true, {0, 0, 75, 75}, {0.0f, 0.0f, 0.75f, 0.75f}},
        // Entirely left of the clip.
        {{0, 0, 10, 10}, {20, 0, 40, 40}, false, {0, 0, 10, 10}, {0.0f, 0.0f, 1.0f, 1.0f}},
        // Inside: untouched.
        {{10, 10, 20, 20}, {0, 0, 40, 40}, true, {10, 10, 20, 20}, {0.0f, 0.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        // clipRectangle changes the rectangle and the coordinates in place, so each case works on
        // fresh copies. When it returns false, both are expected to be unchanged.
        core::rect<int> destination = c.destination;
        float texture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        EXPECT_EQ(IVideoDriver::clipRectangle(destination, texture, c.clip, nullptr), c.inside);
        EXPECT_EQ(destination, c.clipped);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(texture[i], c.texture[i]) << i;
        }
    }
    // The destination may also hold floats while the clip stays in integers. The numbers repeat
    // the first case: cutting 50 of 100 units moves u0 to 0.5.
    core::rect<float> floating(0.0f, 0.0f, 100.0f, 100.0f);
    float texture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    EXPECT_TRUE(IVideoDriver::clipRectangle(floating, texture, core::rect<int>(50, 0, 200, 100), nullptr));
    EXPECT_FLOAT_EQ(floating.UpperLeftCorner.X, 50.0f);
    EXPECT_FLOAT_EQ(texture[0], 0.5f);
}

TEST(IVideoDriverDrawing, ClippingBlendsTheColoursOfTheCutCorners) {
    // Corners: upper left, lower left, lower right, upper right. The right half is cut: the right corners take
    // the colour half way toward the left ones.
    SColor colors[4] = {SColor(0, 0, 0, 255), SColor(0, 0, 0, 255), SColor(200, 100, 50, 255),
                        SColor(200, 100, 50, 255)};
    core::rect<int> destination(0, 0, 100, 100);
    float texture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    ASSERT_TRUE(IVideoDriver::clipRectangle(destination, texture, core::rect<int>(0, 0, 50, 100), colors));
    EXPECT_EQ(colors[0], SColor(0, 0, 0, 255));
    // Half of the width is gone, so each component lands midway between the two sides: 200 and 0
    // give 100, 100 and 0 give 50, 50 and 0 give 25. The last component is 255 on both sides and
    // stays so.
    EXPECT_EQ(colors[2], SColor(100, 50, 25, 255));
    EXPECT_EQ(colors[3], SColor(100, 50, 25, 255));
}

TEST(IVideoDriverDrawing, ProcessBuffersLayStreamsOutAndGoBackToThePool) {
    Ptr<RecordingDriver> driver(new RecordingDriver);
    Ptr<CVertexStreams> streams = CVertexStreams::allocate((1u << EVA_POSITION) | (1u << EVA_COLOR0));
    (*streams)[0] = {nullptr, 0, EVA_POSITION, EVAVT_FLOAT, 3, 0};
    (*streams)[1] = {nullptr, 0, EVA_COLOR0, EVAVT_UNSIGNED_BYTE, 4, 0};
    const uint32_t mask = (1u << EVA_POSITION) | (1u << EVA_COLOR0);

    // The driver starts with one pooled buffer, which the allocation below takes out and the
    // release puts back.
    const std::size_t pooled = driver->getProcessBufferPoolSize();
    ASSERT_EQ(pooled, 1u);
    EXPECT_EQ(driver->allocateProcessBuffers(0, 10, 30, mask, streams.get(), nullptr), 4);
    EXPECT_EQ(driver->getProcessBufferPoolSize(), 0u);
    EXPECT_EQ((*streams)[0].offset, 0u);
    // Streams are packed one after another: three floats take 12 bytes, so the colour starts at
    // 12, and its 4 bytes bring the stride to 16.
    EXPECT_EQ((*streams)[1].offset, 12u);
    EXPECT_EQ((*streams)[0].stride, 16u);
    ASSERT_NE((*streams)[0].buffer, nullptr);
    EXPECT_EQ((*streams)[0].buffer, (*streams)[1].buffer);
    // The buffer covers only the vertices from 10 up to 30, which is 20 vertices of 16 bytes, or
    // 320 bytes.
    EXPECT_EQ((*streams)[0].buffer->getSize(), 20u * 16u);
    EXPECT_NE((*streams)[0].buffer->getClientData(), nullptr);

    // The mask names the streams to clear, so it has to match the one used for the allocation.
    driver->releaseProcessBuffers(0, streams.get(), mask, nullptr);
    EXPECT_EQ(driver->getProcessBufferPoolSize(), 1u);
    EXPECT_EQ((*streams)[0].buffer, nullptr);
    EXPECT_EQ((*streams)[1].buffer, nullptr);

    // A count or mask of 0 gives no buffer and changes nothing.
    uint32_t stride = 99;
    Ptr<IBuffer> spare = driver->createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, 0, nullptr, true);
    EXPECT_EQ(IVideoDriver::allocateProcessBuffer(0, mask, *streams, spare, IVideoDriver::EPBP_HEAP, stride), nullptr);
    EXPECT_EQ(IVideoDriver::allocateProcessBuffer(4, 0, *streams, spare, IVideoDriver::EPBP_HEAP, stride), nullptr);
    EXPECT_EQ((*streams)[0].buffer, nullptr);
}

TEST(IVideoDriverDrawing, IdleProcessBuffersTakeTheUsageTheGpuSwitchAsksForAtTheNextScene) {
    Ptr<RecordingDriver> driver(new RecordingDriver);
    ASSERT_EQ(driver->getProcessBufferPool().size(), 1u);
    EXPECT_EQ(driver->getProcessBufferPool()[0]->getUsage(), EBU_CLIENT_MEMORY);
    driver->enableFeatures(EDF_GPU_PROCESS_BUFFERS, true);
    // Setting the feature alone does not convert the idle buffer; the test looks for the new usage
    // once a scene has begun.
    ASSERT_TRUE(driver->beginScene(0));
    EXPECT_EQ(driver->getProcessBufferPool()[0]->getUsage(), EBU_STREAM);
    driver->endScene();

    // A buffer lent out while the switch goes off comes back with the usage of the moment.
    Ptr<CVertexStreams> streams = CVertexStreams::allocate(1u << EVA_POSITION);
    (*streams)[0] = {nullptr, 0, EVA_POSITION, EVAVT_FLOAT, 3, 0};
    // Empties the pool of its only buffer, so the switch below happens while no idle buffer is
    // there to convert.
    ASSERT_EQ(driver->allocateProcessBuffers(0, 0, 4, 1u << EVA_POSITION, streams.get(), nullptr), 4);
    driver->enableFeatures(EDF_GPU_PROCESS_BUFFERS, false);
    driver->releaseProcessBuffers(0, streams.get(), 1u << EVA_POSITION, nullptr);
    ASSERT_TRUE(driver->beginScene(0));
    ASSERT_EQ(driver->getProcessBufferPool().size(), 1u);
    EXPECT_EQ(driver->getProcessBufferPool()[0]->getUsage(), EBU_CLIENT_MEMORY);
    driver->endScene();
}

// A source of processed vertices: positions and colours interleaved in one buffer from vertex 5 on.
class SourceOfStreams : public IDriverBindingStreamSource {
public:
    SourceOfStreams() : streams(CVertexStreams::allocate((1u << EVA_POSITION) | (1u << EVA_COLOR0))) {
        // The buffer must be created before the two stream entries, which take it as their first
        // member.
        buffer = new CNullBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, 0, nullptr, true);
        (*streams)[0] = {buffer, 0, EVA_POSITION, EVAVT_FLOAT, 3, 16};
        (*streams)[1] = {buffer, 12, EVA_COLOR0, EVAVT_UNSIGNED_BYTE, 4, 16};
    }
    const CVertexStreams* getStreams(const void* key, uint32_t& startVertex) override {
        // Remembers the key so that the test can see the binding's streamKey arrive here
        // unchanged.
        askedFor = key;
        startVertex = 5;
        return streams.get();
    }

    Ptr<IBuffer> buffer;
    Ptr<CVertexStreams> streams;
    const void* askedFor = nullptr;
};

TEST(IVideoDriverDrawing, ABindingKeepsItsProcessBuffersAcrossDrawsAndRotatesThem) {
    Ptr<RecordingDriver> driver(new RecordingDriver);
    const uint32_t mask = (1u << EVA_POSITION) | (1u << EVA_COLOR0);
    Ptr<CVertexStreams> streams = CVertexStreams::allocate(mask);
    (*streams)[0] = {nullptr, 0, EVA_POSITION, EVAVT_FLOAT, 3, 0};
    (*streams)[1] = {nullptr, 0, EVA_COLOR0, EVAVT_UNSIGNED_BYTE, 4, 0};
    std::unique_ptr<CDriverBinding> binding;

    // An empty draw site gets its binding, which has no buffer yet: size it, then draw with it.
    EXPECT_EQ(driver->allocateProcessBuffers(1, 0, 20, mask, streams.get(), &binding), 16);
    ASSERT_NE(binding, nullptr);
    // Sizes the binding for 20 vertices and two buffers, and also fills the streams, so this first
    // draw needs no separate allocation.
    ASSERT_EQ(driver->updateDriverBinding(&binding, 20, mask, streams.get(), EBU_DYNAMIC, 2, true), 4);
    const Ptr<IBuffer> first = (*streams)[0].buffer;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ((*streams)[1].offset, 12u);
    driver->releaseProcessBuffers(1, streams.get(), mask, &binding);
    EXPECT_EQ((*streams)[0].buffer, nullptr);
    EXPECT_EQ(binding->getBufferCount(), 2u);

    // The next draws take the other buffer, then the first again; a larger draw or another mask must size it.
    EXPECT_EQ(driver->allocateProcessBuffers(1, 0, 20, mask, streams.get(), &binding), 4);
    EXPECT_NE((*streams)[0].buffer, first);
    EXPECT_EQ((*streams)[0].buffer, (*streams)[1].buffer);
    driver->releaseProcessBuffers(1, streams.get(), mask, &binding);
    // Ten vertices fit into buffers sized for 20, so a smaller draw needs no update.
    EXPECT_EQ(driver->allocateProcessBuffers(1, 0, 10, mask, streams.get(), &binding), 4);
    EXPECT_EQ((*streams)[0].buffer, first);
    driver->releaseProcessBuffers(1, streams.get(), mask, &binding);
    // Result 9 asks for the binding to be updated: 21 vertices exceed the 20 it was sized for, and
    // the next line asks for a mask with another layout.
    EXPECT_EQ(driver->allocateProcessBuffers(1, 0, 21, mask, streams.get(), &binding), 9);
    EXPECT_EQ(driver->allocateProcessBuffers(1, 0, 20, 1u << EVA_POSITION, streams.get(), &binding), 9);
    // The pool is not for a draw site whose binding holds buffers.
    EXPECT_EQ(driver->allocateProcessBuffers(0, 0, 20, mask, streams.get(), &binding), 16);

    // With a stream source the draw uses the source's streams, moved to its first vertex, and the binding's
    // own buffers go.
    SourceOfStreams source;
    int key = 0;
    binding->streamSource = &source;
    binding->streamKey = &key;
    EXPECT_EQ(driver->allocateProcessBuffers(1, 2, 12, mask, streams.get(), &binding), 5);
    EXPECT_EQ(source.askedFor, &key);
    EXPECT_EQ(binding->getBufferCount(), 0u);
    EXPECT_EQ((*streams)[0].buffer, source.buffer);
    // The source's data starts at vertex 5 and the draw at vertex 2, so the offset moves on by 5 -
    // 2 = 3 strides, or 48 bytes. The colour keeps its own 12 on top and ends at 60.
    EXPECT_EQ((*streams)[0].offset, 3u * 16u);
    EXPECT_EQ((*streams)[1].offset, 12u + 3u * 16u);
    EXPECT_EQ((*streams)[1].stride, 16u);
    // A draw that starts after the source's vertices would reach before its data.
    EXPECT_EQ(driver->allocateProcessBuffers(1, 9, 12, mask, streams.get(), &binding), 8);
}

} // namespace
