#pragma once

#include "sonq/src/AccessController.h"
#include "sonq/src/DriverCallback.h"
#include "sonq/src/EngineAllocated.h"
#include "sonq/src/Fader.h"
#include "sonq/src/Handle.h"
#include "sonq/src/Mutex.h"
#include "sonq/src/PriorityBank.h"
#include "sonq/src/SonqMemory.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

namespace sonq {

class DataSource;
class DecoderInterface;
class Emitter;
class EmitterStateNotification;
class Stream;


// Factories of the registered stream and decoder types: each takes the caller's parameters and answers a
// new stream (decoder) object in engine memory, or null.
using StreamFactory = Stream* (*)(const void* parameters);
using DecoderFactory = DecoderInterface* (*)(void* parameters);

// Fixed type ids of the registered stream and decoder types: the sound packs name decoders by them.
enum StreamTypeId : int { kStreamMemory = 0, kStreamFile = 1 };
enum DecoderTypeId : int {
    kDecoderRawPcm = 0,
    kDecoderRiffWave = 1,
    kDecoderOggVorbis = 2,
    kDecoderMusepack = 3,
    kDecoderInteractiveMusic = 4,
    kDecoderNone = 5,
};

// The audio engine's state behind the facade: the output driver, the registered stream and decoder types,
// the suspension count, the master and group gains, the priority banks, the listener, the 3-D general
// parameters, the data sources and the emitters.
//
// Data sources and emitters each live in two tables behind reader/writer gates: objects made since the last
// update pass, and the others. The game thread makes and steers them and lets handles go; the update thread
// moves the new ones over, carries out what was asked and removes the ones nothing holds any more. An
// operation on an emitter that is gone does nothing. Lock order: data-source gate, then the new-source gate;
// data-source gate, then a source's mutex, then the release list's mutex; emitter gate, then the new-emitter
// gate, then the priority banks' mutex, then an emitter's mutex; emitter gate, then the data-source gate.
class SonqEngineInternal : public EngineAllocated {
public:
    static constexpr int kMaxTypes = 32;
    static constexpr int kGroupCount = 32;
    static constexpr int kGeneralParameterCount = 25;
    static constexpr int kPriorityBankCount = 32;

    SonqEngineInternal();
    SonqEngineInternal(const SonqEngineInternal&) = delete;
    SonqEngineInternal& operator=(const SonqEngineInternal&) = delete;
    virtual ~SonqEngineInternal();

    // Makes the output driver when there is none (an assertion when none can be had).
    virtual void Initialize();
    // Counted: the first Suspend suspends the driver, the Resume that balances the last one resumes it.
    // Without a driver both only print their message.
    virtual void Suspend();
    virtual void Resume();
    virtual bool IsSuspended();
    // The data-source step of an update pass; nothing while suspended.
    virtual void UpdateSources();
    // The emitter step of an update pass, elapsed seconds since the previous one (clamped to 0..0.1):
    // changed 3-D parameters and the update to the driver, the fades moved on, then the emitters.
    virtual void UpdateEmitters(float elapsed);
    // Takes an emitter out of service: its bank place, driver source, buffers and cursors; its data source
    // is queued for release. The emitter is out of both tables already.
    virtual void ReleaseEmitter(Emitter* emitter);
    virtual void SetGroupGain(int32_t groupMask, float gain, float fadeTime);
    virtual void SetMasterGain(float gain, float fadeTime);

    // -1 when the table is full (31 types at most); else the new type's id.
    int RegisterStreamType(StreamFactory factory);
    int RegisterDecoderType(DecoderFactory factory);
    int GetStreamTypeCount() const { return m_streamTypeCount; }
    int GetDecoderTypeCount() const { return m_decoderTypeCount; }
    StreamFactory GetStreamType(int id) const;
    DecoderFactory GetDecoderType(int id) const;

    DriverCallback* GetDriver() const { return m_driver; }

    // Gains: the target last set (not the value heard during a fade), and what the last pass computed.
    float GetGroupGain(uint32_t groupId);
    float GetMasterGain();
    float GetEffectiveGroupGain(uint32_t groupId);
    bool SetPriorityBank(int bankId, int threshold, int maxPlaybacks, int behaviour);

    void Set3DListenerPosition(float x, float y, float z);
    void Get3DListenerPosition(float* x, float* y, float* z);
    void Set3DListenerOrientation(const float (&orientation)[6]);
    void Get3DListenerOrientation(float (&orientation)[6]);
    void Set3DGeneralParameteri(int id, int value);
    // Installs the effects of the auxiliary buses: settings points to a MinibusEffects record (null: nothing).
    void SetDSPGeneralParameter(const void* settings);

    static constexpr int kBucketCount = 16;
    // The largest sample rate a data source accepts.
    static constexpr int32_t kMaxSampleRate = 192000;
    // The largest piece a whole-file load reads at once.
    static constexpr int kLoadPieceBytes = 65536;

