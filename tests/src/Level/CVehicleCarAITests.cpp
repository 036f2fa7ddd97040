// The gun of a jeep that is not the player's: it fires only for a hostile team, at the nearest target within its
// range, one shot a cycle.
#include "Physics/CVehicleCarAIComponent.h"

#include "AI/CAwarenessComponent.h"
#include "Objects/Records/CComponentVehicleCarAI.h"

#include "tests/src/Level/VehicleCarFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vehicletest;
using vantor::core::vector3df;

namespace {

class CVehicleCarAITest : public CVehicleBaseTest {
protected:
    // The jeep of the team with its awareness (which keeps what it is told) and its gunner behaviour.
    CVehicleCarAIComponent* MakeArmedJeep(uint8_t team, int32_t firePauseMs) {
        CVehicleCarComponent* car = MakeCar();
        CGameObject& owner = *car->GetOwner();
        owner.SetTeam(team);
        awareness = AddComponent<CAwarenessComponent>(owner, COMPONENT_AWARENESS, nullptr);
        awareness->SetEnabled(false);
        CComponentVehicleCarAI& record = Keep(CComponentVehicleCarAI{});
        record.firePauseMs = firePauseMs;
        auto* gunner = AddComponent<CVehicleCarAIComponent>(owner, CVehicleCarAIComponent::kTypeId, &record);
        gunner->Init();
        return gunner;
    }
    // An enemy the jeep's awareness knows of, at its distance (as the awareness's own update would measure it).
    CGameObject& MakeTarget(const vector3df& offset) {
        CGameObject& target = MakeObject(30);
        target.SetTeam(3);
        const vector3df at = awareness->GetOwner()->GetPosition();
        target.SetPosition(at + offset);
        awareness->BecomeAware(&target);
        CAwarenessComponent::TAwarenessEntry* entry = awareness->FindTargetEntry(&target);
        entry->flags |= CAwarenessComponent::ENTRY_AWARE;
        entry->distance = offset.getLengthSQ();
        return target;
    }
    // The frames in which the gunner fired (entered its pause) out of the count run.
    static std::vector<int> FiringFrames(CVehicleCarAIComponent& gunner, int frames) {
        std::vector<int> fired;
        for (int frame = 0; frame < frames; ++frame) {
            const int32_t before = gunner.GetState();
            gunner.Update(16);
            if (before != CVehicleCarAIComponent::STATE_PAUSING &&
                gunner.GetState() == CVehicleCarAIComponent::STATE_PAUSING) {
                fired.push_back(frame);
            }
        }
        return fired;
    }

    CAwarenessComponent* awareness = nullptr;
};

TEST_F(CVehicleCarAITest, OnlyAHostileJeepFiresAtATargetWithinItsRange) {
    const struct {
        const char* what;
        uint8_t team;
        float distance;
        int32_t state;
        bool fires;
    } cases[] = {
        {"a hostile jeep, an enemy at 50", 2, 50.0f, CVehicleCarAIComponent::STATE_WATCHING, true},
        {"a friendly jeep", 1, 50.0f, CVehicleCarAIComponent::STATE_FRIENDLY, false},
        {"a jeep of team 0", 0, 50.0f, CVehicleCarAIComponent::STATE_INACTIVE, false},
        {"a hostile jeep, an enemy at 101", 2, 101.0f, CVehicleCarAIComponent::STATE_WATCHING, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CVehicleCarAIComponent* gunner = MakeArmedJeep(c.team, 100);
        EXPECT_EQ(gunner->GetState(), c.state);
        CGameObject& target = MakeTarget({0.0f, c.distance, 0.0f});
        EXPECT_EQ(!FiringFrames(*gunner, 20).empty(), c.fires);
        if (c.fires) {
            EXPECT_EQ(gunner->GetAimPoint(), target.GetPosition()) << "a target without a capsule: at its feet";
        }
    }
}

TEST_F(CVehicleCarAITest, TheGunPicksTheNearestTargetAndFiresAtMostEveryFourthFrame) {
    CVehicleCarAIComponent* gunner = MakeArmedJeep(2, 0);
    MakeTarget({0.0f, -30.0f, 0.0f});
    CGameObject& far = MakeTarget({60.0f, 0.0f, 0.0f});
    ASSERT_EQ(awareness->GetTarget(), &far);
    const std::vector<int> fired = FiringFrames(*gunner, 40);
    EXPECT_NE(awareness->GetTarget(), &far) << "the nearer one";
    ASSERT_EQ(fired.size(), 10u);
    for (size_t i = 1; i < fired.size(); ++i) {
        EXPECT_EQ(fired[i] - fired[i - 1], 4) << i;
    }
}

// The target goes between two bursts, freed or handed back to its pool as its pool does (out of play, its handle
// renewed): the gunner neither fires at it nor reads it again.
TEST_F(CVehicleCarAITest, ATargetGoneMidBurstIsNeitherFiredAtNorRead) {
    for (const bool freed : {true, false}) {
        SCOPED_TRACE(freed ? "freed" : "back in its pool");
        CVehicleCarAIComponent* gunner = MakeArmedJeep(2, 100);
        CGameObject& target = MakeTarget({0.0f, 40.0f, 0.0f});
        ASSERT_EQ(FiringFrames(*gunner, 3).size(), 1u);
        const vector3df aim = gunner->GetAimPoint();
        if (freed) {
            std::erase_if(objects, [&](const std::unique_ptr<CGameObject>& object) { return object.get() == &target; });
        } else {
            target.SetActive(false);
            target.MarkPoolFree();
        }
        EXPECT_EQ(awareness->GetTarget(), nullptr);
        EXPECT_TRUE(FiringFrames(*gunner, 40).empty());
        EXPECT_EQ(gunner->GetAimPoint(), aim);
    }
}

// The jeep's death stops the gun; the dead notice that follows has it watch again, whatever its team.
TEST_F(CVehicleCarAITest, DeathStopsTheGunAndTheDeadNoticeWatchesAgain) {
    CVehicleCarAIComponent* gunner = MakeArmedJeep(1, 0);
    gunner->OnMessage(14, nullptr);
    EXPECT_EQ(gunner->GetState(), CVehicleCarAIComponent::STATE_INACTIVE);
    gunner->OnMessage(15, nullptr);
    EXPECT_EQ(gunner->GetState(), CVehicleCarAIComponent::STATE_WATCHING);
}

} // namespace
