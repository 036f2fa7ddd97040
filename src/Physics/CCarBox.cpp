/*
 * Keeps the box around a car: extents taken from the model, and bounds, corners and wheel points
 * derived from the pose. The setters store values and raise dirty flags; Update then recomputes
 * what those flags call for and clears them. Until Update has run, the axes, ToBoxFrame and the
 * corners still reflect the earlier rotation.
 */
#include "Physics/CCarBox.h"

#include "Objects/Records/CComponentCarPhysics.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using vantor::core::vector3df;

vantor::core::matrix4 CarRotation(const vector3df& angles) {
    const float sx = std::sin(angles.X);
    const float cx = std::cos(angles.X);
    const float sy = std::sin(angles.Y);
    const float cy = std::cos(angles.Y);
    const float sz = std::sin(angles.Z);
    const float cz = std::cos(angles.Z);
    // Yaw and pitch: rows (cos y, 0, -sin y), (sin x sin y, cos x, sin x cos y), (cos x sin y, -sin x, cos x cos y).
    const vector3df side(cy, 0.0f, -sy);
    const vector3df up(sx * sy, cx, sx * cy);
    // With pitch 0 and yaw a quarter turn, forward is (1, 0, 0) and side is (0, 0, -1). A positive
    // pitch gives forward a negative y, so the nose dips.
    const vector3df forward(cx * sy, -sx, cx * cy);
    // Roll turns the side and up rows about the forward one.
    const vector3df rolledSide = side * cz + up * sz;
    const vector3df rolledUp = up * cz - side * sz;
    vantor::core::matrix4 rotation;
    const vector3df* rows[3] = {&rolledSide, &rolledUp, &forward};
    for (int row = 0; row < 3; ++row) {
        rotation[row * 4 + 0] = rows[row]->X;
        rotation[row * 4 + 1] = rows[row]->Y;
        rotation[row * 4 + 2] = rows[row]->Z;
    }
    return rotation;
}

// The bounds start inside out, so they enclose no point until the first Update resets them. The
// flags start with all the named bits set, so that Update derives everything.
CCarBox::CCarBox() : worldBounds({FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}) {}

CCarBox::~CCarBox() = default;

void CCarBox::SetUpFromModelBox(const vantor::core::aabbox3df& sceneBox, const CComponentCarPhysics& data) {
    // The car's frame has y up: the scene's y and z exchange.
    const vector3df low(sceneBox.MinEdge.X, sceneBox.MinEdge.Z, sceneBox.MinEdge.Y);
    const vector3df high(sceneBox.MaxEdge.X, sceneBox.MaxEdge.Z, sceneBox.MaxEdge.Y);
    frontLength = high.Z + static_cast<float>(data.frontBumperExtension);
    // The rear edge lies at negative z, so negating it gives a positive distance.
    rearLength = -low.Z + static_cast<float>(data.rearBumperExtension);
    // The wider side counts for both: edges at -90 and 95 with an extension of 5 give 100 each,
    // and wheels at 80.
    const float side = std::max(std::fabs(low.X), std::fabs(high.X)) + static_cast<float>(data.sideExtension);
    halfWidth = {side, side};
    height = high.Y;
    // Half the wheelbase in scene units, 100 to the metre: 2.6 m gives 130.
    frontAxleDistance = data.wheelbase * 0.5f * 100.0f;
    rearAxleDistance = frontAxleDistance;
    wheelSideOffset = {side - 20.0f, side - 20.0f};
    dirtyFlags |= kSizeChanged | kSetUp;
}

void CCarBox::SetPosition(const vector3df& newPosition) {
    // Taken before the old position is overwritten.
    positionChange = newPosition - position;
    position = newPosition;
    dirtyFlags |= kMoved;
}

void CCarBox::SetAngles(const vector3df& newAngles) {
    angles = newAngles;
    dirtyFlags |= kTurned;
}

void CCarBox::Update() {
    const uint32_t flags = dirtyFlags;
    if ((flags & kTurned) != 0) {
        // The rotation has to be renewed first, since the three axes read below come from it.
        rotation = CarRotation(angles);
    }
    const vector3df side = GetSide();
    const vector3df up = GetUp();
    const vector3df forward = GetForward();
    const auto corner = [&](int index, float front, float rear, const std::array<float, 2>& sides) {
        const bool isFront = index < 2;
        const bool plusSide = (index % 2) == 0;
        return position + forward * (isFront ? front : -rear) + side * (plusSide ? sides[0] : -sides[1]);
    };
    if ((flags & (kSizeChanged | kMoved | kTurned)) != 0) {
        worldBounds.reset(position);
        for (int i = 0; i < 4; ++i) {
            const vector3df ground = corner(i, frontLength, rearLength, halfWidth);
            worldBounds.addInternalPoint(ground);
            worldBounds.addInternalPoint(ground + up * height);
        }
    }
    if ((flags & (kSetUp | kMoved | kTurned)) != 0) {
        for (int i = 0; i < 4; ++i) {
            const vector3df ground = corner(i, frontLength, rearLength, halfWidth);
            // Without kPlaced the corners of the last pose move into the previous ones. With it
            // both sets are equal, so a freshly placed car shows no false movement.
            previousGroundCorners[i] = (flags & kPlaced) != 0 ? ground : groundCorners[i];
            groundCorners[i] = ground;
            wheelPoints[i] = corner(i, frontAxleDistance, rearAxleDistance, wheelSideOffset);
        }
    }
    if ((flags & kSizeChanged) != 0) {
        const float width = std::max(halfWidth[0], halfWidth[1]);
        const float length = std::max(frontLength, rearLength);
        // Measured from the position, which lies on the ground: height 120, width 80 and length
        // 240 give 280.
        boundingRadius = std::sqrt(height * height + width * width + length * length);
    }
    dirtyFlags = 0;
}

int CCarBox::ClosestGroundCorner(const vector3df& point) const {
    int closest = 0;
    for (int i = 1; i < 4; ++i) {
        if (groundCorners[i].getDistanceFromSQ(point) < groundCorners[closest].getDistanceFromSQ(point)) {
            closest = i;
        }
    }
    return closest;
}

vector3df CCarBox::ToBoxFrame(const vector3df& point) const {
    const vector3df offset = point - position;
    // Projecting on the three unit axes undoes the rotation. With forward at (1, 0, 0), a point
    // 200 further along world x comes out at z = 200.
    return {offset.dotProduct(GetSide()), offset.dotProduct(GetUp()), offset.dotProduct(GetForward())};
}
