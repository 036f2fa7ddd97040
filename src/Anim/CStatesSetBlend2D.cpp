// Mesh and 2D blending of the state set: a point on a plane of states is weighed by the triangle that holds it
// (or the nearest one), and the 2D blender keeps the clips of its inputs in step through their sync points.
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Objects/Records/CComponentStateSet.h"
#include "lumet/FloatToInt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using vantor::core::vector2df;

constexpr float kFarAway = 3.4028235e38f;

// Barycentric weights of a point for a triangle (A, B, C), or those of the nearest point on its edges.
struct STriangleFit {
    float w[3] = {0.0f, 0.0f, 0.0f};
    bool inside = false;
    // Squared distance to the nearest point; 0 inside.
    float distance = 0.0f;
};

// The projection parameter of p on the segment from `from` to `to`, clamped to [0, 1].
float ProjectOnSegment(vector2df from, vector2df to, vector2df p) {
    const vector2df d = to - from;
    const float length = d.getLengthSQ();
    return length > 0.0f ? std::clamp(d.dotProduct(p - from) / length, 0.0f, 1.0f) : 0.0f;
}

// False for a degenerate triangle (or one too large for floats), which no search may choose.
bool FitTriangle(vector2df a, vector2df b, vector2df c, vector2df p, STriangleFit& fit) {
    const float det = (a.X - c.X) * (b.Y - c.Y) + (c.X - b.X) * (a.Y - c.Y);
    if (det == 0.0f || !std::isfinite(det)) {
        return false;
    }
    const float wa = ((b.Y - c.Y) * (p.X - c.X) + (c.X - b.X) * (p.Y - c.Y)) / det;
    const float wb = ((a.X - c.X) * (p.Y - c.Y) - (a.Y - c.Y) * (p.X - c.X)) / det;
    const float wc = 1.0f - wa - wb;
    const int code = (wa < 0.0f ? 1 : 0) | (wb < 0.0f ? 2 : 0) | (wc < 0.0f ? 4 : 0);
    fit = STriangleFit{};
    vector2df nearest;
    float s = 0.0f;
    switch (code) {
    case 0:
        fit.w[0] = wa;
        fit.w[1] = wb;
        fit.w[2] = wc;
        fit.inside = true;
        return true;
    case 1:
        s = ProjectOnSegment(b, c, p);
        fit.w[1] = 1.0f - s;
        fit.w[2] = s;
        nearest = b + (c - b) * s;
        break;
    case 2:
        s = ProjectOnSegment(c, a, p);
        fit.w[0] = s;
        fit.w[2] = 1.0f - s;
        nearest = c + (a - c) * s;
        break;
    case 4:
        s = ProjectOnSegment(a, b, p);
        fit.w[0] = 1.0f - s;
        fit.w[1] = s;
        nearest = a + (b - a) * s;
        break;
    case 3:
        fit.w[2] = 1.0f;
        nearest = c;
        break;
    case 5:
        fit.w[1] = 1.0f;
        nearest = b;
        break;
    default:
        // 6; all three below 0 cannot happen, as the weights sum to 1.
        fit.w[0] = 1.0f;
        nearest = a;
        break;
    }
    fit.distance = (p - nearest).getLengthSQ();
    return true;
}

// The first of the triangles (in the order the indices run) that holds p, else the strictly nearest one; -1
// when every triangle is unusable. fit(i, out) fits triangle i, false when it cannot be used.
template <typename Fit>
int ChooseTriangle(int first, int end, int step, Fit fit, STriangleFit& chosenFit) {
    int chosen = -1;
    float best = kFarAway;
    for (int i = first; i != end; i += step) {
        STriangleFit candidate;
        if (!fit(i, candidate)) {
            continue;
        }
        if (candidate.inside) {
            chosenFit = candidate;
            return i;
        }
        if (candidate.distance < best) {
            best = candidate.distance;
            chosen = i;
            chosenFit = candidate;
        }
    }
    return chosen;
}

// x / span, and 0 for a segment of length 0.
float SegmentFraction(double x, double span) {
    return span != 0.0 ? static_cast<float>(x / span) : 0.0f;
}

