/*
 * Keeps the scripted state of the music player and the media library, and announces changes to it.
 * Each object guards its fields with its own mutex and counts how many times notifications were
 * asked for. A change is made under the lock, the decision to post is taken there too, and the
 * posting happens after the lock is released. Both objects are function-local statics, so the raw
 * sender pointer stays valid for a post that runs later.
 */
#include "platform/media/MPMusicPlayerController.h"

#include "platform/app/NSThread.h"
#include "platform/net/NotificationCenter.h"

#include <string>

namespace platform::media {
namespace {

// Posted on the main thread, as the system's media objects do, with the sender as the object: at once from the
// main thread (the input script's steps), else through the main run loop (the game's pause of the music).
void PostOnMain(const char* name, void* sender) {
    // The lambda takes its own copy of the name, since it may run after this call has returned.
    const std::string notification = name;
    auto post = [notification, sender] {
        platform::net::NotificationCenter::defaultCenter().postNotification(notification, sender);
    };
    if (platform::app::NSThread::isMainThread()) {
        post();
    } else {
        platform::app::NSThread::performOnMainThread(post, false);
    }
}

} // namespace

MPMusicPlayerController* MPMusicPlayerController::iPodMusicPlayer() {
    static MPMusicPlayerController player;
    return &player;
}

MPMusicPlaybackState MPMusicPlayerController::playbackState() {
    std::lock_guard lock(m_mutex);
    return m_state;
}

std::optional<MPMediaItem> MPMusicPlayerController::nowPlayingItem() {
    std::lock_guard lock(m_mutex);
    return m_item;
}

void MPMusicPlayerController::pause() {
    std::unique_lock lock(m_mutex);
    // A stopped, interrupted or already paused player is left as it is, and nothing is posted.
    if (m_state == MPMusicPlaybackStatePlaying || m_state == MPMusicPlaybackStateSeekingForward ||
        m_state == MPMusicPlaybackStateSeekingBackward) {
        setState(MPMusicPlaybackStatePaused, lock);
    }
}

void MPMusicPlayerController::beginGeneratingPlaybackNotifications() {
    std::lock_guard lock(m_mutex);
    // A count, not a flag: after two begins and one end it is 1 and changes are still posted.
    ++m_generating;
}

void MPMusicPlayerController::endGeneratingPlaybackNotifications() {
    std::lock_guard lock(m_mutex);
    // An end without a begin is ignored; a negative count would swallow the next begin.
    if (m_generating > 0) {
        --m_generating;
    }
}

void MPMusicPlayerController::userSetsPlaybackState(MPMusicPlaybackState state) {
    std::unique_lock lock(m_mutex);
    if (state != m_state) {
        setState(state, lock);
    }
}

void MPMusicPlayerController::userPlaysSong(uint64_t persistentID) {
    std::unique_lock lock(m_mutex);
    // Playing the same song again still posts, unlike setting the same state. The playback state
    // is not touched.
    m_item = MPMediaItem{persistentID};
    const bool post = m_generating > 0;
    lock.unlock();
    if (post) {
        PostOnMain(kMPMusicPlayerControllerNowPlayingItemDidChangeNotification, this);
    }
}

void MPMusicPlayerController::resetForTests() {
    std::lock_guard lock(m_mutex);
    m_state = MPMusicPlaybackStateStopped;
    m_item.reset();
    m_generating = 0;
}

// The caller passes the lock held and gets it back released, so it must not touch guarded fields
// afterwards.
void MPMusicPlayerController::setState(MPMusicPlaybackState state, std::unique_lock<std::mutex>& lock) {
    m_state = state;
    const bool post = m_generating > 0;
    // Observers may ask the player again.
    lock.unlock();
    if (post) {
        PostOnMain(kMPMusicPlayerControllerPlaybackStateDidChangeNotification, this);
    }
}

MPMediaLibrary* MPMediaLibrary::defaultMediaLibrary() {
    static MPMediaLibrary library;
    return &library;
}

void MPMediaLibrary::beginGeneratingLibraryChangeNotifications() {
    std::lock_guard lock(m_mutex);
    ++m_generating;
}

void MPMediaLibrary::endGeneratingLibraryChangeNotifications() {
    std::lock_guard lock(m_mutex);
    if (m_generating > 0) {
        --m_generating;
    }
}

void MPMediaLibrary::userChangesLibrary() {
    bool post = false;
    {
        // The inner scope ends the lock before posting, so observers may call back into the
        // library.
        std::lock_guard lock(m_mutex);
        post = m_generating > 0;
    }
    if (post) {
        PostOnMain(kMPMediaLibraryDidChangeNotification, this);
    }
}

void MPMediaLibrary::resetForTests() {
    std::lock_guard lock(m_mutex);
    m_generating = 0;
}

} // namespace platform::media
