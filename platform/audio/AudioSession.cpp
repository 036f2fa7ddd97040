/*
 * Keeps one process-wide record of the application's audio session and passes interruptions on to
 * its listener. The calls share the single Session that TheSession returns and take its mutex
 * before touching it. Initialisation has to come first: activation and property calls answer
 * kAudioUninitializedError until then. The begin and end of an interruption both go through
 * Notify, which updates the state before it calls out.
 */
#include "platform/audio/AudioSession.h"

#include "platform/audio/AudioOutput.h"

#include <cstring>
#include <mutex>

namespace platform::audio {
namespace {

struct Session {
    std::mutex mutex;
    AudioSessionState state;
    AudioSessionInterruptionListener listener = nullptr;
    void* clientData = nullptr;
};

Session& TheSession() {
    static Session session;
    return session;
}

// The listener and its data, read under the session's lock and called without it: the listener calls the
// session back.
void Notify(uint32_t interruption) {
    Session& session = TheSession();
    AudioSessionInterruptionListener listener = nullptr;
    void* clientData = nullptr;
    {
        // The inner block releases the lock before the call below. std::mutex is not recursive, so
        // a listener calling AudioSessionSetActive from inside it would deadlock.
        std::lock_guard lock(session.mutex);
        // A flag, not a count: after two begins, a single end sets it back to false.
        session.state.interrupted = interruption == kSessionBeginInterruption;
        if (interruption == kSessionBeginInterruption) {
            // The system takes the session away from an interrupted application.
            session.state.active = false;
        }
        listener = session.listener;
        clientData = session.clientData;
    }
    if (listener != nullptr) {
        listener(clientData, interruption);
    }
}

} // namespace

OSStatus AudioSessionInitialize(void* /*runLoop*/, const void* /*runLoopMode*/,
                                AudioSessionInterruptionListener listener, void* clientData) {
    OSStatus failure = 0;
    // A failure set by a test is returned before the state is touched, so the session stays as it
    // was.
    if (TakeAudioFailure("AudioSessionInitialize", failure))
        return failure;
    Session& session = TheSession();
    std::lock_guard lock(session.mutex);
    // A second initialisation keeps the first listener, unless that one was taken away.
    if (session.state.initialized && session.listener != nullptr)
        return kSessionAlreadyInitializedError;
    session.state.initialized = true;
    session.listener = listener;
    session.clientData = clientData;
    return kAudioNoError;
}

void AudioSessionRemoveInterruptionListener(void* clientData) {
    Session& session = TheSession();
    std::lock_guard lock(session.mutex);
    // Matching on the client data leaves another owner's listener in place. The session stays
    // initialised, and the null listener is what lets AudioSessionInitialize succeed again.
    if (session.clientData == clientData) {
        session.listener = nullptr;
        session.clientData = nullptr;
    }
}

OSStatus AudioSessionSetActive(bool active) {
    OSStatus failure = 0;
    if (TakeAudioFailure("AudioSessionSetActive", failure))
        return failure;
    Session& session = TheSession();
    std::lock_guard lock(session.mutex);
    if (!session.state.initialized)
        return kAudioUninitializedError;
    // The end of an interruption leaves active false; it takes a call here with true to set it
    // again.
    session.state.active = active;
    return kAudioNoError;
}

OSStatus AudioSessionSetProperty(uint32_t property, uint32_t size, const void* data) {
    OSStatus failure = 0;
    if (TakeAudioFailure("AudioSessionSetProperty", failure))
        return failure;
    Session& session = TheSession();
    std::lock_guard lock(session.mutex);
    if (!session.state.initialized)
        return kAudioUninitializedError;
    // The size must be exactly 4 bytes; the category code itself is stored as given.
    if (property != kSessionAudioCategory || size != sizeof(uint32_t) || data == nullptr)
        return kAudioParameterError;
    std::memcpy(&session.state.category, data, sizeof(uint32_t));
    return kAudioNoError;
}

AudioSessionState GetAudioSessionState() {
    Session& session = TheSession();
    std::lock_guard lock(session.mutex);
    return session.state;
}

void BeginAudioInterruption() {
    Notify(kSessionBeginInterruption);
}

void EndAudioInterruption() {
    Notify(kSessionEndInterruption);
}

void ResetAudioSessionForTests() {
    Session& session = TheSession();
    std::lock_guard lock(session.mutex);
    session.state = {};
    session.listener = nullptr;
    session.clientData = nullptr;
}

} // namespace platform::audio
