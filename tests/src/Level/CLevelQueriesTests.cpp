// The level's player getters in and out of a multiplayer session, object lookups, rays with ignore lists
// on the real physics world, and the picks over targetable objects.
#include "Level/CLevel.h"

#include "Level/CZone.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Player/CTargetableComponent.h"
#include "Player/RegisterPlayerComponents.h"
#include "Player/THitRecord.h"

#include "tests/src/Objects/ComponentWorldFixture.h"
#include "tools/objects/CollisionMeshWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

class Session : public GameMpManager {
public:
    explicit Session(int32_t myIndex) {
        m_transport = std::make_unique<Comms>(true);
        m_myPlayerId = myIndex;
    }
};

// A behaviour of a type id and nothing else.
class Mark : public IComponent {
public:
    Mark(CGameObject* owner, int32_t typeId) : IComponent(owner), m_typeId(typeId) {}
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return m_typeId; }

private:
    int32_t m_typeId;
};

class StackHost : public ILevelHost {
public:
    void LoadLevelSprites() override {}
    void ApplyDeviceMotionSetting() override {}
    void UnloadTutorialSprites() override {}
    void UnloadLevelResources() override {}
    bool IsTopStateOfKind(int32_t kind) const override { return kind == topKind; }
    void PushMissionCompleteState() override {}
    void PushMissionFailedState() override {}
    bool SaveLevelCheckpoint() override { return false; }
    int32_t topKind = 0;
};

class CLevelQueriesTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        RegisterPlayerComponents();
    }
    void TearDown() override {
        SetLevelHost(nullptr);
        // The zones' objects leave the physics world while it exists.
        level.GetZoneManager()->Clear();
        ComponentWorldTest::TearDown();
    }

    // A new zone of the level with the active count; the level owns it.
    CZone& AddZone(int32_t activeCount) {
        auto* zone = new CZone;
        for (int32_t i = 0; i < activeCount; ++i) {
            zone->AddActiveRef();
        }
        level.GetZoneManager()->AddZone(zone);
        return *zone;
    }
    // Hands an object made by MakeObject over to the zone, which owns it from then on.
    static void Place(std::vector<std::unique_ptr<CGameObject>>& owned, CGameObject& object, CZone& zone) {
        for (std::unique_ptr<CGameObject>& entry : owned) {
            if (entry.get() == &object) {
                entry.release();
            }
        }
        object.SetZone(&zone);
        zone.ApplyPendingObjects();
    }
    // A floor crate (half size 1, its floor at the object's height) with a collision mesh in the world.
    CGameObject& MakeFloor(const vector3df& position) {
        WriteData("props/floor.col", WriteCollisionMesh({MakeFloorGroup("", 1.0f, 0.0f, 3)}));
        CComponentCollision& record = Keep(CComponentCollision{});
        record.modelFile = "props/floor.bdae";
        record.isStatic = true;
        CGameObject& object = MakeObject();
        object.SetPosition(position);
        AddComponent(object, COMPONENT_COLLISION, &record);
        object.Init(nullptr);
        object.LoadSceneNode();
        return object;
    }
    // An upright target (a capsule of radius 0.5 from height 0 to 2) at the position in the zone.
    CGameObject& MakeTarget(CZone& zone, const vector3df& position, uint8_t group = 0, bool aimFlag = true) {
        CGameObject& object = MakeObject();
        object.SetPosition(position);
        object.SetTargetClass(group);
        CComponentTargetable data;
        data.activeAtStart = true;
        data.aimAssistTarget = aimFlag;
        CContainerCapsule__ capsule;
        capsule.height = 2.0f;
        capsule.radius = 0.5f;
        capsule.offset = {0, 0, 1};
        capsule.damageFactor = 1.0f;
        data.capsules = {capsule};
        auto* targetable = AddComponent<CTargetableComponent>(object, COMPONENT_TARGETABLE, &Keep(data));
        object.Init(nullptr);
        object.SetActive(true);
        targetable->UpdateBodies();
        Place(objects, object, zone);
        return object;
    }
};

