/*
 * Tests turning float vertex streams into shorts or bytes, together with the scale and offset that
 * bring the values back. A small interleaved mesh is built in a buffer from a driver whose buffers
 * count their binds; the conversion then makes a new stream set in a new buffer through the same
 * driver. The tests follow the result from its byte layout to its decoded values, its upload and
 * its use in a mesh buffer, and check that the source stays unchanged. Streams that reach past
 * their buffer must give null.
 */
#include "vantor/core/quantizeMeshBufferComponents.h"
#include "vantor/core/quantizeVertexStreams.h"
#include "vantor/scene/CMeshBuffer.h"

#include "vantor/core/quantizeScaleOffset.h"
#include "vantor/video/CNullBuffer.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::core::SQuantizeInfo;

// Stream sets are described by a mask with one bit per attribute number, so the number must be
// below 32.
constexpr uint32_t bit(uint32_t attribute) {
    return 1u << attribute;
}

// Counts the device binds of its buffers.
class CCountingDriver : public CNullDriver {
public:
    class CCountingBuffer : public CNullBuffer {
    public:
        using CNullBuffer::CNullBuffer;
        // Keeps the arguments of the last bind as well as the count, so a test can tell how the
        // upload was requested.
        void bindImpl(uint32_t a, uint32_t b) override {
            ++binds;
            bindArguments = {a, b};
        }
        int binds = 0;
        std::pair<uint32_t, uint32_t> bindArguments;
    };

    CCountingDriver() : CNullDriver(nullptr, {320, 240}) {}
    // Every buffer made through this driver is a counting one, which the upload test relies on
    // when it casts without a runtime check.
    Ptr<IBuffer> createBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, uint32_t size, void* data,
                              bool ownsData) override {
        return Ptr<IBuffer>(new CCountingBuffer(type, usage, size, data, ownsData));
    }
};

// Position (3 floats), texture coordinates 0 (2 floats) and normal (3 floats) interleaved in one buffer.
struct SMesh {
    // Eight floats of 4 bytes: 3 for the position, 2 for the texture coordinates and 3 for the
    // normal.
    static constexpr uint32_t kStride = 32;
    // The buffer is given a pointer to this memory with ownsData false. Members are destroyed in
    // reverse order, so standing before streams keeps the floats alive until the streams are gone.
    std::vector<float> floats;
    Ptr<CVertexStreams> streams;

    SMesh(IVideoDriver& driver, E_BUFFER_USAGE usage, const std::vector<std::array<float, 8>>& vertices) {
        for (const auto& vertex : vertices) {
            floats.insert(floats.end(), vertex.begin(), vertex.end());
        }
        // Size and address are taken only after all vertices are in, because a growing vector
        // moves its storage.
        const auto size = static_cast<uint32_t>(floats.size() * sizeof(float));
        Ptr<IBuffer> buffer = driver.createBuffer(EBT_VERTEX, usage, size, floats.data(), false);
        streams = CVertexStreams::allocate(bit(EVA_POSITION) | bit(EVA_TEXCOORD0) | bit(EVA_NORMAL));
        streams->setVertexCount(static_cast<uint32_t>(vertices.size()));
        // The tests index the streams in this order: 0 is the position, 1 the texture coordinates,
        // 2 the normal. Offset 12 skips three floats and offset 20 skips five.
        const SVertexStreamData data[3] = {{buffer, 0, EVAVT_FLOAT, 3, kStride},
                                           {buffer, 12, EVAVT_FLOAT, 2, kStride},
                                           {buffer, 20, EVAVT_FLOAT, 3, kStride}};
        streams->setStreams(data, streams->getAttributeMask(), false);
    }
};

// Position y is 2 throughout, so one axis has no extent. x spans -1 to 3 and z spans -5 to 5,
// which puts the box centre at (1, 2, 0).
const std::vector<std::array<float, 8>> kVertices = {
    {-1.0f, 2.0f, 5.0f, 0.0f, 0.25f, 0.0f, 0.0f, 1.0f},
    {3.0f, 2.0f, -5.0f, 1.0f, 0.75f, 0.6f, -0.8f, 0.0f},
    {0.3f, 2.0f, 1.7f, 0.4f, 0.5f, -1.0f, 0.0f, 0.0f},
};

float axisOf(const core::vector3df& v, int axis) {
    return axis == 0 ? v.X : axis == 1 ? v.Y : v.Z;
}

