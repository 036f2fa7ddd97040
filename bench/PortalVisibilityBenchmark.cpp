// Portal visibility over 30 zones joined by 60 portals (two openings side by side between each zone and the
// next, and two more off to the sides): the level's walk, which keeps one frustum per path, against a
// breadth-first walk that keeps one frustum per zone (the target: at most 5 times as long). Occluders: 1,000
// box queries against 20 active occluders through the list, sorted nearest first with hidden ones dropped,
// against asking every occluder in the order they were added (the target: no slower).
#include "Level/CZone.h"
#include "Level/CZonePortal.h"
#include "Level/Occluder.h"
#include "Level/OccluderList.h"

#include "vantor/scene/SViewFrustum.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace vesk::bench::portals {
namespace {

using vantor::core::aabbox3df;
using vantor::core::plane3df;
using vantor::core::vector3df;
using vantor::scene::SViewFrustum;

constexpr int kZoneCount = 30;

// A camera at the origin looking along +z with a 90-degree view.
SViewFrustum CameraFrustum(float farDistance) {
    const float a = 1.0f / std::sqrt(2.0f);
    SViewFrustum frustum;
    frustum.cameraPosition = {0, 0, 0};
    frustum.planes[SViewFrustum::VF_FAR] = plane3df(0, 0, 1, -farDistance);
    frustum.planes[SViewFrustum::VF_NEAR] = plane3df(0, 0, -1, 0.1f);
    frustum.planes[SViewFrustum::VF_LEFT] = plane3df(-a, 0, -a, 0);
    frustum.planes[SViewFrustum::VF_RIGHT] = plane3df(a, 0, -a, 0);
    frustum.planes[SViewFrustum::VF_BOTTOM] = plane3df(0, -a, -a, 0);
    frustum.planes[SViewFrustum::VF_TOP] = plane3df(0, a, -a, 0);
    frustum.recalculateBoundingBox();
    return frustum;
}

struct Level {
    std::vector<std::unique_ptr<CZone>> zones;
    std::vector<std::unique_ptr<CZonePortal>> portals;