int32_t ToTime(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

// --- Mesh blending ----------------------------------------------------------------------------------------------

void CStatesSetComponent::SetMeshBlendPosition(int mesh, const vector2df* p) {
    if (!IsRecord(m_meshes, mesh) || p == nullptr) {
        return;
    }
    const TBlederMesh& record = m_meshes[static_cast<size_t>(mesh)];
    const auto fit = [&](int i, STriangleFit& out) {
        const TTriangleStates& t = record.triangles[static_cast<size_t>(i)];
        return FitTriangle({t.v1x, t.v1y}, {t.v2x, t.v2y}, {t.v3x, t.v3y}, *p, out);
    };
    STriangleFit weights;
    const int chosen = ChooseTriangle(0, static_cast<int>(record.triangles.size()), 1, fit, weights);
    if (chosen < 0) {
        return;
    }
    const TTriangleStates& triangle = record.triangles[static_cast<size_t>(chosen)];
    SetInputWeight(record.node, 0, weights.w[0]);
    SetInputWeight(record.node, 1, weights.w[1]);
    SetInputWeight(record.node, 2, weights.w[2]);
    // Flags 0: the three clips start again on every call.
    SetState(record.layer0, triangle.s1, 0, -1);
    SetState(record.layer1, triangle.s2, 0, -1);
    SetState(record.layer2, triangle.s3, 0, -1);
}

// --- 2D blending --------------------------------------------------------------------------------------------------

namespace {

using TBlender2D = CStatesSetComponent::TBlender2D;
using TBlender2DPos = CStatesSetComponent::TBlender2DPos;
using TBlender2DSync = CStatesSetComponent::TBlender2DSync;

// The real position of that index whose sync arrays hold the blender's sync count, its order naming sync
// points that exist; null otherwise.
const TBlender2DPos* PlayablePosition(const TBlender2D& blender, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= blender.positions.size() || blender.syncCount < 1) {
        return nullptr;
    }
    const TBlender2DPos& position = blender.positions[static_cast<size_t>(index)];
    const TBlender2DSync* sync = position.GetSync();
    const int32_t count = blender.syncCount;
    if (sync == nullptr || sync->times.size() != static_cast<size_t>(count) ||
        sync->order.size() != static_cast<size_t>(count)) {
        return nullptr;
    }
    const bool ordered =
        std::all_of(sync->order.begin(), sync->order.end(), [count](int32_t i) { return i >= 0 && i < count; });
    return ordered ? &position : nullptr;
}

// A triangle whose corners all name positions that can play (through a quad centre in its first corner).
bool IsPlayableTriangle(const TBlender2D& blender, const CStatesSetComponent::TBlender2DTri& triangle) {
    if (PlayablePosition(blender, triangle.i1) == nullptr || PlayablePosition(blender, triangle.i2) == nullptr ||
        triangle.i0 < 0 || static_cast<size_t>(triangle.i0) >= blender.positions.size()) {
        return false;
    }
    const CStatesSetComponent::TBlender2DCorners* corners =
        blender.positions[static_cast<size_t>(triangle.i0)].GetCorners();
    if (corners == nullptr) {
        return PlayablePosition(blender, triangle.i0) != nullptr;
    }
    return std::all_of(corners->begin(), corners->end(),
                       [&](int32_t corner) { return PlayablePosition(blender, corner) != nullptr; });
}

vector2df PlaneOf(const TBlender2D& blender, int32_t index) {
    const TBlender2DPos& position = blender.positions[static_cast<size_t>(index)];
    return {position.x, position.y};
}

// The segment between two sync points in which a clip time lies, and how far along it.
struct SSyncSegment {
    int32_t a = 0;
    int32_t b = 0;
    float l = 0.0f;
};

// Where time d of a clip of length length stands among the sync points (times, sorted by order).
SSyncSegment FindSyncSegment(const TBlender2DSync& sync, int64_t d, int64_t length) {
    const std::vector<int32_t>& t = sync.times;
    const std::vector<int32_t>& o = sync.order;
    const auto n = static_cast<int>(o.size());
    int lo = -1;
    int hi = n;
    while (lo + 1 < hi) {
        const int mid = (lo + hi) / 2;
        if (d < t[static_cast<size_t>(o[static_cast<size_t>(mid)])]) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    SSyncSegment segment;
    if (lo < 0 || hi >= n) {
        // Before the first sync point or at or after the last: the segment runs through the clip's end.
        segment.a = o[static_cast<size_t>(n - 1)];
        segment.b = o[0];
        const int64_t ta = t[static_cast<size_t>(segment.a)];
        const int64_t tb = t[static_cast<size_t>(segment.b)];
        const int64_t x = lo < 0 ? d + length - ta : d - ta;
        segment.l = SegmentFraction(static_cast<double>(x), static_cast<double>(length + tb - ta));
    } else {
        segment.a = o[static_cast<size_t>(lo)];
        segment.b = o[static_cast<size_t>(hi)];
        const int64_t ta = t[static_cast<size_t>(segment.a)];
        const int64_t tb = t[static_cast<size_t>(segment.b)];
        segment.l = SegmentFraction(static_cast<double>(d - ta), static_cast<double>(tb - ta));
    }
    return segment;
}

} // namespace

void CStatesSetComponent::SetBlend2DPosition(int b, const vector2df* p) {
    CAnimationComponent* animation = GetAnimation();
    if (!IsRecord(m_blend2Ds, b) || p == nullptr || animation == nullptr) {
        return;
    }
    TBlender2D& blender = m_blend2Ds[static_cast<size_t>(b)];
    const auto fit = [&](int i, STriangleFit& out) {
        const TBlender2DTri& t = blender.triangles[static_cast<size_t>(i)];
        return IsPlayableTriangle(blender, t) &&
               FitTriangle(PlaneOf(blender, t.i0), PlaneOf(blender, t.i1), PlaneOf(blender, t.i2), *p, out);
    };

    // The current triangle stays while it holds the point; else the last that holds it, else the nearest.
    STriangleFit weights;
    int chosen = -1;
    if (IsRecord(blender.triangles, blender.currentTriangle) && fit(blender.currentTriangle, weights) &&
        weights.inside) {
        chosen = blender.currentTriangle;
    } else {
        const int count = static_cast<int>(blender.triangles.size());
        chosen = ChooseTriangle(count - 1, -1, -1, fit, weights);
    }
    if (chosen < 0) {
        return;
    }
    const TBlender2DTri& triangle = blender.triangles[static_cast<size_t>(chosen)];

    const int dominantLayer = blender.layers[static_cast<size_t>(std::clamp(blender.dominantCorner, 0, 3))];
    const bool reached = animation->HasLayerReachedEnd(dominantLayer);

    // The sync segment the dominant clip stands in; a fresh start begins at sync point 0.
    SSyncSegment segment{0, blender.syncCount > 1 ? 1 : 0, 0.0f};
    const bool hadTriangle = blender.currentTriangle >= 0;
    if (hadTriangle) {
        if (const TBlender2DPos* dominant = PlayablePosition(blender, blender.dominantPosition)) {
            segment = FindSyncSegment(*dominant->GetSync(), animation->GetCurrentTime(dominantLayer),
                                      animation->GetLayerLength(dominantLayer));
        }
    }

    // The positions the inputs play and their weights: a quad's four corners share its centre's weight.
    std::array<int32_t, 4> played{-1, -1, -1, -1};
    std::array<float, 4> inputWeights{0.0f, 0.0f, 0.0f, 0.0f};
    size_t used = 3;
    if (const TBlender2DCorners* corners = blender.positions[static_cast<size_t>(triangle.i0)].GetCorners()) {
        used = 4;
        for (size_t k = 0; k < 4; ++k) {
            const int32_t corner = (*corners)[k];
            played[k] = corner;
            inputWeights[k] = weights.w[0] * 0.25f + (triangle.i1 == corner ? weights.w[1] : 0.0f) +
                              (triangle.i2 == corner ? weights.w[2] : 0.0f);
        }
    } else {
        played = {triangle.i0, triangle.i1, triangle.i2, -1};
        inputWeights = {weights.w[0], weights.w[1], weights.w[2], 0.0f};
    }

    if (chosen != blender.currentTriangle) {
        for (size_t k = 0; k < used; ++k) {
            SetState(blender.layers[k], blender.positions[static_cast<size_t>(played[k])].stateRow, 0, -1);
        }
        blender.currentTriangle = chosen;
    }

    // Every clip stands at the same fraction of the segment, and runs at a speed that brings all of them to
    // its end together.
    std::array<int64_t, 4> spans{0, 0, 0, 0};
    float weightedSpeed = 0.0f;
    float weightedSpan = 0.0f;
    for (size_t k = 0; k < used; ++k) {
        const TBlender2DPos& position = blender.positions[static_cast<size_t>(played[k])];
        const TBlender2DSync& sync = *position.GetSync();
        const int layer = blender.layers[k];
        const int64_t length = animation->GetLayerLength(layer);
        int64_t g = sync.times[static_cast<size_t>(segment.a)];
        int64_t h = sync.times[static_cast<size_t>(segment.b)] - g;
        if (segment.b == sync.order[0]) {
            h += length;
            g += lumet::ClampToInt(segment.l * static_cast<float>(h));
            if (g >= length) {
                g -= length;
            }
        } else {
            g += lumet::ClampToInt(segment.l * static_cast<float>(h) + 0.5f);
        }
        animation->SeekLayerKeepPrevious(layer, ToTime(g), reached);
        spans[k] = h;
        // A position whose state is unknown adds nothing to the speed.
        if (const CContainerState* state = GetState(position.stateRow); state != nullptr && !state->animations.empty()) {
            weightedSpeed += inputWeights[k] * state->animations[0].speed;
            weightedSpan += inputWeights[k] * static_cast<float>(h);
        }
    }
    if (weightedSpan != 0.0f) {
        const float s = weightedSpeed / weightedSpan;
        for (size_t k = 0; k < used; ++k) {
            animation->SetLayerSpeed(blender.layers[k], static_cast<float>(spans[k]) * s);
        }
    }

    for (size_t k = 0; k < 4; ++k) {
        SetInputWeight(blender.node, static_cast<int>(k), inputWeights[k]);
    }

    const std::array<float, 4>& c = inputWeights;
    int corner = 0;
    if (used == 4) {
        corner = c[0] > c[1] ? (c[0] > c[2] ? (c[0] > c[3] ? 0 : 3) : (c[3] < c[2] ? 2 : 3))
                             : (c[2] < c[1] ? (c[3] < c[1] ? 1 : 3) : (c[3] < c[2] ? 2 : 3));
    } else {
        corner = c[0] > c[1] ? (c[0] > c[2] ? 0 : 2) : (c[1] > c[2] ? 1 : 2);
    }
    blender.dominantCorner = corner;
    blender.dominantPosition = played[static_cast<size_t>(corner)];
}

CStatesSetComponent::TBlender2D* CStatesSetComponent::ResetBlend2D(int b) {
    if (!IsRecord(m_blend2Ds, b)) {
        return nullptr;
    }
    TBlender2D& blender = m_blend2Ds[static_cast<size_t>(b)];
    blender.dominantCorner = 0;
    blender.dominantPosition = 0;
    blender.currentTriangle = -1;
    return &blender;
}

int CStatesSetComponent::PickBlend2DCorner(int b) const {
    if (!IsRecord(m_blend2Ds, b)) {
        return -1;
    }
    const TBlender2D& blender = m_blend2Ds[static_cast<size_t>(b)];
    float w[4];
    for (size_t i = 0; i < 4; ++i) {
        w[i] = GetInputWeight(blender.node, static_cast<int>(i));
    }
    // Strict comparisons: ties go to the later input.
    const int input = w[0] > w[1] ? (w[0] > w[2] ? (w[0] > w[3] ? 0 : 3) : (w[2] > w[3] ? 2 : 3))
                                  : (w[1] > w[2] ? (w[1] > w[3] ? 1 : 3) : (w[2] > w[3] ? 2 : 3));
    return blender.layers[static_cast<size_t>(input)];
}
