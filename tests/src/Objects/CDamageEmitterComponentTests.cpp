/*
 * Drives a damage emitter frame by frame and checks the grenade explosions it posts: how many,
 * with what damage and sign, and when they stop. MakeEmitter puts the component on a fresh object,
 * an "activate" command sent to that object starts its time, and Run steps it and counts what
 * reached the explosions log. The log is not emptied within a test, so indexes into it count from
 * the test's first explosion.
 */
#include "Objects/CDamageEmitterComponent.h"

#include "Events/GameEvents.h"
#include "Objects/Records/CComponentDamageEmitter.h"

#include "ComponentWorldFixture.h"

#include <gtest/gtest.h>

namespace {

class CDamageEmitterComponentTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        global.AddReceiver(EVENT_GRENADE_EXPLODE, &explosions);
        global.Update();
    }
    // Repoints source at the new object, so later commands reach only the newest emitter. The
    // component gets the record by pointer, hence Keep rather than a local.
    CDamageEmitterComponent* MakeEmitter(int32_t rate, int32_t duration, bool positive = false) {
        CComponentDamageEmitter& record = Keep(CComponentDamageEmitter{});
        record.damageRate = rate;
        record.radius = 4.0f;
        record.duration = duration;
        record.positive = positive;
        source = &MakeObject();
        source->SetPosition({1.0f, 2.0f, 3.0f});
        auto* emitter = AddComponent<CDamageEmitterComponent>(*source, CDamageEmitterComponent::kTypeId, &record);
        source->Init(nullptr);
        return emitter;
    }
    // Runs frames of the given lengths and answers how many explosions each posted.
    std::vector<size_t> Run(CDamageEmitterComponent& emitter, const std::vector<int>& frames) {
        std::vector<size_t> posted;
        for (const int ms : frames) {
            const size_t before = explosions.ids.size();
            emitter.Update(ms);
            // Runs before the log is counted, so that what the emitter posted in this frame is
            // credited to this frame.
            global.Update();
            posted.push_back(explosions.ids.size() - before);
        }
        return posted;
    }

    tests::EventLog explosions;
    CGameObject* source = nullptr;
};

TEST_F(CDamageEmitterComponentTest, PostsAnExplosionEveryFrameOfItsTime) {
    CDamageEmitterComponent* emitter = MakeEmitter(50, 1000, true);
    EXPECT_EQ(Run(*emitter, {100}), std::vector<size_t>{0}); // not yet activated
    Command(*source, "activate");
    const std::vector<size_t> posted = Run(*emitter, std::vector<int>(11, 100));
    EXPECT_EQ(posted, (std::vector<size_t>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0})); // the tenth leaves exactly 0
    EXPECT_FALSE(emitter->IsActive());

    const auto& explosion = explosions.As<EvGrenadeExplode>(0);
    EXPECT_EQ(explosion.GetSize(), sizeof(EvGrenadeExplode));
    EXPECT_EQ(explosion.centre[0], 1.0f);
    EXPECT_EQ(explosion.centre[2], 3.0f);
    // A rate of 50 per second over a 100 ms frame: 50 * 100 / 1000 = 5.
    EXPECT_FLOAT_EQ(explosion.damage, 5.0f);
    EXPECT_EQ(explosion.radius, 4.0f);
    EXPECT_EQ(explosion.flag, 0);
    EXPECT_EQ(explosion.playerIndex, 255);
    EXPECT_EQ(explosion.exploding, 0u);
    EXPECT_EQ(explosion.source, source->GetHandle().ToNumber());
    EXPECT_EQ(explosion.reportId, -1);
    EXPECT_EQ(explosion.value, 1);
}

TEST_F(CDamageEmitterComponentTest, ActivateRestartsTheTimeAndAZeroFramePostsNoDamage) {
    CDamageEmitterComponent* emitter = MakeEmitter(50, 250);
    Command(*source, "activate");
    Run(*emitter, {200});
    Command(*source, "activate");
    EXPECT_EQ(emitter->GetRemainingMs(), 250);
    // The restart gives 250 ms: the 0 frame leaves 250, the 200 frame leaves 50, and the 100 frame
    // overshoots to below zero and posts nothing.
    EXPECT_EQ(Run(*emitter, {0, 200, 100}), (std::vector<size_t>{1, 1, 0}));
    // Index 0 is the 200 ms frame before the restart, so index 1 is the zero-length one.
    EXPECT_EQ(explosions.As<EvGrenadeExplode>(1).damage, 0.0f);
    EXPECT_EQ(explosions.As<EvGrenadeExplode>(1).value, -1);
}

TEST_F(CDamageEmitterComponentTest, OnlyTheActivateCommandInAnyCaseStartsIt) {
    const struct {
        int message;
        const char* name;
        bool active;
    } cases[] = {
        {SScriptCommand::kMessage, "activate", true}, {SScriptCommand::kMessage, "ACTIVATE", true},
        {SScriptCommand::kMessage, "Activate", true}, {SScriptCommand::kMessage, "activate ", false},
        {SScriptCommand::kMessage, "reset", false},   {17, "activate", false},
    };
    for (const auto& c : cases) {
        // A new emitter for each case, so an activation from an earlier row cannot carry over.
        CDamageEmitterComponent* emitter = MakeEmitter(50, 1000);
        SScriptCommand command;
        command.name = c.name;
        source->SendMessage(c.message, &command);
        EXPECT_EQ(emitter->IsActive(), c.active) << c.name << " as message " << c.message;
    }
}

TEST_F(CDamageEmitterComponentTest, LargeRatesDoNotWrapIntoHealing) {
    // 30000000 * 100 is 3000000000, past the int32_t limit of 2147483647; wrapped it would turn
    // negative. Divided by 1000 without wrapping it gives 3.0e6.
    CDamageEmitterComponent* emitter = MakeEmitter(30000000, 1000);
    Command(*source, "activate");
    Run(*emitter, {100});
    ASSERT_EQ(explosions.ids.size(), 1u);
    EXPECT_FLOAT_EQ(explosions.As<EvGrenadeExplode>(0).damage, 3.0e6f);
}

} // namespace
