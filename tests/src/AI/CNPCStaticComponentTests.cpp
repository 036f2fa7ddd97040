// The static creature: the turn on the spot towards the last known position, the shot from its muzzle towards its
// aim node, the collision and vulnerability its opening and closing switch, the limb's sweep that shoves the
// player, and its death at the end of the dying clip.
#include "AI/CNPCStaticComponent.h"

#include "AI/CAlienCommanderAIComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentNPCStatic.h"
#include "Player/CProjectileComponent.h"
#include "Player/TDamageInfo.h"

#include "tests/src/AI/CommanderTestWorld.h"

#include <gtest/gtest.h>

using vantor::core::vector3df;

namespace tests {
namespace {

// The world of the commander's tests lends its zone, its player and the bolt's pool (template 23).
class CNPCStaticTest : public CommanderTest {
protected:
    static constexpr int32_t kBolt = CAlienCommanderAIComponent::kBoltTemplate;
    // The state ids of its rows and the names it finds "Opening" and "Closing" by.
    static constexpr int32_t kIdle = 3;
    static constexpr int32_t kContact = 1;
    static constexpr int32_t kOpened = 2;
    static constexpr int32_t kAim = 12;
    static constexpr int32_t kCloseAttack = 15;
    static constexpr int32_t kHurt = 33;
    static constexpr int32_t kDeath = 34;

