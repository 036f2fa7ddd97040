#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class MoviePlayerViewController;
class substView;

// One playing movie: the platform's movie view controller over the game (or on the second screen), and
// the overlay with the skip button when subtitles are enabled. It follows the player's load state,
// playback state and end of playback. Main thread only, but for isPlaying, which the game thread asks
// under the movie lock.
class MoviePlayer {
public:
    // Orientations the overlay is turned for.
    static constexpr int32_t kDeviceScreenOrientation = 1;
    static constexpr int32_t kSecondScreenOrientation = 4;

    // The movie of the bundle's resource of that name; null when there is no such file.
    static std::unique_ptr<MoviePlayer> initWithFile(const std::string& fileName, bool flipped);
    // Whether the bundle holds a file of that name.
    static bool isInBundle(const std::string& fileName);

    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    void playMovie();
    void pauseMovie();
    void stopMovie();
    // The skip button: the movie no longer counts as playing, though it runs until it is stopped.
    void willStop() { m_isMoviePlaying.store(false, std::memory_order_release); }
    bool isPlaying() const { return m_isMoviePlaying.load(std::memory_order_acquire); }
    bool isLoading() const { return m_isMovieLoading; }
    substView* getSubstView() const { return m_subtitles.get(); }
    MoviePlayerViewController& controller() const { return *m_moviePlayer; }
    bool isFlipped() const { return m_isFlipped; }
    int32_t orientation() const { return m_orientation; }

    // The overlay over the main screen, turned by pi when flipped, on the key window.
    void movieSubtitles_init();
    void movieSubtitles_reset();
    void changeSubtitlesOrientation(int32_t orientation);

private:
    MoviePlayer() = default;
    void onLoadStateChanged();
    void onPlaybackStateChanged();
    void onPlaybackFinished();
    void freeMovie();

    std::unique_ptr<MoviePlayerViewController> m_moviePlayer;
    std::atomic<bool> m_isMoviePlaying{false};
    bool m_isMovieLoading = false;
    std::shared_ptr<substView> m_subtitles;
    bool m_isFlipped = false;
    int32_t m_orientation = kDeviceScreenOrientation;
    int m_observers[3] = {};
};
