// The music controller: notifications become commands at the front of its queue, each kind keeping its newest,
// the pump carries out one a pass, and after a library change the controller polls the player once a second.

#include "SonqTestSupport.h"

#include "platform/media/MPMusicPlayerController.h"
#include "sonq/src/IPodController.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

namespace ipod_controller_test {

using platform::media::MPMediaLibrary;
using platform::media::MPMusicPlayerController;
using sonq::IPodController;
using ::testing::ElementsAre;

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

class IPodControllerTest : public sonq_test::SonqEngineTest {
protected:
    void SetUp() override {
        SonqEngineTest::SetUp();
        player->resetForTests();
        MPMediaLibrary::defaultMediaLibrary()->resetForTests();
        Calls().clear();
        controller = sonq::GetIPodController();
        controller->Init([](int32_t state) { Calls().push_back("state " + std::to_string(state)); },
                         [](void*, int32_t) { Calls().push_back("song"); },
                         [](void*, int32_t) { Calls().push_back("library"); });
    }
    void TearDown() override {
        sonq::DestroyIPodController();
        player->resetForTests();
        SonqEngineTest::TearDown();
    }
    // Pumps until the queue is empty, the clock moving on by seconds each pass.
    void PumpAll(double seconds = 0.0) {
        for (int pass = 0; pass < 100 && !controller->GetQueuedCommands().empty(); ++pass) {
            sonq_test::FakeNow() += seconds;
            controller->Pump();
        }
    }

    MPMusicPlayerController* player = MPMusicPlayerController::iPodMusicPlayer();
    IPodController* controller = nullptr;
};

TEST_F(IPodControllerTest, ABurstOfSongNotificationsRunsOneSongEntry) {
    for (uint64_t song = 1; song <= 20; ++song) {
        player->userPlaysSong(song);
    }
    const std::list<int32_t> queued = controller->GetQueuedCommands();
    ASSERT_EQ(queued.size(), 20u);
    EXPECT_EQ(queued.front(), IPodController::kSongChanged);
    EXPECT_EQ(std::count(queued.begin(), queued.end(), IPodController::kDropped), 19);
    PumpAll();
    EXPECT_THAT(Calls(), ElementsAre("song"));
}

TEST_F(IPodControllerTest, AStateChangeIsReportedWithThePlayersStateAndPauseForGamePausesIt) {
    player->userSetsPlaybackState(platform::media::MPMusicPlaybackStatePlaying);
    PumpAll();
    EXPECT_THAT(Calls(), ElementsAre("state 1"));
    controller->PauseForGame();
    PumpAll();
    EXPECT_EQ(player->playbackState(), platform::media::MPMusicPlaybackStatePaused);
    EXPECT_THAT(Calls(), ElementsAre("state 1", "state 2"));
}

TEST_F(IPodControllerTest, WhileSuspendedNothingIsQueuedAndResumeReportsTheStateBeforeTheSong) {
    player->userSetsPlaybackState(platform::media::MPMusicPlaybackStatePlaying);
    controller->Suspend();
    EXPECT_TRUE(controller->GetQueuedCommands().empty());
    controller->PauseForGame();
    player->userPlaysSong(7);
    EXPECT_TRUE(controller->GetQueuedCommands().empty());
    controller->Resume();
    EXPECT_THAT(controller->GetQueuedCommands(),
                ElementsAre(IPodController::kStateChanged, IPodController::kSongChanged));
    PumpAll();
    EXPECT_THAT(Calls(), ElementsAre("state 1", "song"));
    EXPECT_EQ(player->playbackState(), platform::media::MPMusicPlaybackStatePlaying) << "no pause was queued";
}

// After a library change the notifications stop: a new song is seen at the next poll, within a second and a
// tenth of the clock, and a state only when it differs from the last one polled.
TEST_F(IPodControllerTest, AfterALibraryChangeTheControllerPollsOnceASecond) {
    player->userPlaysSong(1);
    MPMediaLibrary::defaultMediaLibrary()->userChangesLibrary();
    // The library's change, the song notification queued before it, then the first poll, to which the state and
    // the song are new.
    PumpAll();
    EXPECT_THAT(Calls(), ElementsAre("library", "song", "state 0", "song"));
    EXPECT_TRUE(controller->IsPolling());
    Calls().clear();
    player->userPlaysSong(2);
    EXPECT_TRUE(controller->GetQueuedCommands().empty()) << "no notification any more";
    double waited = 0.0;
    while (Calls().empty() && waited < 2.0) {
        sonq_test::FakeNow() += 0.05;
        waited += 0.05;
        controller->Pump();
    }
    EXPECT_THAT(Calls(), ElementsAre("song"));
    EXPECT_LE(waited, 1.1);
    Calls().clear();
    for (int pass = 0; pass < 100; ++pass) {
        sonq_test::FakeNow() += 0.05;
        controller->Pump();
    }
    EXPECT_TRUE(Calls().empty()) << "the same state and song are not reported again";
}

} // namespace ipod_controller_test