TEST_F(CLevelQueriesTest, PlayerGettersFollowTheSession) {
    CGameObject& player = MakeObject();
    player.AddComponent(new Mark(&player, 52));
    MakePlayer(player);
    // Outside a session: the level's player whatever the index.
    EXPECT_EQ(level.GetPlayer(), &player);
    EXPECT_EQ(level.GetPlayerCount(), 1);
    EXPECT_EQ(level.GetPlayerByIndex(5), &player);
    EXPECT_NE(level.GetPlayerMechComponent(), nullptr);
    EXPECT_EQ(level.GetPlayerJeepComponent(), nullptr);

    CGameObject remote(1);
    CGameObject mine(1);
    mine.AddComponent(new Mark(&mine, 47));
    struct Case {
        int32_t myIndex;
        CGameObject* player;
    };
    for (const Case c : {Case{-1, nullptr}, Case{0, &remote}, Case{1, &mine}, Case{2, nullptr}}) {
        Session session(c.myIndex);
        session.GetPlayer(0).gameObject = &remote;
        session.GetPlayer(1).gameObject = &mine;
        EXPECT_EQ(level.GetPlayer(), c.player) << c.myIndex;
        EXPECT_EQ(level.GetPlayerCount(), 2);
        EXPECT_EQ(level.GetPlayerByIndex(1), &mine);
        EXPECT_EQ(level.GetPlayerJeepComponent() != nullptr, c.player == &mine) << c.myIndex;
        EXPECT_EQ(level.GetPlayerComponent(), nullptr) << c.myIndex;
        EXPECT_EQ(level.GetPlayerMechComponent(), nullptr) << c.myIndex;
    }
}

TEST_F(CLevelQueriesTest, TheTeardownSwitchesThePlayersRidesOff) {
    CGameObject& player = MakeObject();
    auto* bike = new Mark(&player, 46);
    auto* sentinel = new Mark(&player, 56);
    player.AddComponent(bike);
    player.AddComponent(sentinel);
    MakePlayer(player);
    level.DeactivatePlayerRideComponents();
    EXPECT_FALSE(bike->IsEnabled());
    EXPECT_FALSE(sentinel->IsEnabled());
}

TEST_F(CLevelQueriesTest, ObjectsAreFoundInZoneOrderAndInActiveZonesOnly) {
    CZone& inactive = AddZone(0);
    CZone& active = AddZone(1);
    CGameObject& sleeping = MakeObject();
    sleeping.SetId(10);
    Place(objects, sleeping, inactive);
    CGameObject& awake = MakeObject();
    awake.SetId(10);
    Place(objects, awake, active);
    CGameObject& only = MakeObject();
    only.SetId(11);
    Place(objects, only, inactive);
    EXPECT_EQ(level.FindObject(10), &sleeping);
    EXPECT_EQ(level.FindObjectInActiveZones(10), &awake);
    EXPECT_EQ(level.FindObject(11), &only);
    EXPECT_EQ(level.FindObjectInActiveZones(11), nullptr);
    EXPECT_EQ(level.FindObject(12), nullptr);
}

TEST_F(CLevelQueriesTest, ARayPassesIgnoredObjectsWhichCollideAsBeforeAfterwards) {
    CGameObject& low = MakeFloor({0, 0, 0});
    CGameObject& high = MakeFloor({0, 0, 5});
    vector3df point;
    vector3df normal;
    const vector3df start(0.2f, 0.2f, 20.0f);
    const vector3df down(0, 0, -40.0f);
    ASSERT_TRUE(level.RayCast(start, down, point, normal, 1, 0xFFFF));
    EXPECT_NEAR(point.Z, 5.0f, 1e-4f);
    struct Case {
        std::vector<CGameObject*> ignore;
        float height;
    };
    for (const Case& c :
         {Case{{&high, nullptr}, 0.0f}, Case{{&high, &high, nullptr}, 0.0f}, Case{{&low, nullptr}, 5.0f}}) {
        EXPECT_TRUE(level.RayCast(start, down, point, normal, 1, 0xFFFF, c.ignore.data()));
        EXPECT_NEAR(point.Z, c.height, 1e-4f);
        THitRecord hit;
        EXPECT_TRUE(level.RayCastSegment(start, down, hit, 1, 0xFFFF, c.ignore.data()));
        EXPECT_EQ(hit.object, c.height == 0.0f ? &low : &high);
        EXPECT_TRUE(level.SphereSweepWithIgnore(0.1f, start, start + down, point, normal, 1, 0xFFFF, c.ignore.data()));
        EXPECT_NEAR(point.Z, c.height, 0.11f);
        // Afterwards the ignored objects collide as before.
        EXPECT_TRUE(level.RayCast(start, down, point, normal, 1, 0xFFFF));
        EXPECT_NEAR(point.Z, 5.0f, 1e-4f);
    }
    // Both ignored: nothing is hit.
    CGameObject* both[] = {&low, &high, nullptr};
    EXPECT_FALSE(level.RayCast(start, down, point, normal, 1, 0xFFFF, both));
}