// T must match the stream's component type, and the stream may have at most three components.
// Missing ones stay 0, as the third does for texture coordinates. Copying the bytes avoids reading
// through a pointer of the wrong type or alignment.
template <class T> std::array<T, 3> readTriple(const SVertexStream& stream, uint32_t vertex) {
    std::array<T, 3> values{};
    std::memcpy(values.data(), stream.buffer->getClientData() + stream.offset + vertex * stream.stride,
                stream.componentCount * sizeof(T));
    return values;
}

TEST(quantizeScaleOffset, StoresEachAxisAroundTheBoxCentre) {
    // x spans -1 to 3, y has no extent, z spans 0 to 10.
    const float positions[] = {-1.0f, 7.0f, 0.0f, 3.0f, 7.0f, 10.0f, 1.0f, 7.0f, 2.5f};
    core::vector3df scale, offset;
    short stored[9] = {};
    // The shorts are written packed, 6 bytes per vertex, from floats 12 bytes apart. In x the box
    // centre is 1, so -1 and 3 go to the two ends of the range and 1 goes to 0.
    core::quantizeScaleOffset<core::vector3d<short>, core::vector3d<float>>(stored, 6, positions, 12, 3, scale, offset);
    EXPECT_EQ(scale.X, 4.0f * core::kQuantizationStep);
    // With a scale of 0 the stored value no longer matters: decoding gives the offset, 7, which is
    // the exact y of every vertex.
    EXPECT_EQ(scale.Y, 0.0f);
    EXPECT_EQ(offset, core::vector3df(1.0f, 7.0f, 5.0f));
    EXPECT_EQ(stored[0], -32767);
    EXPECT_EQ(stored[3], 32767);
    EXPECT_EQ(stored[6], 0);
    for (int i : {1, 4, 7}) {
        EXPECT_EQ(stored[i], 0) << "an axis of no extent";
    }
    for (int v = 0; v < 3; ++v) {
        for (int axis = 0; axis < 3; ++axis) {
            const float decoded = stored[v * 3 + axis] * axisOf(scale, axis) + axisOf(offset, axis);
            // An error of one step is allowed, plus a little for float rounding. On the flat axis
            // the step is 0, so only the rounding allowance remains.
            EXPECT_NEAR(decoded, positions[v * 3 + axis], axisOf(scale, axis) + 1e-6f) << v << "," << axis;
        }
    }

    // Without a destination stride only the scale and offset are computed.
    short untouched[3] = {9, 9, 9};
    core::quantizeScaleOffset<core::vector3d<short>, core::vector3d<float>>(untouched, 0, positions, 12, 3, scale,
                                                                            offset);
    EXPECT_EQ(untouched[0], 9);
    EXPECT_EQ(offset.Z, 5.0f);
}

