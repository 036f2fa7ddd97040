// Taking damage: the filtered intake, the switches, the history, the falls to zero that must run a death,
// and the save byte.
#include "Player/CHealthComponent.h"

#include "Data/CDataStream.h"
#include "Events/GameEvents.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentHealth_Config.h"
#include "Player/PlayerComponent.h"

#include "HealthTestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The tests put damage into a health component and compare three traces: the health left, the
// target-hit events sent, and the messages a listener heard. An accepted hit first goes through
// the listeners' filter as a copy of the record, is then taken from the health and sent as an
// event, and last reaches the listeners as a hit. A lethal one ends in "died" and "dead" instead.
// Events pile up within a test, so loops over cases compare against a count taken just before the
// damage.
class HealthIntakeTest : public tests::HealthWorldTest {};

struct IntakeCase {
    const char* name;
    // Runs once the listener is attached, so messages it causes are heard too and have to be
    // cleared if the case does not expect them.
    std::function<void(CHealthComponent&, tests::HealthListener&)> prepare;
    float amount;
    bool kill;
    float health;
    // The number of target-hit events this one record adds, not a running total.
    int targetHits;
    // Message ids in the order heard, with the amount each carried; -1 stands for a message that
    // carries no amount.
    std::vector<std::pair<int, float>> heard;
};

// Messages of a hit without an animation component: the filter, the hit, and the hurt reaction's end.
std::vector<std::pair<int, float>> HitMessages(float amount) {
    return {{CHealthComponent::kMessageFilter, amount},
            {CHealthComponent::kMessageHit, amount},
            {CHealthComponent::kMessageHurtEnded, -1.0f}};
}

TEST_F(HealthIntakeTest, OneRecordTakesHealthAnnouncesTheHitAndPlaysTheReaction) {
    // A negative amount is subtracted like any other, so 100 - (-30) = 130 and the maximum does
    // not cap it. Invulnerability comes before the filter: the record's kill flag is set, yet
    // health stays at 100, no event is sent and no filter message is heard.
    const std::vector<IntakeCase> cases = {
        {"an ordinary hit", nullptr, 30.0f, false, 70.0f, 1, HitMessages(30.0f)},
        {"a negative amount heals past the maximum", nullptr, -30.0f, false, 130.0f, 1, HitMessages(-30.0f)},
        {"invulnerable: only the hurt reaction",
         [](CHealthComponent& health, tests::HealthListener&) { health.SetInvulnerable(true); },
         30.0f,
         true,
         100.0f,
         0,
         {{CHealthComponent::kMessageHit, 30.0f}, {CHealthComponent::kMessageHurtEnded, -1.0f}}},
        {"a kill on an object that cannot die leaves 1",
         [](CHealthComponent& health, tests::HealthListener&) { health.SetCannotDie(true); }, 5.0f, true, 1.0f, 1,
         HitMessages(5.0f)},
        {"a dead object takes nothing",
         [](CHealthComponent& health, tests::HealthListener& listener) {
             health.Kill();
             // Kill has just told the listener of the death; clearing that leaves the list to what
             // the later hit causes, which is nothing.
             listener.heard.clear();
         },
         30.0f,
         false,
         0.0f,
         0,
         {}},
        {"a filter that zeroes the amount",
         [](CHealthComponent&, tests::HealthListener& listener) {
             // The listener may write to the record it gets in the filter message. Zeroing the
             // amount does not cancel the hit: the event and the hit message still follow, now
             // with 0, and health stays at 100.
             listener.react = [](int message, void* parameter) {
                 if (message == CHealthComponent::kMessageFilter) {
                     static_cast<TDamageInfo*>(parameter)->amount = 0.0f;
                 }
             };
         },
         30.0f,
         false,
         100.0f,
         1,
         {{CHealthComponent::kMessageFilter, 30.0f},
          {CHealthComponent::kMessageHit, 0.0f},
          {CHealthComponent::kMessageHurtEnded, -1.0f}}},
    };
    for (const IntakeCase& test : cases) {
        SCOPED_TRACE(test.name);
        CHealthComponent& health = MakeHealthy(HealthData());
        tests::HealthListener& listener = Listen(health);
        if (test.prepare) {
            test.prepare(health, listener);
        }
        const int hitsBefore = CountEvents(EVENT_TARGET_HIT);
        const TDamageInfo damage = Hit(test.amount);
        // The record enters through the object, not the component, so the forwarding is tested as
        // well.
        health.GetOwner()->ApplyDamage(&damage, test.kill, false);
        EXPECT_EQ(health.GetHealth(), test.health);
        EXPECT_EQ(CountEvents(EVENT_TARGET_HIT) - hitsBefore, test.targetHits);
        EXPECT_EQ(listener.heard, test.heard);
        EXPECT_EQ(damage.amount, test.amount); // the producer's record is never changed
    }
}

