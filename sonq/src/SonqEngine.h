#pragma once

#include "sonq/src/EngineAllocated.h"
#include "sonq/src/Handle.h"
#include "sonq/src/SonqEngineInternal.h"
#include "sonq/src/SonqLog.h"

#include <cstdint>

namespace sonq {

class SonqThread;


// The game's one entry to the audio engine. It holds no audio state: every operation forwards to the
// internal engine, and without one prints the assertion "SonqInternal doesn't exist" and answers its
// fallback (an invalid handle for the creating operations). GetAllEmitterHandles, SetiPodDuckingGroups,
// Suspend, Resume and IsSuspended answer theirs silently. Initialize starts the update thread, which runs
// one pass (data sources, then emitters) about every 33 ms.
class SonqEngine : public EngineAllocated {
public:
    SonqEngine() = default;
    SonqEngine(const SonqEngine&) = delete;
    SonqEngine& operator=(const SonqEngine&) = delete;
    // Stops the update thread, then destroys the internal engine.
    virtual ~SonqEngine();

    // Once: the internal engine and its driver, the stream and decoder types in their fixed order, the
    // update thread.
    virtual void Initialize();
    virtual void StopUpdateThread();
    virtual void Suspend();
    virtual void Resume();
    virtual bool IsSuspended();

    DataHandle LoadDataSource(int streamType, void* streamParameters, int decoderType, void* decoderParameters,
                              int groupId);
    // A sound streamed from its file, and a sound read whole into memory first.
    DataHandle LoadDataSourceFromFile(const char* fileName, int decoderType, int groupId);
    DataHandle LoadDataSourceFromFileToRAM(const char* fileName, int decoderType, int groupId);
    bool IsReady(const DataHandle& source);
    float GetDuration(const DataHandle& source);
    void SetPriorityBankId(const DataHandle& source, int bankId);
    int GetEmitterHandles(const DataHandle& source, EmitterHandle* handles, int capacity);
    EmitterHandle CreateEmitter(const DataHandle& source, int priority, void* driverParameters);
    EmitterHandle CreateEmitterAsync(const DataHandle& source, int priority, void* driverParameters);
    int GetAllEmitterHandles(EmitterHandle* handles, int capacity);

    void Play(const EmitterHandle& emitter, bool loop, float fadeTime);
    void Stop(const EmitterHandle& emitter, float fadeTime);
    void Pause(const EmitterHandle& emitter, float fadeTime);
    void Resume(const EmitterHandle& emitter, float fadeTime);
    bool IsPlaying(const EmitterHandle& emitter);
    bool IsDone(const EmitterHandle& emitter);
    bool IsValid(const EmitterHandle& emitter);
    void SetGain(const EmitterHandle& emitter, float gain, float fadeTime);
    void SetPitch(const EmitterHandle& emitter, float pitch, float fadeTime);
    float GetPitch(const EmitterHandle& emitter);
    void SetGroup(const EmitterHandle& emitter, uint32_t groupId);
    uint32_t GetGroup(const EmitterHandle& emitter);
    void StopAllEmitters(int32_t groupMask, float fadeTime);
    void PauseAllEmitters(int32_t groupMask, float fadeTime);
    void ResumeAllEmitters(int32_t groupMask, float fadeTime);

    void SetGroupGain(int32_t groupMask, float gain, float fadeTime);
    float GetGroupGain(uint32_t groupId);
    void SetMasterGain(float gain, float fadeTime);
    float GetMasterGain();
    bool SetPriorityBank(int bankId, int threshold, int maxPlaybacks, int behaviour);

    void RegisterForEmitterStateChangeNotification(const EmitterHandle& emitter, EmitterStateCallback callback,
                                                   void* callerData);
    void SetInteractiveMusicState(const EmitterHandle& emitter, const char* state);
    void SetDSPEmitterParameter(const EmitterHandle& emitter, int parameterId, const char* value);
    void SetDSPGeneralParameter(const void* settings);

    void Set3DListenerPosition(float x, float y, float z);
    void Get3DListenerPosition(float* x, float* y, float* z);
    void Set3DListenerOrientation(float frontX, float frontY, float frontZ, float upX, float upY, float upZ);
    void Get3DListenerOrientation(float* frontX, float* frontY, float* frontZ, float* upX, float* upY, float* upZ);
    void Set3DGeneralParameteri(int parameterId, int value);
    void Set3DEmitterPosition(const EmitterHandle& emitter, float x, float y, float z);
    void Set3DEmitterVelocity(const EmitterHandle& emitter, float x, float y, float z);
    void Set3DEmitterDirection(const EmitterHandle& emitter, float x, float y, float z);
    void Get3DEmitterPosition(const EmitterHandle& emitter, float* x, float* y, float* z);
    void Set3DEmitterParameteri(const EmitterHandle& emitter, int parameterId, int value);
    void Set3DEmitterParameterf(const EmitterHandle& emitter, int parameterId, float value);
    void Set3DEmitterParameters(const EmitterHandle& emitter, const void* parameters);
    // The groups that fall silent while the user's own music plays.
    void SetiPodDuckingGroups(int32_t groupMask);

    // The update thread's pass (the facade as argument): the data sources, then the emitters with the time
    // since the previous pass.
    static void UpdateSourcesThreaded(void* engine);
    static void UpdateEmittersThreaded(void* engine);
    // One pass of the user's music controller, which its own thread runs when the update thread does; without
    // the update thread (virtual time, tests) the owner of the clock runs it after each update pass.
    static void PumpMusicController();

    bool IsInitialized() const { return m_initialized; }
    bool HasUpdateThread() const { return m_updateThread != nullptr; }

    // Tests run passes themselves: while off, Initialize starts no update thread (nor the music controller's).
    static void SetUpdateThreadEnabled(bool enabled);
    static bool IsUpdateThreadEnabled();

private:
    // The internal engine the facade reaches; null with the assertion naming the caller.
    static SonqEngineInternal* Reach(const char* function = __builtin_FUNCTION(), int line = __builtin_LINE());

    SonqThread* m_updateThread = nullptr;
    double m_lastUpdateTime = 0.0;
    bool m_initialized = false;
};

// The facade, made with its internal engine on the first call (null, with an assertion, when it cannot be
// allocated).
SonqEngine* GetSonqEngine();
// Destroys the facade (and with it the internal engine) when it exists.
void DestroySonqEngine();
// Tests: destroys the facade and the internal engine, and puts back the default clock, log output,
// driver factory and update thread.
void ResetSonqForTests();

} // namespace sonq