    // A static creature at the origin turned by the yaw, with a muzzle at (0, 0.5, 1.5) and its aim node (the
    // limb's tip) at (0, 2, 1.5) in its own frame, and a collision box of (-1, -1, 0) to (1, 1, 2).
    CNPCStaticComponent& MakeStatic(int32_t projectileTemplate = kBolt, float yaw = 0.0f) {
        CGameObject& object = MakeObject(77);
        object.SetTargetClass(3);
        object.SetTargetKindMask(1u << 1);
        object.SetRotation(0.0f, 0.0f, yaw);
        Healthy(object);
        AddComponent(object, COMPONENT_AWARENESS, &Keep(tools::AlienCommanderAwareness()));
        AddComponent(object, COMPONENT_STATE_SET,
                     &Keep(States({"Idle", "Contact", "Opened", "Opening", "Closing", "Aim", "CloseAttack", "Hurt",
                                   "Death"},
                                  {kIdle, kContact, kOpened, 40, 41, kAim, kCloseAttack, kHurt, kDeath})));
        SColTriGroup group;
        group.name = "body";
        AddBox(group, {-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 2.0f}, 3);
        WriteData("props/static.col", WriteCollisionMesh({group}));
        CComponentCollision& collision = Keep(CComponentCollision{});
        collision.modelFile = "props/static.bdae";
        AddComponent(object, COMPONENT_COLLISION, &collision);
        CComponentNPCStatic data;
        data.projectileTemplateId = projectileTemplate;
        data.muzzleNode = "muzzle";
        data.aimNode = "tip";
        data.damage = 7.0f;
        data.contactDamage = true;
        auto* creature = AddComponent<CNPCStaticComponent>(object, CNPCStaticComponent::kTypeId, &Keep(data));
        const vantor::Ptr<vantor::scene::ISceneNode> root(new vantor::scene::CEmptySceneNode(0));
        for (const auto& [name, at] : {std::pair{"muzzle", vector3df(0.0f, 0.5f, 1.5f)},
                                       std::pair{"tip", vector3df(0.0f, 2.0f, 1.5f)}}) {
            const vantor::Ptr<vantor::scene::ISceneNode> node(new vantor::scene::CEmptySceneNode(0));
            node->setName(name);
            node->setPosition(at);
            root->addChild(node);
        }
        object.AttachSceneNode(root);
        object.Init(nullptr);
        object.SetZone(&zone);
        object.LoadSceneNode();
        object.SetActive(true);
        return *creature;
    }
    static CStatesSetComponent& StatesOf(const CNPCStaticComponent& creature) {
        return *static_cast<CStatesSetComponent*>(creature.GetOwner()->GetComponent(COMPONENT_STATE_SET));
    }
    static void PlayIndex(const CNPCStaticComponent& creature, int32_t index) {
        StatesOf(creature).SetState(0, StatesOf(creature).FindStateByIndex(index), 0, -1);
    }
    static void PlayNamed(const CNPCStaticComponent& creature, const char* name) {
        StatesOf(creature).SetState(0, StatesOf(creature).FindState(name), 0, -1);
    }
    static bool Playing(const CNPCStaticComponent& creature, int32_t index) {
        return StatesOf(creature).GetCurrentState(0) == StatesOf(creature).FindStateByIndex(index);
    }
    static void EndClip(CNPCStaticComponent& creature) {
        CStatesSetComponent::SStateEnd end{0};
        creature.OnMessage(CStatesSetComponent::kMessageStateEnd, &end);
    }
    static void Damage(CGameObject& object, float amount) {
        TDamageInfo damage;
        damage.amount = amount;
        object.ApplyDamage(&damage, false, false);
    }
    // The player stands at the point, and the creature knows it.
    void PlayerAt(CNPCStaticComponent& creature, const vector3df& at, bool close = false) {
        player->SetPosition(at);
        See(*creature.GetOwner(), close);
    }
};

// 500 degrees a second, the short way round (across the seam at 180 when that is shorter); the rows follow what
// the awareness tells: close, the close attack; seen, the aim.
TEST_F(CNPCStaticTest, ItTurnsOnTheSpotTowardsTheLastKnownPositionTheShortWay) {
    struct SCase {
        const char* name;
        float startYaw;
        vector3df target;
        int ms;
        bool close;
        float yaw;
        int32_t row;
    };
    const SCase cases[] = {
        {"ahead: untouched", 0.0f, {0.0f, 5.0f, 0.0f}, 33, false, 0.0f, kAim},
        {"to the right, one step", 0.0f, {5.0f, 0.0f, 0.0f}, 33, false, -16.5f, kAim},
        {"to the right, whole", 0.0f, {5.0f, 0.0f, 0.0f}, 1000, false, -90.0f, kAim},
        {"to the left, close", 0.0f, {-5.0f, 0.0f, 0.0f}, 100, true, 50.0f, kCloseAttack},
        // From 170 to -170 (350 to the right) is 20 to the left, over the seam.
        {"over the seam", 170.0f, {0.868f, -4.924f, 0.0f}, 10, false, 175.0f, kAim},
    };
    for (const SCase& test : cases) {
        CNPCStaticComponent& creature = MakeStatic(kBolt, test.startYaw);
        EXPECT_NEAR(creature.GetYaw(), test.startYaw, 1e-3f) << test.name;
        PlayerAt(creature, test.target, test.close);
        PlayIndex(creature, kIdle);
        creature.Update(test.ms);
        EXPECT_NEAR(creature.GetYaw(), test.yaw, 1e-2f) << test.name;
        EXPECT_NEAR(creature.GetOwner()->GetRotation().Z, test.yaw, 1e-2f) << test.name;
        EXPECT_TRUE(Playing(creature, test.row)) << test.name;
        objects.pop_back();
    }
}

// The fire event shoots a bolt of its pool from the muzzle towards the aim node; without a projectile template
// it shoots nothing.
TEST_F(CNPCStaticTest, TheFireEventShootsFromTheMuzzleTowardsTheAimNode) {
    for (const int32_t projectile : {kBolt, -1}) {
        CNPCStaticComponent& creature = MakeStatic(projectile, 90.0f);
        const CGameObjectPool* pool = level.FindObjectPool(kBolt);
        ASSERT_NE(pool, nullptr);
        const int32_t before = pool->GetInUseCount();
        StatesOf(creature).TellTrackEvent(1, 0, 0);
        if (projectile < 0) {
            EXPECT_EQ(pool->GetInUseCount(), before);
            continue;
        }
        ASSERT_EQ(pool->GetInUseCount(), before + 1);
        const CGameObject* shot = pool->GetObject(before);
        ASSERT_NE(shot, nullptr);
        const auto& bolt = *static_cast<const CProjectileComponent*>(shot->GetComponent(COMPONENT_PROJECTILE));
        // Turned 90 degrees: its +y is the world's -x.
        EXPECT_NEAR(bolt.GetStartPoint().X, -0.5f, 1e-3f);
        EXPECT_NEAR(bolt.GetStartPoint().Z, 1.5f, 1e-3f);
        EXPECT_NEAR(bolt.GetDirection().X, -1.0f, 1e-3f);
        EXPECT_EQ(bolt.GetShooter(), creature.GetOwner());
    }
}

// At the end of the opened row its collision is on and damage does nothing; at the end of "Closing" the collision
// is off and damage counts again.
TEST_F(CNPCStaticTest, OpeningShieldsItAndClosingOpensItToDamage) {
    CNPCStaticComponent& creature = MakeStatic();
    CGameObject& owner = *creature.GetOwner();
    auto* collision = static_cast<CCollisionComponent*>(owner.GetComponent(COMPONENT_COLLISION));
    ASSERT_NE(collision, nullptr);
    struct SStep {
        const char* row;
        bool collisionOn;
        float healthAfterDamage;
    };
    const SStep steps[] = {{"Opened", true, 100.0f}, {"Closing", false, 90.0f}, {"Opened", true, 90.0f}};
    for (const SStep& step : steps) {
        if (std::string(step.row) == "Opened") {
            PlayIndex(creature, kOpened);
        } else {
            PlayNamed(creature, step.row);
        }
        EndClip(creature);
        EXPECT_EQ(collision->IsEnabled(), step.collisionOn) << step.row;
        Damage(owner, 10.0f);
        EXPECT_FLOAT_EQ(owner.GetHealth(), step.healthAfterDamage) << step.row;
    }
}

// While "Opening" plays, the limb's tip moving into the player shoves him by its step, once: the next frame the
// tip stands still. He is not hurt.
TEST_F(CNPCStaticTest, TheSweepingLimbShovesThePlayerOnce) {
    CNPCStaticComponent& creature = MakeStatic();
    PlayerAt(creature, {1.5f, 2.0f, 0.0f});
    player->SetPosition({1.5f, 2.0f, 0.0f});
    PlayNamed(creature, "Opening");
    creature.GetOwner()->Update(33);
    EXPECT_EQ(player->GetPosition(), vector3df(1.5f, 2.0f, 0.0f)) << "the tip has not moved yet";
    const vantor::Ptr<vantor::scene::ISceneNode> tip = creature.GetAimNode();
    tip->setPosition({0.5f, 2.0f, 1.5f});
    tip->updateAbsolutePosition();
    const float health = player->GetHealth();
    creature.GetOwner()->Update(33);
    EXPECT_NEAR(player->GetPosition().X, 2.0f, 1e-3f) << "shoved by the tip's step";
    creature.GetOwner()->Update(33);
    EXPECT_NEAR(player->GetPosition().X, 2.0f, 1e-3f) << "once";
    EXPECT_FLOAT_EQ(player->GetHealth(), health);
}

// Hits play the hurt row; death plays the dying row and the end of its clip makes the death final; the damage
// event hurts the target by the data's amount.
TEST_F(CNPCStaticTest, ItIsHurtDiesAtItsClipEndAndHurtsOnItsEvent) {
    CNPCStaticComponent& creature = MakeStatic();
    CGameObject& owner = *creature.GetOwner();
    PlayerAt(creature, {0.0f, 3.0f, 0.0f});
    const float health = player->GetHealth();
    StatesOf(creature).TellTrackEvent(5, 0, 0);
    EXPECT_FLOAT_EQ(player->GetHealth(), health - 7.0f);
    Damage(owner, 10.0f);
    EXPECT_TRUE(Playing(creature, kHurt));
    Damage(owner, 500.0f);
    EXPECT_TRUE(Playing(creature, kDeath));
    EXPECT_TRUE(owner.IsDead());
    EndClip(creature);
    StatesOf(creature).TellTrackEvent(5, 0, 0);
    EXPECT_FLOAT_EQ(player->GetHealth(), health - 7.0f) << "not after its death";
}

// In its contact row it hurts the target whose upright cylinder meets its model's box; apart, nothing.
TEST_F(CNPCStaticTest, InItsContactRowItHurtsWhatTouchesIt) {
    CNPCStaticComponent& creature = MakeStatic();
    PlayIndex(creature, kContact);
    const float health = player->GetHealth();
    PlayerAt(creature, {5.0f, 0.0f, 0.0f});
    creature.Update(33);
    EXPECT_FLOAT_EQ(player->GetHealth(), health);
    PlayerAt(creature, {0.3f, 0.0f, 0.0f});
    creature.Update(33);
    EXPECT_FLOAT_EQ(player->GetHealth(), health - 7.0f);
}

} // namespace
} // namespace tests
