// Decals: impacts cut footprints out of the collision triangles around them (corners, the 30-vertex cap, the
// atlas), refuse overlapping marks, recycle a full pool, expire, follow moving objects and lift off the surface
// by the player's distance.
#include "Objects/CDecalManager.h"
#include "Objects/cdecal.h"

#include "Level/CCollisionObject.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/Records/CComponentCollision.h"

#include "ComponentWorldFixture.h"
#include "tests/src/Render/SceneFrameTestScene.h"

#include "GameThread/GameThreadState.h"
#include "tools/bdae/DefaultEffectsDatabase.h"
#include "tools/objects/CollisionMeshWriter.h"
#include "tools/render/EffectTextures.h"


#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::triangle3df;
using vantor::core::vector3df;

constexpr vector3df kUp(0.0f, 0.0f, 1.0f);

class DecalTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        WriteData(CDecalManager::kEffectFile, tools::WriteDiffuseVCEffects());
        for (const auto& [name, text] : tools::DefaultEffectSources()) {
            WriteData(name, text);
        }
        WriteData(CDecalManager::kTextureFile, tools::WriteDecalAtlasTexture());
        manager = Ptr<CVeskSceneManager>(new CVeskSceneManager(driver.get(), nullptr, new CVeskSceneGraphCuller));
        manager->getRootSceneNode()->addChild(camera);
        manager->setActiveCamera(camera);
        SetSceneManager(manager.get());
        decals.Init();
        CGameObject& player = MakeObject();
        player.SetPosition({0.0f, 0.0f, 10.0f});
        MakePlayer(player);
    }
    void TearDown() override {
        decals.Clear();
        SetSceneManager(nullptr);
        manager->setActiveCamera(nullptr);
        manager->getRootSceneNode()->removeAll();
        manager = nullptr;
        ComponentWorldTest::TearDown();
    }

    // An object at the position whose collision mesh is the triangles (in the file's winding).
    CGameObject& MakeMesh(const std::vector<triangle3df>& triangles, bool isStatic = true,
                          const vector3df& position = {}) {
        const std::string name = "props/mesh" + std::to_string(++meshes);
        SColTriGroup group;
        group.triangles = triangles;
        group.surfaceTypes.assign(triangles.size(), 3);
        WriteData(name + ".col", WriteCollisionMesh({group}));
        CComponentCollision& record = Keep(CComponentCollision{});
        record.modelFile = (name + ".bdae").c_str();
        record.isStatic = isStatic;
        CGameObject& object = MakeObject();
        object.SetPosition(position);
        AddComponent<CCollisionComponent>(object, COMPONENT_COLLISION, &record);
        object.Init(nullptr);
        object.LoadSceneNode();
        return object;
    }
    // A square of half size at height z facing down in the file's winding: the side shots from above hit.
    static std::vector<triangle3df> Floor(float half, float z = 0.0f) {
        const vector3df a(-half, -half, z);
        const vector3df b(half, -half, z);
        const vector3df c(half, half, z);
        const vector3df d(-half, half, z);
        return {{a, c, b}, {a, d, c}};
    }
    // A grid of cells of the given size over the square of half size at height 0, facing down.
    static std::vector<triangle3df> FineFloor(float half, float cell) {
        std::vector<triangle3df> triangles;
        for (float x = -half; x < half - 1e-4f; x += cell) {
            for (float y = -half; y < half - 1e-4f; y += cell) {
                const vector3df a(x, y, 0.0f);
                const vector3df b(x + cell, y, 0.0f);
                const vector3df c(x + cell, y + cell, 0.0f);
                const vector3df d(x, y + cell, 0.0f);
                triangles.push_back({a, c, b});
                triangles.push_back({a, d, c});
            }
        }
        return triangles;
    }
    const cdecal& Decal(int32_t index) const { return *decals.GetDecals()[static_cast<size_t>(index)]; }

    vesk::test::ScopedFrameEngine engine;
    Ptr<vesk::test::FrameTestDriver> driver{new vesk::test::FrameTestDriver};
    Ptr<CVeskSceneManager> manager;
    Ptr<vantor::scene::CCameraSceneNode> camera{new vantor::scene::CCameraSceneNode(1, {}, {0, 0, 1})};
    CDecalManager decals;
    int meshes = 0;
};