    // Data sources. A load answers an invalid handle when a type is not registered or its factory makes
    // nothing, and, with "Could not create DataSource", when no playable format can be read.
    DataHandle LoadDataSource(int streamType, void* streamParameters, int decoderType, void* decoderParameters,
                              int groupId);
    // Streamed from the file as it plays.
    DataHandle LoadDataSourceFromFile(const char* fileName, int decoderType, int groupId);
    // The whole file read into engine memory first (never more than the size measured at open).
    DataHandle LoadDataSourceFromFileToRAM(const char* fileName, int decoderType, int groupId);
    bool IsReady(const DataHandle& source);
    // Seconds; 0 for a source that is gone or not ready.
    float GetDuration(const DataHandle& source);
    void SetPriorityBankId(const DataHandle& source, int bankId);

    // What a handle refers to. The caller holds read access to the data-source gate and may use the source
    // until it gives the access back; null when the source is gone.
    DataSource* FindDataSource(const Handle& handle);
    // The handles' reference taking and letting go (a let-go source is queued for the update pass).
    void AddRefDataSource(const Handle& handle);
    void ReleaseDataSource(const Handle& handle);
    // The generation counter of a bucket (advanced by every destruction of an object of that bucket).
    uint32_t GetBucketGeneration(int bucket) const;
    // Sources in both tables.
    int GetDataSourceCount();

    // Emitters. Creation answers an invalid handle when the data source is gone or not ready, or no driver
    // source, cursor or buffer size can be had; the async form makes the cursor at the next pass.
    EmitterHandle CreateEmitter(const DataHandle& source, int priority, void* driverParameters, bool async);
    int GetEmitterHandles(const DataHandle& source, EmitterHandle* handles, int capacity);
    int GetAllEmitterHandles(EmitterHandle* handles, int capacity);
    void AddRefEmitter(const Handle& handle);
    void ReleaseEmitterReference(const Handle& handle);
    // Emitters in both tables.
    int GetEmitterCount();

    void Play(const EmitterHandle& handle, bool loop, float fadeTime);
    void Stop(const EmitterHandle& handle, float fadeTime);
    void Pause(const EmitterHandle& handle, float fadeTime);
    void Resume(const EmitterHandle& handle, float fadeTime);
    // Every emitter whose group is in the mask.
    void StopAllEmitters(int32_t groupMask, float fadeTime);
    void PauseAllEmitters(int32_t groupMask, float fadeTime);
    void ResumeAllEmitters(int32_t groupMask, float fadeTime);
    bool IsPlaying(const EmitterHandle& handle);
    bool IsDone(const EmitterHandle& handle);
    bool IsValid(const EmitterHandle& handle);
    void SetGain(const EmitterHandle& handle, float gain, float fadeTime);
    void SetPitch(const EmitterHandle& handle, float pitch, float fadeTime);
    float GetPitch(const EmitterHandle& handle);
    // A group id of 32 or more becomes 0, with its message.
    void SetGroup(const EmitterHandle& handle, uint32_t groupId);
    uint32_t GetGroup(const EmitterHandle& handle);
    void RegisterForEmitterStateChangeNotification(const EmitterHandle& handle, EmitterStateCallback callback,
                                                   void* callerData);
    // Names of 34 characters or more are refused.
    void SetInteractiveMusicState(const EmitterHandle& handle, const char* state);
    // Id 0: the bus to route to at the next pass ("AUX1", "AUX2", anything else the master bus).
    void SetDSPEmitterParameter(const EmitterHandle& handle, int parameterId, const char* value);
    void Set3DEmitterPosition(const EmitterHandle& handle, const float (&position)[3]);
    void Set3DEmitterVelocity(const EmitterHandle& handle, const float (&velocity)[3]);
    void Set3DEmitterDirection(const EmitterHandle& handle, const float (&direction)[3]);
    void Get3DEmitterPosition(const EmitterHandle& handle, float (&position)[3]);
    void Set3DEmitterParameteri(const EmitterHandle& handle, int parameterId, int value);
    void Set3DEmitterParameterf(const EmitterHandle& handle, int parameterId, float value);
    // Eight 32-bit values, parameters 0 to 7 in order.
    void Set3DEmitterParameters(const EmitterHandle& handle, const void* parameters);

    PriorityBankTable& GetPriorityBanks() { return m_priorityBanks; }

protected:
    // The master fade runs from 0 to 1 over fadeTime; every emitter's group gain drops to 0, a one-shot stops
    // at once when asked, and each emitter is updated far enough to complete its fades. The caller holds the
    // engine mutex and keeps the update thread out of the emitter update.
    void RestartEmitters(bool stopOneShots, float fadeTime);
    // The target of a group's fade; the caller holds the engine mutex.
    float GroupFadeTarget(int group) const { return m_groupFades[group].target; }

    // Shared with a derived engine; the suspension count and the driver are guarded by the engine mutex.
    Mutex m_engineMutex;
    int32_t m_suspendCount = 0;
    DriverCallback* m_driver = nullptr;

private:
    // A general parameter is an int or a float by its id.
    union GeneralParameter {
        float f;
        int32_t i;
    };

