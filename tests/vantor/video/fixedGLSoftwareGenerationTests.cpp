/*
 * Checks the vertex data computed on the CPU: light vectors stored as colours by softColorGen and
 * sphere-map coordinates by softTexGen. SFrameMesh puts three vertices into a client-memory buffer
 * and builds the attribute map, and range selects the vertices to draw. The functions under test
 * then write one element per drawn vertex into a process buffer, which the calling test must
 * release, after a failure too. Expected colours store a direction d as 0.5 + 0.5 * d, and
 * failures are recognised by the log message they leave.
 */
#include "vantor/video/fixedGLSoftwareGeneration.h"

#include "tests/vantor/CapturingLogSink.h"
#include "vantor/memory/ProcessBuffer.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/SFixedGLShaderVertexState.h"
#include "vantor/video/generateSphereMapTexCoords.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using Colors = std::vector<std::array<float, 4>>;
using VertexState = SFixedGLShaderVertexState;

// Position, normal, tangent and binormal of each vertex, packed one after the other in one client buffer.
struct SFrameMesh {
    // Twelve floats per vertex in the order position, tangent, binormal, normal. They are kept as
    // a member because the sphere-map test reads positions and normals straight from here.
    std::vector<float> floats;
    Ptr<CVertexStreams> streams;
    // Maps an attribute id to its index in streams, with 255 for an attribute that has no stream.
    // The failure test writes 255 here to make a stream disappear while the buffer stays as it is.
    uint8_t attributeMap[EVA_COUNT];

    SFrameMesh(IVideoDriver& driver, const std::vector<std::array<float, 12>>& vertices) {
        for (const auto& vertex : vertices) {
            floats.insert(floats.end(), vertex.begin(), vertex.end());
        }
        Ptr<IBuffer> buffer = driver.createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY,
                                                  static_cast<uint32_t>(floats.size() * 4), floats.data(), false);
        const uint32_t attributes[] = {EVA_POSITION, EVA_NORMAL, EVA_TANGENT0, EVA_BINORMAL0};
        uint32_t mask = 0;
        for (uint32_t attribute : attributes) {
            mask |= 1u << attribute;
        }
        streams = CVertexStreams::allocate(mask);
        streams->setVertexCount(static_cast<uint32_t>(vertices.size()));
        // Streams are sorted by attribute id: position, normal, tangent, binormal.
        const SVertexStreamData data[4] = {{buffer, 0, EVAVT_FLOAT, 3, 48},
                                           {buffer, 36, EVAVT_FLOAT, 3, 48},
                                           {buffer, 12, EVAVT_FLOAT, 3, 48},
                                           {buffer, 24, EVAVT_FLOAT, 3, 48}};
        // The second entry has offset 36 because the normal is last in the vertex, at float 9, yet
        // second by attribute id. Listing the entries in memory order would hand the tangent's
        // bytes to the normal stream. The stride of 48 is 12 floats of 4 bytes.
        streams->setStreams(data, mask, false);
        std::memset(attributeMap, 255, sizeof attributeMap);
        for (uint8_t i = 0; i < 4; ++i) {
            attributeMap[(*streams)[i].attribute] = i;
        }
    }
};

// Position, tangent, binormal, normal.
const std::vector<std::array<float, 12>> kVertices = {
    {9, 9, 9, 1, 0, 0, 0, 1, 0, 0, 0, 1},  // not drawn: before the first vertex
    {0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1},  // light straight along +z, frame = object axes
    {3, 0, 5, 0, 0, 1, 0, 1, 0, -1, 0, 0}, // light along -x; frame turned about y
};

// The range is half-open: range(1, 3) draws vertices 1 and 2, and equal arguments give an empty
// range.
CPrimitiveStream range(uint32_t first, uint32_t end) {
    CPrimitiveStream primitives;
    primitives.firstVertex = first;
    primitives.endVertex = end;
    return primitives;
}

// Runs softColorGen over vertices 1 and 2 and returns their RGBA colours. Vertex 0 lies before the
// range, so output that starts at the wrong vertex shows up as colours made from (9, 9, 9). If the
// call fails, the colours stay zero and the failed expectation is already recorded.
Colors generate(uint32_t mode, const SFrameMesh& mesh, const core::matrix4& world, const core::matrix4& light) {
    void* buffer = nullptr;
    const bool generated = softColorGen(mode, *mesh.streams, mesh.attributeMap, range(1, 3), world, light, buffer);
    EXPECT_TRUE(generated);
    Colors colors(2);
    if (generated) {
        // Two colours of four floats are 32 bytes. The copy has to come before the buffer is
        // released.
        std::memcpy(colors.data(), buffer, 32);
    }
    core::releaseProcessBuffer(buffer);
    return colors;
}

