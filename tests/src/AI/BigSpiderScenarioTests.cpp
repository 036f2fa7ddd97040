// The spider drone's life in a level, frame by frame at 33 ms with a fixed seed: it patrols, spots the player,
// closes in and circles, bites, leaps, is shot and explodes. The log of its changes is the same in every run.
#include "AI/CBigSpiderAiComponent.h"

#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"

#include "tests/src/AI/SpiderTestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vantor::core::vector3df;

namespace tests {
namespace {

class BigSpiderScenarioTest : public SpiderTest {
protected:
    std::vector<std::string> Play() {
        SetRandomSeed(20);
        player->SetHealth(1000.0f);
        player->SetPosition({0.0f, 80.0f, 0.0f});
        Spider& spider = MakeSpider({0.0f, 0.0f, 0.0f}, kPatrolPoint);
        CGameObject& object = *spider.GetOwner();
        SCreatureLog log;
        int frame = 0;
        const auto run = [&](int frames) {
            for (int i = 0; i < frames; ++i, ++frame) {
                player->PreUpdate();
                object.PreUpdate();
                object.Update(33);
                log.Note(frame, spider.GetMode(), spider.GetState(), Playing(spider), *player);
            }
        };
        // Patrolling, the player far away.
        run(10);
        // The player comes within sight: it spots him and closes in.
        player->SetPosition({0.0f, 20.0f, 0.0f});
        run(40);
        // Beside it: it bites.
        object.SetPosition({0.0f, 17.0f, 0.0f});
        spider.SetBehaviourState(Spider::STATE_ATTACK);
        run(30);
        // Backed off to 10 ahead: it leaps.
        object.SetPosition({0.0f, 10.0f, 0.0f});
        spider.SetBehaviourState(Spider::STATE_IDLE);
        spider.SetMode(Spider::MODE_CHASE);
        spider.SetJumpCooldown(-1);
        spider.SetBehaviourState(Spider::STATE_MOVE);
        run(90);
        // Shot dead: it blows up.
        TDamageInfo shot;
        shot.amount = 500.0f;
        shot.source = player;
        object.ApplyDamage(&shot, false, false);
        run(40);
        log.lines.push_back(object.IsDead() ? "dead" : "alive");
        objects.pop_back();
        return log.lines;
    }
};

TEST_F(BigSpiderScenarioTest, ItPatrolsSpotsClosesBitesLeapsIsShotAndExplodesTheSameWayEveryRun) {
    const std::vector<std::string> first = Play();
    const std::vector<std::string> second = Play();
    EXPECT_EQ(first, second);
    std::string all;
    for (const std::string& line : first) {
        all += line + "\n";
    }
    SCOPED_TRACE(all);
    const auto has = [&](const std::string& text) { return all.find(text) != std::string::npos; };
    EXPECT_TRUE(has("mode 1 state 3")) << "patrols";
    EXPECT_TRUE(has("mode 2 ") || has("mode 3 ")) << "spots the player";
    EXPECT_TRUE(has("state 5 Attack")) << "bites";
    EXPECT_TRUE(has("player hurt")) << "the bite lands";
    EXPECT_TRUE(has("state 6 JumpStart") && has("JumpAir") && has("JumpLand")) << "leaps";
    EXPECT_TRUE(has("mode 7 state 9 Death")) << "shot dead";
    EXPECT_EQ(first.back(), "dead");
}

} // namespace
} // namespace tests
