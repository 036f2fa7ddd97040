// The overlay's radial sweep: a square picture painted as a clockwise dial, a quarter at a time.
#include "HUD/CInGameInterface.h"

#include "Menu/CRotatedQuad.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kQuarterDegrees = 90;
constexpr int kMaxQuarters = 4;
constexpr float kRadiansPerDegree = 0.017453292f;

// Cuts a quad (x, y of corners 0 top-left to 3 bottom-left) along the sweep line of an angle under 90
// degrees. Under 45 the quad becomes the triangle under the line from corner 3; from 45 on, the top edge is
// shortened. Applied alike to positions and texture coordinates, so the picture is cut rather than squeezed.
void CutAlongSweep(float (&c)[8], float degrees) {
    if (degrees < 45.0f) {
        c[2] = c[4];
        c[3] = c[5];
        c[0] = c[6];
        c[1] = c[7] - std::tan(degrees * kRadiansPerDegree) * (c[4] - c[6]);
    } else {
        c[2] -= std::tan((kQuarterDegrees - degrees) * kRadiansPerDegree) * (c[5] - c[3]);
    }
}

} // namespace

void CInGameInterface::DrawRadialSweep(float degrees, CRotatedQuad& quad) {
    const int quarters = std::min(static_cast<int>(degrees) / kQuarterDegrees + 1, kMaxQuarters);
    float remaining = degrees;
    for (int quarter = 0; quarter < quarters; ++quarter, remaining -= kQuarterDegrees) {
        quad.RestorePositions();
        quad.RestoreUVs();
        float corners[8];
        quad.GetPositions(corners);
        const float width = corners[2] - corners[0];
        const bool cut = remaining < kQuarterDegrees;
        if (cut) {
            CutAlongSweep(corners, remaining);
            quad.SetPositions(corners);
            float uvs[8];
            quad.GetUVPixels(uvs);
            CutAlongSweep(uvs, remaining);
            quad.SetUVPixels(uvs);
        }
        switch (quarter) {
        case 0:
            quad.Rotate(90.0f);
            quad.Translate(0.0f, -width);
            break;
        case 1:
            quad.Rotate(180.0f);
            break;
        case 2:
            quad.Rotate(270.0f);
            quad.Translate(-width, 0.0f);
            break;
        default:
            quad.Translate(-width, -width);
            break;
        }
        quad.Draw();
        if (cut) {
            return;
        }
    }
}