TEST_F(HealthIntakeTest, TheHitEventNamesTheObjectAndComesBeforeTheReaction) {
    CHealthComponent& health = MakeHealthy(HealthData());
    health.GetOwner()->SetId(4321);
    tests::HealthListener& listener = Listen(health);
    // Starts at -1 so that a hit message that never came can be told from one that came before the
    // event, which would leave 0.
    int eventsAtHit = -1;
    listener.react = [&](int message, void*) {
        if (message == CHealthComponent::kMessageHit) {
            eventsAtHit = CountEvents(EVENT_TARGET_HIT);
        }
    };
    const TDamageInfo damage = Hit(10.0f);
    health.TakeDamage(&damage, false, false);
    ASSERT_EQ(CountEvents(EVENT_TARGET_HIT), 1);
    EXPECT_EQ(events.As<EvTargetHit>(events.ids.size() - 1).objectId, 4321);
    // The count was already 1 when the hit message arrived, so the event goes out first.
    EXPECT_EQ(eventsAtHit, 1);
}

TEST_F(HealthIntakeTest, HistoryKeepsTheLast32HitsAndAgesThemOnTheGameClock) {
    // The hits of this test add up to 566, so a health of 10000 keeps the object alive; a dead one
    // would stop recording.
    CHealthComponent& health = MakeHealthy(HealthData(10000.0f));
    EXPECT_EQ(health.GetRecentDamage(100000), 0.0f); // slots never written count nothing
    for (int i = 1; i <= 33; ++i) {
        // Moves the game clock before each hit, so hit i is stamped i x 10 ms and the last one
        // 330.
        host.time = i * 10;
        const TDamageInfo damage = Hit(static_cast<float>(i));
        health.TakeDamage(&damage, false, false);
    }
    // The sum of 1 to 33 is 33 x 34 / 2 = 561. The total is kept apart from the 32 slots, so it
    // still includes the hit that was overwritten.
    EXPECT_EQ(health.GetTotalDamage(), 561.0f);
    EXPECT_EQ(health.GetRecentDamage(100000), 560.0f) << "the 33rd hit overwrote the first";
    // A window of 0 still takes in hits stamped with the current millisecond.
    EXPECT_EQ(health.GetRecentDamage(0), 33.0f);
    // The window's edge counts: 330 - 20 = 310 is the stamp of hit 31, which is included.
    EXPECT_EQ(health.GetRecentDamage(20), 33.0f + 32.0f + 31.0f);

    const TDamageInfo sameMillisecond = Hit(5.0f);
    health.TakeDamage(&sameMillisecond, false, false);
    EXPECT_EQ(health.GetRecentDamage(0), 38.0f);
    // The 34th hit overwrote the second one, so 560 - 2 + 5 = 563.
    EXPECT_EQ(health.GetRecentDamage(100000), 563.0f);

    health.ResetDamageHistory();
    EXPECT_EQ(health.GetRecentDamage(100000), 0.0f);
    EXPECT_EQ(health.GetTotalDamage(), 0.0f);
}

TEST_F(HealthIntakeTest, EveryFallToZeroRunsTheDeathOnce) {
    // Setting the health to 0 or below is treated as a lethal hit, so it passes the filter and
    // sends the event just as a real record does.
    const std::vector<std::pair<const char*, std::function<void(CHealthComponent&)>>> falls = {
        {"SetHealth to 0", [](CHealthComponent& health) { health.SetHealth(0.0f); }},
        {"SetHealth below 0 through the object", [](CHealthComponent& health) { health.GetOwner()->SetHealth(-5.0f); }},
        {"a kill",
         [](CHealthComponent& health) {
             const TDamageInfo damage = Hit(1.0f);
             health.TakeDamage(&damage, true, false);
         }},
    };
    for (const auto& [name, fall] : falls) {
        SCOPED_TRACE(name);
        CHealthComponent& health = MakeHealthy(HealthData());
        tests::HealthListener& listener = Listen(health);
        const int hitsBefore = CountEvents(EVENT_TARGET_HIT);
        fall(health);
        EXPECT_TRUE(health.IsDead());
        // There is no animation component to play a death clip, so the object is dead at once and
        // skips the dying state.
        EXPECT_EQ(health.GetState(), CHealthComponent::STATE_DEAD);
        EXPECT_EQ(CountEvents(EVENT_TARGET_HIT) - hitsBefore, 1);
        // A lethal record gives no hit message: "died" follows the filter directly.
        EXPECT_EQ(listener.Messages(),
                  (std::vector<int>{CHealthComponent::kMessageFilter, CHealthComponent::kMessageDied,
                                    CHealthComponent::kMessageDead}));
        // A second fall, a kill or a hit change nothing.
        fall(health);
        health.Kill();
        EXPECT_EQ(listener.heard.size(), 3u);
        EXPECT_EQ(CountEvents(EVENT_TARGET_HIT) - hitsBefore, 1);
    }
}

