// A decal cut out of the collision triangles around an impact: the decal node's geometry build over the 200
// triangles an impact on a finely meshed floor gathers (footprint clipped by the physics world's prism clip, fan,
// texture coordinates, until the 30-vertex cap) against the same build with a naive Sutherland–Hodgman clip
// (planes rebuilt for every triangle, a new polygon vector per plane). Both produce the same vertices; the target
// is at most 2 times the naive build's time.
#include "Objects/cdecal.h"
#include "Physics/CPhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vesk::bench::decalclip {
namespace {

using vantor::core::triangle3df;
using vantor::core::vector3df;

constexpr float kSize = 2.0f;
// tan 30°.
constexpr float kTan30 = 0.57735026f;

// 200 triangles of a floor at z = 0 in cells of 0.1 around the hit at the origin, facing down (the side shots
// from above meet, in the collision file's winding).
STrianglesInBox FloorAroundTheHit() {
    STrianglesInBox kept;
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column) {
            const float x = -0.5f + 0.1f * static_cast<float>(column);
            const float y = -0.5f + 0.1f * static_cast<float>(row);
            const vector3df a(x, y, 0);
            const vector3df b(x + 0.1f, y, 0);
            const vector3df c(x + 0.1f, y + 0.1f, 0);
            const vector3df d(x, y + 0.1f, 0);
            for (const triangle3df& t : {triangle3df(a, c, b), triangle3df(a, d, c)}) {
                kept.triangles.push_back(t);
                kept.normals.emplace_back(0.0f, 0.0f, -1.0f);
                kept.objects.push_back(nullptr);
            }
        }
    }
    return kept;
}

// A textbook clip of the surface triangle by the footprint's three edge planes.
std::vector<vector3df> NaiveClip(const triangle3df& footprint, const triangle3df& surface) {
    std::vector<vector3df> polygon{surface.pointA, surface.pointB, surface.pointC};
    const vector3df corners[3] = {footprint.pointA, footprint.pointB, footprint.pointC};
    const vector3df normal = footprint.getNormal();
    for (int edge = 0; edge < 3; ++edge) {
        const vector3df& from = corners[edge];
        const vector3df inward = normal.crossProduct(corners[(edge + 1) % 3] - from);
        std::vector<vector3df> clipped;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const vector3df& p = polygon[i];
            const vector3df& q = polygon[(i + 1) % polygon.size()];
            const float dp = inward.dotProduct(p - from);
            const float dq = inward.dotProduct(q - from);
            if (dp >= 0.0f) {
                clipped.push_back(p);
            }
            if ((dp >= 0.0f) != (dq >= 0.0f)) {
                clipped.push_back(p + (q - p) * (dp / (dp - dq)));
            }
        }
        polygon = clipped;
    }
    return polygon;
}

// The node's build for this floor, with the textbook clip: its one distinct normal points down, which turns the
// decal's x onto -x; position, texture coordinates and normal per vertex, at most 30 vertices.
size_t NaiveBuild(const STrianglesInBox& kept, const vector3df& centre, std::vector<float>& out) {
    out.clear();
    // The same first steps: normals within 0.9 of an earlier one count once, their mean is the decal's z.
    std::vector<vector3df> normals(kept.normals);
    for (size_t j = 0; j < normals.size(); ++j) {
        for (size_t k = j + 1; k < normals.size(); ++k) {
            if (normals[k].getLengthSQ() > 0.0f && normals[k].dotProduct(normals[j]) >= 0.9f) {
                normals[k] = {};
            }
        }
    }
    vector3df mean;
    for (const vector3df& n : normals) {
        mean += n;
    }
    benchmark::DoNotOptimize(mean.normalize());
    const float h = 0.4f * kSize;
    const float s = h / 2.0f;
    const float r = s * kTan30;
    const float longestSQ = (1.1f * h) * (1.1f * h);
    const vector3df up(0, 0, 1);
    const triangle3df footprint(centre + vector3df(s, -r, 0), centre + vector3df(-s, -r, 0),
                                centre + vector3df(0, 2 * r, 0));
    const auto bad = [&](const vector3df& a, const vector3df& b) {
        const float l = (a - b).getLengthSQ();
        return l < 0.001f || l >= longestSQ;
    };
    size_t vertices = 0;
    for (size_t k = 0; k < kept.triangles.size() && vertices < 30; ++k) {
        const std::vector<vector3df> p = NaiveClip(footprint, kept.triangles[k]);
        if (p.size() < 3) {
            continue;
        }
        size_t i = 1;
        while (i + 1 < p.size() && vertices < 30) {
            if (bad(p[0], p[i])) {
                i += 1;
                continue;
            }
            if (bad(p[0], p[i + 1])) {
                i += 2;
                continue;
            }
            if (bad(p[i], p[i + 1])) {
                i += 1;
                continue;
            }
            vector3df c = (p[i] - p[0]).crossProduct(p[i + 1] - p[0]);
            c.normalize();
            const bool flip = c.dotProduct(normals[k]) >= 0.0f;
            for (const vector3df& v : {p[0], flip ? p[i + 1] : p[i], flip ? p[i] : p[i + 1]}) {
                const float x = -(v.X - centre.X) / h;
                const float y = (v.Y - centre.Y) / h;
                const float du = x > 0.5f ? 0.125f : (x < -0.5f ? -0.125f : 0.25f * x);
                const float dv = y > 0.68f ? -0.17f : (y < -0.32f ? 0.08f : -0.25f * y);
                out.insert(out.end(), {v.X, v.Y, v.Z, 0.375f + du, 0.17f + dv, up.X, up.Y, up.Z});
                ++vertices;
            }
            i += 1;
        }
    }
    return vertices;
}

void BM_DecalClip_Decal(benchmark::State& state) {
    const STrianglesInBox kept = FloorAroundTheHit();
    const vantor::Ptr<cdecal> decal(new cdecal);
    decal->SetSize(kSize);
    decal->SetKind(1);
    decal->SetDirection({0, 0, 1});
    decal->SetPosition({0, 0, 0}, {});
    for (auto _ : state) {
        decal->ClearGeometry();
        decal->BuildGeometry(kept);
        benchmark::DoNotOptimize(decal->GetVertexCount());
    }
    // The naive build writes the same vertices.
    std::vector<float> naive;
    const size_t naiveCount = NaiveBuild(kept, {0, 0, 0}, naive);
    bool same = naiveCount == decal->GetVertexCount();
    for (uint32_t v = 0; same && v < decal->GetVertexCount(); ++v) {
        float u = 0.0f;
        float t = 0.0f;
        decal->GetVertexTexCoords(v, u, t);
        same = decal->GetVertexPosition(v).getDistanceFrom({naive[v * 8], naive[v * 8 + 1], naive[v * 8 + 2]}) < 1e-5f &&
               std::fabs(u - naive[v * 8 + 3]) < 1e-5f && std::fabs(t - naive[v * 8 + 4]) < 1e-5f;
    }
    if (!same) {
        state.SkipWithError("the naive build wrote other vertices");
    }
    state.counters["vertices"] = static_cast<double>(decal->GetVertexCount());
}
BENCHMARK(BM_DecalClip_Decal);

void BM_DecalClip_NaiveSutherlandHodgman(benchmark::State& state) {
    const STrianglesInBox kept = FloorAroundTheHit();
    std::vector<float> out;
    out.reserve(30 * 8);
    size_t vertices = 0;
    for (auto _ : state) {
        vertices = NaiveBuild(kept, {0, 0, 0}, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_DecalClip_NaiveSutherlandHodgman);

} // namespace
} // namespace vesk::bench::decalclip
