// Morph blending: the weighted vertex helpers, and whole position and normal streams blended from a base and
// its targets against a plain GLM sum.
#include "vantor/collada/detail/blendMorphStreams.h"
#include "vantor/collada/weightVertices.h"
#include "vantor/video/CNullBuffer.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace vantor;
using collada::detail::SMorphSource;

// Morph blending is checked from the single weighted copy up to whole streams. The first test runs
// the set and add helpers over padded and tight strides. The others build interleaved vertex
// buffers with Geometry, fill them from a seeded random engine, blend several into an output and
// compare what read returns with a sum worked out from the vectors Geometry keeps aside. Outputs
// start at a known value, 7 or 9, so that a vertex or gap left untouched can be told from a
// written one.
TEST(WeightedVertices, ZeroWritesNothingOneCopiesOrAddsOthersScale) {
    // Sources 12 and 16 bytes apart, destination 12 and 20 bytes apart.
    struct Case {
        float weight;
        uint16_t sourceStride;
        uint16_t destinationStride;
    };
    const Case cases[] = {{0.0f, 12, 12}, {1.0f, 12, 12}, {1.0f, 16, 20}, {0.5f, 12, 20}, {-2.0f, 16, 12}};
    for (const Case& c : cases) {
        // Strides are in bytes and the vector counts floats: four vertices of 16 bytes make 16
        // floats.
        std::vector<float> source(4 * c.sourceStride / 4);
        for (std::size_t i = 0; i < source.size(); ++i) {
            source[i] = static_cast<float>(i + 1);
        }
        std::vector<float> set(4 * c.destinationStride / 4, 7.0f);
        std::vector<float> added = set;
        collada::setWeightedVertex(reinterpret_cast<uint8_t*>(set.data()), c.destinationStride,
                                   reinterpret_cast<const uint8_t*>(source.data()), c.sourceStride, c.weight, 4);
        collada::addWeightedVertex(reinterpret_cast<uint8_t*>(added.data()), c.destinationStride,
                                   reinterpret_cast<const uint8_t*>(source.data()), c.sourceStride, c.weight, 4);
        for (uint32_t v = 0; v < 4; ++v) {
            for (uint32_t axis = 0; axis < 3; ++axis) {
                const float in = source[v * c.sourceStride / 4 + axis];
                const std::size_t at = v * c.destinationStride / 4 + axis;
                // Setting with weight 0 leaves the 7 in place and does not write 0. For weight -2
                // and stride 16, vertex 1 starts at source[4] = 5, so set gives -10 and add gives
                // -3. Such small values are exact in a float, hence the exact comparison.
                EXPECT_EQ(set[at], c.weight == 0.0f ? 7.0f : c.weight * in) << c.weight << " vertex " << v;
                EXPECT_EQ(added[at], 7.0f + c.weight * in) << c.weight << " vertex " << v;
            }
            // Bytes between the triples stay as they were.
            for (uint32_t gap = 3; gap < c.destinationStride / 4u; ++gap) {
                // At a stride of 20 this looks at floats 3 and 4 of a vertex; at 12 there is no
                // gap and the loop does not run.
                EXPECT_EQ(set[v * c.destinationStride / 4 + gap], 7.0f);
            }
        }
    }
}

