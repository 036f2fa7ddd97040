// Loading 200 meshes of about one million vertices (normals and texture coordinates, 16-bit indices): a scene
// database read into its in-place image and turned into engine meshes (vertex streams and index buffers over the
// image's data), against Assimp importing the same meshes written as binary glTF. Both read from memory.
// Run with --benchmark_repetitions and --benchmark_enable_random_interleaving=true on a shared machine.
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/IMesh.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/video/CNullDriver.h"

#include "tools/bdae/MeshDatabase.h"
#include "tools/bdae/MeshGlb.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace vesk::bench::mesh_database {
namespace {

using namespace vantor::collada;
using vantor::Ptr;

constexpr int kMeshCount = 200;
constexpr uint32_t kCells = 70; // 71 x 71 = 5,041 vertices a mesh

const std::vector<tools::SMeshSource>& Meshes() {
    static const std::vector<tools::SMeshSource> meshes = [] {
        std::vector<tools::SMeshSource> list;
        for (int i = 0; i < kMeshCount; ++i) {
            list.push_back(tools::MakeGridMesh("mesh" + std::to_string(i), kCells, 1.0f + static_cast<float>(i)));
        }
        return list;
    }();
    return meshes;
}

// Copied: the image is read into blocks of its own (as from a file). In place: the image is the memory the file
// lies in (as for a file held in memory).
void SceneDatabase(benchmark::State& state, bool inPlace) {
    tools::SMeshDatabaseSource source;
    source.meshes = Meshes();
    const std::string bytes = tools::WriteMeshDatabase(source);
    const Ptr<vantor::video::CNullDriver> driver(new vantor::video::CNullDriver(nullptr, {16, 16}));
    uint64_t vertices = 0;
    for (auto _ : state) {
        const Ptr<vantor::io::CMemoryReadFile> file(
            new vantor::io::CMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "bench.bdae", nullptr));
        const CColladaDatabase database(Ptr<CResFile>(new CResFile("bench.bdae", file.get(), inPlace)));
        const TResTableRef<SGeometry> geometries = database.getRoot().get(SResRoot::geometries);
        std::vector<Ptr<IMesh>> meshes;
        vertices = 0;
        for (int32_t i = 0; i < geometries.size(); ++i) {
            meshes.push_back(database.constructGeometryFromRecord(driver.get(), geometries[i]));
            vertices += meshes.back()->getMeshBuffer(0)->getVertexStreams()->getVertexCount();
        }
        benchmark::DoNotOptimize(meshes.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void AssimpGlb(benchmark::State& state) {
    const std::string bytes = tools::WriteMeshesAsGlb(Meshes());
    uint64_t vertices = 0;
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "glb");
        if (scene == nullptr || scene->mNumMeshes != kMeshCount) {
            state.SkipWithError(importer.GetErrorString());
            return;
        }
        vertices = 0;
        for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
            vertices += scene->mMeshes[i]->mNumVertices;
        }
        benchmark::DoNotOptimize(scene);
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK_CAPTURE(SceneDatabase, Copied, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SceneDatabase, InPlace, true)->Unit(benchmark::kMillisecond);
BENCHMARK(AssimpGlb)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vesk::bench::mesh_database
