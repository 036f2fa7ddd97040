// Movie files made at test time with the movie writer, read back and played on the run-loop clock.

#include "platform/app/NSRunLoop.h"
#include "platform/app/RunLoopClock.h"
#include "platform/media/MPMoviePlayerController.h"
#include "platform/media/MovieFile.h"
#include "platform/net/NotificationCenter.h"
#include "tests/support/TempSandbox.h"
#include "tools/media/MovieWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::media::MPMoviePlayerController;

// The run-loop clock and the default notification center are shared by the whole process, so the
// fixture sets the clock up before a test and undoes both afterwards. Tests advance time only
// through RunFor.
class MovieTest : public ::testing::Test {
protected:
    void SetUp() override { platform::app::RunLoopClock::useVirtualTime(); }
    // The observers hold this fixture's address and sit in the shared center. They must be removed
    // before the fixture is destroyed, or a notification in a later test would call into a dead
    // object.
    void TearDown() override {
        for (const int observer : m_observers) {
            platform::net::NotificationCenter::defaultCenter().removeObserver(observer);
        }
        platform::app::RunLoopClock::useSystemTime();
    }

    // A failed write is recorded as a test failure but does not stop the test, so the path is
    // returned even when no usable movie stands there.
    std::string Movie(const std::string& name, int width, int height, int frames, int rate) {
        const std::string path = (sandbox.Root() / name).string();
        std::string error;
        EXPECT_TRUE(tools::WriteMovie(path, width, height, frames, rate, error)) << error;
        return path;
    }

    // Records the notifications of the player.
    void Observe(const MPMoviePlayerController& player) {
        for (const char* name : {MPMoviePlayerController::kLoadStateDidChangeNotification,
                                 MPMoviePlayerController::kPlaybackStateDidChangeNotification,
                                 MPMoviePlayerController::kPlaybackDidFinishNotification}) {
            // The lambda copies the name pointer but holds the player by reference, and uses it
            // only to compare addresses.
            m_observers.push_back(platform::net::NotificationCenter::defaultCenter().addObserver(
                name, platform::net::NotificationCenter::ObjectObserver([this, name, &player](void* object) {
                    // The center passes on notifications of any player, so those of other objects
                    // are dropped here.
                    if (object == &player) {
                        // Dropping the first 13 characters and adding rounded milliseconds gives
                        // entries such as "LoadStateDidChangeNotification@100000". The added 0.5
                        // rounds to the nearest millisecond, so a clock at 100.19999999 s still
                        // reads 100200.
                        events.push_back(
                            std::string(name).substr(13) + "@" +
                            std::to_string(static_cast<int>(platform::app::RunLoopClock::now() * 1000.0 + 0.5)));
                    }
                })));
        }
    }

    // The end is counted from the clock's present reading, so calls add up. With 0.0 the loop
    // still gets a turn to deliver what is already due.
    void RunFor(double seconds) {
        platform::app::NSRunLoop::currentRunLoop().runUntilDate(platform::app::RunLoopClock::now() + seconds);
    }

    tests::TempSandbox sandbox;
    std::vector<std::string> events;

private:
    // Handles from addObserver, the only means TearDown has to take the observers out again.
    std::vector<int> m_observers;
};

TEST_F(MovieTest, AWrittenMovieHasItsSizeAndDurationAndItsFirstPictureDecodes) {
    const platform::media::MovieFileInfo info = platform::media::ReadMovieFile(Movie("a.mp4", 320, 240, 6, 30));
    ASSERT_TRUE(info.valid) << info.error;
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 240);
    // 6 / 30 = 0.2 s. Leaving out the time the last picture is shown would give 5 / 30, about
    // 0.167 s, and fail.
    EXPECT_NEAR(info.durationSeconds, 0.2, 1e-6) << "six pictures at 30 a second, the last one included";
}

TEST_F(MovieTest, MissingEmptyAndDamagedFilesCannotBePlayed) {
    const std::string good = Movie("good.mp4", 160, 120, 4, 30);
    std::ifstream in(good, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const struct {
        const char* name;
        // A std::string rather than a C string, because the cut movie is binary and may hold zero
        // bytes.
        std::string content;
    } cases[] = {
        {"empty.mp4", ""},
        {"text.mp4", "not a movie at all, just some words"},
        {"cut.mp4", bytes.substr(0, bytes.size() / 3)},
    };
    for (const auto& c : cases) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read back.
        std::ofstream((sandbox.Root() / c.name).string(), std::ios::binary) << c.content;
        const platform::media::MovieFileInfo info = platform::media::ReadMovieFile((sandbox.Root() / c.name).string());
        EXPECT_FALSE(info.valid) << c.name;
        EXPECT_FALSE(info.error.empty()) << c.name;
    }
    EXPECT_FALSE(platform::media::ReadMovieFile((sandbox.Root() / "missing.mp4").string()).valid);
}

TEST_F(MovieTest, AMoviePlaysForItsDurationOnTheRunLoopClockAndPausesKeepTheRest) {
    // Restarts the clock at 100 s, which is why the expected event times begin at 100000 ms.
    platform::app::RunLoopClock::useVirtualTime(100.0);
    const auto player = MPMoviePlayerController::create(Movie("b.mp4", 160, 120, 15, 30)); // 0.5 s
    // Observing starts after create, yet the load-state event is expected below: it is delivered
    // from the run loop, not from within create.
    Observe(*player);
    RunFor(0.0);
    EXPECT_EQ(player->loadState(),
              MPMoviePlayerController::kLoadStatePlayable | MPMoviePlayerController::kLoadStatePlaythroughOK);
    player->play();
    RunFor(0.2);
    player->pause();
    EXPECT_NEAR(player->currentPlaybackTime(), 0.2, 1e-9);
    RunFor(5.0); // paused: time passes, the movie does not
    player->play();
    // 0.3 s of the movie is left and play resumes at 105.2, so it ends at 105.5, inside this run
    // to 105.55.
    RunFor(0.35);
    EXPECT_EQ(player->playbackState(), MPMoviePlayerController::kPlaybackStopped);
    EXPECT_EQ(player->finishReason(), MPMoviePlayerController::kFinishPlaybackEnded);
    // Order matters as well as time: at the end, the playback state changes before the finish is
    // announced.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "LoadStateDidChangeNotification@100000", "PlaybackStateDidChangeNotification@100000",
                          "PlaybackStateDidChangeNotification@100200", "PlaybackStateDidChangeNotification@105200",
                          "PlaybackStateDidChangeNotification@105500", "PlaybackDidFinishNotification@105500"}));
}

TEST_F(MovieTest, ADamagedMovieStallsAndEndsAtOnceWithAnError) {
    std::ofstream((sandbox.Root() / "bad.mp4").string(), std::ios::binary) << "garbage garbage garbage";
    // A damaged file still yields a player. The failure shows only in its state and notifications.
    const auto player = MPMoviePlayerController::create((sandbox.Root() / "bad.mp4").string());
    Observe(*player);
    // Play is asked for before the loop has run, so the error has to come out even when play
    // precedes the load result.
    player->play();
    RunFor(0.0);
    EXPECT_EQ(player->loadState(), MPMoviePlayerController::kLoadStateStalled);
    EXPECT_EQ(player->finishReason(), MPMoviePlayerController::kFinishPlaybackError);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(player->playbackState(), MPMoviePlayerController::kPlaybackStopped);
}

} // namespace
