#pragma once

#include "Objects/CHandleTable.h"
#include "Physics/CPhysicsWorld.h"

#include "vantor/core/vector3d.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CCarBox;
class CCarPhysicsComponent;

// A level triangle gathered around a car, in the car's frame (y up).
struct SCarTriangle {
    std::array<vantor::core::vector3df, 3> corners{};
    vantor::core::vector3df normal; // unit, from the corners' winding
    float planeDistance = 0.0f;     // normal . any corner
    int32_t surface = 0;            // ground surface type 0..12, never 11
};

// Where the box's sides met a gathered triangle deepest.
struct SCarBoxContact {
    // Moves the box out, horizontally; its length is the depth.
    vantor::core::vector3df push;
    vantor::core::vector3df point;
    // The push's direction.
    vantor::core::vector3df normal;
};

// The one collision world of every car (the car frame, y up): the cars registered so far, and the level
// triangles gathered around the car that steps now (each car gathers and uses them within its own step). It
// probes the ground under a car's wheels and finds where the car's box runs into walls. Made on first use; it
// lives until the program ends (Destroy lets tests start afresh).
class CCarCollisionWorld {
public:
    // Heights are never probed below the lower bound.
    static constexpr float kLowerBound = -100000.0f;
    static constexpr float kUpperBound = 100000.0f;
    static constexpr int kTriangleSlots = 500;
    static constexpr int kShootThroughSlots = 50;
    // How far below a wheel its probe looks, and at a car's first update.
    static constexpr float kProbeDrop = 10000.0f;
    static constexpr float kDeepProbeDrop = 100000.0f;

    static CCarCollisionWorld& Get();
    static void Destroy();
    virtual ~CCarCollisionWorld();

    // At a car's initialisation; a car already listed stays listed once. The list names the cars' objects by
    // handle: a car whose object is destroyed or goes back to its pool leaves it at once.
    void RegisterCar(const CCarPhysicsComponent& car);
    bool IsCarRegistered(const CCarPhysicsComponent& car) const;
    // The level's post-load step starts a new list.
    void ClearCars();
    // ClearCars on the world when it has been made (a level without cars makes none).
    static void ClearCarsOfLevel();
    // The listed cars whose objects still live; stale entries are dropped.
    std::vector<CCarPhysicsComponent*> GetCars();

    // Replaces the gathered triangles by the level's around the box's world bounds, reaching probeDrop below
    // them (not below the lower bound) and sweep further on every side (where the box may move in a step): the
    // ordinary triangles into 500 slots and the shoot-through ones into 50, with y and z exchanged. Triangles
    // beyond the slots are dropped, logged the first time for a car (overflowLogged is that car's). Gives the
    // number the level found.
    int GatherTriangles(const CCarBox& box, float probeDrop, float sweep, bool& overflowLogged);
    // Updates the box, lowers each wheel point by the probe's drop (the deep one at a car's first update) and
    // raises it to the highest gathered ground below half the box's height above it, with that ground's surface
    // type and normal; a wheel over no ground stays lowered with surface 11 and no normal.
    void DropWheelProbes(CCarBox& box, bool deep) const;
    // A swept segment against the world: the cars' sweeps never stop on it.
    bool SegmentTest(const vantor::core::vector3df& from, const vantor::core::vector3df& to) const;
    // Tests the two horizontal diagonals of the box at half its height against the gathered triangles and
    // gives the longest push that gets the box out; false when none.
    bool FindBoxContact(const CCarBox& box, SCarBoxContact& contact) const;

    std::span<const SCarTriangle> GetTriangles() const { return {m_triangles.data(), m_triangleCount}; }
    std::span<const SCarTriangle> GetShootThroughTriangles() const {
        return {m_shootThrough.data(), m_shootThroughCount};
    }

private:
    CCarCollisionWorld() = default;

    static std::unique_ptr<CCarCollisionWorld> s_instance;

    std::array<SCarTriangle, kTriangleSlots> m_triangles{};
    std::size_t m_triangleCount = 0;
    std::array<SCarTriangle, kShootThroughSlots> m_shootThrough{};
    std::size_t m_shootThroughCount = 0;
    std::vector<ObjectHandle> m_cars;
    STrianglesInBox m_found;
};

// The ground surface type of a level triangle's surface type: itself for 0..12 but 11 (which means "in the
// air"), else 0.
int32_t CarSurfaceOfMaterial(int32_t material);
