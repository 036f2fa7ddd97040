/*
 * Passes changes in the user's music player and library on to the engine through a queue of
 * commands. The notification handler's observers call small posting functions, these queue a
 * command on the single controller, and Pump later takes one command out and calls the engine's
 * function for it. The queue is shared between threads under m_commandMutex, while the suspended
 * and polling flags are atomics read without it. A library change ends the observing for good, and
 * from then on Pump queues polls that compare the player with what was last seen.
 */
#include "sonq/src/IPodController.h"

#include "platform/media/MPMusicPlayerController.h"
#include "platform/net/NotificationCenter.h"
#include "sonq/src/SonqEngine.h"
#include "sonq/src/SonqLog.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/SonqThread.h"
#include "sonq/src/SonqTime.h"

namespace sonq {
namespace {

using platform::media::MPMediaLibrary;
using platform::media::MPMusicPlayerController;
using platform::net::NotificationCenter;

// Owns the one controller. It is published with release and read with acquire, so a thread that
// sees the pointer also sees the finished object.
std::atomic<IPodController*> s_controller{nullptr};

// What the handler calls on a notification: a command at the front of the controller's queue.
void PostStateChanged(void* /*argument*/, int32_t /*value*/) {
    if (IPodController* controller = GetIPodController()) {
        controller->PostCommand(IPodController::kStateChanged, 0, true);
    }
}

void PostSongChanged(void* /*argument*/, int32_t /*value*/) {
    if (IPodController* controller = GetIPodController()) {
        controller->PostCommand(IPodController::kSongChanged, 0, true);
    }
}

void PostLibraryChanged(void* /*argument*/, int32_t /*value*/) {
    if (IPodController* controller = GetIPodController()) {
        controller->PostCommand(IPodController::kLibraryChanged, 0, true);
    }
}

// The player's state, -1 without a player.
int32_t PlayerState() {
    MPMusicPlayerController* player = MPMusicPlayerController::iPodMusicPlayer();
    return player != nullptr ? static_cast<int32_t>(player->playbackState()) : -1;
}

} // namespace

IPodController* GetIPodController() {
    if (IPodController* controller = s_controller.load(std::memory_order_acquire)) {
        return controller;
    }
    IPodController* made = New<IPodController>();
    IPodController* expected = nullptr;
    // Two threads may both get here with a controller of their own. The first exchange wins; the
    // loser deletes its copy and returns the winner's, which the failed exchange left in expected.
    // When New gives null, null is returned.
    if (made != nullptr && !s_controller.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
        Delete(made);
        return expected;
    }
    return made;
}

IPodController* FindIPodController() {
    return s_controller.load(std::memory_order_acquire);
}

void DestroyIPodController() {
    // The exchange hands the pointer to one caller only, so the controller is deleted once even
    // when two threads get here together.
    if (IPodController* controller = s_controller.exchange(nullptr, std::memory_order_acq_rel)) {
        Delete(controller);
    }
}

IPodController::IPodController() = default;

IPodController::~IPodController() {
    // The thread goes first because Pump uses the handler in LibraryChanged; the handler has to
    // outlive the last pass.
    if (m_pumpThread != nullptr) {
        m_pumpThread->Stop();
        Delete(m_pumpThread);
        m_pumpThread = nullptr;
    }
    Delete(m_handler);
    m_handler = nullptr;
    Suspend();
}

void IPodController::Init(StateCallback state, NotificationCallback song, NotificationCallback library) {
    if (MPMusicPlayerController::iPodMusicPlayer() == nullptr) {
        LogAssertion("Could not get iPod Music PLayer instance", "Init", __LINE__);
    }
    if (m_pumpThread == nullptr && SonqEngine::IsUpdateThreadEnabled()) {
        // The lambda captures nothing, so the controller travels as its first argument.
        const ThreadCallback pump = [](void* controller, void* /*argument*/) {
            static_cast<IPodController*>(controller)->Pump();
        };
        m_pumpThread = New<SonqThread>(pump, this, nullptr);
    }
    if (m_handler == nullptr) {
        m_handler = New<SonqiPodNotificationHandler>();
    }
    // Without a handler the engine's functions stay null, and the null checks on the way from Pump
    // skip them.
    if (m_handler != nullptr) {
        m_libraryCallback = library;
        m_handler->initHandler();
        m_stateCallback = state;
        m_songCallback = song;
        // The handler gets the posting functions, not the engine's own. The thread that delivers a
        // notification therefore only queues, and the engine is called from Pump.
        m_handler->setStateCallback(&PostStateChanged);
        m_handler->setSongCallback(&PostSongChanged);
        m_handler->setLibraryCallback(&PostLibraryChanged);
    }
}

void IPodController::PostCommand(int32_t command, int32_t value, bool atFront) {
    if (m_suspended.load(std::memory_order_acquire)) {
        return;
    }
    MutexLock lock(m_commandMutex);
    // An older entry of the same kind is marked, not erased, and still uses up one pass of Pump.
    // With 19 and 2 queued, posting 19 at the front gives 19, 0, 2. Pauses are outside this range,
    // so each of them stays.
    if (command >= kSongChanged && command <= kPoll) {
        for (Entry& entry : m_commands) {
            if (entry.command == command) {
                entry.command = kDropped;
            }
        }
    }
    if (atFront) {
        m_commands.push_front({command, value});
    } else {
        m_commands.push_back({command, value});
    }
}

void IPodController::Pump() {
    if (m_pollingMode.load(std::memory_order_acquire)) {
        const double now = GetTime();
        if (now >= m_nextPollTime) {
            PostCommand(kPoll, 0, false);
            // Counted from now and not from the time that was due, so a late pass causes no burst
            // of polls: due at 10.0 but run at 10.4, the next is due at 11.4.
            m_nextPollTime = now + kPollPeriod;
        }
    }
    // The entry is copied out and the lock released before the command runs, so a callback can
    // post further commands without meeting a lock its own thread holds.
    Entry entry{};
    {
        MutexLock lock(m_commandMutex);
        if (m_commands.empty()) {
            return;
        }
        entry = m_commands.front();
        m_commands.pop_front();
    }
    switch (entry.command) {
    case kDropped:
        break;
    case kPause:
        if (MPMusicPlayerController* player = MPMusicPlayerController::iPodMusicPlayer()) {
            player->pause();
        }
        break;
    case kSongChanged:
        if (m_songCallback != nullptr) {
            m_songCallback(nullptr, 0);
        }
        break;
    case kStateChanged:
        ReportState();
        break;
    case kLibraryChanged:
        LibraryChanged();
        break;
    case kPoll:
        Poll();
        break;
    default:
        // Commands 1 to 17 drive the player and the library's queries; nothing here sends them.
        if (entry.command < 1 || entry.command > kPoll) {
            Log(kLogInfo, "Unknown iPod controller command : %d", entry.command);
        }
        break;
    }
}

// Reports without comparing and leaves m_lastState alone, so the first poll may report the same
// state once more.
void IPodController::ReportState() {
    if (m_stateCallback != nullptr) {
        m_stateCallback(PlayerState());
    }
}

void IPodController::Poll() {
    if (m_stateCallback != nullptr) {
        const int32_t state = PlayerState();
        // m_lastState starts at -1, the value for no player, so a missing player is not reported
        // by the first poll.
        if (state != m_lastState) {
            m_lastState = state;
            m_stateCallback(state);
        }
    }
    if (m_songCallback == nullptr) {
        return;
    }
    MPMusicPlayerController* player = MPMusicPlayerController::iPodMusicPlayer();
    const std::optional<platform::media::MPMediaItem> item =
        player != nullptr ? player->nowPlayingItem() : std::optional<platform::media::MPMediaItem>{};
    if (!item) {
        // The end of playback is reported once; later polls find m_lastItem already empty.
        if (m_lastItem) {
            m_lastItem.reset();
            m_songCallback(nullptr, 0);
        }
        return;
    }
    // Songs are told apart by their persistent ID. The callback gets no song, only the news that
    // it changed.
    if (!m_lastItem || *m_lastItem != item->persistentID) {
        m_lastItem = item->persistentID;
        m_songCallback(nullptr, 0);
    }
}

void IPodController::LibraryChanged() {
    if (m_handler != nullptr) {
        m_handler->reset();
    }
    if (m_libraryCallback != nullptr) {
        m_libraryCallback(nullptr, 0);
    }
    // Nothing sets this back to false, so polling lasts as long as the controller.
    m_pollingMode.store(true, std::memory_order_release);
}

// Only queues the pause, behind whatever is waiting; the player is paused in a later pass, and
// while suspended the request is lost.
void IPodController::PauseForGame() {
    PostCommand(kPause, 0, false);
}

void IPodController::Suspend() {
    // The flag goes up before the queue is emptied, so a post that starts after this is turned
    // away and does not land in the emptied queue.
    m_suspended.store(true, std::memory_order_release);
    MutexLock lock(m_commandMutex);
    m_commands.clear();
}

void IPodController::Resume() {
    // This has to come first, or PostCommand would drop both reports. The state is posted last and
    // so stands in front of the song.
    m_suspended.store(false, std::memory_order_release);
    PostCommand(kSongChanged, 0, true);
    PostCommand(kStateChanged, 0, true);
}

std::list<int32_t> IPodController::GetQueuedCommands() {
    MutexLock lock(m_commandMutex);
    std::list<int32_t> commands;
    for (const Entry& entry : m_commands) {
        commands.push_back(entry.command);
    }
    return commands;
}

SonqiPodNotificationHandler::~SonqiPodNotificationHandler() {
    // The observers hold a plain pointer to this handler, so they must be gone before it is.
    StopObserving();
}

void SonqiPodNotificationHandler::initHandler() {
    m_stateCallback.store(nullptr);
    m_songCallback.store(nullptr);
    m_libraryCallback.store(nullptr);
}

void SonqiPodNotificationHandler::setStateCallback(Callback callback) {
    // A stored function is the sign that the observer was set up. Without a player nothing is
    // stored, so a later call tries again from the start.
    if (m_stateCallback.load() != nullptr) {
        m_stateCallback.store(callback);
        return;
    }
    MPMusicPlayerController* player = MPMusicPlayerController::iPodMusicPlayer();
    if (player == nullptr) {
        return;
    }
    m_stateCallback.store(callback);
    if (callback != nullptr) {
        m_stateObserver = NotificationCenter::defaultCenter().addObserver(
            platform::media::kMPMusicPlayerControllerPlaybackStateDidChangeNotification, [this] {
                // The function is looked up on delivery, so a replaced one takes effect without a
                // new observer.
                if (Callback stored = m_stateCallback.load()) {
                    stored(nullptr, -1);
                }
            });
    }
    // State and song notifications share one begin call, made by whichever is set first. In Init
    // that is the state; the song setter then finds it stored and skips the call.
    if (m_songCallback.load() == nullptr) {
        player->beginGeneratingPlaybackNotifications();
    }
}

void SonqiPodNotificationHandler::setSongCallback(Callback callback) {
    if (m_songCallback.load() != nullptr) {
        m_songCallback.store(callback);
        return;
    }
    MPMusicPlayerController* player = MPMusicPlayerController::iPodMusicPlayer();
    if (player == nullptr) {
        return;
    }
    m_songCallback.store(callback);
    if (callback != nullptr) {
        m_songObserver = NotificationCenter::defaultCenter().addObserver(
            platform::media::kMPMusicPlayerControllerNowPlayingItemDidChangeNotification, [this] {
                if (Callback stored = m_songCallback.load()) {
                    stored(nullptr, 0);
                }
            });
    }
    if (m_stateCallback.load() == nullptr) {
        player->beginGeneratingPlaybackNotifications();
    }
}

void SonqiPodNotificationHandler::setLibraryCallback(Callback callback) {
    if (m_libraryCallback.load() != nullptr) {
        m_libraryCallback.store(callback);
        return;
    }
    // The library has its own begin call and does not depend on the player, so it can be watched
    // when there is no player.
    MPMediaLibrary* library = MPMediaLibrary::defaultMediaLibrary();
    if (library == nullptr) {
        return;
    }
    m_libraryCallback.store(callback);
    if (callback != nullptr) {
        m_libraryObserver = NotificationCenter::defaultCenter().addObserver(
            platform::media::kMPMediaLibraryDidChangeNotification, [this] {
                if (Callback stored = m_libraryCallback.load()) {
                    stored(nullptr, 0);
                }
            });
        library->beginGeneratingLibraryChangeNotifications();
    }
}

void SonqiPodNotificationHandler::reset() {
    // The functions stay stored through this, which is why the setters below return early and add
    // no observers.
    StopObserving();
    setStateCallback(m_stateCallback.load());
    setSongCallback(m_songCallback.load());
    setLibraryCallback(m_libraryCallback.load());
}

void SonqiPodNotificationHandler::StopObserving() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    MPMusicPlayerController* player = MPMusicPlayerController::iPodMusicPlayer();
    if (player != nullptr && (m_stateCallback.load() != nullptr || m_songCallback.load() != nullptr)) {
        player->endGeneratingPlaybackNotifications();
    }
    for (int* observer : {&m_songObserver, &m_stateObserver, &m_libraryObserver}) {
        // An id of 0 means no observer, so running this again removes nothing twice.
        if (*observer != 0) {
            center.removeObserver(*observer);
            *observer = 0;
        }
    }
    if (m_libraryCallback.load() != nullptr) {
        if (MPMediaLibrary* library = MPMediaLibrary::defaultMediaLibrary()) {
            library->endGeneratingLibraryChangeNotifications();
        }
    }
}

} // namespace sonq
