/*
 * Checks a jump that moves its object along a curve given by two end points and two tangents. The
 * fixture makes an object with an initialised jump component, and the tests read position, curve
 * parameter and speed back after timed updates. Listeners that count message 16 show who hears of
 * the arrival.
 */
#include "Objects/CJumpComponent.h"

#include "Objects/Records/CComponentJump.h"

#include "ComponentWorldFixture.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;

// Counts the jump-ended messages it hears.
class Landing : public IComponent {
public:
    Landing(CGameObject* owner, int32_t typeId) : IComponent(owner), m_typeId(typeId) {}
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return m_typeId; }
    void OnMessage(int message, void* /*parameter*/) override { ended += message == 16 ? 1 : 0; }
    int ended = 0;

private:
    int32_t m_typeId;
};

class CJumpComponentTest : public tests::ComponentWorldTest {
protected:
    CJumpComponent& MakeJumper() {
        object = &MakeObject(37);
        auto* jump = AddComponent<CJumpComponent>(*object, CJumpComponent::kTypeId, &Keep(CComponentJump{}));
        jump->Init();
        return *jump;
    }
    CGameObject* object = nullptr;
};

TEST_F(CJumpComponentTest, IdleAfterInitKeepsItsObjectStill) {
    CJumpComponent& jump = MakeJumper();
    object->SetPosition({3.0f, 4.0f, 5.0f});
    jump.Update(100);
    EXPECT_FALSE(jump.IsMoving());
    // A parameter of -1 marks the idle state, since 0 is already the start of a curve.
    EXPECT_EQ(jump.GetCurveParameter(), -1.0f);
    EXPECT_EQ(object->GetPosition(), vector3df(3.0f, 4.0f, 5.0f));
}

TEST_F(CJumpComponentTest, FollowsTheCurveBySegmentsAndTellsEnabledListenersOnArrival) {
    CJumpComponent& jump = MakeJumper();
    Landing told(object, 50);
    Landing disabled(object, 51);
    disabled.SetEnabled(false);
    jump.GetListeners().Add(&told);
    jump.GetListeners().Add(&disabled);
    // Tangents of the chord's length make the curve the straight line x = 10 t.
    jump.Begin({0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, 0.1f, 10.0f, 4.0f);
    EXPECT_NEAR(jump.CurvePoint(0.37f).X, 3.7f, 1e-5f);

    jump.Update(500);
    // 500 ms at the starting speed of 10 gives 5 units; the gain of 4 * 0.5 shows only in the
    // speed read afterwards, 12.
    EXPECT_NEAR(object->GetPosition().X, 5.0f, 1e-4f);
    EXPECT_NEAR(jump.GetCurveParameter(), 0.5f, 1e-5f);
    EXPECT_NEAR(jump.GetSpeed(), 12.0f, 1e-5f) << "the speed grows while rising";
    // At speed 12, 250 ms adds 3 units: x = 8, parameter 0.8, past the 0.75 where the rise ends.
    jump.Update(250);
    EXPECT_FALSE(jump.IsRising()) << "the rise ends three quarters along";
    EXPECT_EQ(told.ended, 0);

    jump.Update(1000);
    EXPECT_FALSE(jump.IsMoving());
    // Only 2 units remained, so the overshoot is cut to the exact end point.
    EXPECT_EQ(object->GetPosition(), vector3df(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(told.ended, 1);
    EXPECT_EQ(disabled.ended, 0);
    // Both listeners are locals, while the jumper lives on in the fixture, so its list must drop
    // their addresses first.
    jump.GetListeners().Remove(&told);
    jump.GetListeners().Remove(&disabled);
}

TEST_F(CJumpComponentTest, AStepThatNeverAdvancesNeverStarts) {
    CJumpComponent& jump = MakeJumper();
    jump.Begin({0.0f, 0.0f, 0.0f}, {}, {10.0f, 0.0f, 0.0f}, {}, 0.0f, 10.0f, 0.0f);
    EXPECT_FALSE(jump.IsMoving());
}

} // namespace
