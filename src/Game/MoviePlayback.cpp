#include "Game/MoviePlayback.h"

#include "Game/GameDelegate.h"
#include "Game/MoviePlayer.h"

#include "bkf/DebugOutput.h"
#include "platform/app/NSRunLoop.h"
#include "platform/app/NSTimer.h"
#include "platform/app/UIApplication.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

constexpr std::size_t kSkipTextSize = 256;
constexpr double kResumeDelaySeconds = 0.3;
constexpr double kAudioRouteResumeDelaySeconds = 1.0;
// The audio-route change reason: the previous output device is no longer available.
constexpr int kRouteChangeOldDeviceUnavailable = 2;

std::mutex s_movieLock; // the current movie, between the skip button and the game thread
std::unique_ptr<MoviePlayer> s_currentMovie;
std::atomic<bool> s_movieSuspended{false};
std::atomic<bool> s_movieActive{false};
std::atomic<bool> s_subtitlesEnabled{false};
std::atomic<bool> s_audioRouteChanged{false};
std::mutex s_skipTextLock;
std::string s_skipText;
std::shared_ptr<platform::app::NSTimer> s_resumeTimer;
std::shared_ptr<platform::app::NSTimer> s_routeTimer;
std::atomic<uint64_t> s_movieGeneration{0};

void Invalidate(std::shared_ptr<platform::app::NSTimer>& timer) {
    if (timer) {
        timer->invalidate();
        timer.reset();
    }
}

void ReleaseCurrentMovie() {
    std::unique_ptr<MoviePlayer> released;
    {
        std::lock_guard<std::mutex> hold(s_movieLock);
        released = std::move(s_currentMovie);
    }
}

// The main thread plays the suspended movie again once the delay has passed.
void ScheduleResume(double delay) {
    Invalidate(s_resumeTimer);
    s_resumeTimer = platform::app::NSTimer::scheduledTimer(delay, false, [](platform::app::NSTimer&) {
        s_resumeTimer.reset();
        if (MoviePlayer* movie = GetCurrentMovie()) {
            movie->playMovie();
        }
        s_movieSuspended.store(false, std::memory_order_release);
    });
}

} // namespace

void PlayMovie(const std::string& fileName) {
    SetMovieActive(false);
    // Reported here, in the asking thread's order of lines: from the main thread the line would come
    // before or after the game thread's next lines by chance, and a run under virtual time logs the same
    // lines in the same order every time.
    if (!MoviePlayer::isInBundle(fileName)) {
        // A bundle may hold no movie (the sample holds none): the state that asked goes on without it.
        bkf::Printf("[movie] %s is not in the bundle: nothing to play", fileName.c_str());
    }
    GameDelegate::RunOnDelegate([fileName](GameDelegate& delegate) { delegate.startMovie(fileName); });
}

void StopMovie() {
    GameDelegate::RunOnDelegate([](GameDelegate& delegate) { delegate.stopMovie(); });
}

bool IsMoviePlaying() {
    std::lock_guard<std::mutex> hold(s_movieLock);
    return s_currentMovie != nullptr && s_currentMovie->isPlaying();
}

bool IsMovieActive() {
    return s_movieActive.load(std::memory_order_acquire);
}

void SetMovieActive(bool active) {
    s_movieActive.store(active, std::memory_order_release);
}

bool IsMovieSuspended() {
    return s_movieSuspended.load(std::memory_order_acquire);
}

bool AreSubtitlesEnabled() {
    return s_subtitlesEnabled.load(std::memory_order_acquire);
}

void SetSubtitlesEnabled(bool enabled) {
    s_subtitlesEnabled.store(enabled, std::memory_order_release);
}

void SetMovieSkipText(const char* text) {
    std::lock_guard<std::mutex> hold(s_skipTextLock);
    s_skipText.clear();
    if (text != nullptr) {
        s_skipText.assign(text, strnlen(text, kSkipTextSize - 1));
    }
}

std::string GetMovieSkipText() {
    std::lock_guard<std::mutex> hold(s_skipTextLock);
    return s_skipText;
}