// The light's z axis is world +x. Object y maps to world -x, so in object space the direction is
// -y, and (0, -1, 0) is stored as (0.5, 0, 0.5). Green reaches 0 only at unit length: if the scale
// of 2 were left in the inverse, y would be -0.5 and green 0.25.
TEST(fixedGLSoftwareGeneration, DirectionalLightColourIsTheObjectSpaceDirection) {
    core::matrix4 light; // z axis along world +x
    light[8] = 1;
    light[10] = 0;
    core::matrix4 world; // object x to world y, object y to world -x, scaled by 2
    world[0] = 0, world[1] = 2, world[4] = -2, world[5] = 0, world[10] = 2;
    const SColorf color = encodeObjectSpaceLightDirection(world, light);
    EXPECT_FLOAT_EQ(color.r, 0.5f);
    EXPECT_FLOAT_EQ(color.g, 0.0f);
    EXPECT_FLOAT_EQ(color.b, 0.5f);
    EXPECT_FLOAT_EQ(color.a, 1.0f);

    // A world without an inverse is used as it is.
    core::matrix4 flat;
    // With a zero 3x3 part the matrix cannot be inverted, and it turns the direction into (0, 0,
    // 0), which is stored as 0.5. Had the light's direction passed through unchanged, red would be
    // 1.
    flat[0] = flat[5] = flat[10] = 0;
    const SColorf centre = encodeObjectSpaceLightDirection(flat, light);
    EXPECT_FLOAT_EQ(centre.r, 0.5f);
    EXPECT_FLOAT_EQ(centre.b, 0.5f);
}

// For the object-space point light, vertex 1 at (0, 0, 1) sees the light at (0, 0, 5), so L is +z
// and the colour (0.5, 0.5, 1). Vertex 2 at (3, 0, 5) has L = (-1, 0, 0), hence red 0. In the
// tangent-space modes red, green and blue hold the dot products with tangent, binormal and normal.
TEST(fixedGLSoftwareGeneration, ColoursEncodeTheLightVectorFromTheFirstVertexOn) {
    Ptr<CNullDriver> driver(new CNullDriver(nullptr, {320, 240}));
    SFrameMesh mesh(*driver, kVertices);
    core::matrix4 world;
    // Moves the object off the origin so that the light's position has to be brought into object
    // space. Used as a world position, it would give vertex 1 the vector (10, 0, 4) instead of (0,
    // 0, 4).
    world.setTranslation({10, 0, 0});
    core::matrix4 light; // at world (10, 0, 5): object (0, 0, 5); its z axis along world -z
    light.setTranslation({10, 0, 5});
    light[10] = -1;
    struct Case {
        uint32_t mode;
        Colors expected;
    };
    const Case cases[] = {
        {VertexState::ECGM_OBJECT_SPACE_POINT_LIGHT, {{0.5f, 0.5f, 1, 1}, {0, 0.5f, 0.5f, 1}}},
        // Second vertex: L = -x; its tangent is +z, its binormal +y, its normal -x.
        {VertexState::ECGM_TANGENT_SPACE_POINT_LIGHT, {{0.5f, 0.5f, 1, 1}, {0.5f, 0.5f, 1, 1}}},
        // Light direction -z: tangent-space (0, 0, -1), then (-1, 0, 0) for the turned frame.
        {VertexState::ECGM_TANGENT_SPACE_DIRECTIONAL_LIGHT, {{0.5f, 0.5f, 0, 1}, {0, 0.5f, 0.5f, 1}}},
    };
    for (const Case& c : cases) {
        const Colors colors = generate(c.mode, mesh, world, light);
        for (std::size_t v = 0; v < 2; ++v) {
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(colors[v][i], c.expected[v][i], 1e-6f) << "mode " << c.mode << " vertex " << v;
            }
        }
    }
}