TEST_F(DecalTest, RefusalsMakeNoDecal) {
    MakeMesh(Floor(5.0f));
    decals.Setup(0, false);
    EXPECT_FALSE(decals.IsEnabled());
    EXPECT_EQ(decals.AddDecal({0, 0, 0}, kUp, 1, 1.0f), -1) << "Max Decals 0";

    decals.Setup(4, true);
    ASSERT_EQ(decals.GetDecals().size(), 4u);
    struct SCase {
        const char* what;
        vector3df position;
        vector3df normal;
        int32_t kind;
        float size;
    };
    const SCase cases[] = {
        {"negative kind", {0, 0, 0}, kUp, -1, 1.0f},
        {"no size", {0, 0, 0}, kUp, 1, 0.0f},
        {"nothing near", {0, 0, 3}, kUp, 1, 1.0f},
        {"every triangle faces along the normal", {0, 0, 0}, -kUp, 1, 1.0f},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(decals.AddDecal(c.position, c.normal, c.kind, c.size), -1) << c.what;
    }
    EXPECT_EQ(decals.GetActiveCount(), 0);

    SetSceneManager(nullptr);
    EXPECT_EQ(decals.AddDecal({0, 0, 0}, kUp, 1, 1.0f), -1) << "no camera";
    SetSceneManager(manager.get());
    EXPECT_EQ(decals.AddDecal({0, 0, 0}, kUp, 1, 1.0f), 0);
}

TEST_F(DecalTest, AFloorImpactCutsTheFootprintWithItsAtlasCell) {
    MakeMesh(Floor(5.0f));
    decals.Setup(4, true);
    ASSERT_EQ(decals.AddDecal({1.0f, 2.0f, 0.0f}, kUp, 3, 2.0f), 0);
    const cdecal& decal = Decal(0);
    EXPECT_TRUE(decal.IsActive());
    EXPECT_TRUE(decal.isVisible());
    EXPECT_EQ(decals.GetActiveCount(), 1);
    EXPECT_EQ(decal.GetLifetime(), 40000);
    EXPECT_FLOAT_EQ(decal.GetFootprintSide(), 0.8f);
    // The footprint lies wholly on one triangle or across the diagonal of the two: one or two pieces.
    ASSERT_GE(decal.GetVertexCount(), 3u);
    EXPECT_EQ(decal.GetVertexCount() % 3, 0u);
    EXPECT_EQ(decal.GetIndexCount(), decal.GetVertexCount());
    for (uint32_t v = 0; v < decal.GetVertexCount(); ++v) {
        const vector3df p = decal.GetVertexPosition(v);
        EXPECT_NEAR(p.Z, 0.0f, 1e-5f);
        // Within the footprint's circumcircle (side 0.8: radius 0.8 / sqrt 3).
        EXPECT_LE(p.getDistanceFrom({1.0f, 2.0f, 0.0f}), 0.8f / std::sqrt(3.0f) + 1e-4f);
        float u = 0.0f;
        float t = 0.0f;
        decal.GetVertexTexCoords(v, u, t);
        EXPECT_GE(u, 0.75f - 1e-5f);
        EXPECT_LE(u, 1.0f + 1e-5f);
        EXPECT_GE(t, 0.0f - 1e-5f);
        EXPECT_LE(t, 0.25f + 1e-5f);
        EXPECT_EQ(decal.GetVertexNormal(v), kUp);
    }
    // The pieces face up, against the floor's downward normal.
    const vector3df face = (decal.GetVertexPosition(1) - decal.GetVertexPosition(0))
                               .crossProduct(decal.GetVertexPosition(2) - decal.GetVertexPosition(0));
    EXPECT_GT(face.Z, 0.0f);
    // The whole footprint survives: its area is that of the equilateral triangle of side 0.8.
    float area = 0.0f;
    for (uint32_t v = 0; v + 2 < decal.GetVertexCount(); v += 3) {
        area += 0.5f * (decal.GetVertexPosition(v + 1) - decal.GetVertexPosition(v))
                           .crossProduct(decal.GetVertexPosition(v + 2) - decal.GetVertexPosition(v))
                           .getLength();
    }
    EXPECT_NEAR(area, std::sqrt(3.0f) / 4.0f * 0.64f, 1e-4f);
}

TEST_F(DecalTest, AtlasCellsAndLiftsFollowTheirTables) {
    struct SCell {
        int32_t kind;
        float u;
        float v;
    };
    // Kind 16 would be a fifth row below the atlas: it takes the fallback like every kind past 15.
    for (const SCell& c : {SCell{0, 0.125f, 0.17f}, SCell{3, 0.875f, 0.17f}, SCell{5, 0.375f, 0.42f},
                           SCell{15, 0.875f, 0.92f}, SCell{16, 0.5f, 0.68f}, SCell{40, 0.5f, 0.68f}}) {
        float u = 0.0f;
        float v = 0.0f;
        cdecal::AtlasCentre(c.kind, u, v);
        EXPECT_FLOAT_EQ(u, c.u) << c.kind;
        EXPECT_FLOAT_EQ(v, c.v) << c.kind;
    }
    for (const auto& [distance, lift] : {std::pair{4.0f, 0.01f}, {10.0f, 0.02f}, {50.0f, 0.1f}, {400.0f, 0.1f}}) {
        EXPECT_FLOAT_EQ(cdecal::LiftForDistance(distance), lift) << distance;
    }
}

