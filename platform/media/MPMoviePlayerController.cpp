/*
 * Plays a movie as a matter of time only: a position, a state and one timer set for the moment the
 * movie would end. Creating a player queues its load report on the run loop; play starts the
 * timer, pause and stop cancel it, and its firing ends playback. The position is the seconds saved
 * from earlier stretches plus, while playing, the time since the current one began. State is
 * updated before each notification goes out, so observers that ask the player read the new values.
 */
#include "platform/media/MPMoviePlayerController.h"

#include "platform/app/NSRunLoop.h"
#include "platform/app/NSTimer.h"
#include "platform/app/RunLoopClock.h"
#include "platform/net/NotificationCenter.h"

#include <cstdio>

namespace platform::media {

std::shared_ptr<MPMoviePlayerController> MPMoviePlayerController::create(const std::string& path) {
    auto player = std::make_shared<MPMoviePlayerController>(path);
    // Like the platform's, the load state is known a little later, on the run loop.
    std::weak_ptr<MPMoviePlayerController> weak = player;
    // The weak pointer lets the player be released before the run loop gets here; the report is
    // then dropped.
    app::NSRunLoop::currentRunLoop().perform([weak] {
        if (auto alive = weak.lock()) {
            alive->reportLoadState();
        }
    });
    return player;
}

MPMoviePlayerController::MPMoviePlayerController(const std::string& path)
    : m_path(path), m_file(ReadMovieFile(path)), m_view(std::make_shared<app::UIView>()) {
    if (!m_file.valid) {
        std::fprintf(stderr, "[media] %s: %s\n", path.c_str(), m_file.error.c_str());
    }
}

MPMoviePlayerController::~MPMoviePlayerController() {
    if (m_endTimer) {
        m_endTimer->invalidate();
    }
}

app::CGSize MPMoviePlayerController::naturalSize() const {
    return app::CGSize{static_cast<float>(m_file.width), static_cast<float>(m_file.height)};
}

// With 2 s saved and a stretch begun at 100, a clock at 103.5 gives 5.5 while playing.
double MPMoviePlayerController::currentPlaybackTime() const {
    if (m_playbackState == kPlaybackPlaying) {
        return m_played + (app::RunLoopClock::now() - m_playedSince);
    }
    return m_played;
}

// shared_from_this needs a shared_ptr owner, so neither the constructor nor the destructor may
// post.
void MPMoviePlayerController::post(const char* notification) {
    // An observer may release the player: it lives until the notification is delivered.
    const std::shared_ptr<MPMoviePlayerController> self = shared_from_this();
    net::NotificationCenter::defaultCenter().postNotification(notification, this);
}

void MPMoviePlayerController::reportLoadState() {
    if (m_loadState != kLoadStateUnknown) {
        return;
    }
    if (!m_file.valid) {
        m_loadState = kLoadStateStalled;
        post(kLoadStateDidChangeNotification);
        finish(kFinishPlaybackError);
        return;
    }
    // The states are bits: 1 | 2 gives 3, so test them with a mask rather than for equality.
    m_loadState = kLoadStatePlayable | kLoadStatePlaythroughOK;
    post(kLoadStateDidChangeNotification);
}

void MPMoviePlayerController::play() {
    if (!m_file.valid || m_playbackState == kPlaybackPlaying) {
        return;
    }
    // Only a movie that ran to its end rewinds here; a paused one goes on from m_played.
    if (m_finished) {
        m_finished = false;
        m_played = 0.0;
    }
    m_playbackState = kPlaybackPlaying;
    m_playedSince = app::RunLoopClock::now();
    // A 10 s movie paused at 4 s gets a timer of 6 s when it resumes.
    const double remaining = m_file.durationSeconds - m_played;
    std::weak_ptr<MPMoviePlayerController> weak = weak_from_this();
    m_endTimer = app::NSTimer::scheduledTimer(remaining > 0.0 ? remaining : 0.0, false, [weak](app::NSTimer&) {
        if (auto alive = weak.lock()) {
            alive->m_played = alive->m_file.durationSeconds;
            alive->m_playbackState = kPlaybackStopped;
            alive->post(kPlaybackStateDidChangeNotification);
            alive->finish(kFinishPlaybackEnded);
        }
    });
    post(kPlaybackStateDidChangeNotification);
}

void MPMoviePlayerController::pause() {
    if (m_playbackState != kPlaybackPlaying) {
        return;
    }
    // Must come before the state changes, as currentPlaybackTime counts the running stretch only
    // while playing.
    m_played = currentPlaybackTime();
    if (m_endTimer) {
        m_endTimer->invalidate();
        m_endTimer.reset();
    }
    m_playbackState = kPlaybackPaused;
    post(kPlaybackStateDidChangeNotification);
}

void MPMoviePlayerController::stop() {
    if (m_endTimer) {
        m_endTimer->invalidate();
        m_endTimer.reset();
    }
    // The position goes back to zero from any state, but observers hear of it only if the player
    // was not already stopped. No finished notification is sent.
    m_played = 0.0;
    if (m_playbackState != kPlaybackStopped) {
        m_playbackState = kPlaybackStopped;
        post(kPlaybackStateDidChangeNotification);
    }
}

void MPMoviePlayerController::finish(int reason) {
    if (reason == kFinishPlaybackEnded) {
        std::fprintf(stderr, "[media] %s played to its end (%.3f s)\n", m_path.c_str(), m_file.durationSeconds);
    }
    m_finished = true;
    m_finishReason = reason;
    post(kPlaybackDidFinishNotification);
}

MPMoviePlayerViewController::MPMoviePlayerViewController(const std::string& path)
    : m_player(MPMoviePlayerController::create(path)) {}

} // namespace platform::media
