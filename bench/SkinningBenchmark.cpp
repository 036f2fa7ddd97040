// Processor skinning of 10,000 vertices (4 weights each) by 60 bones: the engine's per-bone influence-list
// kernels against a plain per-vertex GLM loop over the same skin writing the same streams, in the same run:
// positions and normals through the technique's entry (skinVertices), then each of the four kernels.
#include "vantor/collada/CResFile.h"
#include "vantor/collada/CSkinData.h"
#include "vantor/collada/detail/skinKernels.h"
#include "vantor/collada/detail/skinVertices.h"

#include "tools/bdae/SkinDatabase.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstring>
#include <random>
#include <vector>

namespace vesk::bench::skinning {
namespace {

using namespace vantor;

constexpr uint32_t kVertices = 10000;
constexpr uint32_t kBones = 60;

// One skin in the two forms the contestants need: the decoded engine data with its palette, and
// the plain description with the same matrices for GLM. The inputs have to stay unchanged after
// construction, because the benchmarks share one instance; only the output arrays are written.
struct Scene {
    tools::SSkinDescription skin;
    std::string file;
    collada::SResFileImage image;
    Ptr<collada::CSkinData> data;
    std::vector<core::matrix4> palette;
    std::vector<glm::mat4> glmPalette;
    std::vector<float> source;  // positions and normals interleaved
    std::vector<float> skinned; // positions, then normals
    std::vector<glm::vec3> glmPositions;
    std::vector<glm::vec3> glmNormals;

