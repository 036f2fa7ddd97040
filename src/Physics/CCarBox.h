#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"

#include <array>
#include <cstdint>

class CComponentCarPhysics;

// The oriented box around a car, in the car's frame (y up, scene units): its extents from the car's position
// on the ground, its world bounds, four ground corners (with those of the previous pose) and four wheel points
// with the ground under them. Corners and wheels are numbered 0, 1 front and 2, 3 rear, 0 and 2 on the
// side of the box's +x axis. What changed is kept in dirty flags; Update brings the derived values up to date.
class CCarBox {
public:
    // Dirty flags
    static constexpr uint32_t kSizeChanged = 1u << 0;
    static constexpr uint32_t kSetUp = 1u << 1;
    static constexpr uint32_t kMoved = 1u << 2;
    static constexpr uint32_t kTurned = 1u << 3;
    // Placed without a previous pose: the previous corners become the new ones.
    static constexpr uint32_t kPlaced = 1u << 4;

    CCarBox();
    virtual ~CCarBox();

    // The extents from the model's bounding box (scene space, relative to the car's position; y and z are
    // exchanged here): the largest forward, backward, side and up extents, with the data's bumper and side
    // extensions; axles half the wheelbase (metres) before and behind the position, wheels 20 inside the sides.
    void SetUpFromModelBox(const vantor::core::aabbox3df& sceneBox, const CComponentCarPhysics& data);
    void SetPosition(const vantor::core::vector3df& position);
    void SetAngles(const vantor::core::vector3df& angles);
    void Update();
    // The ground corner nearest to the point, the first of equal ones.
    int ClosestGroundCorner(const vantor::core::vector3df& point) const;

    // The box's axes: +x side, up and forward.
    vantor::core::vector3df GetSide() const { return rotation.rotateVect({1.0f, 0.0f, 0.0f}); }
    vantor::core::vector3df GetUp() const { return rotation.rotateVect({0.0f, 1.0f, 0.0f}); }
    vantor::core::vector3df GetForward() const { return rotation.rotateVect({0.0f, 0.0f, 1.0f}); }
    // The point's place in the box's frame (x along the side, y up, z forward from the position).
    vantor::core::vector3df ToBoxFrame(const vantor::core::vector3df& point) const;

    uint32_t dirtyFlags = 0xffff;
    vantor::core::aabbox3df worldBounds;
    float boundingRadius = 0.0f;
    float frontLength = 0.0f;
    float rearLength = 0.0f;
    // On the +x side and on the other side.
    std::array<float, 2> halfWidth{};
    float height = 0.0f;
    float frontAxleDistance = 0.0f;
    float rearAxleDistance = 0.0f;
    std::array<float, 2> wheelSideOffset{};
    vantor::core::vector3df position;
    vantor::core::vector3df angles; // pitch, yaw, roll
    vantor::core::vector3df positionChange;
    // The 3 x 3 part turns a vector (row vector times matrix): rows are the side, up and forward axes.
    vantor::core::matrix4 rotation;
    std::array<vantor::core::vector3df, 4> groundCorners{};
    std::array<vantor::core::vector3df, 4> previousGroundCorners{};
    std::array<vantor::core::vector3df, 4> wheelPoints{};
    // Filled by the world's probes: the surface type under each wheel and the ground's normal there.
    std::array<int32_t, 4> wheelSurface{};
    std::array<vantor::core::vector3df, 4> wheelNormal{};
};

// The rotation of the car's angles (pitch x, yaw y, roll z) as rows of the 3 x 3 part (a vector turns as
// row vector times matrix): yaw about the up axis, then pitch; roll about the forward axis first.
vantor::core::matrix4 CarRotation(const vantor::core::vector3df& angles);