TEST(quantizeVertexStreams, LayoutFollowsTheTargetTypes) {
    struct Case {
        const char* name;
        uint32_t position, texCoord, normal;
        // Offsets of position, texture coordinates and normal, and the new stride.
        uint32_t offsets[3];
        uint16_t stride;
        uint16_t types[3];
    };
    // Each attribute starts at a multiple of 4. Three shorts take 6 bytes, so the texture
    // coordinates follow at 8; their two shorts end at 12, where the normal begins. As floats the
    // normal ends at 24, while as bytes it fills 3 and the stride is rounded up to 16.
    const Case cases[] = {
        {"position and texture coordinates to shorts",
         EVAVT_SHORT,
         EVAVT_SHORT,
         SQuantizeInfo::kKeepType,
         {0, 8, 12},
         24,
         {EVAVT_SHORT, EVAVT_SHORT, EVAVT_FLOAT}},
        {"everything small",
         EVAVT_SHORT,
         EVAVT_SHORT,
         EVAVT_BYTE,
         {0, 8, 12},
         16,
         {EVAVT_SHORT, EVAVT_SHORT, EVAVT_BYTE}},
        {"normals to shorts only",
         SQuantizeInfo::kKeepType,
         SQuantizeInfo::kKeepType,
         EVAVT_SHORT,
         {0, 12, 20},
         28,
         {EVAVT_FLOAT, EVAVT_FLOAT, EVAVT_SHORT}},
        {"all kept",
         SQuantizeInfo::kKeepType,
         SQuantizeInfo::kKeepType,
         SQuantizeInfo::kKeepType,
         {0, 12, 20},
         32,
         {EVAVT_FLOAT, EVAVT_FLOAT, EVAVT_FLOAT}},
    };
    CCountingDriver driver;
    // One mesh serves all cases, so a conversion that changed its source would also upset the
    // cases after it.
    SMesh mesh(driver, EBU_STATIC, kVertices);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SQuantizeInfo info;
        info.positionType = c.position;
        info.texCoordTypes[0] = c.texCoord;
        info.normalType = c.normal;
        Ptr<CVertexStreams> result = core::quantizeVertexStreams(*mesh.streams, info, driver);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->getVertexCount(), 3u);
        EXPECT_EQ(result->getAttributeMask(), mesh.streams->getAttributeMask());
        EXPECT_TRUE(result->isSingleBuffer());
        for (uint32_t i = 0; i < 3; ++i) {
            const SVertexStream& stream = (*result)[i];
            EXPECT_EQ(stream.offset, c.offsets[i]) << i;
            EXPECT_EQ(stream.stride, c.stride) << i;
            EXPECT_EQ(stream.componentType, c.types[i]) << i;
            // All three streams lie in the same new buffer, so each of them reports the size of
            // the whole: one stride for each of the three vertices.
            EXPECT_EQ(stream.buffer->getSize(), c.stride * 3u);
            EXPECT_NE(stream.buffer, (*mesh.streams)[i].buffer);
        }
        EXPECT_EQ(result->isQuantized(EVA_POSITION), c.position == EVAVT_SHORT);
        EXPECT_EQ(result->isQuantized(EVA_TEXCOORD0), c.texCoord == EVAVT_SHORT);
    }
    // The source is left as it was.
    EXPECT_EQ((*mesh.streams)[0].componentType, EVAVT_FLOAT);
    EXPECT_FALSE(mesh.streams->isQuantized(EVA_POSITION));
}

TEST(quantizeVertexStreams, ValuesComeBackWithinTheirStep) {
    CCountingDriver driver;
    SMesh mesh(driver, EBU_STATIC, kVertices);
    SQuantizeInfo info;
    info.positionType = EVAVT_SHORT;
    info.texCoordTypes[0] = EVAVT_SHORT;
    info.normalType = EVAVT_SHORT;
    Ptr<CVertexStreams> result = core::quantizeVertexStreams(*mesh.streams, info, driver);
    ASSERT_NE(result, nullptr);
    const SVertexStreamScaleOffset& positionSlot = result->getScaleOffset(0);
    const SVertexStreamScaleOffset& texCoordSlot = result->getScaleOffset(EVA_TEXCOORD0);
    EXPECT_EQ(positionSlot.offset, core::vector3df(1.0f, 2.0f, 0.0f));
    // x runs from 0 to 1, so a step is 1/65535. The ends lie 0.5 from the centre, which is 32767.5
    // steps and still fits a short once the fraction is dropped.
    EXPECT_FLOAT_EQ(texCoordSlot.scale.X, 1.0f / 65535.0f);
    EXPECT_FLOAT_EQ(texCoordSlot.offset.Y, 0.5f);
    for (uint32_t v = 0; v < kVertices.size(); ++v) {
        const auto position = readTriple<int16_t>((*result)[0], v);
        const auto texCoord = readTriple<int16_t>((*result)[1], v);
        const auto normal = readTriple<int16_t>((*result)[2], v);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(position[axis] * axisOf(positionSlot.scale, axis) + axisOf(positionSlot.offset, axis),
                        kVertices[v][axis], axisOf(positionSlot.scale, axis) + 1e-6f);
            // Normals have no scale and offset: they are fixed point with 32767 for 1, cut toward
            // zero. For -0.8 that is -26213.6, stored as -26213. The normal starts at the sixth
            // float of a vertex, hence the 5.
            EXPECT_EQ(normal[axis], static_cast<int16_t>(kVertices[v][5 + axis] * 32767.0f));
        }
        for (int axis = 0; axis < 2; ++axis) {
            EXPECT_NEAR(texCoord[axis] * axisOf(texCoordSlot.scale, axis) + axisOf(texCoordSlot.offset, axis),
                        kVertices[v][3 + axis], axisOf(texCoordSlot.scale, axis) + 1e-6f);
        }
    }
    EXPECT_EQ(readTriple<int16_t>((*result)[2], 0), (std::array<int16_t, 3>{0, 0, 32767}));

    info.normalType = EVAVT_BYTE;
    result = core::quantizeVertexStreams(*mesh.streams, info, driver);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(readTriple<int8_t>((*result)[2], 0), (std::array<int8_t, 3>{0, 0, 127}));
    // The same cut with 127 for 1: 0.6 gives 76.2 and becomes 76, while -0.8 gives -101.6 and
    // becomes -101, where rounding would give -102.
    EXPECT_EQ(readTriple<int8_t>((*result)[2], 1), (std::array<int8_t, 3>{76, -101, 0}));
}

