// Reads arbitrary bytes as a ".col" collision mesh. A file that does not parse must give no groups;
// one that does must give groups whose lists agree and whose shoot-through counts are right. Parsed
// meshes of finite, moderate coordinates are then built into the physics world and hit with rays,
// whatever surface types they carry.
#include "Data/CDataStream.h"
#include "FuzzProperty.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CollisionMeshFile.h"
#include "Physics/CPhysicsWorld.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// A collision component handed its groups directly.
class FuzzCollisionComponent : public CCollisionComponent {
public:
    FuzzCollisionComponent(CGameObject* owner, std::vector<SColTriGroup> groups) : CCollisionComponent(owner) {
        m_triangleGroups = std::move(groups);
    }
};

bool IsModerate(const vantor::core::vector3df& v) {
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z) && std::fabs(v.X) < 1e5f &&
           std::fabs(v.Y) < 1e5f && std::fabs(v.Z) < 1e5f;
}

bool IsBuildable(const std::vector<SColTriGroup>& groups) {
    size_t triangles = 0;
    for (const SColTriGroup& group : groups) {
        for (const auto& triangle : group.triangles) {
            if (!IsModerate(triangle.pointA) || !IsModerate(triangle.pointB) || !IsModerate(triangle.pointC)) {
                return false;
            }
        }
        triangles += group.triangles.size();
    }
    return triangles > 0 && triangles < 4096;
}

} // namespace

int FuzzCollisionMesh(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    std::vector<char> bytes(data, data + size);
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    std::vector<SColTriGroup> groups;
    const bool parsed = ReadCollisionMesh(stream, groups);
    RequireProperty(parsed || groups.empty(), "a damaged file gives no groups");
    for (const SColTriGroup& group : groups) {
        RequireProperty(group.triangles.size() == group.surfaceTypes.size(), "one surface type per triangle");
        int32_t shootThrough = 0;
        for (const int8_t surface : group.surfaceTypes) {
            shootThrough += CPhysicsWorld::IsShootThroughMaterial(surface) ? 1 : 0;
        }
        RequireProperty(shootThrough == group.shootThroughCount, "shoot-through triangles counted");
    }
    if (!IsBuildable(groups)) {
        return 0;
    }

    static CPhysicsWorld world;
    world.CreateWorld();
    {
        CGameObject object(1);
        auto* collision = new FuzzCollisionComponent(&object, groups);
        object.AddComponent(collision);
        world.CreateMeshCollisionObject(collision);
        std::vector<TRayHitPoint> hits;
        for (const SColTriGroup& group : groups) {
            const vantor::core::vector3df target =
                group.triangles.empty() ? vantor::core::vector3df() : group.triangles.front().pointA;
            vantor::core::vector3df point;
            vantor::core::vector3df normal;
            world.RayTest(target + vantor::core::vector3df(0.0f, 0.0f, 10.0f),
                          target - vantor::core::vector3df(0.0f, 0.0f, 10.0f), point, normal, 1, 0xFFFF);
            world.RayTestAll(target + vantor::core::vector3df(0.0f, 0.0f, 10.0f),
                             target - vantor::core::vector3df(0.0f, 0.0f, 10.0f), hits, 0xFFFF, 0xFFFF);
        }
    }
    world.DestroyWorld();
    return 0;
}
