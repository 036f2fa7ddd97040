#pragma once

#include "platform/app/UIView.h"
#include "platform/media/MovieFile.h"

#include <memory>
#include <string>

namespace platform::app {
class NSTimer;
}

namespace platform::media {

// The platform's movie player: it opens a movie file when made and plays it for the movie's real
// duration on the run-loop clock (so a run under virtual time goes through it at once and in a
// repeatable order). Nothing is shown here: the player's view only stands where the picture would be.
// It reports through the notification centre (platform::net::NotificationCenter), with the player as
// the object: its load state, its playback state and the end of playback. A file that is missing or
// cannot be played reports "stalled" and ends at once with an error. Main thread only.
class MPMoviePlayerController : public std::enable_shared_from_this<MPMoviePlayerController> {
public:
    static constexpr const char* kLoadStateDidChangeNotification = "MPMoviePlayerLoadStateDidChangeNotification";
    static constexpr const char* kPlaybackStateDidChangeNotification =
        "MPMoviePlayerPlaybackStateDidChangeNotification";
    static constexpr const char* kPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";

    enum LoadState : int {
        kLoadStateUnknown = 0,
        kLoadStatePlayable = 1,
        kLoadStatePlaythroughOK = 2,
        kLoadStateStalled = 4
    };
    enum PlaybackState : int { kPlaybackStopped = 0, kPlaybackPlaying = 1, kPlaybackPaused = 2 };
    enum FinishReason : int { kFinishPlaybackEnded = 0, kFinishPlaybackError = 1, kFinishUserExited = 2 };

    // Opens the file; its load state is reported on a later pass of the run loop.
    static std::shared_ptr<MPMoviePlayerController> create(const std::string& path);
    explicit MPMoviePlayerController(const std::string& path);
    ~MPMoviePlayerController();
    MPMoviePlayerController(const MPMoviePlayerController&) = delete;
    MPMoviePlayerController& operator=(const MPMoviePlayerController&) = delete;

    void play();
    void pause();
    void stop();

    int loadState() const { return m_loadState; }
    int playbackState() const { return m_playbackState; }
    // Why playback finished; valid in the finished notification and after it.
    int finishReason() const { return m_finishReason; }
    // The error text of a movie that cannot be played; empty otherwise.
    const std::string& errorText() const { return m_file.error; }
    double duration() const { return m_file.durationSeconds; }
    app::CGSize naturalSize() const;
    // Seconds played so far.
    double currentPlaybackTime() const;
    const std::string& path() const { return m_path; }
    const std::shared_ptr<app::UIView>& view() const { return m_view; }

    // Settings the game makes: no controls (0), the application's audio session, full screen.
    void setControlStyle(int style) { m_controlStyle = style; }
    int controlStyle() const { return m_controlStyle; }
    void setUseApplicationAudioSession(bool use) { m_useApplicationAudioSession = use; }
    void setFullscreen(bool fullscreen) { m_fullscreen = fullscreen; }
    bool isFullscreen() const { return m_fullscreen; }

private:
    void post(const char* notification);
    void reportLoadState();
    void finish(int reason);

    std::string m_path;
    MovieFileInfo m_file;
    std::shared_ptr<app::UIView> m_view;
    int m_loadState = kLoadStateUnknown;
    int m_playbackState = kPlaybackStopped;
    int m_finishReason = kFinishPlaybackEnded;
    bool m_finished = false;
    double m_played = 0.0;      // seconds played before the current stretch
    double m_playedSince = 0.0; // run-loop date the current stretch began
    std::shared_ptr<app::NSTimer> m_endTimer;
    int m_controlStyle = 1;
    bool m_useApplicationAudioSession = false;
    bool m_fullscreen = false;
};

// The platform's movie view controller: a view controller whose player plays one movie.
class MPMoviePlayerViewController {
public:
    explicit MPMoviePlayerViewController(const std::string& path);
    virtual ~MPMoviePlayerViewController() = default;

    MPMoviePlayerController& moviePlayer() const { return *m_player; }
    const std::shared_ptr<MPMoviePlayerController>& player() const { return m_player; }
    const std::shared_ptr<app::UIView>& view() const { return m_player->view(); }
    virtual bool shouldAutorotateToInterfaceOrientation(int) { return true; }

private:
    std::shared_ptr<MPMoviePlayerController> m_player;
};

} // namespace platform::media
