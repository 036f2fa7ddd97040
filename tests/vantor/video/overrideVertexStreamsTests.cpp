/*
 * Tests copying a range of vertices into a shared batch buffer while the world transform, texture
 * matrix and diffuse colour are applied. The fixture prepares eight destination vertices filled
 * with 0xAB, so that untouched bytes can be recognised. The helper copy runs
 * overrideVertexStreams, and vertex, floatsOf and colorOf read the result back. The world matrix
 * is passed through the driver, the texture matrix and diffuse colour through the material, so a
 * test must set them before it calls copy.
 */
#include "BatchTestScene.h"

#include "vantor/core/overrideVertexStreams.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/CVertexAttributeMap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using namespace vantor::video;
using vantor::Ptr;
using vantor::core::matrix4;
using vantor::testing::BatchTestMesh;

// Three position floats, two texture coordinate floats and four colour bytes: 12 + 8 + 4.
constexpr uint32_t kDestinationStride = 24;

struct OverrideVertexStreamsTest : ::testing::Test {
    OverrideVertexStreamsTest() {
        shader = new vantor::testing::BatchTestShader(driver.get());
        material = CMaterial::allocate(vantor::testing::makeBatchTestRenderer(*driver, shader.get(), "source"), "m");
        // The batch layout: position at 0, texture coordinates at 12, colour at 20.
        destination = CVertexStreams::allocate(1u << EVA_POSITION | 1u << EVA_TEXCOORD0 | 1u << EVA_COLOR0);
        const std::vector<uint8_t> zero(kDestinationStride * 8, 0xAB);
        Ptr<IBuffer> buffer =
            vantor::testing::makeClientBuffer(*driver, EBT_VERTEX, zero.data(), kDestinationStride * 8);
        SVertexStreamData data[3] = {{buffer, 0, EVAVT_FLOAT, 3, kDestinationStride},
                                     {buffer, 12, EVAVT_FLOAT, 2, kDestinationStride},
                                     {buffer, 20, EVAVT_UNSIGNED_BYTE, 4, kDestinationStride}};
        destination->setStreams(data, destination->getAttributeMask(), false);
    }

    // Copies the source vertices from first up to, but not including, end to the destination from
    // destinationFirst on. The two maps translate attribute ids into stream indices, so source and
    // destination may have different layouts.
    void copy(const CVertexStreams& source, uint32_t first, uint32_t end, uint32_t destinationFirst) {
        const CVertexAttributeMap sourceMap(&source);
        const CVertexAttributeMap destinationMap(destination.get());
        vantor::core::overrideVertexStreams(sourceMap.getStreamIndices(), source, first, end,
                                            destinationMap.getStreamIndices(), *destination, *material, 0, *driver,
                                            destinationFirst, 0xFFFFFFFF);
    }
    // Stream 0 is the position at offset 0, so the start of its buffer is also the start of vertex
    // 0.
    const uint8_t* vertex(uint32_t index) const {
        return (*destination)[0].buffer->getClientData() + index * kDestinationStride;
    }
    // The values x, y, z, u and v fill the first 20 bytes. The colour behind them is not a float
    // and is read by colorOf.
    std::array<float, 5> floatsOf(uint32_t index) const {
        std::array<float, 5> values;
        std::memcpy(values.data(), vertex(index), sizeof values);
        return values;
    }
    uint32_t colorOf(uint32_t index) const {
        uint32_t color;
        std::memcpy(&color, vertex(index) + 20, 4);
        return color;
    }

    // Declared first, so it is constructed before the driver and destroyed after the members
    // below, which go in reverse order.
    vantor::testing::EngineStartup engine;
    Ptr<IVideoDriver> driver{new CNullDriver(nullptr, {64, 64})};
    Ptr<IShader> shader;
    Ptr<CMaterial> material;
    Ptr<CVertexStreams> destination;
};

