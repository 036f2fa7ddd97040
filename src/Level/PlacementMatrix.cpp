/*
 * Builds a world matrix directly from sines and cosines instead of multiplying separate matrices.
 * The written-out products turn a point about X first, then Y, then Z.
 */
#include "Level/PlacementMatrix.h"

#include "Objects/Records/CComponentBase.h"

#include <cmath>

namespace {

// The engine's degrees-to-radians factor.
constexpr float kPlacementDegreesToRadians = 0.017453292f;

} // namespace

vantor::core::matrix4 MakePlacementMatrix(const CComponentBase& placement) {
    // With 90 degrees about Z alone, sz is 1 and cz about 0, so the first column becomes (0, 1,
    // 0): the thing's X axis points along world Y.
    const float sx = std::sin(placement.rotation.X * kPlacementDegreesToRadians);
    const float cx = std::cos(placement.rotation.X * kPlacementDegreesToRadians);
    const float sy = std::sin(placement.rotation.Y * kPlacementDegreesToRadians);
    const float cy = std::cos(placement.rotation.Y * kPlacementDegreesToRadians);
    const float sz = std::sin(placement.rotation.Z * kPlacementDegreesToRadians);
    const float cz = std::cos(placement.rotation.Z * kPlacementDegreesToRadians);
    // Columns are the images of the thing's axes, each scaled by its factor; the last column the position.
    const float columns[3][3] = {
        {cy * cz, cy * sz, -sy},
        {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy},
        {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy},
    };
    const float scale[3] = {placement.scale.X, placement.scale.Y, placement.scale.Z};
    vantor::core::matrix4 world;
    // Sets the elements the loop does not write.
    world.makeIdentity();
    for (int axis = 0; axis < 3; ++axis) {
        for (int row = 0; row < 3; ++row) {
            // Four elements per axis: axis 1, row 2 goes to element 6.
            world[axis * 4 + row] = columns[axis][row] * scale[axis];
        }
    }
    world.setTranslation(placement.position);
    return world;
}