void CreateMovie(const std::string& fileName, bool flipped) {
    ReleaseCurrentMovie();
    // A movie that is not in the bundle was reported when it was asked for.
    std::unique_ptr<MoviePlayer> movie = MoviePlayer::initWithFile(fileName, flipped);
    std::lock_guard<std::mutex> hold(s_movieLock);
    s_currentMovie = std::move(movie);
    s_movieGeneration.fetch_add(1, std::memory_order_acq_rel);
}

uint64_t GetCurrentMovieGeneration() {
    return s_movieGeneration.load(std::memory_order_acquire);
}

void StartCurrentMovie() {
    MoviePlayer* movie = GetCurrentMovie();
    if (movie == nullptr) {
        return;
    }
    movie->playMovie();
    if (AreSubtitlesEnabled()) {
        movie->movieSubtitles_init();
    }
}

void SuspendMovie() {
    MoviePlayer* movie = GetCurrentMovie();
    if (movie != nullptr && movie->isPlaying()) {
        s_movieSuspended.store(true, std::memory_order_release);
        movie->pauseMovie();
    }
}

void ResumeMovie() {
    if (GetCurrentMovie() == nullptr || !(IsMovieSuspended() || s_audioRouteChanged.load(std::memory_order_acquire))) {
        return;
    }
    s_audioRouteChanged.store(false, std::memory_order_release);
    // The wait is a timer: the main thread goes on serving the game meanwhile.
    ScheduleResume(kResumeDelaySeconds);
}

bool StopAndReleaseMovie() {
    std::unique_lock<std::mutex> hold(s_movieLock, std::try_to_lock);
    if (!hold.owns_lock()) {
        return false;
    }
    std::unique_ptr<MoviePlayer> movie = std::move(s_currentMovie);
    hold.unlock();
    if (movie) {
        movie->movieSubtitles_reset();
        movie->stopMovie();
    }
    Invalidate(s_resumeTimer);
    s_movieSuspended.store(false, std::memory_order_release);
    return true;
}

void SkipCurrentMovie() {
    std::lock_guard<std::mutex> hold(s_movieLock);
    if (s_currentMovie) {
        s_currentMovie->willStop();
    }
}

std::mutex& MovieLock() {
    return s_movieLock;
}

MoviePlayer* GetCurrentMovie() {
    std::lock_guard<std::mutex> hold(s_movieLock);
    return s_currentMovie.get();
}

void OnAudioRouteChange(int reason) {
    if (reason != kRouteChangeOldDeviceUnavailable) {
        return;
    }
    s_audioRouteChanged.store(true, std::memory_order_release);
    Invalidate(s_routeTimer);
    s_routeTimer = platform::app::NSTimer::scheduledTimer(kAudioRouteResumeDelaySeconds, false,
                                                          [](platform::app::NSTimer&) { ResumeMovie(); });
}

void ResetMoviePlayback() {
    Invalidate(s_resumeTimer);
    Invalidate(s_routeTimer);
    ReleaseCurrentMovie();
    s_movieSuspended.store(false, std::memory_order_release);
    s_movieActive.store(false, std::memory_order_release);
    s_subtitlesEnabled.store(false, std::memory_order_release);
    s_audioRouteChanged.store(false, std::memory_order_release);
    SetMovieSkipText("");
}

// The delegate's movie methods.

void GameDelegate::startMovie(const std::string& fileName) {
    if (platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication()) {
        SetInterfaceOrientation(application->statusBarOrientation());
    }
    CreateMovie(fileName, GetInterfaceOrientation() == 4);
    StartCurrentMovie();
    SetMovieActive(true);
}

void GameDelegate::stopMovie() {
    stopMovieOfGeneration(GetCurrentMovieGeneration());
}

void GameDelegate::stopMovieOfGeneration(uint64_t generation) {
    if (GetCurrentMovieGeneration() != generation) {
        return; // a later movie was made: the asked one is gone already
    }
    if (!StopAndReleaseMovie()) {
        RunOnDelegate([generation](GameDelegate& delegate) { delegate.stopMovieOfGeneration(generation); });
    }
}

void GameDelegate::suspendMovie() {
    SuspendMovie();
}

void GameDelegate::resumeMovie() {
    ResumeMovie();
}