TEST(quantizeVertexStreams, DeviceBuffersAreUploadedOnlyWhenAsked) {
    for (const E_BUFFER_USAGE usage : {EBU_STATIC, EBU_CLIENT_MEMORY}) {
        for (const uint8_t upload : {0, 1}) {
            // A new driver and mesh for each combination, so nothing carries over from the one
            // before.
            CCountingDriver driver;
            SMesh mesh(driver, usage, kVertices);
            SQuantizeInfo info;
            info.positionType = EVAVT_SHORT;
            info.upload = upload;
            Ptr<CVertexStreams> result = core::quantizeVertexStreams(*mesh.streams, info, driver);
            ASSERT_NE(result, nullptr);
            auto& buffer = static_cast<CCountingDriver::CCountingBuffer&>(*(*result)[0].buffer);
            // The new buffer takes over the usage of the source buffer.
            EXPECT_EQ(buffer.getUsage(), usage);
            // A buffer in client memory is not bound even when the upload is asked for.
            const bool expected = upload != 0 && usage != EBU_CLIENT_MEMORY;
            EXPECT_EQ(buffer.binds, expected ? 1 : 0) << usage << " " << int(upload);
            if (expected) {
                EXPECT_EQ(buffer.bindArguments, (std::pair<uint32_t, uint32_t>{7, 0}));
            }
        }
    }
}

TEST(quantizeMeshBufferComponents, ANewMeshBufferKeepsThePrimitivesOverQuantisedStreams) {
    CCountingDriver driver;
    SMesh mesh(driver, EBU_STATIC, kVertices);
    CPrimitiveStream primitives;
    primitives.primitiveType = EPT_TRIANGLES;
    primitives.count = 3;
    primitives.endVertex = 3;
    // Shares the mesh's streams instead of holding its own, so the last checks of this part can
    // compare them directly.
    const scene::CMeshBuffer source(mesh.streams, primitives);
    SQuantizeInfo info;
    info.positionType = EVAVT_SHORT;
    Ptr<scene::CMeshBuffer> quantized = core::quantizeMeshBufferComponents(source, info, driver);
    ASSERT_NE(quantized, nullptr);
    EXPECT_TRUE(quantized->getVertexStreams()->isQuantized(EVA_POSITION));
    EXPECT_EQ((*quantized->getVertexStreams())[0].componentType, EVAVT_SHORT);
    EXPECT_EQ(quantized->getPrimitiveStream().count, 3u);
    EXPECT_EQ(quantized->getPrimitiveStream().primitiveType, EPT_TRIANGLES);
    EXPECT_EQ(source.getVertexStreams(), mesh.streams);
    EXPECT_FALSE(mesh.streams->isQuantized(EVA_POSITION));

    // A mesh buffer without streams has nothing to convert and gives null, even though its
    // primitives are set.
    const scene::CMeshBuffer empty(nullptr, primitives);
    EXPECT_EQ(core::quantizeMeshBufferComponents(empty, info, driver), nullptr);
}

TEST(quantizeVertexStreams, StreamsOutsideTheirBufferAreRefused) {
    CCountingDriver driver;
    SMesh mesh(driver, EBU_STATIC, kVertices);
    SQuantizeInfo info;
    info.positionType = EVAVT_SHORT;
    // Four vertices of 32 bytes need 128 bytes, but the buffer has 96.
    mesh.streams->setVertexCount(4); // one vertex more than the buffer holds
    EXPECT_EQ(core::quantizeVertexStreams(*mesh.streams, info, driver), nullptr);

    // The count is put right again so that only the stride is at fault: the third normal would
    // start at 20 + 2 * 65535 = 131090, far past the 96 bytes.
    mesh.streams->setVertexCount(3);
    (*mesh.streams)[2].stride = 0xFFFF;
    EXPECT_EQ(core::quantizeVertexStreams(*mesh.streams, info, driver), nullptr);
}

} // namespace
