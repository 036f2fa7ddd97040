// Directional, circular and speed-driven blending of the state set: the two states whose angles enclose a
// direction share their node's weight, and a master drives several directionals by a speed value while their
// clip cycles stay in step.
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Objects/CGameObject.h"
#include "lumet/FloatToInt.h"

#include <algorithm>
#include <cmath>

namespace {

using vantor::core::vector3df;

constexpr float kRadiansToDegrees = 57.295776f;
constexpr double kDegreesToRadians = 0.017453292519943295;
// Circular layers stand short of their clip's end, so that they never report it.
constexpr float kCircularTimeScale = 0.95f;

struct Point {
    float x;
    float y;
};

// Where the line through p with direction d meets the line through q with direction e; (0, 0) when parallel.
Point Intersect(Point p, Point d, Point q, Point e) {
    const float determinant = d.x * e.y - d.y * e.x;
    if (std::fabs(determinant) < 1e-6f) {
        return {0.0f, 0.0f};
    }
    const float s = ((q.x - p.x) * e.y - (q.y - p.y) * e.x) / determinant;
    return {p.x + d.x * s, p.y + d.y * s};
}

float Length(Point p) {
    return std::sqrt(p.x * p.x + p.y * p.y);
}

// The first entry whose angle is greater than the angle; the count when none is.
size_t FirstGreater(const std::vector<CStatesSetComponent::TDirectionState>& directions, float angle) {
    size_t e = 0;
    while (e < directions.size() && !(directions[e].angle > angle)) {
        ++e;
    }
    return e;
}

// (int)(duration * distance), no further than duration.
int32_t CircularTime(float duration, float distance) {
    const int32_t time = lumet::ClampToInt(duration * distance);
    return static_cast<float>(time) > duration ? lumet::ClampToInt(duration) : time;
}

} // namespace

float CStatesSetComponent::DirectionAngle(const TBlederDirectional& record, const vector3df& dir) {
    if (dir.X == 0.0f && dir.Y == 0.0f && dir.Z == 0.0f) {
        return 0.0f;
    }
    vector3df u = dir;
    u.normalize();
    float angle = std::acos(std::clamp(u.dotProduct(record.forward), -1.0f, 1.0f)) * kRadiansToDegrees;
    if (u.dotProduct(record.side) > 0.0f) {
        angle = 360.0f - angle;
    }
    return angle;
}

bool CStatesSetComponent::EncloseDirection(const std::vector<TBlederDirectional>& list, int index,
                                           const vector3df* dir, TDirectionPair& pair) const {
    if (!IsRecord(list, index) || dir == nullptr || GetAnimation() == nullptr) {
        return false;
    }
    const TBlederDirectional& record = list[static_cast<size_t>(index)];
    const std::vector<TDirectionState>& a = record.directions;
    if (a.empty()) {
        return false;
    }
    const float angle = DirectionAngle(record, *dir);
    const size_t n = a.size();
    const size_t e = FirstGreater(a, angle);
    pair.record = &record;
    if (e == 0 || e == n) {
        // Below the first angle or past the last: between the last and the first, across 360 degrees.
        pair.lower = n - 1;
        pair.upper = 0;
        pair.span = a[0].angle - a[n - 1].angle + 360.0f;
        pair.offset = e == 0 ? angle + 360.0f - a[n - 1].angle : angle - a[n - 1].angle;
    } else {
        pair.lower = e - 1;
        pair.upper = e;
        pair.span = a[e].angle - a[e - 1].angle;
        pair.offset = angle - a[e - 1].angle;
    }
    return true;
}

