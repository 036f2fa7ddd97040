#pragma once

#include "sonq/src/EngineObject.h"
#include "sonq/src/Fader.h"
#include "sonq/src/Handle.h"
#include "sonq/src/SonqMemory.h"

#include <cstdint>
#include <vector>

namespace sonq {

class DataSource;
class DecoderCursorInterface;
class DriverSourceInterface;


// What the driver source reported last (state) and what the game asked for (requestedState).
constexpr int32_t kEmitterFailed = -1;
constexpr int32_t kEmitterInitial = 0; // as requested: nothing asked
constexpr int32_t kEmitterPlaying = 1;
constexpr int32_t kEmitterPaused = 2;
constexpr int32_t kEmitterStopped = 3;

// The codes a state notification carries.
constexpr int32_t kNotifyUnknown = 0;
constexpr int32_t kNotifyPlaying = 1;
constexpr int32_t kNotifyPaused = 2;
constexpr int32_t kNotifyStopped = 4;

// The scalar 3-D parameters (ids 0..7) and the flagged properties (8 position, 9 velocity, 10 direction).
constexpr int kEmitterScalarParameters = 8;
constexpr int kEmitterPropertyCount = 11;
constexpr int kEmitterPosition = 8;
constexpr int kEmitterVelocity = 9;
constexpr int kEmitterDirection = 10;
// Parameter 7 is kept and marked but never passed to the driver source, which has no such property.
constexpr int kEmitterUnsentParameter = 7;
// Longest interactive-music state name, its terminating zero included.
constexpr int kMusicStateNameSize = 34;

// One playing instance of a data source: a driver source, a decoding cursor on the data source and the
// ring of PCM buffers fed from one to the other. The game only sets requested values (under the mutex);
// the update thread carries them out in Update.
class Emitter : public EngineObject {
public:
    union Parameter {
        float f;
        int32_t i;
    };

    // The buffers come from AllocateBuffers; a cursor of null is made at the first update (needsCursor).
    Emitter(uint64_t id, int32_t priority, int32_t priorityBankId, DriverSourceInterface* source,
            DecoderCursorInterface* cursor, DataSource* dataSource, int32_t bufferSize);
    ~Emitter() override = default;

    // Bytes of one buffer for the cursor on that source; 0 or less when nothing can be played.
    static int32_t ComputeBufferSize(DriverSourceInterface& source, DecoderCursorInterface& cursor);
    // The buffer ring for the cursor (a null slot for a direct cursor); sets failed when none was had.
    void AllocateBuffers();
    // Gives the buffers back (a direct cursor's slot points into the source's memory and stays).
    void FreeBuffers();
    // Every 3-D parameter at its initial value, all but parameter 7 marked to send.
    void Reset3D();

    // One update pass of elapsed seconds; the caller holds the mutex. The driver source's states, fades,
    // gains, pitch and 3-D properties move on and one buffer is fed.
    void Update(float elapsed);

    // The requests of the game, made under the mutex.
    void RequestPlay(bool loop, float fadeTime);
    void RequestStop(float fadeTime);
    void RequestPause(float fadeTime);
    void RequestResume(float fadeTime);
    bool IsPlaying() const;
    bool IsDone() const;
    // The code a notification of the current state carries.
    int32_t NotificationCode() const;

    bool needsCursor = false;
    uint32_t groupId = 0;
    int32_t priority;
    int32_t priorityBankId;
    bool inBank = false; // guarded by the priority-bank table's mutex
    float appliedGain = 1.0f;
    float gain = 1.0f;
    float userGain = 1.0f;
    float groupGain = 1.0f;
    Fader gainFade{0.0f, 1.0f, 0.0f, 0.0f, true};
    Fader playFade{0.0f, 1.0f, 0.0f, 0.0f, true};
    Fader pitchFade{0.0f, 1.0f, 0.0f, 0.0f, true};
    float appliedPitch = 1.0f;
    float pitch = 1.0f;
    bool loopApplied = false;
    bool loopRequested = false;
    int32_t state = kEmitterInitial;
    int32_t requestedState = kEmitterInitial;
    bool stateChanged = false;
    bool rewind = false;
    float position[3] = {};
    float direction[3] = {};
    float velocity[3] = {};
    Parameter parameters3D[kEmitterScalarParameters] = {};
    bool dirty3D[kEmitterPropertyCount] = {};
    char* dspParameter = nullptr;
    char* pendingDspParameter = nullptr;
    PooledVector<void*> buffers;
    int32_t writeIndex = 0;
    int32_t bufferCount = 0;
    int32_t bufferSize;
    DriverSourceInterface* source;
    DecoderCursorInterface* cursor;
    DataSource* dataSource; // not owned; kept alive by this emitter's id in its emitter list
    bool failed = false;
    EmitterStateCallback callback = nullptr;
    void* callerData = nullptr;
    int32_t decoderType = 0;
    bool musicStatePending = false;
    bool cursorRestarted = true;
    char musicStateName[kMusicStateNameSize] = {};

private:
    // Makes the cursor of an emitter created without one; false when it failed (state and failed set).
    bool MakeCursor();
    void Send3DProperties();
    void FollowGainAndPitch(float elapsed);
    // The driver source's state read back; a source starved of data that has nothing more is ended.
    void ReadSourceState();
    void Feed();
    // Drops queued, unplayed audio of native music so a new music state is heard quickly; true when the
    // feed of this pass is over.
    bool FeedMusicStateChange();
    // Acts on requestedState; false when the update ends here.
    void CarryOutRequest();
};

} // namespace sonq
