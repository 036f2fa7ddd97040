// The game's movies through the delegate and the platform's player: a movie written at test time plays
// for its duration, the skip overlay shows, fades and skips, a stop that meets the movie lock waits for
// its movie only, bad files end at once, and a suspended movie resumes.

#include "Game/GameDelegate.h"
#include "Game/GameDelegateServices.h"
#include "Game/MoviePlayback.h"
#include "Game/MoviePlayer.h"
#include "Game/substView.h"
#include "Screens/CLogoVideoState.h"
#include "SandboxGameFixture.h"
#include "tests/support/TempSandbox.h"
#include "tools/media/MovieWriter.h"

#include "platform/app/NSBundle.h"
#include "platform/app/NSRunLoop.h"
#include "platform/app/RunLoopClock.h"
#include "platform/app/UIApplication.h"
#include "platform/app/UIButton.h"
#include "platform/app/UITouch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace {

class MoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        platform::app::RunLoopClock::useVirtualTime();
        auto delegate = std::make_unique<GameDelegate>();
        GameDelegate* made = delegate.get();
        application = std::make_unique<platform::app::UIApplication>(std::move(delegate), platform::app::RunSettings{});
        made->bkf::AppDelegate::applicationDidFinishLaunchingWithOptions(*application, {});
    }

    void TearDown() override {
        ResetMoviePlayback();
        application.reset();
        ResetGameDelegateServices();
        platform::app::NSBundle::setSandboxDirectory("");
        platform::app::RunLoopClock::useSystemTime();
    }

    // A movie of the bundle: frames at 30 a second.
    void WriteMovie(const std::string& name, int frames) {
        std::filesystem::create_directories(sandbox.Bundle());
        std::string error;
        ASSERT_TRUE(tools::WriteMovie((sandbox.Bundle() / name).string(), 160, 120, frames, 30, error)) << error;
    }

    void RunFor(double seconds) {
        platform::app::NSRunLoop::currentRunLoop().runUntilDate(platform::app::RunLoopClock::now() + seconds);
    }

    void Tap(platform::app::UIView& view) {
        platform::app::UITouch touch(&view, platform::app::CGPoint{});
        const platform::app::UITouchSet touches{&touch};
        view.touchesBegan(touches, nullptr);
        view.touchesEnded(touches, nullptr);
    }

    tests::TempSandbox sandbox;
    std::unique_ptr<platform::app::UIApplication> application;
};

TEST_F(MoviePlayerTest, AMoviePlaysForItsDurationThenFinishesAndStops) {
    WriteMovie("logo.mp4", 9); // 0.3 s
    PlayMovie("logo.mp4");
    EXPECT_FALSE(IsMovieActive()) << "the main thread starts it";
    RunFor(0.0);
    EXPECT_TRUE(IsMovieActive());
    EXPECT_TRUE(IsMoviePlaying());
    RunFor(0.25);
    EXPECT_TRUE(IsMoviePlaying());
    RunFor(0.1);
    EXPECT_FALSE(IsMoviePlaying());
    ASSERT_NE(GetCurrentMovie(), nullptr) << "the game stops it";
    StopMovie();
    RunFor(0.0);
    EXPECT_EQ(GetCurrentMovie(), nullptr);
}

TEST_F(MoviePlayerTest, MissingAndDamagedMoviesEndAtOnce) {
    // A missing movie is reported by the thread that asks for it, before the main thread does anything: its
    // line keeps its place among the asking thread's lines.
    EXPECT_NE(gametest::LogOf([] {
                  PlayMovie("missing.mp4");
              }).find("[movie] missing.mp4 is not in the bundle: nothing to play"),
              std::string::npos);
    RunFor(0.0);
    EXPECT_TRUE(IsMovieActive());
    EXPECT_EQ(GetCurrentMovie(), nullptr);
    EXPECT_FALSE(IsMoviePlaying());

    sandbox.Write("Vesk3.app/damaged.mp4", "this is no movie");
    PlayMovie("damaged.mp4");
    RunFor(0.0);
    ASSERT_NE(GetCurrentMovie(), nullptr);
    RunFor(0.0); // the player reports the stall
    EXPECT_TRUE(IsMovieActive());
    EXPECT_FALSE(IsMoviePlaying());
    EXPECT_FALSE(GetCurrentMovie()->isLoading());
}

