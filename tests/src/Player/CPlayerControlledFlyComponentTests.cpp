// The player's controlled descent: the forced downward view, the fall to its lowest speed, a ceiling that
// stops a rise, switching on and off, and death handing control back.
#include "Player/CPlayerControlledFlyComponent.h"

#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/CComponentPlayerControlledFlyComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/PlayerComponent.h"

#include "tests/src/Objects/ComponentWorldFixture.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;

// The player component whose collision move either goes where asked or is held by a ceiling (it rises
// nowhere); it reports the player unsupported.
class FlyTestPlayer : public PlayerComponent {
public:
    explicit FlyTestPlayer(CGameObject* owner) : PlayerComponent(owner) {}
    bool MoveTo(const vector3df& target, bool segment, bool ramActors, bool flingDebris) override {
        EXPECT_TRUE(segment);
        EXPECT_FALSE(ramActors);
        EXPECT_TRUE(flingDebris);
        ++moves;
        if (!ceiling || target.Z <= m_owner->GetPosition().Z) {
            m_owner->SetPosition(target);
        }
        return true;
    }
    bool ceiling = false;
    int moves = 0;
};

class CPlayerControlledFlyTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        player = &MakeObject(15);
        player->SetPosition({0.0f, 0.0f, 100.0f});
        health = new CHealthComponent(player);
        health->SetMaxHealth(100.0f);
        health->SetHealth(100.0f);
        player->AddComponent(health);
        walker = new FlyTestPlayer(player);
        playerRecord.FlyGravity = 100.0f; // 0.0001 units per ms squared
        walker->SetData(&playerRecord);
        player->AddComponent(walker);
        fly = new CPlayerControlledFlyComponent(player);
        record.value = -0.005f;
        fly->SetData(&record);
        player->AddComponent(fly);
        fly->Init();
    }

    CGameObject* player = nullptr;
    CHealthComponent* health = nullptr;
    FlyTestPlayer* walker = nullptr;
    CPlayerControlledFlyComponent* fly = nullptr;
    CComponentPlayerComponent playerRecord;
    CComponentPlayerControlledFlyComponent record;
};

TEST_F(CPlayerControlledFlyTest, WithoutInputTheViewTiltsFiveDegreesAFrameThenStaysLookingDown) {
    fly->SetEnabled(true);
    for (int frame = 1; frame <= 17; ++frame) {
        fly->Update(16);
        EXPECT_NEAR(player->GetRotation().X, -5.0f * static_cast<float>(frame), 1e-3f) << frame;
    }
    for (int frame = 0; frame < 3; ++frame) {
        fly->Update(16);
        EXPECT_NEAR(player->GetRotation().X, -89.5f, 1e-3f);
    }
}

TEST_F(CPlayerControlledFlyTest, UnsupportedTheFallNeverPassesTheLowestSpeed) {
    fly->SetEnabled(true);
    fly->Update(16);
    EXPECT_NEAR(fly->GetFallVelocity().Z, -0.0016f, 1e-6f);
    fly->Update(16);
    EXPECT_NEAR(fly->GetFallVelocity().Z, -0.0032f, 1e-6f);
    for (int frame = 0; frame < 10; ++frame) {
        fly->Update(16);
        EXPECT_GE(fly->GetFallVelocity().Z, -0.005f);
    }
    EXPECT_FLOAT_EQ(fly->GetFallVelocity().Z, -0.005f);
    // The fall moves the player: 16 ms at the lowest speed.
    const float z = player->GetPosition().Z;
    fly->Update(16);
    EXPECT_NEAR(player->GetPosition().Z, z - 16.0f * 0.005f, 1e-4f);
}

TEST_F(CPlayerControlledFlyTest, ACeilingThatHoldsARiseDropsTheFallVelocityBeforeGravity) {
    struct Case {
        bool ceiling;
        float fall;
    };
    // Falling at the lowest speed, then pushed forward while the view still looks almost level: the move
    // rises. Held by a ceiling the fall velocity restarts from 0, else it keeps falling faster.
    for (const Case& c : {Case{true, -0.0016f}, Case{false, -0.005f - 0.0016f}}) {
        fly->Reset();
        player->SetRotation(0.0f, 0.0f, 0.0f);
        fly->SetEnabled(true);
        for (int frame = 0; frame < 4; ++frame) {
            fly->Update(16);
        }
        ASSERT_FLOAT_EQ(fly->GetFallVelocity().Z, -0.005f);
        player->SetRotation(0.0f, 0.0f, 0.0f);
        walker->ceiling = c.ceiling;
        fly->forward = 1.0f;
        fly->Update(16);
        EXPECT_GT(fly->GetMoveVelocity().Z, 0.005f);
        EXPECT_NEAR(fly->GetFallVelocity().Z, c.fall, 1e-6f) << c.ceiling;
    }
}

TEST_F(CPlayerControlledFlyTest, SwitchingOnTwiceResetsTheInputOnceAndOffResetsIt) {
    fly->SetEnabled(true);
    fly->strafe = 1.0f;
    fly->SetEnabled(true);
    EXPECT_EQ(fly->strafe, 1.0f);
    fly->Update(16);
    EXPECT_NEAR(fly->GetMoveVelocity().getLength(), 0.02f, 1e-5f);
    fly->SetEnabled(false);
    EXPECT_EQ(fly->strafe, 0.0f);
}

TEST_F(CPlayerControlledFlyTest, DeathSwitchesTheModeOffAndThePlayerComponentOn) {
    walker->SetEnabled(false);
    fly->SetEnabled(true);
    health->SetHealth(0.0f);
    ASSERT_TRUE(player->IsDead());
    fly->Update(16);
    EXPECT_FALSE(fly->IsEnabled());
    EXPECT_TRUE(walker->IsEnabled());
    EXPECT_EQ(walker->moves, 0);
}

} // namespace
