// "FireCannon": a scripted cannon launches a pooled rocket from its "rocket" node at a waypoint, moved ahead
// along its path so that it arrives after the time the script gives.
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Physics/CCannonAIComponent.h"
#include "Physics/RegisterVehicleComponents.h"
#include "Script/CScriptManager.h"

#include "ProjectileTestWorld.h"

#include "bkf/DebugOutput.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using vantor::core::vector3df;

constexpr int32_t kCannonId = 70;
constexpr int32_t kTargetWaypoint = 71;

// A cannon at (0, 0, 0) whose rocket node sits at (0, 0, 2), and a waypoint 100 units ahead of that node:
// rockets of speed 100 units per second fly 1000 ms to it.
class CannonCommandTest : public tests::ProjectileWorldTest {
protected:
    void SetUp() override {
        ProjectileWorldTest::SetUp();
        RegisterVehicleComponents();
        scripts = CScriptManager::GetInstance();
        ASSERT_NE(scripts, nullptr);
        level.GetZoneManager()->AddZone(&zone);
        zone.AddActiveRef();
        zone.AddWaypoint(new CWayPointObject(kTargetWaypoint, {0.0f, 100.0f, 2.0f})); // the zone owns it
    }
    void TearDown() override {
        for (auto& object : objects) {
            if (object != nullptr) {
                object->SetZone(nullptr);
            }
        }
        ProjectileWorldTest::TearDown();
    }
    void BuildRockets() {
        level.DestroyPools();
        level.InitEffectPools();
        CObjectLibraryWriter writer;
        writer.AddTemplate(CCannonAIComponent::kRocketTemplateId).Add(Bullet(), true);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
    }
    CCannonAIComponent& MakeCannon(bool withRocketNode = true) {
        CGameObject& object = MakeObject(3);
        object.SetId(kCannonId);
        object.SetZone(&zone);
        if (withRocketNode) {
            const vantor::Ptr<vantor::scene::ISceneNode> node(new vantor::scene::CEmptySceneNode(0));
            node->setName(CCannonAIComponent::kRocketNodeName);
            node->setPosition({0.0f, 0.0f, 2.0f});
            object.GetSceneNode()->addChild(node);
        }
        auto* cannon = AddComponent<CCannonAIComponent>(object, CCannonAIComponent::kTypeId, nullptr);
        cannon->Init();
        level.PreUpdate();
        return *cannon;
    }
    void Run(const std::string& text) {
        ASSERT_EQ(scripts->LoadChunk(text.data(), text.size(), "test", true), 0) << text;
    }
    // The one rocket in flight, or null.
    CProjectileComponent* Rocket() const {
        const CGameObjectPool* pool = level.FindObjectPool(CCannonAIComponent::kRocketTemplateId);
        for (int32_t i = 0; pool != nullptr && i < pool->GetCapacity(); ++i) {
            CGameObject* object = pool->GetObject(i);
            if (object->IsTakenFromPool()) {
                return static_cast<CProjectileComponent*>(object->GetComponent(COMPONENT_PROJECTILE));
            }
        }
        return nullptr;
    }

    CScriptManager* scripts = nullptr;
    CZone& zone = *new CZone;
};

TEST_F(CannonCommandTest, RocketsLeaveTheRocketNodeAndAreMovedAheadToArriveInTime) {
    BuildRockets();
    CCannonAIComponent& cannon = MakeCannon();
    ASSERT_TRUE(cannon.GetRocketNode());
    // Arrival time -> how far along the 100 units the rocket starts: 1000 ms of natural flight minus the time.
    const struct {
        int32_t arrivalMs;
        float startY;
    } cases[] = {{400, 60.0f}, {999, 0.1f}, {0, 0.0f}, {-5, 0.0f}, {1000, 0.0f}, {3000, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arrivalMs);
        Run("FireCannon(" + std::to_string(kCannonId) + ", " + std::to_string(kTargetWaypoint) + ", " +
            std::to_string(c.arrivalMs) + ")");
        CProjectileComponent* rocket = Rocket();
        ASSERT_NE(rocket, nullptr);
        EXPECT_TRUE(rocket->IsActive());
        EXPECT_EQ(rocket->GetShooter(), cannon.GetOwner());
        EXPECT_EQ(rocket->GetStartPoint(), vector3df(0.0f, 0.0f, 2.0f));
        EXPECT_NEAR(rocket->GetPosition().Y, c.startY, 1e-3f);
        EXPECT_NEAR(rocket->GetPosition().Z, 2.0f, 1e-3f);
        rocket->GetOwner()->ReturnToPool();
    }
}

