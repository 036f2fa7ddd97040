// The per-bone kernels of processor skinning: each adds its bone's weighted transform into the output
// streams, and together over all bones they agree with a plain per-vertex GLM loop in every stream layout.
#include "vantor/collada/detail/skinKernels.h"

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::collada;
using namespace vantor::collada::detail;

core::matrix4 rotation(core::quaternion q) {
    q.normalize();
    core::matrix4 m;
    m.setRotationFromQuaternion(q);
    return m;
}

core::matrix4 translation(float x, float y, float z) {
    core::matrix4 m;
    m.setTranslation({x, y, z});
    return m;
}

glm::vec3 read(const std::vector<float>& floats, uint32_t strideFloats, uint32_t offsetFloats, uint32_t vertex) {
    const float* at = floats.data() + vertex * strideFloats + offsetFloats;
    return {at[0], at[1], at[2]};
}

TEST(SkinKernels, TwoWeightedBonesMoveAPointBetweenTheirTranslations) {
    const float origin[3] = {0, 0, 0};
    float out[3] = {0, 0, 0};
    const SSkinInfluenceEntry first{0.25f, 0, 0};
    const SSkinInfluenceEntry second{0.75f, 0, 0};
    const auto* from = reinterpret_cast<const uint8_t*>(origin);
    auto* to = reinterpret_cast<uint8_t*>(out);
    skinPositions(1, translation(4, 0, 0), &first, 12, from, 12, to);
    skinPositions(1, translation(0, 4, 0), &second, 12, from, 12, to);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 3.0f);
    EXPECT_FLOAT_EQ(out[2], 0.0f);
}

