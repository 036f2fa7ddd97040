#pragma once

#include "sonq/src/DriverCallback.h"
#include "sonq/src/Fader.h"
#include "sonq/src/Handle.h"
#include "sonq/src/Mutex.h"

#include <cstdint>

namespace sonq {

class Stream;

// Factories of the registered stream and decoder types: each takes the caller's parameters and answers a
// new stream (decoder) object, or null.
using StreamFactory = Stream* (*)(const void* parameters);
using DecoderFactory = void* (*)(void* parameters);

// The audio engine's state behind the facade: the output driver, the registered stream and decoder types,
// the suspension count, the master and group gains, the listener and the 3-D general parameters. The data
// sources and emitters, and the operations on them, come with their tables; until then no handle finds an
// object, and the operations on one do nothing or answer what they answer for an object that is gone.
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

    // Operations on data sources and emitters: no object exists yet, so no handle finds one.
    void* Find(const Handle& /*handle*/) const { return nullptr; }
    DataHandle LoadDataSource(int streamType, void* streamParameters, int decoderType, void* decoderParameters,
                              int groupId);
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
};

// The internal engine, made on the first call (null, with an assertion, when it cannot be allocated).
SonqEngineInternal* GetSonqEngineInternal();
// The internal engine when it exists, without making it.
SonqEngineInternal* FindSonqEngineInternal();

} // namespace sonq