TEST_F(CannonCommandTest, MissingCannonWaypointRocketNodeOrRocketsFireNothing) {
    const std::string fire =
        "FireCannon(" + std::to_string(kCannonId) + ", " + std::to_string(kTargetWaypoint) + ", 100)";
    // No rocket template: the pool yields nothing.
    MakeCannon();
    Run(fire);
    EXPECT_EQ(Rocket(), nullptr);

    BuildRockets();
    Run("FireCannon(99, " + std::to_string(kTargetWaypoint) + ", 100)");
    Run("FireCannon(" + std::to_string(kCannonId) + ", 99, 100)");
    EXPECT_EQ(ObjectsInUse(CCannonAIComponent::kRocketTemplateId), 0);

    // A cannon whose model has no rocket node.
    objects.back()->SetZone(nullptr);
    CCannonAIComponent& bare = MakeCannon(false);
    EXPECT_FALSE(bare.GetRocketNode());
    Run(fire);
    EXPECT_EQ(ObjectsInUse(CCannonAIComponent::kRocketTemplateId), 0);
    // An object of the id without a cannon behaviour.
    objects.back()->SetZone(nullptr);
    CGameObject& plain = MakeObject(4);
    plain.SetId(kCannonId);
    plain.SetZone(&zone);
    level.PreUpdate();
    Run(fire);
    EXPECT_EQ(ObjectsInUse(CCannonAIComponent::kRocketTemplateId), 0);
}

// Rockets fired straight down at a floor: one whose natural flight is longer than the arrival time is moved
// ahead and meets the floor when that time has passed; a shorter one is not slowed and arrives early; no arrival
// time lets it fly its natural course. Rockets fly 0.1 units per ms.
TEST_F(CannonCommandTest, ARocketMeetsItsTargetWhenItsArrivalTimeHasPassed) {
    BuildRockets();
    CCannonAIComponent& cannon = MakeCannon();
    const struct {
        float depth; // below the rocket node
        int32_t arrivalMs;
        int32_t hitMs;
    } cases[] = {{300.0f, 2000, 2000}, {100.0f, 400, 400}, {100.0f, 2000, 1000}, {100.0f, 0, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " " << c.arrivalMs);
        CGameObject& floor = MakeWideFloor(2.0f - c.depth);
        cannon.Fire({0.0f, 0.0f, 2.0f - c.depth}, c.arrivalMs);
        CProjectileComponent* rocket = Rocket();
        ASSERT_NE(rocket, nullptr);
        constexpr int kFrameMs = 33;
        // The rocket's first update comes in the frame it is fired in and shows it where it starts.
        const int frames = Fly(*rocket, kFrameMs, 200) - 1;
        EXPECT_FALSE(rocket->IsActive());
        EXPECT_LE(std::abs(frames * kFrameMs - c.hitMs), kFrameMs) << frames;
        std::erase_if(objects, [&floor](const std::unique_ptr<CGameObject>& o) { return o.get() == &floor; });
    }
}

// A target on the rocket node gives no direction: nothing is fired, and the refusal is logged once.
TEST_F(CannonCommandTest, ATargetOnTheRocketNodeFiresNothing) {
    BuildRockets();
    CCannonAIComponent& cannon = MakeCannon();
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    cannon.Fire({0.0f, 0.0f, 2.0f}, 500);
    cannon.Fire({0.0f, 0.0f, 2.0f}, 0);
    const std::string log = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasEnabled);
    EXPECT_EQ(ObjectsInUse(CCannonAIComponent::kRocketTemplateId), 0);
    EXPECT_EQ(Rocket(), nullptr);
    size_t lines = 0;
    for (size_t at = log.find("[cannon]"); at != std::string::npos; at = log.find("[cannon]", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 2u) << log;
    // A point a hair away still fires.
    cannon.Fire({0.0f, 0.001f, 2.0f}, 0);
    ASSERT_NE(Rocket(), nullptr);
    EXPECT_FALSE(std::isnan(Rocket()->GetPosition().Y));
}

} // namespace