// A kill is no hit, but its death is told as a lethal hit's is: the death listeners hear "died" with the health
// taken and then "dead", once.
TEST_F(HealthIntakeTest, KillMakesTheObjectDeadAndTellsTheDeathListenersOnce) {
    CHealthComponent& health = MakeHealthy(HealthData());
    tests::HealthListener& listener = Listen(health);
    health.Kill();
    EXPECT_TRUE(health.IsDead());
    EXPECT_TRUE(health.GetOwner()->IsDead());
    EXPECT_EQ(health.GetHealth(), 0.0f);
    EXPECT_EQ(health.GetState(), CHealthComponent::STATE_DEAD);
    // "died" carries 100, the health taken. The filter message is absent because Kill brings no
    // record to filter.
    EXPECT_EQ(listener.heard, (std::vector<std::pair<int, float>>{{CHealthComponent::kMessageDied, 100.0f},
                                                                  {CHealthComponent::kMessageDead, -1.0f}}));
    EXPECT_EQ(CountEvents(EVENT_TARGET_HIT), 0);
    health.Kill();
    EXPECT_EQ(listener.heard.size(), 2u);

    // A positive health is a plain value: it brings the object back without a hit.
    listener.heard.clear();
    health.SetHealth(40.0f);
    EXPECT_FALSE(health.IsDead());
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(HealthIntakeTest, MaximumHealthTakesTheConfigurationAndTheDifficultyFactor) {
    CComponentHealth_Config config;
    config.maxHealth = 80.0f;
    CComponentHealth data = HealthData(50.0f);
    EXPECT_EQ(MakeHealthy(data).GetMaxHealth(), 50.0f);

    CGameObject& configured = MakeObject();
    // Put together by hand because the configuration has to be in place before Init, so that the
    // object starts with 80 and not the 50 of its data.
    auto* health = AddComponent<CHealthComponent>(configured, COMPONENT_HEALTH, &Keep(data));
    health->SetConfiguration(new CComponentHealth_Config(config), true, nullptr);
    configured.Init(nullptr);
    EXPECT_EQ(health->GetMaxHealth(), 80.0f);
    EXPECT_EQ(health->GetHealth(), 80.0f);
}

TEST_F(HealthIntakeTest, SaveIsOneByteAndADeadRecordLeavesTheObjectDeadAndInactive) {
    const auto saved = [](CHealthComponent& health) {
        CDataStream stream(8);
        health.SaveState(stream);
        // The string is built with the stream's own size, so the comparisons below check the
        // length of the record as well as its value.
        return std::string(stream.GetData(), static_cast<size_t>(stream.GetSize()));
    };
    CHealthComponent& living = MakeHealthy(HealthData());
    // The length has to be given, since a string built from the bare literal would stop at the
    // zero byte.
    EXPECT_EQ(saved(living), std::string("\x00", 1));
    living.Kill();
    EXPECT_EQ(saved(living), std::string("\x01", 1));

    CGameObject& playerObject = MakeObject();
    // The player component is what sets this object apart; its health data is the same as that of
    // the others.
    playerObject.AddComponent(new PlayerComponent(&playerObject));
    CHealthComponent& player = MakeHealthy(HealthData(), &playerObject);
    player.Kill();
    EXPECT_EQ(saved(player), std::string("\x00", 1)) << "a player object always saves 0";

    CHealthComponent& loaded = MakeHealthy(HealthData());
    char deadByte[] = {1};
    CDataStream dead(deadByte, 1, false);
    loaded.LoadState(dead);
    // Loading the dead byte goes straight to the end state: no health, dead and inactive, with no
    // fade to wait for.
    EXPECT_EQ(loaded.GetHealth(), 0.0f);
    EXPECT_EQ(loaded.GetState(), CHealthComponent::STATE_DEAD);
    EXPECT_FALSE(loaded.GetOwner()->IsActive());

    CHealthComponent& alive = MakeHealthy(HealthData());
    char livingByte[] = {0};
    CDataStream livingRecord(livingByte, 1, false);
    alive.LoadState(livingRecord);
    // The record holds no amount of health, so a living object keeps the full health it was made
    // with.
    EXPECT_EQ(alive.GetHealth(), 100.0f);
    EXPECT_TRUE(alive.GetOwner()->IsActive());
}

} // namespace
