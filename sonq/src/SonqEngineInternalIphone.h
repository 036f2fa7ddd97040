#pragma once

#include "sonq/src/SonqEngineInternal.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace sonq {

class IPodController;

// The internal engine over the application's audio session: the session is set up with the engine, an
// interruption (a call, an alarm) stops the output and keeps the update thread away from the emitters until it
// ends, the groups of duckedGroupMask fall silent while the user's own music plays, and the application's pause
// fades the output instead of stopping it.
//
// While an interruption is in force the engine is "interrupted": the update thread does not enter its emitter
// update, and the interruption waits for a running one to end before it stops the output. That state is a flag
// with a condition variable, so nothing waits for it while holding the engine mutex and any thread may end it.
// When the end of an interruption is not heard through a normal end (it came while the interruption was still
// pending, or the application was resumed meanwhile), the update thread ends it after three periods of more
// than 0.5 s of update time.
class SonqEngineInternalIphone : public SonqEngineInternal {
public:
    static constexpr uint32_t kSessionCategory = 0x616d6269; // 'ambi', the ambient-sound category
    static constexpr float kInterruptedPeriod = 0.5f;
    static constexpr int32_t kForcedEndPeriods = 3;
    static constexpr float kDuckingFadeTime = 0.5f;
    static constexpr float kRestartFadeTime = 0.5f;

    SonqEngineInternalIphone();
    ~SonqEngineInternalIphone() override;

    // The music controller's callbacks, then the session (ambient, active), then the output driver.
    void Initialize() override;
    // Counted as the base engine's; the first fades the output out (the audio unit keeps running) and suspends
    // the music controller, the last resume fades it in again and ends a pending interruption's wait for its end.
    void Suspend() override;
    void Resume() override;
    void UpdateSources() override;
    void UpdateEmitters(float elapsed) override;
    // A gain above 0 for a ducked group pauses the user's music; while ducking, the gains of the mask are kept
    // for its end and the ducked groups left as they are.
    void SetGroupGain(int32_t groupMask, float gain, float fadeTime) override;

    void SetDuckedGroups(int32_t groupMask);

    // The session's listener: begin (1) or end (0) of an interruption, on the thread the session calls back on.
    static void InterruptionListener(void* engine, uint32_t state);
    void BeginInterruption();
    void EndInterruption();
    // The update thread's end of an interruption whose end was not carried out: the session, the output and the
    // emitter update come back; the emitters are left as they are.
    void ForceEndAudioInterruption();
    // The master rises from 0 to 1 over 0.5 s; every emitter starts from a silent group, one-shots stop when
    // asked, and every emitter's fades complete.
    void RestartAfterInterruption(bool stopOneShots);

    // The user's music player's state: 0 stopped, 1 playing, 2 paused, 3 interrupted, 4 and 5 seeking, -1 no
    // player. Playing and seeking duck.
    static void OnIPodStateChanged(int32_t state);
    // The controller's song and library notifications, passed to the client callbacks when set.
    static void ForwardIPodNotificationA(void* argument, int32_t value);
    static void ForwardIPodNotificationB(void* argument, int32_t value);
    using StateCallback = void (*)(int32_t state);
    using NotificationCallback = void (*)(void* argument, int32_t value);
    void SetClientCallbacks(StateCallback state, NotificationCallback song, NotificationCallback library);

    // Read by tests.
    int32_t GetInterruptionLevel();
    bool IsInterruptionPending();
    bool IsInterrupted();
    bool IsDucking() const { return m_duckingApplied.load(std::memory_order_acquire); }
    IPodController* GetIPodController() const { return m_iPodController; }

private:
    // Enters the emitter update unless an interruption is in force; Leave lets a waiting interruption go on.
    bool TryEnterEmitterUpdate();
    void LeaveEmitterUpdate();
    // Marks the engine interrupted (false when it was already), and waits for a running emitter update to end.
    bool MarkInterrupted();
    void WaitForEmitterUpdate();
    void ClearInterrupted();
    // The session active again in its category, and the output resumed; the engine mutex is held.
    void ReactivateOutput();
    void ApplyDucking();
    void SetIPodMusicPlaying(int32_t state);

    int32_t m_interruptionLevel = 0;
    bool m_interruptionPending = false;
    float m_interruptedTime = 0.0f;
    int32_t m_forcedEndCounter = 0;
    int32_t m_iPodSuspendCount = 0;
    IPodController* m_iPodController = nullptr;
    // Written by the controller's thread and the update thread, read by the game thread.
    std::atomic<bool> m_iPodMusicPlaying{false};
    std::atomic<bool> m_duckingApplied{false};
    std::atomic<int32_t> m_duckedGroupMask{0};
    // Under the engine mutex.
    float m_savedGroupGains[kGroupCount];
    std::atomic<StateCallback> m_stateCallback{nullptr};
    std::atomic<NotificationCallback> m_songCallback{nullptr};
    std::atomic<NotificationCallback> m_libraryCallback{nullptr};
    uint32_t m_sessionCategory = kSessionCategory;

    // The interrupted state and the emitter update it keeps out.
    std::mutex m_interruptionMutex;
    std::condition_variable m_interruptionChanged;
    bool m_interrupted = false;
    bool m_emitterUpdateRunning = false;
};

} // namespace sonq