TEST(SkinKernels, DirectionsIgnoreTranslationAndAreNotRenormalised) {
    const float source[6] = {0, 0, 0, 1, 0, 0}; // position, normal
    float position[3] = {};
    float normal[3] = {};
    // 90 degrees about z, moved away: the move must not reach the normal.
    core::matrix4 quarterTurn = rotation({0, 0, std::sqrt(0.5f), std::sqrt(0.5f)});
    quarterTurn.setTranslation({5, 5, 5});
    const SSkinInfluenceEntry half{0.5f, 0, 0};
    const auto* from = reinterpret_cast<const uint8_t*>(source);
    skinPositionsNormals(1, core::matrix4(), &half, 24, from, 24, from + 12, 12, reinterpret_cast<uint8_t*>(position),
                         12, reinterpret_cast<uint8_t*>(normal));
    skinPositionsNormals(1, quarterTurn, &half, 24, from, 24, from + 12, 12, reinterpret_cast<uint8_t*>(position), 12,
                         reinterpret_cast<uint8_t*>(normal));
    const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    EXPECT_NEAR(length, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(normal[0], 0.5f, 1e-5f);
    EXPECT_NEAR(normal[1], 0.5f, 1e-5f);
    EXPECT_NEAR(position[0], 2.5f, 1e-5f);
}

// The kernels take influences four at a time; a vertex named more than once among the four still receives
// every one of its influences (and the fifth, outside the group of four, too).
TEST(SkinKernels, AVertexListedTwiceAmongFourReceivesBothInfluences) {
    const float source[9] = {1, 2, 3, 0, 0, 0, -1, 0, 1};
    float out[9] = {};
    const SSkinInfluenceEntry list[5] = {{0.5f, 0, 0}, {0.25f, 0, 0}, {1.0f, 1, 0}, {0.25f, 0, 0}, {0.5f, 2, 0}};
    const auto* from = reinterpret_cast<const uint8_t*>(source);
    skinPositions(5, translation(1, 0, 0), list, 12, from, 12, reinterpret_cast<uint8_t*>(out));
    const float expected[9] = {2, 2, 3, 1, 0, 0, 0, 0, 0.5f};
    for (int i = 0; i < 9; ++i) {
        EXPECT_FLOAT_EQ(out[i], expected[i]) << "float " << i;
    }
}

// Random bones and a mesh of interleaved source vertices (position, normal, tangent, binormal, 48 bytes), each
// vertex weighted by up to four bones; the kernels run bone by bone as the software technique runs them.
struct KernelScene {
    static constexpr uint32_t kBones = 7;
    static constexpr uint32_t kVertices = 50;
    std::vector<core::matrix4> bones;
    std::vector<std::vector<SSkinInfluenceEntry>> lists; // per bone
    std::vector<float> source;                           // 12 floats a vertex
    std::vector<glm::vec3> expected[4];

    KernelScene() {
        std::mt19937 engine(5);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (uint32_t b = 0; b < kBones; ++b) {
            core::matrix4 m = rotation({unit(engine), unit(engine), unit(engine), unit(engine)});
            m.setTranslation({unit(engine) * 3, unit(engine) * 3, unit(engine) * 3});
            bones.push_back(m);
        }
        lists.resize(kBones);
        for (auto& stream : expected) {
            stream.assign(kVertices, glm::vec3(0));
        }
        for (uint32_t v = 0; v < kVertices; ++v) {
            for (int k = 0; k < 12; ++k) {
                source.push_back(unit(engine) * 2);
            }
            const uint32_t used = 1 + engine() % 4;
            for (uint32_t slot = 0; slot < used; ++slot) {
                const uint32_t bone = (v + slot * 3) % kBones;
                const float weight = 1.0f / static_cast<float>(used);
                // Every fifth vertex names its first bone twice, each time with half the weight, one entry
                // after the other: the kernels take neighbouring influences together.
                const int entries = v % 5 == 0 && slot == 0 ? 2 : 1;
                for (int entry = 0; entry < entries; ++entry) {
                    const float share = weight / static_cast<float>(entries);
                    lists[bone].push_back({share, static_cast<uint16_t>(v), 0});
                    const glm::mat4 m = glm::make_mat4(bones[bone].M);
                    for (int k = 0; k < 4; ++k) {
                        const float* at = source.data() + v * 12 + k * 3;
                        expected[k][v] += share * glm::vec3(m * glm::vec4(at[0], at[1], at[2], k == 0 ? 1.0f : 0.0f));
                    }
                }
            }
        }
    }
};

enum class Kernel { kPositions, kPositionsNormals, kFull, kSharedLayout };

class SkinKernelAgreement : public ::testing::TestWithParam<Kernel> {};

TEST_P(SkinKernelAgreement, MatchesAPerVertexGLMLoop) {
    const KernelScene scene;
    const Kernel kernel = GetParam();
    const auto* source = reinterpret_cast<const uint8_t*>(scene.source.data());
    // Shared layout writes four streams interleaved at one stride; the others write each stream into its own
    // array of a stride of its own (4 floats, to show the fourth float is left alone).
    std::vector<float> out(KernelScene::kVertices * 16, 7.0f);
    for (uint32_t v = 0; v < KernelScene::kVertices; ++v) {
        for (int k = 0; k < 4; ++k) {
            std::memset(out.data() + v * 16 + k * 4, 0, 12); // the technique zeroes x, y and z
        }
    }
    auto* base = reinterpret_cast<uint8_t*>(out.data());
    for (uint32_t b = 0; b < KernelScene::kBones; ++b) {
        const auto& list = scene.lists[b];
        if (list.empty()) {
            continue;
        }
        const auto n = static_cast<uint32_t>(list.size());
        switch (kernel) {
        case Kernel::kPositions:
            skinPositions(n, scene.bones[b], list.data(), 48, source, 64, base);
            break;
        case Kernel::kPositionsNormals:
            skinPositionsNormals(n, scene.bones[b], list.data(), 48, source, 48, source + 12, 64, base, 64, base + 16);
            break;
        case Kernel::kFull: {
            const SSkinFullStreams from{{48, 48, 48, 48}, {source, source + 12, source + 24, source + 36}};
            const SSkinFullDestinations to{{64, 64, 64, 64}, {base, base + 16, base + 32, base + 48}};
            skinFull(n, scene.bones[b], list.data(), from, to);
            break;
        }
        case Kernel::kSharedLayout: {
            const uint8_t* const from[4] = {source, source + 12, source + 24, source + 36};
            uint8_t* const to[4] = {base, base + 16, base + 32, base + 48};
            skinSharedLayout(n, scene.bones[b], list.data(), 48, from, 64, to);
            break;
        }
        }
    }
    const int streams = kernel == Kernel::kPositions ? 1 : kernel == Kernel::kPositionsNormals ? 2 : 4;
    for (uint32_t v = 0; v < KernelScene::kVertices; ++v) {
        for (int k = 0; k < 4; ++k) {
            const glm::vec3 got = read(out, 16, k * 4, v);
            const glm::vec3 want = k < streams ? scene.expected[k][v] : glm::vec3(0);
            EXPECT_NEAR(got.x, want.x, 1e-4f) << "vertex " << v << " stream " << k;
            EXPECT_NEAR(got.y, want.y, 1e-4f) << "vertex " << v << " stream " << k;
            EXPECT_NEAR(got.z, want.z, 1e-4f) << "vertex " << v << " stream " << k;
            EXPECT_EQ(out[v * 16 + k * 4 + 3], 7.0f) << "the fourth float of vertex " << v << " was written";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, SkinKernelAgreement,
                         ::testing::Values(Kernel::kPositions, Kernel::kPositionsNormals, Kernel::kFull,
                                           Kernel::kSharedLayout));

// A vertex whose four streams lie one after the other (an interleaved vertex) is read as whole rows by the
// shared-layout kernel (which writes it back as rows when the destination is laid out so too) and by the full
// kernel's wide form; other layouts take each element on its own. Every layout and form gives the per-vertex
// loop's result and leaves the bytes between elements alone.
struct LayoutCase {
    const char* name;
    Kernel kernel;
    bool sourceInRows;      // the four source streams consecutive (else 16 bytes apart)
    bool destinationInRows; // shared layout only: the four destination streams consecutive
    bool wide;              // full only: skinFullWide (else skinFullBaseline)
};

class SkinKernelLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SkinKernelLayouts, MatchThePerVertexLoopAndWriteOnlyTheElements) {
    const KernelScene scene;
    const LayoutCase& c = GetParam();
    constexpr uint32_t kVertices = KernelScene::kVertices;
    constexpr float kGap = 7.0f;
    // Source: the scene's vertices, or the same floats spread to 16 bytes a stream (64 a vertex).
    std::vector<float> spread(kVertices * 16, kGap);
    for (uint32_t v = 0; v < kVertices; ++v) {
        for (int k = 0; k < 4; ++k) {
            std::memcpy(spread.data() + v * 16 + k * 4, scene.source.data() + v * 12 + k * 3, 12);
        }
    }
    const auto* source = reinterpret_cast<const uint8_t*>(c.sourceInRows ? scene.source.data() : spread.data());
    const uint32_t sourceStride = c.sourceInRows ? 48 : 64;
    const uint32_t sourceStep = c.sourceInRows ? 12 : 16;
    // Destination: 13 floats a vertex (four consecutive elements and a float after them) or 16 (each element
    // followed by a float); x, y and z zeroed, every other float kGap.
    const uint32_t floatsPerVertex = c.destinationInRows ? 13 : 16;
    const uint32_t step = c.destinationInRows ? 3 : 4;
    std::vector<float> out(kVertices * floatsPerVertex, kGap);
    for (uint32_t v = 0; v < kVertices; ++v) {
        for (uint32_t k = 0; k < 4; ++k) {
            std::memset(out.data() + v * floatsPerVertex + k * step, 0, 12);
        }
    }
    auto* base = reinterpret_cast<uint8_t*>(out.data());
    const uint32_t stride = floatsPerVertex * 4;
    const uint8_t* const from[4] = {source, source + sourceStep, source + 2 * sourceStep, source + 3 * sourceStep};
    uint8_t* const to[4] = {base, base + step * 4, base + step * 8, base + step * 12};
    for (uint32_t b = 0; b < KernelScene::kBones; ++b) {
        const auto& list = scene.lists[b];
        if (list.empty()) {
            continue;
        }
        const auto n = static_cast<uint32_t>(list.size());
        if (c.kernel == Kernel::kSharedLayout) {
            skinSharedLayout(n, scene.bones[b], list.data(), sourceStride, from, stride, to);
        } else {
            const SSkinFullStreams fullFrom{{sourceStride, sourceStride, sourceStride, sourceStride},
                                            {from[0], from[1], from[2], from[3]}};
            const SSkinFullDestinations fullTo{{stride, stride, stride, stride}, {to[0], to[1], to[2], to[3]}};
            if (c.wide) {
                skinFullWide(n, scene.bones[b], list.data(), fullFrom, fullTo);
            } else {
                skinFullBaseline(n, scene.bones[b], list.data(), fullFrom, fullTo);
            }
        }
    }
    for (uint32_t v = 0; v < kVertices; ++v) {
        for (uint32_t k = 0; k < 4; ++k) {
            const glm::vec3 got = read(out, floatsPerVertex, k * step, v);
            const glm::vec3 want = scene.expected[k][v];
            EXPECT_NEAR(got.x, want.x, 1e-4f) << "vertex " << v << " stream " << k;
            EXPECT_NEAR(got.y, want.y, 1e-4f) << "vertex " << v << " stream " << k;
            EXPECT_NEAR(got.z, want.z, 1e-4f) << "vertex " << v << " stream " << k;
        }
        for (uint32_t f = 0; f < floatsPerVertex; ++f) {
            const bool inElement = c.destinationInRows ? f < 12 : f % 4 < 3;
            if (!inElement) {
                EXPECT_EQ(out[v * floatsPerVertex + f], kGap) << "float " << f << " of vertex " << v << " was written";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryPath, SkinKernelLayouts,
    ::testing::Values(LayoutCase{"SharedRowsToRows", Kernel::kSharedLayout, true, true, false},
                      LayoutCase{"SharedRowsToElements", Kernel::kSharedLayout, true, false, false},
                      LayoutCase{"SharedElementsToRows", Kernel::kSharedLayout, false, true, false},
                      LayoutCase{"FullBaselineFromRows", Kernel::kFull, true, false, false},
                      LayoutCase{"FullBaselineFromElements", Kernel::kFull, false, false, false},
                      LayoutCase{"FullWideFromRows", Kernel::kFull, true, false, true},
                      LayoutCase{"FullWideFromElements", Kernel::kFull, false, false, true}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The wide form of the full kernel, where the processor has it, gives the baseline form's floats bit for bit,
// for every count of influences around its steps of eight and four and with vertices named twice in a step.
TEST(SkinKernels, BothFormsOfTheFullKernelGiveTheSameFloats) {
    if (!canSkinFullWide()) {
        GTEST_SKIP() << "this processor has no AVX; skinFullWide is skinFullBaseline";
    }
    const KernelScene scene;
    const auto* source = reinterpret_cast<const uint8_t*>(scene.source.data());
    const SSkinFullStreams from{{48, 48, 48, 48}, {source, source + 12, source + 24, source + 36}};
    for (const uint32_t n : {1u, 3u, 4u, 7u, 8u, 9u, 12u, 15u, 16u, 17u, 23u}) {
        std::vector<SSkinInfluenceEntry> list;
        for (uint32_t i = 0; i < n; ++i) {
            // Vertex 2 comes back every fifth entry, so some steps name it twice.
            const uint32_t vertex = i % 5 == 4 ? 2 : (i * 7) % KernelScene::kVertices;
            list.push_back({0.1f + 0.05f * static_cast<float>(i), static_cast<uint16_t>(vertex), 0});
        }
        std::vector<float> baseline(KernelScene::kVertices * 12, 0.5f);
        std::vector<float> wide = baseline;
        const auto destinations = [](std::vector<float>& out) {
            auto* base = reinterpret_cast<uint8_t*>(out.data());
            const uint32_t array = KernelScene::kVertices * 12;
            return SSkinFullDestinations{{12, 12, 12, 12}, {base, base + array, base + 2 * array, base + 3 * array}};
        };
        skinFullBaseline(n, scene.bones[n % KernelScene::kBones], list.data(), from, destinations(baseline));
        skinFullWide(n, scene.bones[n % KernelScene::kBones], list.data(), from, destinations(wide));
        EXPECT_EQ(std::memcmp(baseline.data(), wide.data(), baseline.size() * sizeof(float)), 0) << n << " influences";
    }
}

} // namespace
