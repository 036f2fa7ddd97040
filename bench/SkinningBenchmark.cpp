// Processor skinning of 10,000 vertices (positions and normals, 4 weights each) by 60 bones: the engine's
// per-bone influence-list kernel against a plain per-vertex GLM loop over the same skin, in the same run.
#include "vantor/collada/CResFile.h"
#include "vantor/collada/CSkinData.h"
#include "vantor/collada/detail/skinVertices.h"

#include "tools/bdae/SkinDatabase.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <random>
#include <vector>

namespace vesk::bench::skinning {
namespace {

using namespace vantor;

constexpr uint32_t kVertices = 10000;
constexpr uint32_t kBones = 60;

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
        std::mt19937 engine(17);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (uint32_t bone = 0; bone < kBones; ++bone) {
            skin.boneNames.push_back("bone" + std::to_string(bone));
            core::quaternion q(unit(engine), unit(engine), unit(engine), unit(engine));
            q.normalize();
            core::matrix4 m;
            m.setRotationFromQuaternion(q);
            m.setTranslation({unit(engine), unit(engine), unit(engine)});
            palette.push_back(m);
            glmPalette.push_back(glm::make_mat4(m.M));
        }
        for (uint32_t v = 0; v < kVertices; ++v) {
            tools::SSkinDescription::SVertex vertex;
            vertex.position = {unit(engine), unit(engine), unit(engine)};
            vertex.normal = {unit(engine), unit(engine), unit(engine)};
            // Neighbouring vertices share bones, as on a character.
            const uint32_t base = v * kBones / kVertices;
            for (uint32_t slot = 0; slot < 4; ++slot) {
                vertex.bones[slot] = static_cast<uint8_t>((base + slot) % kBones);
                vertex.weights[slot] = 0.25f;
            }
            skin.vertices.push_back(vertex);
            source.insert(source.end(), vertex.position.begin(), vertex.position.end());
            source.insert(source.end(), vertex.normal.begin(), vertex.normal.end());
        }
        file = tools::WriteSkinDatabase(skin);
        collada::CResFile::initFromMemory(image, reinterpret_cast<const uint8_t*>(file.data()),
                                          static_cast<uint32_t>(file.size()));
        const collada::TResRef<collada::SResRoot> root =
            collada::CResRef(&image, 0, 0).as<collada::SResFileHeader>().get(collada::SResFileHeader::root);
        const collada::TResRef<collada::SSkin> record =
            root.get(collada::SResRoot::controllers)[0].get(collada::SController::data).as<collada::SSkin>();
        data = collada::CSkinData::decode(record, 1, "bench");
        skinned.resize(kVertices * 6);
        glmPositions.resize(kVertices);
        glmNormals.resize(kVertices);
    }
};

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
    const collada::detail::SSkinStream streams[2] = {{source, 24, skinned, 12},
                                                     {source + 12, 24, skinned + kVertices * 12, 12}};
    for (auto _ : state) {
        collada::detail::skinVertices(s.data->getBufferInfluences(0), s.palette.data(), kVertices, streams, 2);
        benchmark::DoNotOptimize(s.skinned.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_SkinPositionsNormals_Vantor);

void BM_SkinPositionsNormals_GLM(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        for (uint32_t v = 0; v < kVertices; ++v) {
            const auto& vertex = s.skin.vertices[v];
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

} // namespace
} // namespace vesk::bench::skinning
