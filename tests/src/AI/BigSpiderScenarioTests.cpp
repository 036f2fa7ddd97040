// The spider drone's life in a level, frame by frame at 33 ms with a fixed seed: it patrols, spots the player,
// finds the melee places beside him held by a pack of other attackers and circles him until one on its side is
// free, bites, leaps, is shot and explodes, moved by its own walk and run. The log is the same in every run.
#include "AI/CBigSpiderAiComponent.h"
#include "AI/CreatureActionLayers.h"

#include "tests/src/AI/CreatureScenario.h"
#include "tests/src/AI/SpiderTestWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using vantor::core::vector3df;

namespace tests {
namespace {

class BigSpiderScenarioTest : public SpiderTest {
protected:
    static constexpr int kPatrolFrames = 30;
    // How long the pack holds every place once the player is in sight.
    static constexpr int kPackHoldFrames = 150;

    // A pack of four attackers stands around the player, one on each side, and each holds the melee place on its
    // side the way the creatures take them: the spider finds no place beside him.
    void PackTakesPlaces() {
        const vector3df at = player->GetPosition();
        const std::array<vector3df, 4> stands = {at + vector3df(0.0f, -3.0f, 0.0f), at + vector3df(-3.0f, 0.0f, 0.0f),
                                                 at + vector3df(3.0f, 0.0f, 0.0f), at + vector3df(0.0f, 3.0f, 0.0f)};
        for (size_t i = 0; i < stands.size(); ++i) {
            CGameObject& attacker = MakeObject(82);
            attacker.SetTargetClass(3);
            attacker.SetPosition(stands[i]);
            pack[i] = &attacker;
            ASSERT_TRUE(TakeMeleeSector(attacker, player->GetHandle(), packPlaces[i])) << "attacker " << i;
        }
    }
    // The attacker at the index gives its place back and leaves.
    void PackLoses(size_t index) {
        if (pack[index] != nullptr) {
            ReleaseMeleeSector(player->GetHandle(), packPlaces[index]);
            Forget(pack[index]);
            pack[index] = nullptr;
        }
    }
    // Destroys the object and drops its entry, so that the next run numbers its objects the same way.
    void Forget(const CGameObject* object) {
        std::erase_if(objects, [object](const std::unique_ptr<CGameObject>& owned) { return owned.get() == object; });
    }
    SCreatureScenarioResult Play() {
        SCreatureScenario steps;
        steps.patrolFrames = kPatrolFrames;
        steps.closeInFrames = 330;
        steps.leapFrames = 120;
        // The pack is round the player when he comes in sight; later the attacker on the spider's side leaves.
        steps.events = {{kPatrolFrames, [this] { PackTakesPlaces(); }},
                        {kPatrolFrames + kPackHoldFrames, [this] { PackLoses(0); }}};
        Spider* spider = nullptr;
        const SCreatureScenarioResult result = PlayCreatureScenario<Spider>(
            *player, steps,
            [&]() -> Spider& {
                spider = &MakeSpider({0.0f, 0.0f, 0.0f}, kPatrolPoint);
                return *spider;
            },
            Playing);
        Forget(spider->GetOwner());
        for (size_t i = 0; i < pack.size(); ++i) {
            PackLoses(i);
        }
        return result;
    }

    std::array<CGameObject*, 4> pack{};
    std::array<int32_t, 4> packPlaces{-1, -1, -1, -1};
};

// Where the lines of the state of the mode and state start and end: the frame of the first line that enters the
// state, and of the first line after it that leaves it (-1 when never entered or never left).
std::pair<int, int> FramesIn(const std::vector<std::string>& lines, const std::string& state) {
    int entered = -1;
    for (const std::string& line : lines) {
        const size_t colon = line.find(": mode ");
        if (colon == std::string::npos) {
            continue;
        }
        const int frame = std::stoi(line.substr(0, colon));
        const bool in = line.find(state) != std::string::npos;
        if (in && entered < 0) {
            entered = frame;
        } else if (!in && entered >= 0) {
            return {entered, frame};
        }
    }
    return {entered, -1};
}

TEST_F(BigSpiderScenarioTest, ItPatrolsSpotsCirclesBitesLeapsIsShotAndExplodesTheSameWayEveryRun) {
    const SCreatureScenarioResult first = Play();
    const SCreatureScenarioResult second = Play();
    EXPECT_EQ(first.lines, second.lines);
    SCOPED_TRACE(first.Joined());
    EXPECT_TRUE(first.Has("mode 1 state 3")) << "patrols";
    EXPECT_TRUE(first.Has("mode 2 ") || first.Has("mode 3 ")) << "spots the player";
    const auto [circling, circled] = FramesIn(first.lines, " state 4 ");
    EXPECT_GE(circling, kPatrolFrames) << "circles once it has spotted the player";
    EXPECT_GE(circled, kPatrolFrames + kPackHoldFrames) << "and goes on circling while the pack holds every place";
    EXPECT_LE(circled, kPatrolFrames + kPackHoldFrames + 40) << "until a place comes free";
    EXPECT_TRUE(first.Has("state 5 Attack")) << "bites";
    EXPECT_TRUE(first.Has("player hurt")) << "the bite lands";
    EXPECT_TRUE(first.Has("state 6 JumpStart") && first.Has("JumpAir") && first.Has("JumpLand")) << "leaps";
    EXPECT_TRUE(first.Has("mode 7 state 9 Death")) << "shot dead";
    EXPECT_EQ(first.lines.back(), "dead");
    EXPECT_LT(first.patrolled.Y, -1.0f) << "walked towards its patrol point at (0, -10)";
    EXPECT_LT(first.closedIn.getDistanceFrom(vector3df(0.0f, 20.0f, 0.0f)), 4.0f) << "walked up to the player";
}

} // namespace
} // namespace tests