void CStatesSetComponent::SetDirection(int d, const vector3df* dir) {
    TDirectionPair pair;
    if (!EncloseDirection(m_directionals, d, dir, pair)) {
        return;
    }
    CAnimationComponent* animation = GetAnimation();
    const TBlederDirectional& record = *pair.record;
    const std::vector<TDirectionState>& a = record.directions;
    // Two equal neighbouring angles leave the lower state alone rather than dividing by zero.
    const float t = pair.span != 0.0f ? pair.offset / pair.span : 0.0f;
    SetInputWeight(record.node, 0, 1.0f - t);
    SetInputWeight(record.node, 1, t);

    // Both layers stand at the time of the one that is behind, with its end flag.
    const int32_t timeA = animation->GetCurrentTime(record.layerA);
    const int32_t timeB = animation->GetCurrentTime(record.layerB);
    const int reference = timeA >= timeB ? record.layerB : record.layerA;
    const int32_t time = std::min(timeA, timeB);
    const bool reached = animation->HasLayerReachedEnd(reference);
    SetState(record.layerA, a[pair.lower].stateRow, kSetStateContinue, -1);
    SetState(record.layerB, a[pair.upper].stateRow, kSetStateContinue, -1);
    animation->SeekLayerKeepPrevious(record.layerA, time, reached);
    animation->SeekLayerKeepPrevious(record.layerB, time, reached);
}

void CStatesSetComponent::SetDirectionalSpeed(int d, float speed) {
    CAnimationComponent* animation = GetAnimation();
    if (!IsRecord(m_directionals, d) || animation == nullptr) {
        return;
    }
    const TBlederDirectional& record = m_directionals[static_cast<size_t>(d)];
    animation->SetLayerSpeed(record.layerA, speed);
    animation->SetLayerSpeed(record.layerB, speed);
}

void CStatesSetComponent::SetDirectionalChild(int d, int entry, int row) {
    if (IsRecord(m_directionals, d) && IsRecord(m_directionals[static_cast<size_t>(d)].directions, entry)) {
        m_directionals[static_cast<size_t>(d)].directions[static_cast<size_t>(entry)].stateRow = row;
    }
}

void CStatesSetComponent::ResetDirectional(int d) {
    if (!IsRecord(m_directionals, d)) {
        return;
    }
    const TBlederDirectional& record = m_directionals[static_cast<size_t>(d)];
    if (CAnimationComponent* animation = GetAnimation()) {
        animation->SeekLayerKeepPrevious(record.layerA, 0, false);
        animation->SeekLayerKeepPrevious(record.layerB, 0, false);
    }
    if (IsNetworkedNpc()) {
        QueueNpcCommand(kNpcCommandResetDirectional, d, 0, 0, 0.0f);
    }
}

void CStatesSetComponent::SetCircularDirection(int c, const vector3df* dir) {
    TDirectionPair pair;
    if (!EncloseDirection(m_circulars, c, dir, pair)) {
        return;
    }
    CAnimationComponent* animation = GetAnimation();
    const TBlederDirectional& record = *pair.record;
    const TDirectionState& upper = record.directions[pair.upper];
    const TDirectionState& lower = record.directions[pair.lower];
    if (GetState(upper.stateRow) == nullptr || GetState(lower.stateRow) == nullptr) {
        return;
    }
    const double upperRadians = upper.angle * kDegreesToRadians;
    const double lowerRadians = lower.angle * kDegreesToRadians;
    const Point u{static_cast<float>(std::cos(upperRadians)), static_cast<float>(std::sin(upperRadians))};
    const Point v{static_cast<float>(std::cos(lowerRadians)), static_cast<float>(std::sin(lowerRadians))};
    const Point p{dir->X, dir->Y};
    const Point across{v.x - u.x, v.y - u.y};
    const Point iu = Intersect(p, across, {0.0f, 0.0f}, u);
    const Point iv = Intersect(p, across, {0.0f, 0.0f}, v);

    SetState(record.layerA, upper.stateRow, kSetStateContinue, -1);
    SetState(record.layerB, lower.stateRow, kSetStateContinue, -1);
    // How far along each direction the point lies sets how far into its clip each layer stands.
    const float du = kCircularTimeScale * static_cast<float>(GetStateDuration(upper.stateRow, 0));
    const float dv = kCircularTimeScale * static_cast<float>(GetStateDuration(lower.stateRow, 0));
    animation->SeekLayerKeepPrevious(record.layerA, CircularTime(du, Length(iu)), false);
    animation->SeekLayerKeepPrevious(record.layerB, CircularTime(dv, Length(iv)), false);

    const Point between{iv.x - iu.x, iv.y - iu.y};
    const float dd = between.x * between.x + between.y * between.y;
    const float t = dd > 0.0f ? (between.x * (iv.x - p.x) + between.y * (iv.y - p.y)) / dd : 0.0f;
    SetInputWeight(record.node, 0, t);
    SetInputWeight(record.node, 1, 1.0f - t);
}

