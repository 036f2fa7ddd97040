/*
 * Runs the engine on top of the iOS audio session and the user's music player. Interruptions from
 * the session stop the output and hold the update passes back until an end is handled or forced by
 * UpdateEmitters. The music player's state only sets a flag; the next emitter pass compares it
 * with the ducking in force and fades the ducked groups out or back in. The engine mutex guards
 * the counts and levels, while the interruption mutex guards the two flags with which an emitter
 * pass and a beginning interruption keep out of each other's way. Where both are needed, the
 * engine mutex is taken first.
 */
#include "sonq/src/SonqEngineInternalIphone.h"

#include "platform/audio/AudioSession.h"
#include "sonq/src/IPodController.h"
#include "sonq/src/SonqLog.h"

#include <algorithm>

namespace sonq {
namespace {

namespace session = platform::audio;

// The music player's callbacks carry no engine pointer and find the engine here; while it is null
// they do nothing.
std::atomic<SonqEngineInternalIphone*> s_iphoneEngine{nullptr};

// A failed session call is reported; the engine goes on as if it had worked.
void ReportSessionCall(const char* call, session::OSStatus status) {
    if (status != session::kAudioNoError) {
        Log(kLogBadCall, "%s failed: %d", call, static_cast<int>(status));
    }
}

// The music player's states as the client callback knows them: 0 playing, 1 paused, 2 stopped, 3 unknown.
int32_t ClientPlaybackState(int32_t state) {
    switch (state) {
    case 1:
    case 4:
    case 5:
        return 0;
    case 2:
    case 3:
        return 1;
    case 0:
        return 2;
    default:
        return 3;
    }
}

} // namespace

SonqEngineInternalIphone::SonqEngineInternalIphone() {
    std::fill(std::begin(m_savedGroupGains), std::end(m_savedGroupGains), 1.0f);
    s_iphoneEngine.store(this, std::memory_order_release);
}

SonqEngineInternalIphone::~SonqEngineInternalIphone() {
    // The listener was registered with this object as its argument, so it is removed before
    // anything it could reach is torn down.
    session::AudioSessionRemoveInterruptionListener(this);
    if (m_iPodController != nullptr) {
        DestroyIPodController();
        m_iPodController = nullptr;
    }
    SonqEngineInternalIphone* self = this;
    s_iphoneEngine.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void SonqEngineInternalIphone::Initialize() {
    m_iPodController = sonq::GetIPodController();
    if (m_iPodController != nullptr) {
        m_iPodController->Init(&OnIPodStateChanged, &ForwardIPodNotificationA, &ForwardIPodNotificationB);
    }
    MutexLock lock(m_engineMutex);
    ReportSessionCall("AudioSessionInitialize",
                      session::AudioSessionInitialize(nullptr, nullptr, &InterruptionListener, this));
    ReportSessionCall("AudioSessionSetProperty",
                      session::AudioSessionSetProperty(session::kSessionAudioCategory, sizeof(m_sessionCategory),
                                                       &m_sessionCategory));
    ReportSessionCall("AudioSessionSetActive", session::AudioSessionSetActive(true));
    // Comes last, so the session has its category and is active by the time the driver is made.
    // The base version does not lock the engine mutex, which is still held here.
    SonqEngineInternal::Initialize();
}

// Stands in for the base version instead of calling it, because the driver fades out here rather
// than being suspended. The driver and the music player are counted apart since either may be
// absent: without a driver m_suspendCount stays 0 while m_iPodSuspendCount still rises.
void SonqEngineInternalIphone::Suspend() {
    Log(kLogInfo, "Suspend");
    MutexLock lock(m_engineMutex);
    if (m_driver != nullptr) {
        if (m_suspendCount == 0) {
            m_driver->FadeOut();
        }
        ++m_suspendCount;
    }
    if (m_iPodController != nullptr) {
        if (m_iPodSuspendCount == 0) {
            m_iPodController->Suspend();
        }
        ++m_iPodSuspendCount;
    }
}

void SonqEngineInternalIphone::Resume() {
    Log(kLogInfo, "Resume");
    MutexLock lock(m_engineMutex);
    // Only reported, without returning: a music player suspended while there was no driver still
    // has its own count to bring down below.
    if (m_suspendCount < 1) {
        Log(kLogError, "Trying to resume a non-suspended engine");
    }
    if (m_driver != nullptr) {
        if (m_suspendCount >= 2) {
            --m_suspendCount;
        } else if (m_suspendCount == 1) {
            m_driver->FadeIn();
            m_suspendCount = 0;
        }
    }
    if (m_iPodController != nullptr) {
        if (m_iPodSuspendCount >= 2) {
            --m_iPodSuspendCount;
        } else if (m_iPodSuspendCount == 1) {
            m_iPodController->Resume();
            m_iPodSuspendCount = 0;
        }
    }
    // With the mark gone, the next EndInterruption takes its normal path, and update passes may
    // start counting toward a forced end.
    m_interruptionPending = false;
}

void SonqEngineInternalIphone::UpdateSources() {
    {
        MutexLock lock(m_engineMutex);
        // Any level other than 0 holds the sources back, including the -1 that a bypassed end
        // leaves behind.
        if (m_interruptionLevel != 0) {
            return;
        }
    }
    SonqEngineInternal::UpdateSources();
}

void SonqEngineInternalIphone::UpdateEmitters(float elapsed) {
    bool entered = false;
    {
        MutexLock lock(m_engineMutex);
        if (m_suspendCount >= 1) {
            return;
        }
        // Clamped here as well as in the base class, because the time is also added to
        // m_interruptedTime: a pass of 0.25 s counts as 0.1 s.
        elapsed = std::clamp(elapsed, 0.0f, 0.1f);
        entered = TryEnterEmitterUpdate();
        if (!entered) {
            // Interrupted: once the end has been seen (or the application resumed), three periods of more than
            // 0.5 s of update time end the interruption here.
            m_interruptedTime += elapsed;
            // While the interruption is pending, time still adds up but no period is counted, so
            // the first period may complete on the first pass after the end was seen.
            if (m_interruptionPending || m_interruptedTime <= kInterruptedPeriod) {
                return;
            }
            ++m_forcedEndCounter;
            m_interruptedTime = 0.0f;
            // The first periods return here with the time back at 0; only the one that brings the
            // counter to kForcedEndPeriods goes on to force the end.
            if (m_forcedEndCounter < kForcedEndPeriods || m_suspendCount != 0) {
                return;
            }
            m_forcedEndCounter = 0;
        }
    }
    if (!entered) {
        // Called after the block because ForceEndAudioInterruption locks the engine mutex itself.
        ForceEndAudioInterruption();
        return;
    }
    // From a successful TryEnterEmitterUpdate to LeaveEmitterUpdate, a beginning interruption
    // waits before it stops the output. The engine mutex is free by now, as both calls below lock
    // it themselves. An early return added here would have to call LeaveEmitterUpdate too, or
    // BeginInterruption would wait forever.
    ApplyDucking();
    SonqEngineInternal::UpdateEmitters(elapsed);
    LeaveEmitterUpdate();
}

bool SonqEngineInternalIphone::TryEnterEmitterUpdate() {
    // The test and the mark happen under one lock, so either this pass sees the interruption or
    // WaitForEmitterUpdate sees this pass; neither can slip past the other.
    std::lock_guard lock(m_interruptionMutex);
    if (m_interrupted) {
        return false;
    }
    m_emitterUpdateRunning = true;
    return true;
}

void SonqEngineInternalIphone::LeaveEmitterUpdate() {
    {
        std::lock_guard lock(m_interruptionMutex);
        m_emitterUpdateRunning = false;
    }
    m_interruptionChanged.notify_all();
}

// Answers true only to the call that raised the flag, which is how BeginInterruption knows that
// stopping the output falls to it.
bool SonqEngineInternalIphone::MarkInterrupted() {
    std::lock_guard lock(m_interruptionMutex);
    const bool was = m_interrupted;
    m_interrupted = true;
    return !was;
}

void SonqEngineInternalIphone::WaitForEmitterUpdate() {
    std::unique_lock lock(m_interruptionMutex);
    // The condition lets the wait end at once when no pass is running and covers spurious
    // wake-ups. No new pass can start meanwhile, because MarkInterrupted was called first.
    m_interruptionChanged.wait(lock, [this] { return !m_emitterUpdateRunning; });
}

void SonqEngineInternalIphone::ClearInterrupted() {
    {
        std::lock_guard lock(m_interruptionMutex);
        m_interrupted = false;
    }
    m_interruptionChanged.notify_all();
}

void SonqEngineInternalIphone::InterruptionListener(void* engine, uint32_t state) {
    // The argument is the pointer handed to AudioSessionInitialize; states other than begin and
    // end are ignored.
    auto* self = static_cast<SonqEngineInternalIphone*>(engine);
    if (self == nullptr) {
        return;
    }
    if (state == session::kSessionBeginInterruption) {
        self->BeginInterruption();
    } else if (state == session::kSessionEndInterruption) {
        self->EndInterruption();
    }
}

void SonqEngineInternalIphone::BeginInterruption() {
    Log(kLogInfo, "Begin AudioSession Interruption");
    bool first = false;
    {
        MutexLock lock(m_engineMutex);
        // Only a begin at level 0 starts the bookkeeping and stops the output. Another one at
        // level 1 raises it to 2 and restarts the count of periods.
        if (m_interruptionLevel == 0) {
            m_interruptionPending = true;
            m_interruptedTime = 0.0f;
            first = MarkInterrupted();
        }
        ++m_interruptionLevel;
        m_forcedEndCounter = 0;
    }
    if (!first) {
        return;
    }
    // The emitter update that may be running ends before the output stops; it needs the engine mutex.
    WaitForEmitterUpdate();
    MutexLock lock(m_engineMutex);
    // An end carried out meanwhile leaves the output running.
    if (m_interruptionLevel == 0) {
        return;
    }
    ReportSessionCall("AudioSessionSetActive", session::AudioSessionSetActive(false));
    if (m_driver != nullptr) {
        m_driver->Suspend();
    }
}

void SonqEngineInternalIphone::EndInterruption() {
    {
        MutexLock lock(m_engineMutex);
        // An end that finds the interruption still pending does not restart the output. For
        // example, a begin gives level 1 and pending; the end then clears pending and sets the
        // level to -1, and later update passes force the end. Had Resume cleared pending in
        // between, the level would go from 1 to 0 and the output would restart right here.
        if (m_interruptionPending) {
            m_interruptionPending = false;
            m_interruptionLevel = -1;
            Log(kLogInfo, "Bypass end AudioSession Interruption");
        } else {
            --m_interruptionLevel;
            if (m_interruptionLevel == 0) {
                // The order matters: the output runs again before the emitters are restarted, and
                // the interrupted flag falls last because it keeps new emitter passes out, as
                // RestartEmitters requires.
                ReactivateOutput();
                RestartAfterInterruption(true);
                ClearInterrupted();
            } else if (m_interruptionLevel < 0) {
                m_interruptionLevel = 0;
            }
        }
    }
    Log(kLogInfo, "End AudioSession Interruption");
}

void SonqEngineInternalIphone::ForceEndAudioInterruption() {
    Log(kLogInfo, "ForceEndAudioInterruption");
    MutexLock lock(m_engineMutex);
    Log(kLogInfo, "Interrupt level : %d", m_interruptionLevel);
    // UpdateEmitters gave up the mutex before calling, so an EndInterruption may have finished the
    // job in the meantime.
    if (m_interruptionLevel == 0) {
        return;
    }
    m_interruptionPending = false;
    m_interruptionLevel = 0;
    // Unlike a normal end, this one does not restart the emitters; they go on with the next pass.
    ReactivateOutput();
    ClearInterrupted();
    Log(kLogError, "Forced end AudioSession Interruption");
}

// The caller holds the engine mutex. The driver's Resume undoes the Suspend made by
// BeginInterruption, not the FadeOut of the engine's own Suspend.
void SonqEngineInternalIphone::ReactivateOutput() {
    ReportSessionCall("AudioSessionSetProperty",
                      session::AudioSessionSetProperty(session::kSessionAudioCategory, sizeof(m_sessionCategory),
                                                       &m_sessionCategory));
    ReportSessionCall("AudioSessionSetActive", session::AudioSessionSetActive(true));
    if (m_driver != nullptr) {
        m_driver->Resume();
    }
}

void SonqEngineInternalIphone::RestartAfterInterruption(bool stopOneShots) {
    RestartEmitters(stopOneShots, kRestartFadeTime);
}

void SonqEngineInternalIphone::OnIPodStateChanged(int32_t state) {
    SonqEngineInternalIphone* self = s_iphoneEngine.load(std::memory_order_acquire);
    if (self == nullptr) {
        return;
    }
    // Updates the flag before the client hears of the change. No gain is touched here; that waits
    // for ApplyDucking in the next emitter pass.
    self->SetIPodMusicPlaying(state);
    if (StateCallback callback = self->m_stateCallback.load(std::memory_order_acquire)) {
        callback(ClientPlaybackState(state));
    }
}

void SonqEngineInternalIphone::SetIPodMusicPlaying(int32_t state) {
    switch (state) {
    case 0:
    case 2:
    case 3:
        m_iPodMusicPlaying.store(false, std::memory_order_release);
        break;
    case 1:
    case 4:
    case 5:
        m_iPodMusicPlaying.store(true, std::memory_order_release);
        break;
    default:
        break;
    }
}

void SonqEngineInternalIphone::ForwardIPodNotificationA(void* argument, int32_t value) {
    SonqEngineInternalIphone* self = s_iphoneEngine.load(std::memory_order_acquire);
    if (self != nullptr) {
        // Loaded once into a local, so the pointer tested is the pointer called even if
        // SetClientCallbacks replaces it at that moment.
        if (NotificationCallback callback = self->m_songCallback.load(std::memory_order_acquire)) {
            callback(argument, value);
        }
    }
}

void SonqEngineInternalIphone::ForwardIPodNotificationB(void* argument, int32_t value) {
    SonqEngineInternalIphone* self = s_iphoneEngine.load(std::memory_order_acquire);
    if (self != nullptr) {
        if (NotificationCallback callback = self->m_libraryCallback.load(std::memory_order_acquire)) {
            callback(argument, value);
        }
    }
}

// A null pointer turns that one notification off, since each forwarder tests its callback before
// the call.
void SonqEngineInternalIphone::SetClientCallbacks(StateCallback state, NotificationCallback song,
                                                  NotificationCallback library) {
    m_stateCallback.store(state, std::memory_order_release);
    m_songCallback.store(song, std::memory_order_release);
    m_libraryCallback.store(library, std::memory_order_release);
}

// Starts no fade: ApplyDucking reads the mask when ducking begins, SetGroupGain on each call.
void SonqEngineInternalIphone::SetDuckedGroups(int32_t groupMask) {
    MutexLock lock(m_engineMutex);
    m_duckedGroupMask.store(groupMask, std::memory_order_release);
}

void SonqEngineInternalIphone::ApplyDucking() {
    const bool playing = m_iPodMusicPlaying.load(std::memory_order_acquire);
    const bool ducking = m_duckingApplied.load(std::memory_order_acquire);
    // Acts only when the playing flag and the ducking in force disagree, so a pass without a
    // change costs two loads.
    if (playing && !ducking) {
        m_duckingApplied.store(true, std::memory_order_release);
        {
            MutexLock lock(m_engineMutex);
            for (int group = 0; group < kGroupCount; ++group) {
                // Saves the target rather than the value heard, so a group caught halfway through
                // a fade to 0.8 comes back to 0.8.
                m_savedGroupGains[group] = GroupFadeTarget(group);
            }
        }
        if (const int32_t ducked = m_duckedGroupMask.load(std::memory_order_acquire); ducked != 0) {
            // Goes to the base class directly; the override would record the 0 as the gain to
            // restore.
            SonqEngineInternal::SetGroupGain(ducked, 0.0f, kDuckingFadeTime);
        }
    } else if (!playing && ducking) {
        m_duckingApplied.store(false, std::memory_order_release);
        for (int group = 0; group < kGroupCount; ++group) {
            float saved = 1.0f;
            {
                MutexLock lock(m_engineMutex);
                saved = m_savedGroupGains[group];
            }
            // One call per group, as each has its own gain to return to. Groups that were never
            // ducked are included, and their saved gain follows what SetGroupGain was last given.
            SonqEngineInternal::SetGroupGain(static_cast<int32_t>(1u << group), saved, kDuckingFadeTime);
        }
    }
}

void SonqEngineInternalIphone::SetGroupGain(int32_t groupMask, float gain, float fadeTime) {
    const int32_t ducked = m_duckedGroupMask.load(std::memory_order_acquire);
    // Asking for an audible gain on a ducked group makes the user's music give way to the game,
    // whether or not ducking is in force yet.
    if ((groupMask & ducked) != 0 && gain > 0.0f && m_iPodController != nullptr) {
        m_iPodController->PauseForGame();
    }
    if (m_duckingApplied.load(std::memory_order_acquire)) {
        {
            MutexLock lock(m_engineMutex);
            for (int group = 0; group < kGroupCount; ++group) {
                if ((static_cast<uint32_t>(groupMask) >> group) & 1u) {
                    // Remembered for the end of ducking: a group saved at 0.8 and set to 0.5 while
                    // the music plays fades back to 0.5. The base class clamps the value when it
                    // is restored.
                    m_savedGroupGains[group] = gain;
                }
            }
        }
        // Ducked groups stay silent and the others change now: mask 0x6 with group 1 ducked (0x2)
        // leaves 0x4. Returning on 0 avoids the base class's message about an empty mask.
        groupMask &= ~ducked;
        if (groupMask == 0) {
            return;
        }
    }
    SonqEngineInternal::SetGroupGain(groupMask, gain, fadeTime);
}

int32_t SonqEngineInternalIphone::GetInterruptionLevel() {
    MutexLock lock(m_engineMutex);
    // Besides the depth of nested interruptions this can be -1, after an end that was bypassed.
    return m_interruptionLevel;
}

bool SonqEngineInternalIphone::IsInterruptionPending() {
    MutexLock lock(m_engineMutex);
    return m_interruptionPending;
}

bool SonqEngineInternalIphone::IsInterrupted() {
    std::lock_guard lock(m_interruptionMutex);
    return m_interrupted;
}

} // namespace sonq
