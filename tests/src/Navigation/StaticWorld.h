#pragma once

// A static level for movement tests: a floor of a surface type and solid boxes, built into the physics
// world as one static collision object.
#include "Objects/CCollisionComponent.h"
#include "Objects/Records/CComponentCollision.h"

#include "tests/src/Objects/ComponentWorldFixture.h"
#include "tools/objects/CollisionMeshWriter.h"

#include <array>
#include <utility>
#include <vector>

namespace tests {

// The twelve triangles of a box, in both windings so that sweeps from any side meet them.
inline void AddBox(SColTriGroup& group, const vantor::core::vector3df& lo, const vantor::core::vector3df& hi,
                   int8_t surfaceType) {
    using vantor::core::vector3df;
    const vector3df c[8] = {{lo.X, lo.Y, lo.Z}, {hi.X, lo.Y, lo.Z}, {hi.X, hi.Y, lo.Z}, {lo.X, hi.Y, lo.Z},
                            {lo.X, lo.Y, hi.Z}, {hi.X, lo.Y, hi.Z}, {hi.X, hi.Y, hi.Z}, {lo.X, hi.Y, hi.Z}};
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& f : faces) {
        const std::array<vector3df, 4> q = {c[f[0]], c[f[1]], c[f[2]], c[f[3]]};
        for (const auto& t : {std::array{q[0], q[1], q[2]}, std::array{q[0], q[2], q[3]}}) {
            group.triangles.emplace_back(t[0], t[1], t[2]);
            group.triangles.emplace_back(t[2], t[1], t[0]);
        }
    }
    group.surfaceTypes.resize(group.triangles.size(), surfaceType);
}

// Adds a static level to a test world fixture: a floor from -half to +half at height 0 of the floor surface
// and solid boxes (surface 3), in one static collision object.
template <class Base> class StaticWorld : public Base {
protected:
    CGameObject& BuildWorld(float half, int8_t floorSurface,
                            const std::vector<std::pair<vantor::core::vector3df, vantor::core::vector3df>>& boxes) {
        std::vector<SColTriGroup> groups{MakeFloorGroup("floor", half, 0.0f, floorSurface)};
        for (const auto& [lo, hi] : boxes) {
            SColTriGroup group;
            group.name = "box";
            AddBox(group, lo, hi, 3);
            groups.push_back(group);
        }
        this->WriteData("props/world.col", WriteCollisionMesh(groups));
        CComponentCollision& record = this->Keep(CComponentCollision{});
        record.modelFile = "props/world.bdae";
        record.isStatic = true;
        CGameObject& world = this->MakeObject(2);
        this->template AddComponent<CCollisionComponent>(world, COMPONENT_COLLISION, &record);
        world.Init(nullptr);
        world.LoadSceneNode();
        return world;
    }
};

} // namespace tests
