#pragma once

#include "sonq/src/EngineAllocated.h"
#include "sonq/src/Mutex.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <optional>

namespace sonq {

class SonqThread;
class SonqiPodNotificationHandler;

// Watches the user's own music player for the engine: its playback state, its song and the library. Every
// notification becomes a command in the controller's queue, and the controller's own thread carries out one
// command a pass (Pump), which is where the engine's callbacks are called and the player is paused for the
// game. After a library change the notifications stop and the controller polls the player once a second.
class IPodController : public EngineAllocated {
public:
    using StateCallback = void (*)(int32_t state);
    using NotificationCallback = void (*)(void* argument, int32_t value);

    enum Command : int32_t {
        kDropped = 0,
        kPause = 2,
        kSongChanged = 18,
        kStateChanged = 19,
        kLibraryChanged = 20,
        kPoll = 21,
    };
    static constexpr double kPollPeriod = 1.0;

    IPodController();
    ~IPodController();
    IPodController(const IPodController&) = delete;
    IPodController& operator=(const IPodController&) = delete;

    // The engine's callbacks; the notification handler starts watching the player and the library, and the pump
    // thread starts (unless the engine's update thread is switched off, when tests pump by hand).
    void Init(StateCallback state, NotificationCallback song, NotificationCallback library);
    // Queues a command at the front or the back; the song, state, library and poll commands each keep only
    // their newest entry. Nothing while suspended.
    void PostCommand(int32_t command, int32_t value, bool atFront);
    // Carries out the first queued command; in polling mode first queues a poll once a second.
    void Pump();
    // The game raises a ducked group: the user's music is paused.
    void PauseForGame();
    // Commands are dropped until Resume, which reports the player's state and then its song afresh.
    void Suspend();
    void Resume();

    // Read by tests: the queued commands, front first (dropped ones as 0).
    std::list<int32_t> GetQueuedCommands();
    bool IsPolling() const { return m_pollingMode.load(std::memory_order_acquire); }

private:
    struct Entry {
        int32_t command;
        int32_t value;
    };

    // Commands 19 and 21 and the library change.
    void ReportState();
    void Poll();
    void LibraryChanged();

    StateCallback m_stateCallback = nullptr;
    NotificationCallback m_songCallback = nullptr;
    NotificationCallback m_libraryCallback = nullptr;
    std::atomic<bool> m_pollingMode{false};
    double m_nextPollTime = 0.0;
    int32_t m_lastState = -1;
    std::optional<uint64_t> m_lastItem;
    std::atomic<bool> m_suspended{false};
    std::list<Entry> m_commands;
    Mutex m_commandMutex;
    SonqThread* m_pumpThread = nullptr;
    SonqiPodNotificationHandler* m_handler = nullptr;
};

// Observes the player's state and song notifications and the library's change notification, and calls the
// function set for each. A callback set again only replaces the function.
class SonqiPodNotificationHandler : public EngineAllocated {
public:
    using Callback = void (*)(void* argument, int32_t value);

    SonqiPodNotificationHandler() = default;
    ~SonqiPodNotificationHandler();
    SonqiPodNotificationHandler(const SonqiPodNotificationHandler&) = delete;
    SonqiPodNotificationHandler& operator=(const SonqiPodNotificationHandler&) = delete;

    void initHandler();
    void setStateCallback(Callback callback);
    void setSongCallback(Callback callback);
    void setLibraryCallback(Callback callback);
    // Stops observing (the callbacks stay stored, and setting them again does not observe again).
    void reset();

private:
    void StopObserving();

    std::atomic<Callback> m_stateCallback{nullptr};
    std::atomic<Callback> m_songCallback{nullptr};
    std::atomic<Callback> m_libraryCallback{nullptr};
    int m_stateObserver = 0;
    int m_songObserver = 0;
    int m_libraryObserver = 0;
};

// The controller, made on the first call.
IPodController* GetIPodController();
// The controller when it exists.
IPodController* FindIPodController();
void DestroyIPodController();

} // namespace sonq
