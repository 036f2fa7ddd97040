// The spider drone's life in a level, frame by frame at 33 ms with a fixed seed: it patrols, spots the player,
// closes in, bites, leaps, is shot and explodes, moved by its own walk and run. The log of its changes (and of where
// it stands at the end of each step) is the same in every run.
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
    // The spider moves by its own walk and run from start to end: only the player is placed by hand.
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
            log.NotePosition(frame, object);
        };
        // Patrolling towards its patrol point, the player far away.
        run(30);
        patrolled = object.GetPosition();
        // The player comes within sight: it spots him, closes in and bites.
        player->SetPosition({0.0f, 20.0f, 0.0f});
        run(150);
        closedIn = object.GetPosition();
        // The player steps back 10 along the spider's heading: it leaps at him.
        const vector3df away = object.GetPosition() + object.GetForwardAxis() * 10.0f;
        player->SetPosition({away.X, away.Y, 0.0f});
        run(120);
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

    vector3df patrolled;
    vector3df closedIn;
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
    EXPECT_LT(patrolled.Y, -1.0f) << "walked towards its patrol point at (0, -10)";
    EXPECT_LT(closedIn.getDistanceFrom(vector3df(0.0f, 20.0f, 0.0f)), 4.0f) << "walked up to the player";
}

} // namespace
} // namespace tests