void CStatesSetComponent::SetDirectionalLayersTime(const TBlederDirectional& record, float phase) const {
    CAnimationComponent* animation = GetAnimation();
    if (animation == nullptr) {
        return;
    }
    const int32_t time = lumet::ClampToInt(phase * static_cast<float>(animation->GetLayerLength(record.layerA)));
    animation->SeekLayerKeepPrevious(record.layerA, time, false);
    animation->SeekLayerKeepPrevious(record.layerB, time, false);
}

void CStatesSetComponent::SetMasterSpeed(int m, float value) {
    CAnimationComponent* animation = GetAnimation();
    if (!IsRecord(m_masters, m) || animation == nullptr) {
        return;
    }
    TBlederDirectionalMaster& master = m_masters[static_cast<size_t>(m)];
    const std::vector<TDirectionalMasterChild>& children = master.children;
    if (children.empty()) {
        return;
    }
    const size_t n = children.size();
    for (size_t i = 0; i < n; ++i) {
        SetInputWeight(master.node, static_cast<int>(i), 0.0f);
    }

    // The reference child is the one the previous value stood nearest.
    const float previous = master.currentValue;
    master.currentValue = value;
    size_t reference = n - 1;
    if (previous <= children[0].speedThreshold) {
        reference = 0;
    } else {
        for (size_t k = 0; k + 1 < n; ++k) {
            const float low = children[k].speedThreshold;
            const float high = children[k + 1].speedThreshold;
            if (low < previous && previous <= high) {
                reference = previous - low >= (high - low) * 0.5f ? k + 1 : k;
                break;
            }
        }
    }
    float phase = 0.0f;
    if (IsRecord(m_directionals, children[reference].directional)) {
        const int layer = m_directionals[static_cast<size_t>(children[reference].directional)].layerA;
        const int32_t length = animation->GetLayerLength(layer);
        phase = length > 0 ? static_cast<float>(animation->GetTime(layer)) / static_cast<float>(length) : 0.0f;
    }

    // A child that names no directional record is skipped.
    const auto drive = [&](size_t child, float speed, float weight) {
        SetInputWeight(master.node, static_cast<int>(child), weight);
        const int d = children[child].directional;
        if (IsRecord(m_directionals, d)) {
            SetDirectionalSpeed(d, speed);
            SetDirectionalLayersTime(m_directionals[static_cast<size_t>(d)], phase);
        }
    };
    // A child's speed is the value measured against its threshold; a threshold of 0 gives no measure, and
    // the child plays at its own pace instead of at an infinite or NaN speed.
    const auto speedFor = [&](size_t child) {
        const float threshold = children[child].speedThreshold;
        return threshold != 0.0f ? value / threshold : 1.0f;
    };
    if (value <= children[0].speedThreshold) {
        drive(0, speedFor(0), 1.0f);
        return;
    }
    for (size_t i = 1; i < n; ++i) {
        const float low = children[i - 1].speedThreshold;
        const float high = children[i].speedThreshold;
        if (low < value && value <= high) {
            const float t = (value - low) / (high - low);
            // Durations that are unknown (-1) or 0 cannot be matched: both cycles keep their own length.
            const int32_t durationLow = children[i - 1].referenceDuration;
            const int32_t durationHigh = children[i].referenceDuration;
            const float r = durationLow > 0 && durationHigh > 0
                                ? static_cast<float>(durationLow) / static_cast<float>(durationHigh)
                                : 1.0f;
            // Both cycles last as long as the nearer child's reference duration.
            drive(i - 1, t * (r - 1.0f) + 1.0f, 1.0f - t);
            drive(i, t + (1.0f - t) / r, t);
            return;
        }
    }
    drive(n - 1, speedFor(n - 1), 1.0f);
}

void CStatesSetComponent::SetMasterDirection(int m, const vector3df* dir) {
    if (!IsRecord(m_masters, m)) {
        return;
    }
    for (const TDirectionalMasterChild& child : m_masters[static_cast<size_t>(m)].children) {
        SetDirection(child.directional, dir);
    }
}