TEST(fixedGLSoftwareGeneration, MissingOrUnreadableStreamsFailWithTheirText) {
    Ptr<CNullDriver> driver(new CNullDriver(nullptr, {320, 240}));
    struct Case {
        const char* expected;
        uint32_t mode;
        // Changes the newly built mesh before the call. Lambdas without captures convert to this
        // plain function pointer.
        void (*spoil)(SFrameMesh&);
        uint32_t first, end;
    };
    // By attribute order, stream 3 is the binormal and stream 1 the normal. The range 2 to 4 asks
    // for vertex 3, whose bytes would start at 3 * 48 = 144, the very end of the buffer. The range
    // 2 to 2 is empty and fails at the allocation.
    const Case cases[] = {
        {"Tangent space colorgen need the tangent stream!", VertexState::ECGM_TANGENT_SPACE_POINT_LIGHT,
         [](SFrameMesh& mesh) { mesh.attributeMap[EVA_TANGENT0] = 255; }, 0, 3},
        {"software color from non float binormals not supported", VertexState::ECGM_TANGENT_SPACE_POINT_LIGHT,
         [](SFrameMesh& mesh) { (*mesh.streams)[3].componentType = EVAVT_SHORT; }, 0, 3},
        {"sphere map tex gen with no position stream!", VertexState::ECGM_OBJECT_SPACE_POINT_LIGHT,
         [](SFrameMesh& mesh) { mesh.attributeMap[EVA_POSITION] = 255; }, 0, 3},
        {"software texgen from buffers with no client copy not supported", VertexState::ECGM_TANGENT_SPACE_POINT_LIGHT,
         [](SFrameMesh& mesh) { (*mesh.streams)[1].buffer = nullptr; }, 0, 3},
        {"software generation reads vertices outside their buffer", VertexState::ECGM_OBJECT_SPACE_POINT_LIGHT,
         [](SFrameMesh&) {}, 2, 4},
        {"failed to allocate process buffer for color gen", VertexState::ECGM_OBJECT_SPACE_POINT_LIGHT,
         [](SFrameMesh&) {}, 2, 2},
    };
    for (const Case& c : cases) {
        // The mesh is built anew for each case, since spoil may change its map or streams in
        // place.
        SFrameMesh mesh(*driver, kVertices);
        c.spoil(mesh);
        vantor::testing::ScopedCapturingLogSink sink;
        void* buffer = nullptr;
        EXPECT_FALSE(softColorGen(c.mode, *mesh.streams, mesh.attributeMap, range(c.first, c.end), {}, {}, buffer));
        ASSERT_EQ(sink->messages.size(), 1u) << c.expected;
        EXPECT_EQ(sink->messages[0].text, "softColorGen");
        EXPECT_EQ(sink->messages[0].hint, c.expected);
        EXPECT_EQ(sink->messages[0].level, ELL_ERROR);
        // An empty range leaves the pointer null, while the other failures still hand back a
        // buffer. The caller therefore has to release it even when the result is false.
        EXPECT_EQ(buffer == nullptr, c.first == c.end);
        core::releaseProcessBuffer(buffer);
    }
}

// Compares softTexGen with generateSphereMapTexCoords run directly on the same two vertices, then
// pins vertex 1 to a value worked out by hand. The turn about z and the shift by -4 take vertex 1
// from (0, 0, 1) to (0, 0, -3), on the view axis.
TEST(fixedGLSoftwareGeneration, SphereMapCoordinatesFollowTheModelViewFromTheFirstVertexOn) {
    Ptr<CNullDriver> driver(new CNullDriver(nullptr, {320, 240}));
    SFrameMesh mesh(*driver, kVertices);
    core::matrix4 modelView;
    modelView.setTranslation({0, 0, -4});
    modelView[0] = 0, modelView[1] = 1, modelView[4] = -1, modelView[5] = 0; // a quarter turn about z
    void* buffer = nullptr;
    ASSERT_TRUE(
        softTexGen(VertexState::ETGM_SPHERE_MAP, *mesh.streams, mesh.attributeMap, range(1, 3), modelView, buffer));
    float generated[4];
    std::memcpy(generated, buffer, sizeof generated);
    core::releaseProcessBuffer(buffer);
    buffer = nullptr; // softTexGen releases the slot's buffer before it writes a new one
    // The same formula over vertices 1 and 2 alone: element 0 is vertex 1.
    float expected[4];
    // Twelve floats skip vertex 0, and nine more reach the normal. Both inputs advance by the
    // 48-byte vertex, the output by 8 bytes for one pair of floats.
    generateSphereMapTexCoords(modelView, nullptr, 2, mesh.floats.data() + 12, 48, mesh.floats.data() + 12 + 9, 48,
                               expected, 8);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(generated[i], expected[i]) << i;
    }
    // Vertex 1 (at the eye's z axis after the turn, normal +z): the reflection runs straight back, (0.5, 0.5).
    EXPECT_NEAR(generated[0], 0.5f, 1e-6f);
    EXPECT_NEAR(generated[1], 0.5f, 1e-6f);

    // Other modes write nothing and succeed; a missing normal or an empty range fails with its text.
    ASSERT_TRUE(softTexGen(VertexState::ETGM_NONE, *mesh.streams, mesh.attributeMap, range(1, 3), modelView, buffer));
    core::releaseProcessBuffer(buffer);
    buffer = nullptr;
    const struct {
        uint32_t end;
        const char* expected;
    } failures[] = {{3, "sphere map tex gen with no normal stream!"},
                    {1, "failed to allocate process buffer for tex gen"}};
    // The normal stays missing for both failures. The empty range 1 to 1 still reports the
    // allocation, so that check comes before the one for the normal stream.
    mesh.attributeMap[EVA_NORMAL] = 255;
    for (const auto& failure : failures) {
        vantor::testing::ScopedCapturingLogSink sink;
        EXPECT_FALSE(softTexGen(VertexState::ETGM_SPHERE_MAP, *mesh.streams, mesh.attributeMap, range(1, failure.end),
                                modelView, buffer));
        ASSERT_EQ(sink->messages.size(), 1u);
        EXPECT_EQ(sink->messages[0].text, "softTexGen");
        EXPECT_EQ(sink->messages[0].hint, failure.expected);
        core::releaseProcessBuffer(buffer);
        buffer = nullptr;
    }
}

} // namespace