// A stream set of positions and normals interleaved over a buffer of its own.
struct Geometry {
    // Normals are either left out or given for every position, as they are indexed by the
    // position's number.
    explicit Geometry(std::vector<glm::vec3> vertexPositions, std::vector<glm::vec3> vertexNormals = {})
        : positions(std::move(vertexPositions)), normals(std::move(vertexNormals)) {
        // Asks the member, since the parameter has been moved from by now.
        const bool withNormals = !normals.empty();
        std::vector<float> data;
        for (std::size_t v = 0; v < positions.size(); ++v) {
            data.insert(data.end(), {positions[v].x, positions[v].y, positions[v].z});
            if (withNormals) {
                data.insert(data.end(), {normals[v].x, normals[v].y, normals[v].z});
            }
        }
        const auto size = static_cast<uint32_t>(data.size() * 4);
        auto* bytes = new uint8_t[size];
        std::memcpy(bytes, data.data(), size);
        buffer = new video::CNullBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, size, bytes, true);
        // The mask has one bit per attribute: bit 0 for positions and bit 16 for normals.
        streams = video::CVertexStreams::allocate(withNormals ? 0x10001 : 0x1);
        streams->setVertexCount(static_cast<uint32_t>(positions.size()));
        for (video::SVertexStream& stream : *streams) {
            stream.buffer = buffer;
            // A normal follows the three floats of its position. With both present, the normal of
            // vertex 2 starts at byte 12 + 2 * 24 = 60.
            stream.offset = stream.attribute == video::EVA_NORMAL ? 12 : 0;
            stream.componentType = video::EVAVT_FLOAT;
            stream.componentCount = 3;
            stream.stride = withNormals ? 24 : 12;
        }
    }

    // Reads the buffer's present content, so it shows the result of a blend. The attribute must be
    // in the stream set, because the found stream is dereferenced unchecked.
    glm::vec3 read(uint32_t attribute, uint32_t vertex) const {
        const video::SVertexStream& stream = *streams->findStream(attribute);
        glm::vec3 value;
        std::memcpy(&value, buffer->getClientData() + stream.offset + vertex * stream.stride, 12);
        return value;
    }

    // The vectors as passed in. Blending writes to the buffer and not to these, so they serve as
    // the reference for the expected sums.
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    Ptr<video::IBuffer> buffer;
    Ptr<video::CVertexStreams> streams;
};

// The engine is taken by reference and moves on, so successive calls give different vectors. The
// order in which arguments are evaluated is open, so tests compare with the stored vectors and
// never with fixed numbers.
std::vector<glm::vec3> randomVectors(std::mt19937& engine, uint32_t count) {
    std::uniform_real_distribution<float> unit(-4.0f, 4.0f);
    std::vector<glm::vec3> vectors;
    for (uint32_t i = 0; i < count; ++i) {
        vectors.emplace_back(unit(engine), unit(engine), unit(engine));
    }
    return vectors;
}

TEST(MorphBlend, PositionsAndNormalsAreTheWeightedSumOfBaseAndTargets) {
    struct Case {
        const char* name;
        int32_t method;
        std::vector<float> targetWeights;
        // The weights the sum takes, base first.
        std::vector<float> expected;
    };
    // Method 0 gives the base what the targets leave of 1: 1 - (0.25 + 0.75) = 0 in the first
    // case, and about 1e-7 in the third, which counts as nothing. Methods 1 and 2 keep the base at
    // 1 whatever the targets weigh.
    const Case cases[] = {
        {"normalised: the base contributes nothing", 0, {0.25f, 0.75f}, {0.0f, 0.25f, 0.75f}},
        {"relative: the base stays whole", 1, {0.0f, 0.5f}, {1.0f, 0.0f, 0.5f}},
        {"normalised with a base of 1e-7: the base is skipped", 0, {0.5f, 0.4999999f}, {0.0f, 0.5f, 0.4999999f}},
        {"negative weights blend too", 2, {-0.5f, 1.0f}, {1.0f, -0.5f, 1.0f}},
    };
    std::mt19937 engine(3);
    constexpr uint32_t kVertices = 40;
    for (const Case& c : cases) {
        std::vector<Geometry> geometries;
        for (int i = 0; i < 3; ++i) {
            geometries.emplace_back(randomVectors(engine, kVertices), randomVectors(engine, kVertices));
        }
        Geometry out(std::vector<glm::vec3>(kVertices, glm::vec3(9)), std::vector<glm::vec3>(kVertices, glm::vec3(9)));
        const float base = collada::detail::getMorphBaseWeight(c.method, c.targetWeights.data(), 2);
        const SMorphSource sources[] = {{geometries[0].streams.get(), base},
                                        {geometries[1].streams.get(), c.targetWeights[0]},
                                        {geometries[2].streams.get(), c.targetWeights[1]}};
        // Vertices 5 to 34 of the range are blended; the others keep their value.
        ASSERT_TRUE(collada::detail::blendMorphStreams(*out.streams, sources, 3, 5, 35)) << c.name;
        // Walks all 40 vertices, so the 10 outside the half-open range [5, 35) are checked to hold
        // their 9 still.
        for (uint32_t v = 0; v < kVertices; ++v) {
            glm::vec3 position(9);
            glm::vec3 normal(9);
            if (v >= 5 && v < 35) {
                position = glm::vec3(0);
                normal = glm::vec3(0);
                for (int i = 0; i < 3; ++i) {
                    if (c.expected[i] != 0.0f) {
                        position += c.expected[i] * geometries[i].positions[v];
                        // The blended normal is compared as the bare sum; it is not brought back
                        // to unit length.
                        normal += c.expected[i] * geometries[i].normals[v];
                    }
                }
            }
            for (int axis = 0; axis < 3; ++axis) {
                // The tolerance covers rounding, as the blend may add and multiply in another
                // order than this sum.
                ASSERT_NEAR(out.read(video::EVA_POSITION, v)[axis], position[axis], 1e-4f) << c.name << " " << v;
                ASSERT_NEAR(out.read(video::EVA_NORMAL, v)[axis], normal[axis], 1e-4f) << c.name << " " << v;
            }
        }
    }
}