    Scene() {
        // The fixed seed repeats the same bones and vertices on every run of a build. Another draw
        // added in between would shift all the values after it.
        std::mt19937 engine(17);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (uint32_t bone = 0; bone < kBones; ++bone) {
            skin.boneNames.push_back("bone" + std::to_string(bone));
            core::quaternion q(unit(engine), unit(engine), unit(engine), unit(engine));
            // Four independent draws do not give a unit quaternion, and only a unit one yields a
            // pure rotation.
            q.normalize();
            core::matrix4 m;
            m.setRotationFromQuaternion(q);
            m.setTranslation({unit(engine), unit(engine), unit(engine)});
            palette.push_back(m);
            // make_mat4 takes the sixteen floats in memory order, so both palettes hold the same
            // numbers for a bone.
            glmPalette.push_back(glm::make_mat4(m.M));
        }
        for (uint32_t v = 0; v < kVertices; ++v) {
            tools::SSkinDescription::SVertex vertex;
            vertex.position = {unit(engine), unit(engine), unit(engine)};
            vertex.normal = {unit(engine), unit(engine), unit(engine)};
            // Neighbouring vertices share bones, as on a character.
            const uint32_t base = v * kBones / kVertices;
            for (uint32_t slot = 0; slot < 4; ++slot) {
                // With 10,000 vertices and 60 bones, vertices 0 to 166 get base 0 and vertex 167
                // gets base 1. The last vertex has base 59, where the remainder wraps its slots to
                // bones 59, 0, 1 and 2. The four bones of a vertex are thus always different.
                vertex.bones[slot] = static_cast<uint8_t>((base + slot) % kBones);
                // Four quarters add up to exactly 1, so the blended position needs no division by
                // the sum of the weights.
                vertex.weights[slot] = 0.25f;
            }
            skin.vertices.push_back(vertex);
            // Each vertex adds six floats, 24 bytes, with the normal 12 bytes after the position.
            // The stream strides and offsets in the benchmarks depend on this layout.
            source.insert(source.end(), vertex.position.begin(), vertex.position.end());
            source.insert(source.end(), vertex.normal.begin(), vertex.normal.end());
        }
        // The text is kept in a member, not a local, so the bytes handed to initFromMemory last as
        // long as the scene does.
        file = tools::WriteSkinDatabase(skin);
        collada::CResFile::initFromMemory(image, reinterpret_cast<const uint8_t*>(file.data()),
                                          static_cast<uint32_t>(file.size()));
        const collada::TResRef<collada::SResRoot> root =
            collada::CResRef(&image, 0, 0).as<collada::SResFileHeader>().get(collada::SResFileHeader::root);
        const collada::TResRef<collada::SSkin> record =
            root.get(collada::SResRoot::controllers)[0].get(collada::SController::data).as<collada::SSkin>();
        // The result may be null. The benchmarks that use it test for that and skip with an error,
        // while the GLM ones read only the description and glmPalette.
        data = collada::CSkinData::decode(record, 1, "bench");
        skinned.resize(kVertices * 6);
        glmPositions.resize(kVertices);
        glmNormals.resize(kVertices);
    }
};

// The scene is built at the first call and then reused. Each benchmark calls this before its timed
// loop, so neither the building nor the decoding is measured.
Scene& scene() {
    static Scene instance;
    return instance;
}

void BM_SkinPositionsNormals_Vantor(benchmark::State& state) {
    Scene& s = scene();
    if (s.data == nullptr) {
        state.SkipWithError("the skin did not load");
        return;
    }
    const auto* source = reinterpret_cast<const uint8_t*>(s.source.data());
    auto* skinned = reinterpret_cast<uint8_t*>(s.skinned.data());
    // Both streams step 24 bytes through the interleaved source and 12 through the output. The
    // normals start at byte 12 of the source and at byte 120,000 of the output, right behind the
    // 10,000 positions.
    const collada::detail::SSkinStream streams[2] = {{source, 24, skinned, 12},
                                                     {source + 12, 24, skinned + kVertices * 12, 12}};
    for (auto _ : state) {
        collada::detail::skinVertices(s.data->getBufferInfluences(0), s.palette.data(), kVertices, streams, 2);
        benchmark::DoNotOptimize(s.skinned.data());
        benchmark::ClobberMemory();
    }
    // Both sides count vertices, not streams or influences, so their items per second can be
    // compared directly.
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_SkinPositionsNormals_Vantor);

void BM_SkinPositionsNormals_GLM(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        for (uint32_t v = 0; v < kVertices; ++v) {
            const auto& vertex = s.skin.vertices[v];
            // The fourth component is 1 for a position, so the bone's translation applies, and 0
            // for a normal, which is only rotated.
            const glm::vec4 position(s.source[v * 6], s.source[v * 6 + 1], s.source[v * 6 + 2], 1.0f);
            const glm::vec4 normal(s.source[v * 6 + 3], s.source[v * 6 + 4], s.source[v * 6 + 5], 0.0f);
            glm::vec4 p(0.0f);
            glm::vec4 n(0.0f);
            for (int slot = 0; slot < 4; ++slot) {
                const glm::mat4& m = s.glmPalette[vertex.bones[slot]];
                p += vertex.weights[slot] * (m * position);
                n += vertex.weights[slot] * (m * normal);
            }
            s.glmPositions[v] = glm::vec3(p);
            s.glmNormals[v] = glm::vec3(n);
        }
        benchmark::DoNotOptimize(s.glmPositions.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_SkinPositionsNormals_GLM);

// The four kernels, called bone by bone on zeroed outputs as the software technique calls them. The source
// holds four streams a vertex, interleaved (48 bytes); the outputs are four arrays of float triples, or
// (shared layout) one interleaved array.
enum class Kernel { kPositions, kPositionsNormals, kFull, kSharedLayout };

// Input and output of the kernel benchmarks: twelve floats a vertex, four triples. The output size
// suits both layouts, as four separate arrays and one interleaved array take the same 480,000
// bytes.
struct KernelData {
    std::vector<float> source = std::vector<float>(kVertices * 12);
    std::vector<float> out = std::vector<float>(kVertices * 12);
    std::vector<glm::vec3> glmOut = std::vector<glm::vec3>(kVertices * 4);

    KernelData() {
        std::mt19937 engine(3);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (float& value : source) {
            value = unit(engine);
        }
    }
};

KernelData& kernelData() {
    static KernelData instance;
    return instance;
}

constexpr int streamCount(Kernel kernel) {
    return kernel == Kernel::kPositions ? 1 : kernel == Kernel::kPositionsNormals ? 2 : 4;
}

template <Kernel K>
void BM_SkinKernel_Vantor(benchmark::State& state) {
    Scene& s = scene();
    if (s.data == nullptr) {
        state.SkipWithError("the skin did not load");
        return;
    }
    KernelData& d = kernelData();
    const collada::CSkinData::SBufferInfluences& influences = s.data->getBufferInfluences(0);
    const auto* src = reinterpret_cast<const uint8_t*>(d.source.data());
    auto* dst = reinterpret_cast<uint8_t*>(d.out.data());
    // This is 120,000 bytes. The clearing below covers one such array for kPositions, two for
    // kPositionsNormals, and all of the output for the two kernels with four streams.
    constexpr uint32_t kArray = kVertices * 12; // bytes of one output array
    for (auto _ : state) {
        // The technique zeroes the streams it writes, no more.
        std::memset(d.out.data(), 0, std::size_t{kArray} * streamCount(K));
        // A vertex is spread over the lists of its four bones, each adding its weighted share, so
        // its result is complete only when the whole loop has run. This is also why the output
        // must be cleared in every iteration.
        for (uint32_t bone = 0; bone < kBones; ++bone) {
            const uint32_t first = influences.boneStart[bone];
            // A bone's entries end where the next bone's begin, so boneStart needs one element
            // more than there are bones. Equal neighbours mean a bone that moves no vertex.
            const uint32_t n = influences.boneStart[bone + 1] - first;
            if (n == 0) {
                continue;
            }
            const collada::SSkinInfluenceEntry* list = influences.entries.data() + first;
            const core::matrix4& m = s.palette[bone];
            // The kernel is chosen at compile time, so the timed loop holds no branch for it.
            if constexpr (K == Kernel::kPositions) {
                collada::detail::skinPositions(n, m, list, 48, src, 12, dst);
            } else if constexpr (K == Kernel::kPositionsNormals) {
                collada::detail::skinPositionsNormals(n, m, list, 48, src, 48, src + 12, 12, dst, 12, dst + kArray);
            } else if constexpr (K == Kernel::kFull) {
                const collada::detail::SSkinFullStreams from{{48, 48, 48, 48}, {src, src + 12, src + 24, src + 36}};
                const collada::detail::SSkinFullDestinations to{
                    {12, 12, 12, 12}, {dst, dst + kArray, dst + 2 * kArray, dst + 3 * kArray}};
                collada::detail::skinFull(n, m, list, from, to);
            } else {
                const uint8_t* const from[4] = {src, src + 12, src + 24, src + 36};
                // Here the four outputs lie 12 bytes apart inside one 48-byte vertex: the second
                // stream of vertex 2 is written at byte 2 * 48 + 12 = 108.
                uint8_t* const to[4] = {dst, dst + 12, dst + 24, dst + 36};
                collada::detail::skinSharedLayout(n, m, list, 48, from, 48, to);
            }
        }
        benchmark::DoNotOptimize(d.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

template <Kernel K>
void BM_SkinKernel_GLM(benchmark::State& state) {
    Scene& s = scene();
    KernelData& d = kernelData();
    constexpr int kStreams = streamCount(K);
    for (auto _ : state) {
        for (uint32_t v = 0; v < kVertices; ++v) {
            const auto& vertex = s.skin.vertices[v];
            // The sums are local to the vertex and written out once, so this side needs no
            // clearing of its output.
            glm::vec4 sums[kStreams] = {};
            for (int slot = 0; slot < 4; ++slot) {
                const glm::mat4& m = s.glmPalette[vertex.bones[slot]];
                for (int k = 0; k < kStreams; ++k) {
                    // Counted in floats: stream 1 of vertex 2 starts at 2 * 12 + 3 = 27, which is
                    // byte 108, the same place the engine's kernels read.
                    const float* at = d.source.data() + v * 12 + k * 3;
                    sums[k] += vertex.weights[slot] * (m * glm::vec4(at[0], at[1], at[2], k == 0 ? 1.0f : 0.0f));
                }
            }
            for (int k = 0; k < kStreams; ++k) {
                // The results go to one array per stream for every kernel, kSharedLayout included:
                // stream 2 of vertex 5 lands at element 20,005.
                d.glmOut[k * kVertices + v] = glm::vec3(sums[k]);
            }
        }
        benchmark::DoNotOptimize(d.glmOut.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// The explicit names replace the template spelling, so a filter such as BM_SkinKernelFull_ picks
// out both sides of one kernel.
BENCHMARK(BM_SkinKernel_Vantor<Kernel::kPositions>)->Name("BM_SkinKernelPositions_Vantor");
BENCHMARK(BM_SkinKernel_GLM<Kernel::kPositions>)->Name("BM_SkinKernelPositions_GLM");
BENCHMARK(BM_SkinKernel_Vantor<Kernel::kPositionsNormals>)->Name("BM_SkinKernelPositionsNormals_Vantor");
BENCHMARK(BM_SkinKernel_GLM<Kernel::kPositionsNormals>)->Name("BM_SkinKernelPositionsNormals_GLM");
BENCHMARK(BM_SkinKernel_Vantor<Kernel::kFull>)->Name("BM_SkinKernelFull_Vantor");
BENCHMARK(BM_SkinKernel_GLM<Kernel::kFull>)->Name("BM_SkinKernelFull_GLM");
BENCHMARK(BM_SkinKernel_Vantor<Kernel::kSharedLayout>)->Name("BM_SkinKernelSharedLayout_Vantor");
BENCHMARK(BM_SkinKernel_GLM<Kernel::kSharedLayout>)->Name("BM_SkinKernelSharedLayout_GLM");

} // namespace
} // namespace vesk::bench::skinning