    Level() {
        for (int i = 0; i < kZoneCount; ++i) {
            zones.push_back(std::make_unique<CZone>());
        }
        for (int i = 0; i + 1 < kZoneCount; ++i) {
            Join(i, i + 1, 10.0f * (i + 1), -1.5f);
            Join(i, i + 1, 10.0f * (i + 1), 1.5f);
        }
        Join(0, 1, 5, -30);
        Join(0, 1, 5, 30);
    }
    void Join(int a, int b, float z, float x) {
        portals.push_back(std::make_unique<CZonePortal>());
        CZonePortal& portal = *portals.back();
        const vector3df corners[4] = {{x + 1, 1, z}, {x - 1, 1, z}, {x - 1, -1, z}, {x + 1, -1, z}};
        portal.SetCorners(corners);
        portal.SetZones(zones[a].get(), zones[b].get());
        zones[a]->AddPortal(&portal);
        zones[b]->AddPortal(&portal);
    }
};

void BM_PortalVisibility_Walk(benchmark::State& state) {
    Level level;
    const SViewFrustum camera = CameraFrustum(1000);
    for (auto _ : state) {
        level.zones[0]->ResetVisibility();
        level.zones[0]->BeginVisibility(camera);
        benchmark::DoNotOptimize(level.zones.back()->IsVisible());
    }
    level.zones[0]->ResetVisibility();
}
BENCHMARK(BM_PortalVisibility_Walk);

// Each zone is reached once, with the frustum of the first portal that found it.
void BM_PortalVisibility_BreadthFirst(benchmark::State& state) {
    Level level;
    const SViewFrustum camera = CameraFrustum(1000);
    std::vector<SViewFrustum> frustums(kZoneCount);
    std::vector<bool> seen(kZoneCount);
    std::deque<int> queue;
    auto indexOf = [&level](const CZone* zone) {
        for (int i = 0; i < kZoneCount; ++i) {
            if (level.zones[i].get() == zone) {
                return i;
            }
        }
        return -1;
    };
    for (auto _ : state) {
        std::fill(seen.begin(), seen.end(), false);
        frustums[0] = camera;
        seen[0] = true;
        queue.assign(1, 0);
        while (!queue.empty()) {
            const int zone = queue.front();
            queue.pop_front();
            for (const CZonePortal* portal : level.zones[zone]->GetPortals()) {
                const int other = indexOf(portal->GetOtherZone(level.zones[zone].get()));
                if (other < 0 || seen[other] || !portal->IsVisibleInFrustum(frustums[zone])) {
                    continue;
                }
                SViewFrustum narrowed = frustums[zone];
                if (portal->ClipFrustum(narrowed)) {
                    frustums[other] = narrowed;
                    seen[other] = true;
                    queue.push_back(other);
                }
            }
        }
        benchmark::DoNotOptimize(seen.back());
    }
}
BENCHMARK(BM_PortalVisibility_BreadthFirst);

// Wall i of 20: a 6 x 6 square facing the camera, in one of five columns, farther for each i.
std::unique_ptr<occ::Occluder> MakeWall(int i, CZone* zone) {
    const float x = static_cast<float>(i % 5) * 8.0f - 16.0f;
    const float z = 30.0f + static_cast<float>(i) * 2.0f;
    const float h = 3.0f;
    const vector3df positions[4] = {{x - h, -h, z}, {x + h, -h, z}, {x + h, h, z}, {x - h, h, z}};
    const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
    auto occluder = std::make_unique<occ::Occluder>(zone);
    occluder->Build(vantor::core::matrix4(), positions, indices, 0.0f);
    return occluder;
}

// 20 walls facing the camera, spread over the view at growing depths, and the query boxes behind them.
struct Occluders {
    CZone zone;
    std::vector<aabbox3df> boxes;

    Occluders() {
        zone.AddActiveRef();
        occ::OccluderList& list = occ::OccluderList::Get();
        list.Clear();
        for (int i = 0; i < 20; ++i) {
            list.Add(MakeWall(i, &zone));
        }
        for (int i = 0; i < 1000; ++i) {
            const vector3df centre(static_cast<float>(i % 41) - 20.0f, static_cast<float>(i % 7) - 3.0f,
                                   80.0f + static_cast<float>(i % 13));
            boxes.emplace_back(centre - vector3df(0.5f), centre + vector3df(0.5f));
        }
        list.Update(CameraFrustum(1000));
    }
    ~Occluders() { occ::OccluderList::Get().Clear(); }
};

void BM_Occluders_SortedList(benchmark::State& state) {
    Occluders scene;
    const occ::OccluderList& list = occ::OccluderList::Get();
    for (auto _ : state) {
        int hidden = 0;
        for (const aabbox3df& box : scene.boxes) {
            hidden += list.IsBoxOccluded(box) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hidden);
    }
}
BENCHMARK(BM_Occluders_SortedList);

void BM_Occluders_Unsorted(benchmark::State& state) {
    Occluders scene;
    // The same occluders, each with its frame's planes, asked in the order they were made.
    std::vector<std::unique_ptr<occ::Occluder>> unsorted;
    for (int i = 0; i < 20; ++i) {
        unsorted.push_back(MakeWall(i, &scene.zone));
        unsorted.back()->Update(CameraFrustum(1000), {0, 0, 0});
    }
    for (auto _ : state) {
        int hidden = 0;
        for (const aabbox3df& box : scene.boxes) {
            for (const auto& occluder : unsorted) {
                if (occluder->IsActive() && occluder->Occludes(box)) {
                    ++hidden;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(hidden);
    }
}
BENCHMARK(BM_Occluders_Unsorted);

} // namespace
} // namespace vesk::bench::portals