TEST_F(MoviePlayerTest, TheSkipButtonShowsOnATapFadesAfterASecondAndSkips) {
    WriteMovie("intro.mp4", 300); // 10 s
    SetSubtitlesEnabled(true);
    SetMovieSkipText("Skip");
    PlayMovie("intro.mp4");
    RunFor(0.0);
    ASSERT_NE(GetCurrentMovie(), nullptr);
    substView* overlay = GetCurrentMovie()->getSubstView();
    ASSERT_NE(overlay, nullptr);
    platform::app::UIButton& button = *overlay->skipButton();
    EXPECT_EQ(button.title(), "Skip");
    EXPECT_EQ(button.alpha(), 0.0f);

    // Two taps within a second: shown, then hidden.
    Tap(*overlay);
    EXPECT_EQ(button.alpha(), 1.0f);
    RunFor(0.5);
    Tap(*overlay);
    EXPECT_EQ(button.alpha(), 0.0f);
    EXPECT_FALSE(button.isEnabled());

    // Shown for 20 ticks of 0.05 s, then 20 ticks of fading.
    Tap(*overlay);
    RunFor(0.97);
    EXPECT_EQ(button.alpha(), 1.0f);
    RunFor(0.5);
    EXPECT_GT(button.alpha(), 0.0f);
    EXPECT_LT(button.alpha(), 1.0f);
    RunFor(0.6);
    EXPECT_EQ(button.alpha(), 0.0f);
    EXPECT_EQ(overlay->fadeTimer(), nullptr);

    Tap(*overlay);
    Tap(button);
    EXPECT_FALSE(IsMoviePlaying()) << "skipped: the game sees it ended";
    EXPECT_NE(GetCurrentMovie(), nullptr) << "it runs until the game stops it";
}

// Holds the movie lock on another thread, as the game thread does while it asks whether the movie plays.
class MovieLockHolder {
public:
    MovieLockHolder()
        : m_thread([this] {
              std::lock_guard<std::mutex> hold(MovieLock());
              m_held.store(true);
              while (!m_release.load()) {
                  std::this_thread::yield();
              }
          }) {
        while (!m_held.load()) {
            std::this_thread::yield();
        }
    }
    ~MovieLockHolder() {
        m_release.store(true);
        m_thread.join();
    }

private:
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_release{false};
    std::thread m_thread;
};

TEST_F(MoviePlayerTest, AStopThatMeetsTheMovieLockWaitsAndStopsOnlyItsMovie) {
    WriteMovie("first.mp4", 300);
    PlayMovie("first.mp4");
    RunFor(0.0);
    ASSERT_NE(GetCurrentMovie(), nullptr);
    {
        MovieLockHolder gameThread;
        StopMovie();
        platform::app::NSRunLoop::currentRunLoop().runOnce(platform::app::RunLoopClock::now());
    }
    EXPECT_NE(GetCurrentMovie(), nullptr) << "the stop is kept, not dropped";
    RunFor(0.0);
    EXPECT_EQ(GetCurrentMovie(), nullptr);

    // A kept stop does not stop the movie that replaced its own.
    PlayMovie("first.mp4");
    RunFor(0.0);
    {
        MovieLockHolder gameThread;
        StopMovie();
        platform::app::NSRunLoop::currentRunLoop().runOnce(platform::app::RunLoopClock::now());
    }
    CreateMovie("first.mp4", false);
    MoviePlayer* replacement = GetCurrentMovie();
    ASSERT_NE(replacement, nullptr);
    RunFor(0.0);
    EXPECT_EQ(GetCurrentMovie(), replacement);
}

TEST_F(MoviePlayerTest, ASuspendedMovieWaitsAndPlaysOnAfterTheResume) {
    WriteMovie("cut.mp4", 30); // 1 s
    PlayMovie("cut.mp4");
    RunFor(0.4);
    SuspendMovie();
    EXPECT_TRUE(IsMovieSuspended());
    RunFor(5.0);
    EXPECT_TRUE(IsMoviePlaying()) << "paused, not ended";
    ResumeMovie();
    RunFor(0.2);
    EXPECT_TRUE(IsMovieSuspended()) << "it plays again after 0.3 s";
    RunFor(0.2);
    EXPECT_FALSE(IsMovieSuspended());
    RunFor(0.4); // 0.6 s were left when it was paused
    EXPECT_TRUE(IsMoviePlaying());
    RunFor(0.2);
    EXPECT_FALSE(IsMoviePlaying());
}

TEST(LogoMovie, IsChosenByTheScreensShape) {
    const struct {
        int32_t width, height;
        const char* movie;
    } cases[] = {
        {1024, 768, "LOGO_Brenmark_768x1024.mp4"}, {960, 640, "LOGO_Brenmark_640x960.mp4"},
        {480, 320, "LOGO_Brenmark_320x480.mp4"},   {2048, 1536, "LOGO_Brenmark_768x1024.mp4"},
        {1136, 640, "LOGO_Brenmark_640x960.mp4"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(CLogoVideoState::LogoMovieForScreen(c.width, c.height), c.movie) << c.width;
    }
}

} // namespace
