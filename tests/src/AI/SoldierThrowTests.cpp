// The soldier's throw of a heavy object: the tentacle that grows from its hand to the object segment by segment,
// the lift once it has arrived, the turn to the target, the throw on the row's event and the clean-up whether the
// throw ends by itself or the object vanishes mid-way.
#include "AI/CAIController.h"
#include "AI/CNPCComponent.h"
#include "AI/CTentacleAIComponent.h"
#include "Objects/Records/CComponentAIController.h"
#include "Objects/Records/CComponentPhysicsObject.h"
#include "Objects/Records/CComponentTentacleAI.h"
#include "Physics/CPhysicsObjectComponent.h"

#include "tests/src/AI/SoldierTestWorld.h"

#include <gtest/gtest.h>

#include <memory>

using vantor::core::vector3df;

namespace tests {
namespace {

class SoldierThrowTest : public SoldierTest {
protected:
    void SetUp() override {
        SoldierTest::SetUp();
        StartDirector();
        player->SetActive(true);
        player->SetPosition({0.0f, 10.0f, 0.0f});
    }
    void TearDown() override {
        objects.clear();
        controller.reset();
        SoldierTest::TearDown();
    }

    static vantor::Ptr<vantor::scene::ISceneNode> Node(const char* name, const vector3df& position) {
        const vantor::Ptr<vantor::scene::ISceneNode> node(new vantor::scene::CEmptySceneNode(0));
        node->setName(name);
        node->setPosition(position);
        return node;
    }
    // Every segment of the level's pool gets a model one unit long along its -y axis.
    void ShapeSegments(int32_t count) {
        CGameObjectPool* pool = level.FindObjectPool(CTentacleAIComponent::kSegmentTemplate);
        ASSERT_NE(pool, nullptr);
        pool->Resize(count);
        for (int32_t i = 0; i < pool->GetCapacity(); ++i) {
            CGameObject& segment = *pool->GetObject(i);
            segment.AttachSceneNode(Node("segment", {}));
            segment.GetSceneNode()->addChild(Node("segment_start", {}));
            segment.GetSceneNode()->addChild(Node("segment_end", {0.0f, -1.0f, 0.0f}));
        }
    }
    int32_t SegmentsInUse() const {
        const CGameObjectPool* pool = level.FindObjectPool(CTentacleAIComponent::kSegmentTemplate);
        return pool != nullptr ? pool->GetInUseCount() : 0;
    }
    // A crate of the level 3 units ahead of the soldier, lifted the whole way in a frame.
    CGameObject& Crate() {
        CComponentPhysicsObject record;
        record.enabled = true;
        record.mass = 2.0f;
        record.liftGain = 1.0f;
        record.holdTime = 100000.0f;
        record.throwSpeed = 10.0f;
        CGameObject& crate = MakeObject(143);
        crate.SetPosition({0.0f, 3.0f, 0.0f});
        AddComponent<CPhysicsObjectComponent>(crate, CPhysicsObjectComponent::kTypeId, &Keep(record));
        crate.Init(nullptr);
        crate.SetActive(true);
        return crate;
    }
    static CPhysicsObjectComponent& PhysicsOf(const CGameObject& crate) {
        return *static_cast<CPhysicsObjectComponent*>(crate.GetComponent(CPhysicsObjectComponent::kTypeId));
    }
    static CTentacleAIComponent* TentacleOf(const CNPCComponent& npc) {
        CGameObject* object = npc.GetTentacleObject();
        return object != nullptr
                   ? static_cast<CTentacleAIComponent*>(object->GetComponent(CTentacleAIComponent::kTypeId))
                   : nullptr;
    }
    static void Frames(CNPCComponent& npc, int count) {
        for (int i = 0; i < count; ++i) {
            npc.GetOwner()->Update(33);
        }
    }
    void SetIdleAction(const CNPCComponent& npc, const char* row) {
        CStatesSetComponent& states = StatesOf(npc);
        states.SetState(npc.GetIdleActionLayer(), states.FindState(row), 1, -1);
    }
    // The fighter with its tentacle, holding the crate to throw at the player; the throw's first row has sent
    // the tentacle out and its idle row plays.
    CNPCComponent& ThrowerReaching(CGameObject& crate) {
        CNPCComponent& npc = Soldier(kFighter);
        npc.GetOwner()->SetActive(true);
        controller->SetMaxActiveEnemies(1, true);
        controller->TakeAttackSlot(npc.GetOwner(), player);
        npc.StartThrow(&crate, player);
        Frames(npc, 1);
        EXPECT_EQ(Playing(npc, "IdleAction"), StatesOf(npc).FindState("ThrowAttackStart"));
        EXPECT_EQ(npc.GetTentacleObject(), nullptr);
        StatesOf(npc).TellTrackEvent(tools::kSoldierTentacleEvent, 0, npc.GetIdleActionLayer());
        SetIdleAction(npc, "ThrowAttackIdle");
        return npc;
    }
};

// With one-unit segments growing two units a second towards a node five units away: after 1.5 s three segments,
// the last at full length, after 2.5 s five reaching the node; the node coming to 2.5 units takes the last two
// back and leaves the third half grown. A new start gives the old segments back first.
TEST_F(SoldierThrowTest, TheTentacleGrowsSegmentBySegmentAndShrinksWithItsEnd) {
    CComponentTentacleAI& data = Keep(tools::SoldierTentacle());
    data.growthSpeed = 2.0f;
    CGameObject& object = MakeObject(66);
    auto* tentacle = AddComponent<CTentacleAIComponent>(object, CTentacleAIComponent::kTypeId, &data);
    ASSERT_NE(tentacle, nullptr);
    ShapeSegments(8);
    const vantor::Ptr<vantor::scene::ISceneNode> from = Node("from", {});
    const vantor::Ptr<vantor::scene::ISceneNode> to = Node("to", {5.0f, 0.0f, 0.0f});
    tentacle->Start(from, to);
    ASSERT_EQ(tentacle->GetSegmentCount(), 1u);
    EXPECT_FLOAT_EQ(tentacle->GetSegmentLength(), 1.0f);
    EXPECT_FLOAT_EQ(tentacle->GetReach(), 5.0f);
    EXPECT_NE(tentacle->GetBaseObject(), nullptr);

    for (int i = 0; i < 3; ++i) {
        tentacle->Update(500);
    }
    ASSERT_EQ(tentacle->GetSegmentCount(), 3u);
    EXPECT_EQ(tentacle->GetSegment(2)->GetScale(), vector3df(1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(tentacle->IsFullyGrown());
    tentacle->Update(500);
    // Laid end to end along +x: the segments' -y axis turned onto the tentacle's direction.
    for (size_t i = 0; i < 3; ++i) {
        const vector3df at = tentacle->GetSegment(i)->GetPosition();
        EXPECT_NEAR(at.X, static_cast<float>(i), 1e-4f) << i;
        EXPECT_NEAR(at.Y, 0.0f, 1e-4f) << i;
    }
    tentacle->Update(1000);
    EXPECT_EQ(tentacle->GetSegmentCount(), 5u);
    EXPECT_FLOAT_EQ(tentacle->GetSegment(4)->GetScale().Y, 1.0f);
    EXPECT_TRUE(tentacle->IsFullyGrown());
    tentacle->Update(1000);
    EXPECT_EQ(tentacle->GetSegmentCount(), 5u) << "never past the end node";

    to->setPosition({2.5f, 0.0f, 0.0f});
    tentacle->Update(0);
    EXPECT_FLOAT_EQ(tentacle->GetGrown(), 2.5f);
    ASSERT_EQ(tentacle->GetSegmentCount(), 3u);
    EXPECT_FLOAT_EQ(tentacle->GetSegment(2)->GetScale().Y, 0.5f);
    EXPECT_EQ(SegmentsInUse(), 3);

    tentacle->Start(from, to);
    EXPECT_EQ(SegmentsInUse(), 1) << "the old chain went back to its pool";
    tentacle->Stop();
    EXPECT_EQ(SegmentsInUse(), 0);
    EXPECT_FALSE(tentacle->IsStarted());
}

// The throw's first row sends the tentacle from the hand to the crate; once it has grown there the crate is
// lifted to the hand, and held there it waits until the soldier faces its target within 10 degrees; the throw
// row's event sends it at the target, the tentacle goes back to its pool and the attack slot is free.
TEST_F(SoldierThrowTest, TheTentacleFetchesTheObjectWhichFliesOnceTheSoldierFacesItsTarget) {
    CGameObject& crate = Crate();
    CNPCComponent& npc = ThrowerReaching(crate);
    CTentacleAIComponent* tentacle = TentacleOf(npc);
    ASSERT_NE(tentacle, nullptr) << "sent out by the first row's event";
    ASSERT_TRUE(tentacle->IsStarted());
    EXPECT_FALSE(PhysicsOf(crate).IsLifted()) << "not before the tentacle arrives";
    Frames(npc, 1);
    EXPECT_FALSE(PhysicsOf(crate).IsLifted());

    tentacle->Update(1000);
    ASSERT_TRUE(tentacle->IsFullyGrown());
    // The target stands square to the soldier's side: the crate is held but not thrown.
    const vector3df forward = npc.GetOwner()->GetForwardAxis();
    player->SetPosition(npc.GetOwner()->GetPosition() + vector3df(-forward.Y, forward.X, 0.0f) * 10.0f);
    Frames(npc, 1);
    ASSERT_TRUE(PhysicsOf(crate).IsLifted());
    for (int frame = 0; frame < 20 && !PhysicsOf(crate).IsAtHoldPoint(); ++frame) {
        PhysicsOf(crate).Update(33);
    }
    ASSERT_TRUE(PhysicsOf(crate).IsAtHoldPoint());
    // The mode pass alone: an engaged soldier's own state would turn it to the target within the frame.
    player->SetPosition(npc.GetOwner()->GetPosition() + vector3df(-forward.Y, forward.X, 0.0f) * 10.0f);
    npc.UpdateMode(33);
    EXPECT_EQ(Playing(npc, "IdleAction"), StatesOf(npc).FindState("ThrowAttackIdle")) << "turning first";

    player->SetPosition(npc.GetOwner()->GetPosition() + npc.GetOwner()->GetForwardAxis() * 10.0f);
    npc.UpdateMode(33);
    EXPECT_EQ(Playing(npc, "IdleAction"), StatesOf(npc).FindState("ThrowAttack"));
    EXPECT_TRUE(PhysicsOf(crate).IsLifted());
    StatesOf(npc).TellTrackEvent(tools::kSoldierThrowEvent, 0, npc.GetIdleActionLayer());
    EXPECT_FALSE(PhysicsOf(crate).IsLifted()) << "thrown on the row's event";
    EXPECT_EQ(npc.GetTentacleObject(), nullptr);
    EXPECT_EQ(SegmentsInUse(), 0);
    EXPECT_FALSE(controller->HasAttackSlot(npc.GetOwner()));
}

// The crate destroyed while the tentacle reaches for it ends the throw at once and gives everything back; so does
// the soldier going back to its pool mid-throw.
TEST_F(SoldierThrowTest, AVanishedObjectOrAPooledSoldierEndsTheThrowAndReturnsTheTentacle) {
    for (bool pooled : {false, true}) {
        CGameObject& crate = Crate();
        CNPCComponent& npc = ThrowerReaching(crate);
        ASSERT_NE(TentacleOf(npc), nullptr);
        TentacleOf(npc)->Update(33);
        if (pooled) {
            npc.Reset();
        } else {
            for (std::unique_ptr<CGameObject>& owned : objects) {
                if (owned.get() == &crate) {
                    owned.reset();
                }
            }
            Frames(npc, 1);
            EXPECT_NE(npc.GetMode(), CNPCComponent::MODE_THROW);
            EXPECT_FALSE(controller->HasAttackSlot(npc.GetOwner()));
        }
        EXPECT_EQ(npc.GetTentacleObject(), nullptr) << pooled;
        EXPECT_EQ(npc.GetHeldObject(), nullptr) << pooled;
        EXPECT_EQ(SegmentsInUse(), 0) << pooled;
    }
}

} // namespace
} // namespace tests