// The first vertex (1, 2, 3) plus the translation gives (11, 22, 33). Its coordinates (0.5, 0.25)
// become u = 0.5 * 2 + 0.5 = 1.5 and v = 0.25 * 3 - 1 = -0.25. The mesh is given no colours, so
// the destination's colour has to come from the material.
TEST_F(OverrideVertexStreamsTest, TransformsPositionsAndTexCoordsAndFillsTheDiffuseColour) {
    const BatchTestMesh mesh(*driver, {1, 2, 3, 4, 5, 6}, {0.5f, 0.25f, 1, 1}, {0, 1, 0});
    matrix4 world;
    world.setTranslation({10, 20, 30});
    driver->setTransform(ETS_WORLD, world);
    matrix4 texture;
    texture[0] = 2;
    texture[5] = 3;
    // The shift sits in elements 8 and 9, not 12 and 13, because the coordinates are transformed
    // as (u, v, 1).
    texture[8] = 0.5f;
    texture[9] = -1;
    vantor::testing::setTextureMatrix(*material, texture);
    vantor::testing::setDiffuse(*material, SColor(0x80402010));

    copy(*mesh.streams, 0, 2, 3);

    EXPECT_EQ(floatsOf(3), (std::array<float, 5>{11, 22, 33, 1.5f, -0.25f}));
    EXPECT_EQ(floatsOf(4), (std::array<float, 5>{14, 25, 36, 2.5f, 2}));
    EXPECT_EQ(colorOf(3), 0x80402010u);
    EXPECT_EQ(colorOf(4), 0x80402010u);
    // Vertices outside the range stay untouched.
    EXPECT_EQ(vertex(2)[0], 0xAB);
    EXPECT_EQ(vertex(5)[0], 0xAB);
}

// A stored number decodes as number * scale + offset: 2 * 0.5 + 1 = 2, -4 * 0.25 + 1 = 0 and 8 * 2
// + 1 = 17. No world matrix is set here, so the decoded position arrives unchanged.
TEST_F(OverrideVertexStreamsTest, DecodesQuantisedPositions) {
    const int16_t stored[3] = {2, -4, 8};
    Ptr<CVertexStreams> source = CVertexStreams::allocate(1u << EVA_POSITION);
    SVertexStreamData data{vantor::testing::makeClientBuffer(*driver, EBT_VERTEX, stored, 6), 0, EVAVT_SHORT, 3, 6};
    source->setStreams(&data, 1u << EVA_POSITION, false);
    source->setQuantized(EVA_POSITION, true);
    source->getScaleOffset(0) = {{0.5f, 0.25f, 2.0f}, {1, 1, 1}};

    copy(*source, 0, 1, 0);

    const std::array<float, 5> values = floatsOf(0);
    EXPECT_EQ(values[0], 2.0f);
    EXPECT_EQ(values[1], 0.0f);
    EXPECT_EQ(values[2], 17.0f);
}

// The range starts and ends at 1, just past the only vertex. The check covers the full 24 bytes of
// destination vertex 0, so not even the diffuse colour may be filled in.
TEST_F(OverrideVertexStreamsTest, AnEmptyRangeWritesNothing) {
    const BatchTestMesh mesh(*driver, {1, 2, 3}, {0, 0}, {0, 0, 0});
    copy(*mesh.streams, 1, 1, 0);
    for (uint32_t i = 0; i < kDestinationStride; ++i) {
        EXPECT_EQ(vertex(0)[i], 0xAB);
    }
}

// Only ranges the buffers hold are read and written: a range ending exactly at a buffer's end is copied whole,
// one vertex further leaves the stream out, and so does a destination range past the destination's end.
TEST_F(OverrideVertexStreamsTest, CopiesOnlyRangesTheBuffersHold) {
    const BatchTestMesh mesh(*driver, {1, 2, 3, 4, 5, 6}, {0.5f, 0.25f, 1, 1}, {0, 1, 0});
    struct SCase {
        const char* name;
        uint32_t end;
        uint32_t destinationFirst;
        bool copied;
    };
    // The mesh has two vertices and the destination eight: 6 + 2 = 8 just fits, 7 + 2 = 9 does
    // not, and an end of 3 asks for a source vertex beyond the two.
    const SCase cases[] = {
        {"ends at the buffers' end", 2, 6, true},
        {"one vertex past the source buffers", 3, 0, false},
        {"one vertex past the destination buffer", 2, 7, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> untouched(kDestinationStride * 8, 0xAB);
        // The cases share one destination, so the marker bytes are restored before each copy.
        std::memcpy((*destination)[0].buffer->getClientData(), untouched.data(), untouched.size());
        copy(*mesh.streams, 0, c.end, c.destinationFirst);
        if (c.copied) {
            EXPECT_EQ(floatsOf(6), (std::array<float, 5>{1, 2, 3, 0.5f, 0.25f}));
            EXPECT_EQ(floatsOf(7), (std::array<float, 5>{4, 5, 6, 1, 1}));
        }
        // After a copy the six vertices before the target are checked, otherwise those from
        // destinationFirst to the end. Only the 20 bytes of position and texture coordinates are
        // compared, since the colour comes from the material and not from a source stream.
        for (uint32_t v = c.copied ? 0 : c.destinationFirst; v < (c.copied ? 6 : 8); ++v) {
            for (uint32_t i = 0; i < 20; ++i) {
                ASSERT_EQ(vertex(v)[i], 0xAB) << "vertex " << v << " byte " << i;
            }
        }
    }
}

} // namespace
