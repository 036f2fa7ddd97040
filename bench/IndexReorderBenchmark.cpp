// A batch's index reordering (the drawn segments' indices moved to the front of the batch's index buffer, the
// others behind, through a scratch block) against memcpy of the same bytes: 64k 16-bit indices in 256 or
// 1,024 segments, every other one drawn. The reorder copies every byte twice (into the scratch block and back into
// the buffer), so half of memcpy's bandwidth is the most it can reach.
#include "vantor/core/startup.h"
#include "vantor/scene/CBatchMesh.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace vesk::bench::index_reorder {
namespace {

using namespace vantor;

constexpr uint32_t kIndexCount = 64 * 1024;
constexpr uint32_t kBytes = kIndexCount * 2;

struct SRecord {
    int32_t node = 0;
};
using Mesh = scene::CBatchMesh<SRecord>;

struct SReorderScene {
    explicit SReorderScene(uint32_t segmentCount) {
        static const bool started = core::startup();
        (void)started;
        auto* indices = new uint8_t[kBytes];
        for (uint32_t i = 0; i < kIndexCount; ++i) {
            const auto index = static_cast<uint16_t>(i % 60000);
            std::memcpy(indices + 2 * i, &index, 2);
        }
        const Ptr<video::IBuffer> buffer =
            driver->createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY, kBytes, indices, true);
        video::CPrimitiveStream primitives;
        primitives.indexBuffer = buffer;
        primitives.count = kIndexCount;
        primitives.endVertex = 60000;
        primitives.indexType = video::EIT_16BIT;
        primitives.primitiveType = video::EPT_TRIANGLES;
        batch.buffer = new scene::CMeshBuffer(video::CVertexStreams::allocate(0), primitives);
        batch.segments.resize(segmentCount);
        const uint32_t perSegment = kIndexCount / segmentCount;
        for (uint32_t s = 0; s < segmentCount; ++s) {
            Mesh::Segment& segment = batch.segments[s];
            segment.indexStart = s * perSegment;
            segment.indexEnd = segment.indexStorageEnd = (s + 1) * perSegment;
            segment.setVisible(true);
            segment.stamp = s % 2 == 0 ? 1 : 0;
        }
    }

    Ptr<video::IVideoDriver> driver{new video::CNullDriver(nullptr, {64, 64})};
    Mesh::SBatch batch;
    std::vector<uint8_t> scratch = std::vector<uint8_t>(kBytes);
};

void BM_IndexReorder(benchmark::State& state) {
    SReorderScene scene(static_cast<uint32_t>(state.range(0)));
    // The same half of the segments (stamp 1) is drawn every time, from wherever the last reorder left it.
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.batch.indexReorder(scene.scratch.data(), kBytes, 1));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}

void BM_IndexReorder_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> from(kBytes, 1);
    std::vector<uint8_t> to(kBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}

} // namespace

// Segments of 256 and of 64 indices.
BENCHMARK(BM_IndexReorder)->Arg(256)->Arg(1024);
BENCHMARK(BM_IndexReorder_Memcpy);

} // namespace vesk::bench::index_reorder
