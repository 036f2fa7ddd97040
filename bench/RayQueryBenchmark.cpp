// Rays per second through the physics world's closest ray against Bullet's own rayTest with the same filter and
// back-face flag, on one world holding a wavy floor of 20,000 triangles, once as a multimaterial mesh (as the
// level's meshes are held) and once as a plain tree mesh of the same triangles, at lengths 10, 100 and 1000. The
// world's ray should stay within 1.2 times Bullet's on the same shape; the long rays show what cutting a ray into
// segments gains when the first segment already hits.
#include "Physics/CPhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btMultimaterialTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexMaterialArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <memory>
#include <vector>

namespace rayquery {

constexpr int kGridSide = 100; // 100 x 100 cells of two triangles
constexpr uint16_t kGroup = 0x0001;
constexpr uint16_t kMask = 0x7EF7;
constexpr uint16_t kFloorGroup = 0x0002;

// The floor's triangles, its two shapes and the physics world holding one of them.
class Floor {
public:
    explicit Floor(bool multimaterial) {
        for (int y = 0; y < kGridSide; ++y) {
            for (int x = 0; x < kGridSide; ++x) {
                const auto fx = static_cast<btScalar>(x - kGridSide / 2);
                const auto fy = static_cast<btScalar>(y - kGridSide / 2);
                const auto h = [](btScalar a, btScalar b) { return btScalar(0.1) * btSin(a * 0.3f) * btCos(b * 0.2f); };
                AddQuad({fx, fy, h(fx, fy)}, {fx + 1, fy, h(fx + 1, fy)}, {fx + 1, fy + 1, h(fx + 1, fy + 1)},
                        {fx, fy + 1, h(fx, fy + 1)});
            }
        }
        const int triangles = static_cast<int>(m_indices.size() / 3);
        m_materialIndices.assign(static_cast<size_t>(triangles), 0);
        m_interface = std::make_unique<btTriangleIndexVertexMaterialArray>(
            triangles, m_indices.data(), 3 * static_cast<int>(sizeof(int)), static_cast<int>(m_vertices.size() / 4),
            m_vertices.data(), 4 * static_cast<int>(sizeof(btScalar)), 1, reinterpret_cast<unsigned char*>(m_materials),
            4 * static_cast<int>(sizeof(float)), m_materialIndices.data(), static_cast<int>(sizeof(int)));
        if (multimaterial) {
            m_shape = std::make_unique<btMultimaterialTriangleMeshShape>(m_interface.get(), true, true);
        } else {
            m_shape = std::make_unique<btBvhTriangleMeshShape>(m_interface.get(), true, true);
        }
        physics.CreateWorld();
        m_object.setCollisionShape(m_shape.get());
        physics.GetCollisionWorld()->addCollisionObject(&m_object, kFloorGroup, 0xF7D9);
        physics.OptimizeBroadphase();
    }
    ~Floor() { physics.GetCollisionWorld()->removeCollisionObject(&m_object); }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    CPhysicsWorld physics;

private:
    void AddQuad(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& d) {
        const int base = static_cast<int>(m_vertices.size() / 4);
        for (const btVector3* v : {&a, &b, &c, &d}) {
            m_vertices.insert(m_vertices.end(), {v->x(), v->y(), v->z(), btScalar(0)});
        }
        m_indices.insert(m_indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }

    std::vector<btScalar> m_vertices;
    std::vector<int> m_indices;
    std::vector<int> m_materialIndices;
    float m_materials[4] = {0.94f, 0.9f, 0.0f, 0.0f};
    std::unique_ptr<btTriangleIndexVertexMaterialArray> m_interface;
    std::unique_ptr<btBvhTriangleMeshShape> m_shape;
    btCollisionObject m_object;
};

// Ray i of a fan: from above the floor, down and across at the given length, ending just below the floor so
// that it hits near its end.
void Ray(int i, float length, btVector3& from, btVector3& to) {
    const float angle = static_cast<float>(i % 64) * 0.098f;
    const btVector3 direction = btVector3(std::cos(angle), std::sin(angle), -0.05f).normalized();
    to = btVector3(std::cos(angle * 3.0f) * 20.0f, std::sin(angle * 3.0f) * 20.0f, -0.2f);
    from = to - direction * length;
}

void BM_RayQuery_World(benchmark::State& state) {
    Floor floor(state.range(0) != 0);
    const auto length = static_cast<float>(state.range(1));
    int i = 0;
    int hits = 0;
    for (auto _ : state) {
        btVector3 from;
        btVector3 to;
        Ray(i++, length, from, to);
        vantor::core::vector3df point;
        vantor::core::vector3df normal;
        hits += floor.physics.RayTestClosest({from.x(), from.y(), from.z()}, {to.x(), to.y(), to.z()}, &point, &normal,
                                             nullptr, kGroup, kMask)
                    ? 1
                    : 0;
        benchmark::DoNotOptimize(point);
    }
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(i);
    state.SetItemsProcessed(state.iterations());
}

void BM_RayQuery_Bullet(benchmark::State& state) {
    Floor floor(state.range(0) != 0);
    btCollisionWorld& world = *floor.physics.GetCollisionWorld();
    const auto length = static_cast<float>(state.range(1));
    int i = 0;
    int hits = 0;
    for (auto _ : state) {
        btVector3 from;
        btVector3 to;
        Ray(i++, length, from, to);
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        callback.m_collisionFilterGroup = kGroup;
        callback.m_collisionFilterMask = kMask;
        callback.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
        world.rayTest(from, to, callback);
        hits += callback.hasHit() ? 1 : 0;
        benchmark::DoNotOptimize(callback.m_hitPointWorld);
    }
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(i);
    state.SetItemsProcessed(state.iterations());
}

// Shape (1: multimaterial, 0: plain tree mesh) and ray length.
void Lengths(benchmark::internal::Benchmark* benchmark) {
    for (int shape : {1, 0}) {
        for (int length : {10, 100, 1000}) {
            benchmark->Args({shape, length});
        }
    }
}

BENCHMARK(BM_RayQuery_World)->Apply(Lengths);
BENCHMARK(BM_RayQuery_Bullet)->Apply(Lengths);

} // namespace rayquery