TEST_F(CLevelQueriesTest, KindTwoPicksARemotePlayerBehindANearerActor) {
    CZone& zone = AddZone(1);
    CGameObject& actor = MakeTarget(zone, {0, 5, 0});
    CGameObject& remote = MakeTarget(zone, {0, 20, 0});
    remote.AddComponent(new Mark(&remote, COMPONENT_REMOTE_PLAYER));
    ASSERT_TRUE(remote.IsRemotePlayer());
    const CLevel::SPickRay ray{{0, 0, 1}, {0, 1, 0}};
    struct Case {
        int32_t kind;
        CGameObject* expected;
    };
    for (const Case c : {Case{CLevel::PICK_NEAREST, &actor}, Case{CLevel::PICK_REMOTE_PLAYERS_FIRST, &remote},
                         Case{CLevel::PICK_SMALLEST_ANGLE, &actor}, Case{7, nullptr}}) {
        THitRecord hit;
        EXPECT_EQ(level.PickObjectOnRay(hit, &ray, c.kind, nullptr, 0), c.expected != nullptr) << c.kind;
        EXPECT_EQ(hit.object, c.expected) << c.kind;
    }
    THitRecord hit;
    EXPECT_TRUE(level.PickObjectOnRay(hit, &ray, CLevel::PICK_NEAREST, &actor, 0));
    EXPECT_EQ(hit.object, &remote); // the excluded one is passed over
    EXPECT_FALSE(level.PickObjectOnRay(hit, nullptr, CLevel::PICK_NEAREST, nullptr, 0));
    EXPECT_EQ(hit.bodyIndex, -1);
    EXPECT_EQ(hit.zoneFactor, 1.0f);
}

TEST_F(CLevelQueriesTest, TheAngleKindPrefersTheHitClosestToTheRaysDirection) {
    CZone& zone = AddZone(1);
    // Both capsules are grazed by the ray along +y at x = 0.4: the far one lies closer to its direction.
    MakeTarget(zone, {0.8f, 5, 0});
    CGameObject& far = MakeTarget(zone, {0.5f, 30, 0});
    const CLevel::SPickRay ray{{0.4f, 0, 1}, {0, 1, 0}};
    THitRecord hit;
    EXPECT_TRUE(level.PickObjectOnRay(hit, &ray, CLevel::PICK_SMALLEST_ANGLE, nullptr, 0));
    EXPECT_EQ(hit.object, &far);
}

TEST_F(CLevelQueriesTest, GroupsAgainstThePickMasks) {
    CZone& zone = AddZone(1);
    struct Case {
        uint8_t group;
        uint32_t mask;
        bool onRay;      // PickObjectOnRay
        bool targetable; // PickTargetableObject
    };
    const Case cases[] = {
        {0, 0x0, true, false}, // group 0 ignores the mask on the ray, needs bit 0 for targets
        {0, 0x1, true, true},
        {3, 0x8, true, true},
        {3, 0x4, false, false},
        {31, 0x80000000u, true, true},
        {40, 0xFFFFFFFFu, false, false}, // no bit 40: never matches
    };
    for (const Case& c : cases) {
        CGameObject& target = MakeTarget(zone, {0, 5, 0}, c.group);
        const CLevel::SPickRay ray{{0, 0, 1}, {0, 1, 0}};
        THitRecord hit;
        EXPECT_EQ(level.PickObjectOnRay(hit, &ray, CLevel::PICK_NEAREST, nullptr, c.mask), c.onRay)
            << int(c.group) << " " << c.mask;
        const SCapsule segment{{0, 0, 1}, {0, 10, 1}, 0.0f};
        EXPECT_EQ(level.PickTargetableObject(hit, segment, nullptr, c.mask), c.targetable)
            << int(c.group) << " " << c.mask;
        target.SetActive(false);
        target.SetNodeVisible(false);
    }
}