TEST(MorphBlend, NormalsComeOnlyFromGeometriesThatHaveThem) {
    std::mt19937 engine(4);
    const Geometry base(randomVectors(engine, 4), randomVectors(engine, 4));
    // Having positions alone, its stride is 12 against 24 for the others, so these blends also mix
    // layouts.
    const Geometry flat(randomVectors(engine, 4));
    const Geometry target(randomVectors(engine, 4), randomVectors(engine, 4));
    Geometry out(std::vector<glm::vec3>(4), std::vector<glm::vec3>(4, glm::vec3(9)));

    // A first geometry without normals leaves the output's normals alone, and so do the later ones.
    const SMorphSource flatFirst[] = {{flat.streams.get(), 1.0f}, {target.streams.get(), 0.5f}};
    ASSERT_TRUE(collada::detail::blendMorphStreams(*out.streams, flatFirst, 2, 0, 4));
    EXPECT_EQ(out.read(video::EVA_NORMAL, 2), glm::vec3(9));
    EXPECT_EQ(out.read(video::EVA_POSITION, 2), flat.positions[2] + 0.5f * target.positions[2]);

    // A target without normals (or without a mesh) adds only its positions.
    const SMorphSource flatLater[] = {{base.streams.get(), 1.0f}, {flat.streams.get(), 2.0f}, {nullptr, 1.0f}};
    ASSERT_TRUE(collada::detail::blendMorphStreams(*out.streams, flatLater, 3, 0, 4));
    // The output still held the 9 and the earlier positions. Getting the base's values exactly
    // shows that the first source overwrites and only later ones add.
    EXPECT_EQ(out.read(video::EVA_NORMAL, 1), base.normals[1]);
    EXPECT_EQ(out.read(video::EVA_POSITION, 1), base.positions[1] + 2.0f * flat.positions[1]);

    // A range beyond the output's storage is refused; one beyond a source's leaves that source out.
    EXPECT_FALSE(collada::detail::blendMorphStreams(*out.streams, flatLater, 3, 0, 5));
    const Geometry shortTarget(randomVectors(engine, 2), randomVectors(engine, 2));
    const SMorphSource shortLater[] = {{base.streams.get(), 1.0f}, {shortTarget.streams.get(), 1.0f}};
    ASSERT_TRUE(collada::detail::blendMorphStreams(*out.streams, shortLater, 2, 0, 4));
    // Vertex 0 exists in the short target, yet gets nothing from it: a source that cannot cover
    // the range is dropped whole, not blended as far as it goes.
    EXPECT_EQ(out.read(video::EVA_POSITION, 0), base.positions[0]);
}

} // namespace