    void SendChangedGeneralParameters();
    // The bucket of a new object; the next object takes the next one.
    int32_t TakeBucket();
    // A source that is out of both tables, its bucket counter advanced.
    void DestroyDataSource(DataSource* source);
    // Tear-down: every source destroyed, the tables and the release list emptied.
    void ReleaseAllDataSources();

    // What a handle refers to, through the handle's cache or the tables; the caller holds read access to the
    // main table's gate.
    template <typename Object>
    Object* FindObject(const Handle& handle, const PooledMap<uint64_t, Object*>& table,
                       const PooledMap<uint64_t, Object*>& fresh, AccessController& freshGate);
    // The emitter of a handle; the caller holds read access to the emitter gate.
    Emitter* FindEmitter(const Handle& handle);
    // Runs work on the handle's emitter under its mutex (with read access to the emitter gate); false when
    // the emitter is gone.
    template <typename Work> bool WithEmitter(const EmitterHandle& handle, Work&& work);
    // Runs work on every emitter of both tables whose group is in the mask (the emitter unlocked).
    template <typename Work> void ForEmittersInGroups(int32_t groupMask, Work&& work);
    void StopEmitter(Emitter& emitter, float fadeTime);
    // The emitter step of a pass: new emitters listed, every emitter updated, the finished ones removed and
    // the notifications delivered.
    void UpdateEmitterTable(float elapsed, const float (&groupGains)[kGroupCount]);
    // Whether the pass removes the emitter; its mutex is held.
    static bool IsRemovable(const Emitter& emitter);
    EmitterHandle MakeEmitterHandle(Emitter* emitter);
    // Tear-down: every emitter of both tables released.
    void ReleaseAllEmitters();

    StreamFactory m_streamTypes[kMaxTypes] = {};
    int m_streamTypeCount = 0;
    DecoderFactory m_decoderTypes[kMaxTypes] = {};
    int m_decoderTypeCount = 0;

    Fader m_masterFade;
    Fader m_groupFades[kGroupCount];
    float m_effectiveGroupGains[kGroupCount] = {};
    PriorityBankTable m_priorityBanks;

    float m_listenerPosition[3] = {};
    float m_listenerVelocity[3] = {};
    float m_listenerOrientation[6] = {};
    GeneralParameter m_generalParameters[kGeneralParameterCount] = {};
    bool m_generalParameterChanged[kGeneralParameterCount] = {};

    PooledMap<uint64_t, DataSource*> m_dataSources;
    AccessController m_dataSourceGate;
    PooledMap<uint64_t, DataSource*> m_newDataSources;
    AccessController m_newDataSourceGate;
    std::atomic<uint64_t> m_nextDataSourceId{1};
    std::deque<DataSource*> m_releaseList;
    Mutex m_releaseListMutex;
    PooledMap<uint64_t, Emitter*> m_emitters;
    AccessController m_emitterGate;
    PooledMap<uint64_t, Emitter*> m_newEmitters;
    AccessController m_newEmitterGate;
    std::atomic<uint64_t> m_nextEmitterId{1};
    std::vector<Emitter*> m_removalList;
    // Filled and delivered within one pass.
    std::vector<EmitterStateNotification*> m_notifications;
    // Shared by data sources and emitters.
    std::atomic<uint32_t> m_bucketGenerations[kBucketCount] = {};
    std::atomic<uint32_t> m_currentBucket{0};
};

template <typename Object>
Object* SonqEngineInternal::FindObject(const Handle& handle, const PooledMap<uint64_t, Object*>& table,
                                       const PooledMap<uint64_t, Object*>& fresh, AccessController& freshGate) {
    if (handle.IsInvalid()) {
        return nullptr;
    }
    uint32_t generation = 0;
    int32_t bucket = 0;
    handle.GetCacheInfo(&generation, &bucket);
    // Nothing of the handle's bucket was destroyed since it last found its object: the object is alive.
    if (handle.GetObject() != nullptr && bucket >= 0 && bucket < kBucketCount &&
        generation == m_bucketGenerations[bucket].load(std::memory_order_acquire)) {
        return static_cast<Object*>(handle.GetObject());
    }
    Object* object = nullptr;
    if (const auto listed = table.find(handle.GetId()); listed != table.end()) {
        object = listed->second;
    } else {
        ReadAccess access(freshGate);
        if (const auto made = fresh.find(handle.GetId()); made != fresh.end()) {
            object = made->second;
        }
    }
    if (object != nullptr) {
        handle.SetCacheInfo(GetBucketGeneration(object->bucket), object->bucket);
    }
    return object;
}

// The internal engine, made on the first call (null, with an assertion, when it cannot be allocated).
SonqEngineInternal* GetSonqEngineInternal();
// The internal engine when it exists, without making it.
SonqEngineInternal* FindSonqEngineInternal();
// The slot holding the internal engine, which handles keep.
const EngineSlot* GetSonqEngineInternalSlot();

} // namespace sonq