TEST_F(DecalTest, UpdateLiftsThePiecesByThePlayersDistanceAndExpiresThem) {
    MakeMesh(Floor(5.0f));
    decals.Setup(2, true);
    ASSERT_EQ(decals.AddDecal({0.0f, 0.0f, 0.0f}, kUp, 1, 1.0f), 0);
    const cdecal& decal = Decal(0);
    decals.Update(16);
    // The player stands 10 units above: 0.02 off the floor, normals up.
    for (uint32_t v = 0; v < decal.GetVertexCount(); ++v) {
        EXPECT_NEAR(decal.GetVertexPosition(v).Z, 0.02f, 1e-5f);
        EXPECT_NEAR(decal.GetVertexNormal(v).Z, 1.0f, 1e-5f);
    }
    EXPECT_NEAR(decal.GetLastViewerDistance(), 10.0f, 1e-3f);
    // Two units closer is within the rebuild threshold; fifty units away is not.
    level.GetPlayer()->SetPosition({0.0f, 0.0f, 8.0f});
    decals.Update(16);
    EXPECT_NEAR(decal.GetVertexPosition(0).Z, 0.02f, 1e-5f);
    level.GetPlayer()->SetPosition({0.0f, 0.0f, 50.0f});
    decals.Update(16);
    EXPECT_NEAR(decal.GetVertexPosition(0).Z, 0.1f, 1e-5f);

    decals.Update(40000 - 48);
    EXPECT_TRUE(decal.IsActive()) << "lifetime 0 is not yet below zero";
    decals.Update(1);
    EXPECT_FALSE(decal.IsActive());
    EXPECT_FALSE(decal.isVisible());
    EXPECT_EQ(decals.GetActiveCount(), 0);
}

TEST_F(DecalTest, OverlappingImpactsAreRefusedAndAFullPoolRecyclesOneNode) {
    MakeMesh(Floor(10.0f));
    decals.Setup(2, true);
    // Size 1: r = 0.2 tan 30°; two marks closer than r·√2 overlap.
    const float r = 0.2f * std::tan(3.14159265f / 6.0f);
    ASSERT_EQ(decals.AddDecal({0.0f, 0.0f, 0.0f}, kUp, 1, 1.0f), 0);
    EXPECT_EQ(decals.AddDecal({r * 1.4f, 0.0f, 0.0f}, kUp, 1, 1.0f), -1);
    ASSERT_EQ(decals.AddDecal({r * 1.42f, 0.0f, 0.0f}, kUp, 1, 1.0f), 1);
    EXPECT_EQ(decals.AddDecal({5.0f, 0.0f, 0.0f}, kUp, 1, 1.0f), -1) << "full, no update yet: no candidate";

    decals.Update(16);
    EXPECT_EQ(decals.GetRecycleIndex(), 0) << "a tie keeps the earlier node";
    // Two impacts before the next update both take the candidate: only the second remains.
    EXPECT_EQ(decals.AddDecal({5.0f, 0.0f, 0.0f}, kUp, 2, 1.0f), 0);
    EXPECT_EQ(decals.AddDecal({-5.0f, 0.0f, 0.0f}, kUp, 3, 1.0f), 0);
    EXPECT_EQ(decals.GetActiveCount(), 2);
    EXPECT_EQ(Decal(0).GetDecalPosition(), vector3df(-5.0f, 0.0f, 0.0f));
    EXPECT_EQ(Decal(0).GetKind(), 3);
    EXPECT_NEAR(Decal(0).GetVertexPosition(0).X, -5.0f, 0.5f) << "the old pieces were cleared";

    decals.Update(16);
    EXPECT_EQ(decals.GetRecycleIndex(), 1) << "the node with the least lifetime left";
}

