// The grenade trigger's node hides at a trigger and shows again after its respawn time; the grenade data
// resolves its waypoint.
#include "GameThread/GameTime.h"
#include "Objects/Records/CComponentGrenadeData.h"
#include "Objects/Records/CComponentGrenadeTrigger.h"
#include "Player/CGrenadeDataComponent.h"
#include "Player/CGrenadeTriggerComponent.h"

#include "HealthTestWorld.h"
#include "platform/app/RunLoopClock.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

namespace tests {
namespace {

using platform::app::RunLoopClock;

// Runs the components on a virtual clock that moves only when a test advances it, so waits can be
// checked to the millisecond.
class GrenadeTriggerTest : public HealthWorldTest {
protected:
    void SetUp() override {
        HealthWorldTest::SetUp();
        RunLoopClock::useVirtualTime(100.0);
        // The game time has to be reset after the clock is swapped, or it would go on counting
        // from a reading of the real clock.
        ResetTimeMs();
        // The clock counts from its first reading: now.
        ASSERT_EQ(GetTimeMs(), 0);
    }
    void TearDown() override {
        // The real clock comes back first and the game time is reset after it, so later tests do
        // not count from virtual time.
        RunLoopClock::useSystemTime();
        ResetTimeMs();
        HealthWorldTest::TearDown();
    }
    // A trigger of 2 seconds on an object whose node holds a child named "crate", hidden when asked.
    CGrenadeTriggerComponent& Trigger(const char* nodeName, bool hidden) {
        CComponentGrenadeTrigger data;
        data.respawnSeconds = 2;
        data.nodeName = nodeName;
        CGameObject& object = MakeObject(60);
        child = vantor::Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(-1));
        child->setName("crate");
        child->setVisible(!hidden);
        object.GetSceneNode()->addChild(child);
        // The component gets the address of what Keep returns, since the local record ends with
        // this function.
        auto* trigger = AddComponent<CGrenadeTriggerComponent>(object, CGrenadeTriggerComponent::kTypeId, &Keep(data));
        // Init looks the node up by name, so the child has to be named and attached by now.
        trigger->Init();
        return *trigger;
    }

    vantor::Ptr<vantor::scene::ISceneNode> child;
};

TEST_F(GrenadeTriggerTest, ANodeHiddenFromTheStartShowsOnceTheClockPassesTheRespawnTime) {
    CGrenadeTriggerComponent& trigger = Trigger("crate", true);
    ASSERT_EQ(trigger.GetNode(), child.get());
    RunLoopClock::advance(2.000);
    trigger.Update(16);
    EXPECT_FALSE(child->isVisible()) << "not more than 2000 ms yet";
    // The wait has to be exceeded, not just reached: 2000 ms still hides the node, 2001 shows it.
    RunLoopClock::advance(0.001);
    trigger.Update(16);
    EXPECT_TRUE(child->isVisible());
}

TEST_F(GrenadeTriggerTest, ATriggerWhileHiddenRestartsTheWait) {
    CGrenadeTriggerComponent& trigger = Trigger("crate", false);
    RunLoopClock::advance(5.0);
    trigger.Trigger();
    EXPECT_FALSE(child->isVisible());
    RunLoopClock::advance(1.5);
    trigger.Trigger();
    RunLoopClock::advance(1.5);
    // The time is 8000: 3000 ms after the first trigger but 1500 after the second at 6500, and the
    // second counts. Another 501 ms make 2001.
    trigger.Update(16);
    EXPECT_FALSE(child->isVisible()) << "1500 ms since the last trigger";
    RunLoopClock::advance(0.501);
    trigger.Update(16);
    EXPECT_TRUE(child->isVisible());
}

TEST_F(GrenadeTriggerTest, ANameThatFindsNoNodeIsSkipped) {
    CGrenadeTriggerComponent& trigger = Trigger("missing", true);
    EXPECT_EQ(trigger.GetNode(), nullptr);
    trigger.Trigger();
    RunLoopClock::advance(10.0);
    trigger.Update(16);
    EXPECT_EQ(trigger.GetTriggerTime(), 0);
    // The crate was hidden at the start and does not match the name, so even ten seconds later it
    // is left as it was.
    EXPECT_FALSE(child->isVisible());
}

TEST_F(GrenadeTriggerTest, GrenadeDataWithoutItsWaypointHoldsNone) {
    CComponentGrenadeData data;
    data.waypointId = 42;
    CGameObject& object = MakeObject(61);
    auto* grenadeData = AddComponent<CGrenadeDataComponent>(object, CGrenadeDataComponent::kTypeId, &Keep(data));
    grenadeData->Init();
    // No waypoint 42 exists in this world, so Init leaves the pointer null while the record stays
    // readable.
    EXPECT_EQ(grenadeData->GetWaypoint(), nullptr);
    EXPECT_EQ(grenadeData->GetGrenadeData()->waypointId, 42);
}

} // namespace
} // namespace tests
