#pragma once

#include "platform/audio/AudioToolbox.h"

#include <cstdint>

// The application's audio session: its initialisation with an interruption listener, its category and its
// activation. Interruptions (a call, an alarm) come from the run's input script ("audio-interruption begin|end")
// or a test, and reach the listener on the calling thread, as the system's session calls back on its own.
namespace platform::audio {

// Session properties that can be set.
constexpr uint32_t kSessionAudioCategory = 0x61636174; // 'acat', a 32-bit category code
// Categories.
constexpr uint32_t kSessionCategoryAmbientSound = 0x616d6269; // 'ambi'
// The listener's states.
constexpr uint32_t kSessionEndInterruption = 0;
constexpr uint32_t kSessionBeginInterruption = 1;
// Initialising a session twice.
constexpr OSStatus kSessionAlreadyInitializedError = 0x696e6974; // 'init'

using AudioSessionInterruptionListener = void (*)(void* clientData, uint32_t state);

// The run loop and its mode are not used here (the listener is called on the interrupting thread).
OSStatus AudioSessionInitialize(void* runLoop, const void* runLoopMode, AudioSessionInterruptionListener listener,
                                void* clientData);
// The listener of that client data hears no more interruptions (its owner is going away); a later
// initialisation may install another.
void AudioSessionRemoveInterruptionListener(void* clientData);
OSStatus AudioSessionSetActive(bool active);
OSStatus AudioSessionSetProperty(uint32_t property, uint32_t size, const void* data);

// What the session holds, for tests and the run's checks.
struct AudioSessionState {
    bool initialized = false;
    bool active = false;
    uint32_t category = 0;
    bool interrupted = false;
};
AudioSessionState GetAudioSessionState();

// An interruption of the session: the listener hears begin (1) or end (0). Another interruption's begin while
// one is in force is passed on as well, as the system does for overlapping ones.
void BeginAudioInterruption();
void EndAudioInterruption();

// The session back to never initialised, without listener.
void ResetAudioSessionForTests();

} // namespace platform::audio