TEST_F(DecalTest, ACornerGetsPiecesOnEveryFacingSurfaceAndASurfaceIsCutAt30Vertices) {
    // A floor at z = 0 and a wall at x = 0 facing -x in the file's winding (the room lies at x < 0).
    std::vector<triangle3df> corner = Floor(5.0f);
    const vector3df a(0.0f, -5.0f, 0.0f);
    const vector3df b(0.0f, 5.0f, 0.0f);
    const vector3df c(0.0f, 5.0f, 5.0f);
    const vector3df d(0.0f, -5.0f, 5.0f);
    corner.push_back({a, b, c});
    corner.push_back({a, c, d});
    MakeMesh(corner);
    decals.Setup(2, true);
    const vector3df normal = vector3df(-1.0f, 0.0f, 1.0f).normalize();
    ASSERT_EQ(decals.AddDecal({-0.05f, 0.0f, 0.05f}, normal, 1, 1.0f), 0);
    const cdecal& decal = Decal(0);
    bool onFloor = false;
    bool onWall = false;
    for (uint32_t v = 0; v < decal.GetVertexCount(); ++v) {
        const vector3df p = decal.GetVertexPosition(v);
        EXPECT_TRUE(std::fabs(p.Z) < 1e-5f || std::fabs(p.X) < 1e-5f) << p.X << " " << p.Z;
        onFloor = onFloor || (std::fabs(p.Z) < 1e-5f && p.X < -0.01f);
        onWall = onWall || (std::fabs(p.X) < 1e-5f && p.Z > 0.01f);
    }
    EXPECT_TRUE(onFloor);
    EXPECT_TRUE(onWall);

    // A floor of 0.1 cells gives far more than ten usable pieces under a footprint of side 0.8.
    MakeMesh(FineFloor(2.0f, 0.1f), true, {20.0f, 0.0f, 0.0f});
    ASSERT_EQ(decals.AddDecal({20.0f, 0.0f, 0.0f}, kUp, 1, 2.0f), 1);
    EXPECT_EQ(Decal(1).GetVertexCount(), 30u);
    EXPECT_EQ(Decal(1).GetIndexCount(), 30u);
}

TEST_F(DecalTest, ADecalFollowsTheMovableObjectItLiesOnAndOutlivesIt) {
    // A static floor and, on it, a movable plate: the mark follows the plate.
    MakeMesh(Floor(10.0f));
    CGameObject& plate = MakeMesh(Floor(1.0f, 0.0f), false, {0.0f, 0.0f, 0.0f});
    decals.Setup(2, true);
    ASSERT_EQ(decals.AddDecal({0.2f, 0.1f, 0.0f}, kUp, 1, 1.0f), 0);
    const cdecal& decal = Decal(0);
    EXPECT_EQ(decal.GetAttachment().object.Get(), &plate);
    decals.Update(16);
    const vector3df before = decal.GetVertexPosition(0);

    auto* collision = static_cast<CCollisionComponent*>(plate.GetComponent(COMPONENT_COLLISION));
    plate.SetPosition({0.005f, 0.0f, 0.0f});
    collision->Update(16);
    decals.Update(16);
    EXPECT_EQ(decal.GetDecalPosition(), vector3df(0.2f, 0.1f, 0.0f)) << "moves of 0.01 or less are not followed";

    plate.SetPosition({3.0f, 0.0f, 1.0f});
    collision->Update(16);
    decals.Update(16);
    EXPECT_NEAR(decal.GetDecalPosition().X, 3.2f, 1e-4f);
    EXPECT_NEAR(decal.GetDecalPosition().Z, 1.0f, 1e-4f);
    const vector3df after = decal.GetVertexPosition(0);
    EXPECT_NEAR(after.X - before.X, 3.0f, 1e-3f);
    EXPECT_NEAR(after.Z - before.Z, 1.0f, 1e-3f);

    // The plate goes: the mark stays where it was last seen.
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        if (it->get() == &plate) {
            objects.erase(it);
            break;
        }
    }
    EXPECT_EQ(decal.GetAttachment().object.Get(), nullptr);
    level.GetPlayer()->SetPosition({0.0f, 0.0f, 60.0f});
    decals.Update(16);
    EXPECT_TRUE(decal.IsActive());
    EXPECT_NEAR(decal.GetDecalPosition().X, 3.2f, 1e-4f);
    EXPECT_NEAR(decal.GetVertexPosition(0).X, after.X, 1e-3f);
}

TEST_F(DecalTest, PoolNodesLiveUnderTheGlobalRootAndDrawTheirPieces) {
    MakeMesh(Floor(5.0f));
    decals.Setup(3, true);
    for (const Ptr<cdecal>& node : decals.GetDecals()) {
        EXPECT_EQ(node->getParent(), manager->GetGlobalRoot());
        EXPECT_FALSE(node->isVisible());
        EXPECT_EQ(node->clone(), nullptr);
        EXPECT_EQ(node->getMaterialCount(), 1u);
    }
    // One material for the pool.
    ASSERT_NE(decals.GetMaterial(), nullptr);
    EXPECT_EQ(decals.GetDecals()[1]->getMaterial(0), decals.GetMaterial());
    // A second set-up (the next level) makes a new pool; the old nodes are only let go.
    const Ptr<cdecal> old = decals.GetDecals()[0];
    decals.Setup(2, true);
    EXPECT_EQ(decals.GetDecals().size(), 2u);
    EXPECT_NE(decals.GetDecals()[0], old);
    EXPECT_EQ(decals.GetActiveCount(), 0);
}

} // namespace
