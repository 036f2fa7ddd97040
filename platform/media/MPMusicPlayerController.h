#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

// The user's own music: the system's music player, which plays the library outside the game, and the media
// library. Here both are scripted: the input script's "music" steps (or a test) play, pause and stop the
// player, change its song and the library, as the user would in the music application. Changes are posted
// through platform::net::NotificationCenter on the main run loop, while the objects generate notifications.
namespace platform::media {

inline constexpr const char* kMPMusicPlayerControllerPlaybackStateDidChangeNotification =
    "MPMusicPlayerControllerPlaybackStateDidChangeNotification";
inline constexpr const char* kMPMusicPlayerControllerNowPlayingItemDidChangeNotification =
    "MPMusicPlayerControllerNowPlayingItemDidChangeNotification";
inline constexpr const char* kMPMediaLibraryDidChangeNotification = "MPMediaLibraryDidChangeNotification";

enum MPMusicPlaybackState : int32_t {
    MPMusicPlaybackStateStopped = 0,
    MPMusicPlaybackStatePlaying = 1,
    MPMusicPlaybackStatePaused = 2,
    MPMusicPlaybackStateInterrupted = 3,
    MPMusicPlaybackStateSeekingForward = 4,
    MPMusicPlaybackStateSeekingBackward = 5,
};

// A song of the library, known by its persistent id.
struct MPMediaItem {
    uint64_t persistentID = 0;
};

class MPMusicPlayerController {
public:
    // The system's music player, shared with the music application.
    static MPMusicPlayerController* iPodMusicPlayer();

    MPMusicPlaybackState playbackState();
    std::optional<MPMediaItem> nowPlayingItem();
    // The game asks the user's music to pause.
    void pause();
    void beginGeneratingPlaybackNotifications();
    void endGeneratingPlaybackNotifications();

    // What the user does in the music application.
    void userSetsPlaybackState(MPMusicPlaybackState state);
    void userPlaysSong(uint64_t persistentID);

    // Stopped, no song, no notifications.
    void resetForTests();

private:
    // The lock is given up before the notification goes out.
    void setState(MPMusicPlaybackState state, std::unique_lock<std::mutex>& lock);

    std::mutex m_mutex;
    MPMusicPlaybackState m_state = MPMusicPlaybackStateStopped;
    std::optional<MPMediaItem> m_item;
    int32_t m_generating = 0;
};

class MPMediaLibrary {
public:
    static MPMediaLibrary* defaultMediaLibrary();

    void beginGeneratingLibraryChangeNotifications();
    void endGeneratingLibraryChangeNotifications();
    // The user changes the library (adds or removes songs, syncs).
    void userChangesLibrary();

    void resetForTests();

private:
    std::mutex m_mutex;
    int32_t m_generating = 0;
};

} // namespace platform::media
