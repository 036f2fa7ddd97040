// The level-script commands that reach the AI director.
#include "AI/CAIController.h"
#include "AI/CAIGroup.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"

#include "ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <lua.hpp>

namespace scripttest {
namespace {

// A running level whose script host is the fixture's, with one running zone.
class AICommandTest : public ScriptHostTest {
protected:
    void SetUp() override {
        // The base setup comes first and its teardown last, so the level is made and deleted while
        // the fixture's script host stands.
        ScriptHostTest::SetUp();
        level = new CLevel;
        level->GetZoneManager()->AddZone(&zone);
        zone.AddActiveRef();
        ai = GetAIController();
        ASSERT_NE(ai, nullptr);
    }
    void TearDown() override {
        // Deleting the level takes the zone's objects with it, which is why no test frees what
        // Place returns.
        delete GetLevel();
        ScriptHostTest::TearDown();
    }
    // An object of the zone, which the level's teardown deletes.
    CGameObject& Place(int32_t id) {
        CGameObject& object = *new CGameObject(1);
        object.SetId(id);
        object.SetZone(&zone);
        // Id and zone are set before this pass, so a script that looks the object up by id right
        // after Place meets a level that has already run once with it.
        level->PreUpdate();
        return object;
    }

    CZone& zone = *new CZone;
    CLevel* level = nullptr;
    CAIController* ai = nullptr;
};

TEST_F(AICommandTest, LimitsAndTheAwarenessFactorReachTheDirector) {
    struct SCase {
        const char* call;
        int32_t maxActive;
    };
    // Without a second argument of true the limit has a floor of one, so 0 and -2 both end as 1.
    // With true the 0 is stored as it is.
    const SCase cases[] = {
        {"SetMaxActiveEnemies(3)", 3},
        {"SetMaxActiveEnemies(0)", 1},
        {"SetMaxActiveEnemies(0, true)", 0},
        {"SetMaxActiveEnemies(-2, false)", 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.call);
        ASSERT_EQ(Run(c.call), 0) << Log();
        EXPECT_EQ(ai->GetMaxActiveEnemies(), c.maxActive);
    }
    ASSERT_EQ(Run("SetMinEnemiesOnPlayer(4) SetGlobalAwarenessFactor(0.5)"), 0) << Log();
    EXPECT_EQ(ai->GetMinEnemiesOnPlayer(), 4);
    // The value 0.5 has an exact binary form, so it survives the way from Lua's number to a float
    // and can be compared with plain equality.
    EXPECT_EQ(ai->GetGlobalAwarenessFactor(), 0.5f);
    // The restored limit is read from the director itself, so the test holds whatever the data
    // says. The script then sets 7 and restores, and must land on that same value.
    const int32_t fromData = [this] {
        ai->RestoreMinEnemiesOnPlayer();
        return ai->GetMinEnemiesOnPlayer();
    }();
    ASSERT_EQ(Run("SetMinEnemiesOnPlayer(7) RestoreMinEnemiesOnPlayer()"), 0) << Log();
    EXPECT_EQ(ai->GetMinEnemiesOnPlayer(), fromData);
    // The percentage commands are accepted and leave both limits alone.
    ASSERT_EQ(Run("SetMaxActiveEnemies(2) SetMinEnemiesOnPlayer(5)\n"
                  "got = select('#', SetMaxActiveEnemiesPercent(50)) + select('#', RestoreMaxActiveEnemiesPercent())"),
              0)
        << Log();
    // The select('#', ...) form counts returned values, so a sum of 0 means that neither
    // percentage command returns anything, not even nil.
    EXPECT_EQ(Number("got"), 0);
    EXPECT_EQ(ai->GetMaxActiveEnemies(), 2);
    EXPECT_EQ(ai->GetMinEnemiesOnPlayer(), 5);
}

TEST_F(AICommandTest, OnlyALowerCaseKillTargetOnAKnownGroupAndObjectBecomesAnObjective) {
    Place(40);
    CAIGroup* group = ai->CreateGroup(7, false, false);
    // Each of these calls has one thing wrong: the capitals in the name, object 41 that was not
    // placed, group 8 that was not created, and a kind other than killtarget. The objective state
    // must therefore still be 0 afterwards.
    ASSERT_EQ(Run("SetGroupObjective(7, 'KillTarget', 40) AddGroupObjective(7, 'killtarget', 41)"
                  "AddGroupObjective(8, 'killtarget', 40) SetGroupObjective(7, 'defend', 40)"),
              0)
        << Log();
    EXPECT_EQ(group->GetObjectiveState(), 0);
    // The same call with every part right moves the state from 0 to 1, which shows that the
    // refusals above were not due to the group or the object.
    ASSERT_EQ(Run("AddGroupObjective(7, 'killtarget', 40)"), 0) << Log();
    EXPECT_EQ(group->GetObjectiveState(), 1);
    EXPECT_TRUE(group->HasLiveKillTarget());
}

TEST_F(AICommandTest, TurretsAreCountedAndEveryCommandTakesHostileArguments) {
    CGameObject& turret = Place(50);
    ai->RegisterTurret(&turret);
    ASSERT_EQ(Run("turrets = GetNoTurrets()"), 0) << Log();
    EXPECT_EQ(Number("turrets"), 1);
    // The values cover a negative number, both ends of the 32-bit range, a string, a table and a
    // boolean. A status of 0 means that no command raised an error, since one error would end the
    // whole chunk.
    ASSERT_EQ(Run("for _, v in ipairs({-1, 2^31 - 1, -2^31, 'text', {}, true}) do\n"
                  "  SetMaxActiveEnemies(v, v) SetMinEnemiesOnPlayer(v) SetGlobalAwarenessFactor(v)\n"
                  "  SetGroupObjective(v, v, v, v) AddGroupObjective(v, 'killtarget', v)\n"
                  "end"),
              0)
        << Log();
    // Numbers no command can take are script errors that name the command.
    ASSERT_EQ(
        Run("refused = ''\n"
            "for _, v in ipairs({0/0, 1e300, -1/0}) do\n"
            "  for _, name in ipairs({'SetMaxActiveEnemies', 'SetMinEnemiesOnPlayer', 'SetGlobalAwarenessFactor',\n"
            "                         'SetGroupObjective'}) do\n"
            "    local ok, message = pcall(_G[name], v, v, v, v)\n"
            "    if not ok and message:find(name, 1, true) then refused = refused .. '+' end\n"
            "  end\n"
            "end"),
        0)
        << Log();
    // Three values (not a number, too large for an integer, minus infinity) times four commands
    // make twelve plus signs. A call that succeeds, or fails without its name in the message, adds
    // none and shortens the string.
    EXPECT_EQ(Text("refused"), "++++++++++++");
}

} // namespace
} // namespace scripttest