TEST_F(CLevelQueriesTest, PicksSkipInactiveZonesAndUnflaggedTargets) {
    CZone& inactive = AddZone(0);
    MakeTarget(inactive, {0, 5, 0});
    CZone& active = AddZone(1);
    MakeTarget(active, {0, 8, 0}, 0, false);
    const CLevel::SPickRay ray{{0, 0, 1}, {0, 1, 0}};
    THitRecord hit;
    EXPECT_FALSE(level.PickObjectOnRay(hit, &ray, CLevel::PICK_NEAREST, nullptr, 0));
    // The target flag is not asked by the targetable pick.
    const SCapsule segment{{0, 0, 1}, {0, 10, 1}, 0.0f};
    EXPECT_TRUE(level.PickTargetableObject(hit, segment, nullptr, 0x1));
}

// The segment pick passes over the targets its segment cannot touch before their hit test: it still picks
// what testing every target in zone order picks (object, body, distance and point), for segments that
// graze a target's capsule just inside and just outside its reach, pass along it, end inside it, and for a
// segment that is a point.
TEST_F(CLevelQueriesTest, TheSegmentPickAnswersAsTestingEveryTargetInZoneOrder) {
    CZone& zone = AddZone(1);
    std::vector<CGameObject*> targets;
    for (int i = 0; i < 40; ++i) {
        targets.push_back(&MakeTarget(zone, {static_cast<float>(i % 8) * 3.0f, static_cast<float>(i / 8) * 4.0f, 0}));
    }
    // The hit test's reach from a target's axis: its radius 0.5 and the hit inflation 0.02.
    const float reach = 0.52f;
    std::vector<SCapsule> segments;
    for (const float radius : {0.0f, 0.3f, 1.0f}) {
        for (const float past : {-0.001f, 0.0f, 0.001f, 0.01f}) {
            const float side = reach + radius + past;
            segments.push_back({{-5.0f, side, 1.0f}, {30.0f, side, 1.0f}, radius});   // along a row, beside it
            segments.push_back({{side, -5.0f, 2.5f}, {side, 30.0f, 2.5f}, radius});   // along a column
            segments.push_back({{0, 0, 2.0f + side}, {21.0f, 16.0f, 2.0f + side}, radius}); // over the heads
            segments.push_back({{3.0f + side, 4.0f, 1.0f}, {3.0f + side, 4.0f, 1.0f}, radius}); // a point
        }
        segments.push_back({{-5.0f, -5.0f, 0.5f}, {6.0f, 8.0f, 1.5f}, radius});    // diagonal, ending inside
        segments.push_back({{6.0f, 4.0f, -3.0f}, {6.0f, 4.0f, 5.0f}, radius});     // down a target's axis
        segments.push_back({{12.0f, 30.0f, 1.0f}, {12.0f, -5.0f, 1.0f}, radius});  // through a column
    }
    int hits = 0;
    for (const SCapsule& segment : segments) {
        THitRecord expected;
        for (CGameObject* target : targets) {
            target->TargetableHitTest(segment, expected, 1);
        }
        THitRecord picked;
        const bool found = level.PickTargetableObject(picked, segment, nullptr, 0x1);
        const auto where = [&segment] {
            return std::to_string(segment.start.X) + "," + std::to_string(segment.start.Y) + "," +
                   std::to_string(segment.start.Z) + " r " + std::to_string(segment.radius);
        };
        ASSERT_EQ(found, expected.object != nullptr) << where();
        EXPECT_EQ(picked.object, expected.object) << where();
        EXPECT_EQ(picked.bodyIndex, expected.bodyIndex) << where();
        EXPECT_EQ(picked.distanceSq, expected.distanceSq) << where();
        EXPECT_EQ(picked.point, expected.point) << where();
        hits += found ? 1 : 0;
    }
    // The table holds hits and misses both.
    EXPECT_GT(hits, 10);
    EXPECT_LT(hits, static_cast<int>(segments.size()) - 10);
}

TEST_F(CLevelQueriesTest, GameplayIsOnTopInASessionOrUnderTheGamePlayState) {
    EXPECT_FALSE(level.IsGameplayOnTop()); // no host
    StackHost host;
    SetLevelHost(&host);
    host.topKind = 2;
    EXPECT_TRUE(level.IsGameplayOnTop());
    host.topKind = 5;
    EXPECT_FALSE(level.IsGameplayOnTop());
    Session session(0);
    EXPECT_TRUE(level.IsGameplayOnTop());
}

} // namespace
