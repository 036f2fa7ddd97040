// The red fury's life in a level, frame by frame at 33 ms with a fixed seed: it fires at the player, runs to a
// cover, takes off, flies, lands and dies from three shots. The log of its changes is the same in every run.
#include "AI/CNPCWeaponComponent.h"
#include "AI/CRedFuryAiComponent.h"
#include "Navigation/CCoverPoint.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/Records/CComponentRedFuryAi.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"

#include "tests/src/Player/HealthTestWorld.h"

#include "RedFuryTestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vantor::core::vector3df;

namespace tests {
namespace {

class RedFuryScenarioTest : public RedFuryTest {
protected:
    // One line for every change of mode, state or flight, and for every shot of either gun.
    struct SLog {
        std::vector<std::string> lines;
        int32_t mode = -2;
        int32_t state = -2;
        bool flying = false;
        int32_t ammo = 0;

        void Note(int frame, const CRedFuryAiComponent& fury) {
            int32_t left = 0;
            for (int gun = 0; gun < 2; ++gun) {
                const CGameObject* weapon = fury.GetWeapon(gun);
                left += static_cast<const CNPCWeaponComponent*>(weapon->GetComponent(CNPCWeaponComponent::kTypeId))
                            ->GetAmmo();
            }
            if (left < ammo) {
                lines.push_back(std::to_string(frame) + ": shot fired");
            }
            ammo = left;
            if (fury.GetMode() != mode || fury.GetState() != state || fury.IsFlying() != flying) {
                mode = fury.GetMode();
                state = fury.GetState();
                flying = fury.IsFlying();
                lines.push_back(std::to_string(frame) + ": mode " + std::to_string(mode) + " state " +
                                std::to_string(state) + (flying ? " flying" : " on foot"));
            }
        }
        bool Has(const std::string& text) const {
            for (const std::string& line : lines) {
                if (line.find(text) != std::string::npos) {
                    return true;
                }
            }
            return false;
        }
    };

    std::vector<std::string> Play() {
        SetRandomSeed(20);
        player->SetHealth(100000.0f);
        player->SetPosition({kCoverX, 20.0f, 0.0f});
        if (coverCarrier == nullptr) {
            Cover({kCoverX - 3.0f, 2.0f, 0.0f}, 180.0f);
            coverCarrier->SetZone(&zone);
        }
        CCoverPoint& cover = *coverCarrier->GetCoverPoints().front();
        cover.SetOccupant(nullptr);
        TestPlayerHost host;
        SetPlayerHost(&host);
        CRedFuryAiComponent& fury = MakeFury({kCoverX - 12.0f, 10.0f, 0.0f});
        for (CContainerName_& entry : DataOf(fury).aggroEntries) {
            entry.coverChance = 100;
            entry.attackTime = 2000;
            entry.groundPhaseMin = entry.groundPhaseMax = 6000;
            entry.airPhaseMin = entry.airPhaseMax = 4000;
        }
        CGameObject& object = *fury.GetOwner();
        SLog log;
        int frame = 0;
        const auto run = [&](int frames) {
            for (int i = 0; i < frames; ++i, ++frame) {
                host.time += 33;
                player->PreUpdate();
                object.PreUpdate();
                object.Update(33);
                log.Note(frame, fury);
                // The test clips carry no root motion to walk with: a run to the cover arrives at once.
                if (fury.GetState() == CRedFuryAiComponent::kStateToCover) {
                    object.SetPosition(cover.GetWorldPosition());
                    static_cast<GroundNavigationComponent*>(object.GetComponent(COMPONENT_GROUND_NAVIGATION))->Stop();
                }
            }
        };
        // On foot again after its flight by frame 400.
        run(400);
        // Three shots, a second apart.
        for (int shot = 0; shot < 3; ++shot) {
            TDamageInfo damage;
            damage.amount = 150.0f;
            damage.source = player;
            object.ApplyDamage(&damage, false, false);
            log.lines.push_back(std::to_string(frame) + ": shot");
            run(33);
        }
        SetPlayerHost(nullptr);
        objects.pop_back();
        return log.lines;
    }
};

TEST_F(RedFuryScenarioTest, ItFiresTakesCoverFliesLandsAndDiesTheSameWayInEveryRun) {
    SLog log;
    log.lines = Play();
    EXPECT_EQ(log.lines, Play()) << "the same lines at the same frames";
    std::string all;
    for (const std::string& line : log.lines) {
        all += line + "\n";
    }
    SCOPED_TRACE(all);
    EXPECT_TRUE(log.Has("mode 2 state 3 on foot") && log.Has("shot fired")) << "fires";
    EXPECT_TRUE(log.Has("state 1 on foot")) << "takes cover";
    EXPECT_TRUE(log.Has("state 8 on foot") && log.Has("state 14 flying")) << "takes off";
    EXPECT_TRUE(log.Has("state 9 on foot")) << "lands";
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines.back().find("mode 10 state 17 on foot"), std::string::npos) << "dies from the third shot";
    EXPECT_NE(log.lines[log.lines.size() - 2].find("shot"), std::string::npos);
}

} // namespace
} // namespace tests
