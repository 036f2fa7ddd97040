// The segment march through the grid and what is built on it: the line tests and movement with sliding,
// both carried on into the spaces that link cells lead to.
#include "Navigation/CNavSpaceQuery.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

constexpr float kNavSpaceNoCrossing = 3.4028235e38f;
// A cell index far outside any grid; indices are kept within this before they become ints.
constexpr float kNavSpaceFarIndex = 40000.0f;
// A stop at this cell means the march had no cell to start from (a point that is no number).
constexpr CNavSpace::CellCoord kNavSpaceNoCell{-32768, -32768, -32768};

int16_t NavSpaceCoordinate(int index) {
    return static_cast<int16_t>(std::clamp(index, -32768, 32767));
}

} // namespace

int32_t CNavSpaceQuery::TraceRay(const CNavSpace* space, vector3df& a, CellCoord& cellInOut, const vector3df& b,
                                 bool passLinks) {
    if (a.X == b.X && a.Y == b.Y && a.Z == b.Z) {
        return kTraceReached;
    }
    const float size = space->GetCellSize();
    const float inverse = 1.0f / size;
    const vector3df d = b - a;
    const float start[3] = {a.X, a.Y, a.Z};
    const float delta[3] = {d.X, d.Y, d.Z};
    const float end[3] = {b.X, b.Y, b.Z};
    const float origin[3] = {space->GetOrigin().X, space->GetOrigin().Y, space->GetOrigin().Z};
    const int dims[3] = {space->GetDimX(), space->GetDimY(), space->GetDimZ()};
    int cell[3] = {cellInOut.x, cellInOut.y, cellInOut.z};
    int step[3] = {};
    int last[3] = {};
    float tMax[3] = {};
    float tDelta[3] = {};
    const auto finish = [&](int32_t code) {
        cellInOut = {NavSpaceCoordinate(cell[0]), NavSpaceCoordinate(cell[1]), NavSpaceCoordinate(cell[2])};
        return code;
    };
    // A cell entered at t: whether the march goes on, with the code it stops with otherwise.
    const auto enter = [&](int axis, float t, int32_t& code) {
        const uint8_t value = space->GetCellValue(cell[0], cell[1], cell[2]);
        if (value == CNavSpace::kOpen) {
            passLinks = false;
            return true;
        }
        if (value == CNavSpace::kLink && passLinks) {
            return true;
        }
        if (t >= 1.0f) {
            cell[axis] -= step[axis];
            a = b;
            code = kTraceReached;
            return false;
        }
        a = a + d * t;
        if (value == CNavSpace::kLink) {
            code = kTraceLink;
            return false;
        }
        cell[axis] -= step[axis];
        code = kTraceStopX + axis;
        return false;
    };

    for (int axis = 0; axis < 3; ++axis) {
        step[axis] = delta[axis] >= 0.0f ? 1 : -1;
        // One past b's cell in the direction of travel.
        const float bIndex = std::floor((end[axis] - origin[axis]) * inverse);
        last[axis] = static_cast<int>(std::fmax(std::fmin(bIndex, kNavSpaceFarIndex), -kNavSpaceFarIndex)) + step[axis];
        if (delta[axis] == 0.0f) {
            tMax[axis] = kNavSpaceNoCrossing;
            continue;
        }
        const int boundaryCell = step[axis] > 0 ? cell[axis] + 1 : cell[axis];
        const float boundary = origin[axis] + size * static_cast<float>(boundaryCell);
        tMax[axis] = (boundary - start[axis]) / delta[axis];
        tDelta[axis] = size / std::fabs(delta[axis]);
        if (tMax[axis] <= 0.0f) {
            // The start lies on the face ahead: the cell beyond it is entered at once, and tested like any
            // other, so that a start on a wall's face does not pass through the wall.
            tMax[axis] += tDelta[axis];
            cell[axis] += step[axis];
            if (cell[axis] == last[axis]) {
                cell[axis] -= step[axis];
                a = b;
                return finish(kTraceReached);
            }
            int32_t code = kTraceReached;
            if (!enter(axis, 0.0f, code)) {
                return finish(code);
            }
        }
    }

    for (;;) {
        // Ties go to z before y before x.
        const int axis = tMax[0] < tMax[1] && tMax[0] < tMax[2] ? 0 : (tMax[1] < tMax[2] ? 1 : 2);
        const float t = tMax[axis];
        cell[axis] += step[axis];
        if (cell[axis] == last[axis]) {
            const bool outside = cell[axis] < 0 || cell[axis] >= dims[axis];
            cell[axis] -= step[axis];
            if (t < 1.0f && outside) {
                // The segment leaves the grid before b.
                a = a + d * t;
                return finish(kTraceStopX + axis);
            }
            a = b;
            return finish(kTraceReached);
        }
        tMax[axis] += tDelta[axis];
        int32_t code = kTraceReached;
        if (!enter(axis, t, code)) {
            return finish(code);
        }
    }
}

bool CNavSpaceQuery::TraceThroughSpaces(const CNavSpace*& space, vector3df& from, const vector3df& to) {
    if (space == nullptr) {
        return false;
    }
    CellCoord cell = ClampToOpenCell(space, from);
    int32_t result = TraceRay(space, from, cell, to, false);
    for (int crossings = 0; result == kTraceLink; ++crossings) {
        const CNavSpace* linked = LinkedSpace(space, cell);
        if (linked == nullptr || crossings >= kMaxSpaceCrossings) {
            return false;
        }
        // The linked space may have a lattice of its own: the cell is found again from the point.
        space = linked;
        space->PointToCell(from, cell);
        result = TraceRay(space, from, cell, to, true);
    }
    return result == kTraceReached;
}

bool CNavSpaceQuery::IsVisible(const CNavSpace* space, const vector3df& from, const vector3df& to) {
    vector3df start = from;
    return TraceThroughSpaces(space, start, to);
}

bool CNavSpaceQuery::IsPathClear(const CNavSpace*& space, vector3df& from, const vector3df& to) {
    return TraceThroughSpaces(space, from, to);
}

bool CNavSpaceQuery::MoveAndSlide(const CNavSpace*& space, vector3df& p, const vector3df& target) {
    if (space == nullptr) {
        return false;
    }
    vector3df goal = target;
    CellCoord cell = ClampToOpenCell(space, p);
    bool untouched = true;
    bool passLinks = false;
    // At most one stop per axis, and the spaces crossed.
    for (int round = 0; round < kMaxSpaceCrossings + 3; ++round) {
        const int32_t result = TraceRay(space, p, cell, goal, passLinks);
        if (result == kTraceReached || cell == kNavSpaceNoCell) {
            return untouched;
        }
        if (result == kTraceLink) {
            const CNavSpace* linked = LinkedSpace(space, cell);
            if (linked == nullptr) {
                // A link into nowhere is a wall.
                return false;
            }
            space = linked;
            space->PointToCell(p, cell);
            passLinks = true;
            continue;
        }
        // The motion across the blocking face is dropped; the rest slides along it.
        float* goalAxes[3] = {&goal.X, &goal.Y, &goal.Z};
        const float reached[3] = {p.X, p.Y, p.Z};
        const int axis = result - kTraceStopX;
        *goalAxes[axis] = reached[axis];
        untouched = false;
    }
    return false;
}
