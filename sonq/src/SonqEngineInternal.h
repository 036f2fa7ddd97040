#pragma once

#include "sonq/src/AccessController.h"
#include "sonq/src/DriverCallback.h"
#include "sonq/src/Fader.h"
#include "sonq/src/Handle.h"
#include "sonq/src/Mutex.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>

namespace sonq {

class DataSource;
class DecoderInterface;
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
// the suspension count, the master and group gains, the listener, the 3-D general parameters and the data
// sources. Emitters, and the operations on them, come with their table; until then no emitter handle finds
// an object, and the operations on one do nothing or answer what they answer for an object that is gone.
//
// Data sources live in two tables behind reader/writer gates: sources made since the last update pass, and
// the others. The game thread makes and queries them and lets handles go; the update thread moves the new
// ones over and destroys the ones nothing holds any more. Lock order: data-source gate, then the new-source
// gate; data-source gate, then a source's mutex, then the release list's mutex.
class SonqEngineInternal {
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
    // The effect settings of the auxiliary buses; the buses come with the output.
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

    // Emitters come with their table: no handle finds one yet.
    void* Find(const Handle& /*handle*/) const { return nullptr; }
    EmitterHandle CreateEmitter(const DataHandle& source, int priority, void* driverParameters, bool async);
    int GetEmitterHandles(const DataHandle& source, EmitterHandle* handles, int capacity);
    int GetAllEmitterHandles(EmitterHandle* handles, int capacity);

private:
    struct PriorityBank {
        int32_t threshold = -2147483647;
        int32_t maxPlaybacks = 2147483647;
        int32_t behaviour = 3;
    };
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

    int32_t m_suspendCount = 0;
    DriverCallback* m_driver = nullptr;
    StreamFactory m_streamTypes[kMaxTypes] = {};
    int m_streamTypeCount = 0;
    DecoderFactory m_decoderTypes[kMaxTypes] = {};
    int m_decoderTypeCount = 0;
    Mutex m_engineMutex;

    Fader m_masterFade;
    Fader m_groupFades[kGroupCount];
    float m_effectiveGroupGains[kGroupCount] = {};
    PriorityBank m_priorityBanks[kPriorityBankCount];
    Mutex m_priorityBankMutex;

    float m_listenerPosition[3] = {};
    float m_listenerVelocity[3] = {};
    float m_listenerOrientation[6] = {};
    GeneralParameter m_generalParameters[kGeneralParameterCount] = {};
    bool m_generalParameterChanged[kGeneralParameterCount] = {};

    std::map<uint64_t, DataSource*> m_dataSources;
    AccessController m_dataSourceGate;
    std::map<uint64_t, DataSource*> m_newDataSources;
    AccessController m_newDataSourceGate;
    std::atomic<uint64_t> m_nextDataSourceId{1};
    std::deque<DataSource*> m_releaseList;
    Mutex m_releaseListMutex;
    // Shared by data sources and emitters.
    std::atomic<uint32_t> m_bucketGenerations[kBucketCount] = {};
    std::atomic<uint32_t> m_currentBucket{0};
};

// The internal engine, made on the first call (null, with an assertion, when it cannot be allocated).
SonqEngineInternal* GetSonqEngineInternal();
// The internal engine when it exists, without making it.
SonqEngineInternal* FindSonqEngineInternal();
// The slot holding the internal engine, which handles keep.
const EngineSlot* GetSonqEngineInternalSlot();

} // namespace sonq
