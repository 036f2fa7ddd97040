/*
 * Gives the game one facade object whose calls are passed on to the internal engine, reached
 * through an atomic pointer that each call loads once. GetSonqEngine makes the facade, Initialize
 * registers the stream and decoder types and may start the update thread, and each pass of that
 * thread updates the sources and then the emitters. Destroying the facade stops the thread before
 * the internal engine is deleted. With no internal engine, calls do nothing or answer a neutral
 * value; those that go through Reach also log an assertion.
 */
#include "sonq/src/SonqEngine.h"

#include "sonq/src/DecoderMPC.h"
#include "sonq/src/DecoderNative.h"
#include "sonq/src/DecoderMSWav.h"
#include "sonq/src/DecoderRaw.h"
#include "sonq/src/DecoderVorbis.h"
#include "sonq/src/FileSystem.h"
#include "sonq/src/IPodController.h"
#include "sonq/src/MinibusManager.h"
#include "sonq/src/SonqEngineInternalIphone.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/SonqThread.h"
#include "sonq/src/SonqTime.h"
#include "sonq/src/StreamFile.h"
#include "sonq/src/StreamMemory.h"

#include <atomic>

namespace sonq {
namespace {

// Stored after s_engineInternal with release order, so a thread that sees the facade through an
// acquire load also sees the internal engine.
std::atomic<SonqEngine*> s_engine{nullptr};
// The internal engine as the facade reaches it (the same object GetSonqEngineInternal answers).
std::atomic<SonqEngineInternal*> s_engineInternal{nullptr};
// Initialize reads this once to decide about the thread; changing it later neither starts nor
// stops one.
std::atomic<bool> s_updateThreadEnabled{true};

} // namespace

SonqEngine* GetSonqEngine() {
    if (SonqEngine* engine = s_engine.load(std::memory_order_acquire)) {
        return engine;
    }
    SonqEngine* engine = New<SonqEngine>();
    // Nothing has been stored at this point, so a later call tries the creation again.
    if (engine == nullptr) {
        LogAssertion("SonqEngine creation failed");
        return nullptr;
    }
    s_engineInternal.store(GetSonqEngineInternal(), std::memory_order_release);
    s_engine.store(engine, std::memory_order_release);
    return engine;
}

void DestroySonqEngine() {
    // The exchange empties the pointer before the deletion: a second call finds nothing to delete,
    // and the next GetSonqEngine builds a new facade.
    if (SonqEngine* engine = s_engine.exchange(nullptr, std::memory_order_acq_rel)) {
        Delete(engine);
    }
}

void ResetSonqForTests() {
    // Comes first because the facade's destructor stops the update thread, whose passes read the
    // time source that is withdrawn further down.
    DestroySonqEngine();
    // An internal engine made without its facade.
    Delete(FindSonqEngineInternal());
    s_engineInternal.store(nullptr, std::memory_order_release);
    // A file system installed without an engine to take it down.
    DestroyFileSystem();
    SetTimeSource(nullptr);
    SetLogSink(nullptr);
    SetDriverFactory(nullptr);
    MinibusManager::DestroyInstance();
    DestroyIPodController();
    // Puts back the starting value, so a test that turned the thread off does not affect the next
    // one.
    SonqEngine::SetUpdateThreadEnabled(true);
}

void SonqEngine::SetUpdateThreadEnabled(bool enabled) {
    s_updateThreadEnabled.store(enabled, std::memory_order_release);
}

bool SonqEngine::IsUpdateThreadEnabled() {
    return s_updateThreadEnabled.load(std::memory_order_acquire);
}

// Callers keep the returned pointer for the whole call instead of loading it again, so the null
// test and the use concern the same object. Functions that must stay silent without an engine load
// s_engineInternal themselves.
SonqEngineInternal* SonqEngine::Reach(const char* function, int line) {
    SonqEngineInternal* internal = s_engineInternal.load(std::memory_order_acquire);
    if (internal == nullptr) {
        LogAssertion("SonqInternal doesn't exist", function, line);
    }
    return internal;
}

SonqEngine::~SonqEngine() {
    // A pass loads and uses the internal engine, so the thread has to be stopped before that
    // engine is deleted.
    StopUpdateThread();
    // Calls that start after the exchange find null. A pointer loaded earlier is not withdrawn, so
    // no other call may still be using the internal engine here.
    Delete(s_engineInternal.exchange(nullptr, std::memory_order_acq_rel));
    // The driver is gone with the internal engine: no mix reaches the buses any more.
    MinibusManager::DestroyInstance();
}

void SonqEngine::Initialize() {
    SonqEngineInternal* internal = Reach();
    if (internal == nullptr) {
        return;
    }
    // Registering the types a second time would append them again under new numbers, so a repeated
    // call is logged and ends here.
    if (m_initialized) {
        LogAssertion("Sonq already initialized");
        return;
    }
    m_initialized = true;
    internal->Initialize();
    // The ids are fixed (the sound packs name decoders by number). A type without a decoder yet has no
    // factory and loads nothing.
    internal->RegisterStreamType(&MemoryStreamFactory);     // kStreamMemory
    internal->RegisterStreamType(&FileStreamFactory);       // kStreamFile
    // No id is passed, so the order of these calls is what ties each factory to the constant named
    // beside it. Inserting or swapping a line would shift the numbers after it; a new decoder
    // takes over its own slot from the loop below.
    internal->RegisterDecoderType(&RawDecoderFactory);      // kDecoderRawPcm
    internal->RegisterDecoderType(&WavDecoderFactory);      // kDecoderRiffWave
    internal->RegisterDecoderType(&VorbisDecoderFactory);   // kDecoderOggVorbis
    internal->RegisterDecoderType(&MusepackDecoderFactory); // kDecoderMusepack
    internal->RegisterDecoderType(&NativeDecoderFactory);   // kDecoderInteractiveMusic
    // Null factories fill the remaining numbers up to and including kDecoderNone, so these ids are
    // registered too.
    for (int type = kDecoderInteractiveMusic + 1; type <= kDecoderNone; ++type) {
        internal->RegisterDecoderType(nullptr);
    }
    // Set before the thread starts, which reads it from its first pass on.
    m_lastUpdateTime = GetTime();
    // With the thread turned off, nothing started here makes the passes; they happen only when the
    // update functions are called from elsewhere.
    if (s_updateThreadEnabled.load(std::memory_order_acquire)) {
        const ThreadCallback pass = [](void* engine, void* /*argument*/) { UpdateSourcesThreaded(engine); };
        // The thread receives the bare facade pointer, so the facade must outlive it; the
        // destructor sees to that by stopping the thread first.
        m_updateThread = New<SonqThread>(pass, this, nullptr, "SonqEngine::Update");
    }
}

void SonqEngine::StopUpdateThread() {
    // Null when the thread was turned off or never started. Clearing the pointer after the
    // deletion makes a second call harmless.
    if (m_updateThread != nullptr) {
        m_updateThread->Stop();
        Delete(m_updateThread);
        m_updateThread = nullptr;
    }
}

// Without an internal engine this and the matching Resume do nothing and log nothing, unlike the
// calls that go through Reach.
void SonqEngine::Suspend() {
    if (SonqEngineInternal* internal = s_engineInternal.load(std::memory_order_acquire)) {
        internal->Suspend();
    }
}

void SonqEngine::Resume() {
    if (SonqEngineInternal* internal = s_engineInternal.load(std::memory_order_acquire)) {
        internal->Resume();
    }
}

bool SonqEngine::IsSuspended() {
    SonqEngineInternal* internal = s_engineInternal.load(std::memory_order_acquire);
    return internal != nullptr && internal->IsSuspended();
}

// One whole pass. The sources need no elapsed time; the facade pointer is only handed on to the
// emitter half, which keeps the clock in it.
void SonqEngine::UpdateSourcesThreaded(void* engine) {
    if (SonqEngineInternal* internal = s_engineInternal.load(std::memory_order_acquire)) {
        internal->UpdateSources();
    }
    UpdateEmittersThreaded(engine);
}

// Can run without the source half. The argument must be the facade, never null, since its last
// update time is read before anything is tested.
void SonqEngine::UpdateEmittersThreaded(void* engine) {
    auto* facade = static_cast<SonqEngine*>(engine);
    const double now = GetTime();
    const double elapsed = now - facade->m_lastUpdateTime;
    // Moved on even when there is no internal engine, so that time is not added to a later pass.
    facade->m_lastUpdateTime = now;
    if (SonqEngineInternal* internal = s_engineInternal.load(std::memory_order_acquire)) {
        // A clock that steps back counts as no time: from 10.0 to 9.5 the difference is -0.5 and 0
        // is passed. The stored time is then 9.5, so a pass at 9.6 gets about 0.1 again.
        internal->UpdateEmitters(elapsed > 0.0 ? static_cast<float>(elapsed) : 0.0f);
    }
}

void SonqEngine::PumpMusicController() {
    // Independent of the internal engine; with no controller there is nothing to pump.
    if (IPodController* controller = FindIPodController()) {
        controller->Pump();
    }
}

// The two parameter pointers go through untyped and unchecked, so each must suit the stream or
// decoder type given beside it. Without an engine the answer is a default handle.
DataHandle SonqEngine::LoadDataSource(int streamType, void* streamParameters, int decoderType, void* decoderParameters,
                                      int groupId) {
    SonqEngineInternal* internal = Reach();
    return internal != nullptr
               ? internal->LoadDataSource(streamType, streamParameters, decoderType, decoderParameters, groupId)
               : DataHandle{};
}

DataHandle SonqEngine::LoadDataSourceFromFile(const char* fileName, int decoderType, int groupId) {
    SonqEngineInternal* internal = Reach();
    return internal != nullptr ? internal->LoadDataSourceFromFile(fileName, decoderType, groupId) : DataHandle{};
}

DataHandle SonqEngine::LoadDataSourceFromFileToRAM(const char* fileName, int decoderType, int groupId) {
    SonqEngineInternal* internal = Reach();
    return internal != nullptr ? internal->LoadDataSourceFromFileToRAM(fileName, decoderType, groupId) : DataHandle{};
}

bool SonqEngine::IsReady(const DataHandle& source) {
    SonqEngineInternal* internal = Reach();
    return internal != nullptr && internal->IsReady(source);
}

float SonqEngine::GetDuration(const DataHandle& source) {
    SonqEngineInternal* internal = Reach();
    return internal != nullptr ? internal->GetDuration(source) : 0.0f;
}

void SonqEngine::SetPriorityBankId(const DataHandle& source, int bankId) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->SetPriorityBankId(source, bankId);
    }
}

int SonqEngine::GetEmitterHandles(const DataHandle& source, EmitterHandle* handles, int capacity) {
    SonqEngineInternal* internal = Reach();
    // On 0 for want of an engine, the caller's array has not been written.
    return internal != nullptr ? internal->GetEmitterHandles(source, handles, capacity) : 0;
}

EmitterHandle SonqEngine::CreateEmitter(const DataHandle& source, int priority, void* driverParameters) {
    SonqEngineInternal* internal = Reach();
    // The last argument is all that separates this from CreateEmitterAsync, which passes true;
    // both answer a default handle without an engine.
    return internal != nullptr ? internal->CreateEmitter(source, priority, driverParameters, false) : EmitterHandle{};
}

EmitterHandle SonqEngine::CreateEmitterAsync(const DataHandle& source, int priority, void* driverParameters) {
    SonqEngineInternal* internal = Reach();
    return internal != nullptr ? internal->CreateEmitter(source, priority, driverParameters, true) : EmitterHandle{};
}

int SonqEngine::GetAllEmitterHandles(EmitterHandle* handles, int capacity) {
    // Loads the pointer directly, so asking before the engine exists gives 0 without an assertion
    // in the log.
    SonqEngineInternal* internal = s_engineInternal.load(std::memory_order_acquire);
    return internal != nullptr ? internal->GetAllEmitterHandles(handles, capacity) : 0;
}

// The operations on one emitter: each finds the emitter from the handle and does nothing when it is gone.

void SonqEngine::Play(const EmitterHandle& emitter, bool loop, float fadeTime) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->Play(emitter, loop, fadeTime);
    }
}

void SonqEngine::Stop(const EmitterHandle& emitter, float fadeTime) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->Stop(emitter, fadeTime);
    }
}

void SonqEngine::Pause(const EmitterHandle& emitter, float fadeTime) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->Pause(emitter, fadeTime);
    }
}

void SonqEngine::Resume(const EmitterHandle& emitter, float fadeTime) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->Resume(emitter, fadeTime);
    }
}

bool SonqEngine::IsPlaying(const EmitterHandle& emitter) {
    SonqEngineInternal* internal = Reach();
    return internal != nullptr && internal->IsPlaying(emitter);
}

bool SonqEngine::IsDone(const EmitterHandle& emitter) {
    SonqEngineInternal* internal = Reach();
    // The one query here that answers true without an engine: a caller waiting for a sound to end
    // is released rather than left waiting.
    return internal == nullptr || internal->IsDone(emitter);
}

bool SonqEngine::IsValid(const EmitterHandle& emitter) {
    SonqEngineInternal* internal = Reach();
    return internal != nullptr && internal->IsValid(emitter);
}

void SonqEngine::SetGain(const EmitterHandle& emitter, float gain, float fadeTime) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->SetGain(emitter, gain, fadeTime);
    }
}

void SonqEngine::SetPitch(const EmitterHandle& emitter, float pitch, float fadeTime) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->SetPitch(emitter, pitch, fadeTime);
    }
}

float SonqEngine::GetPitch(const EmitterHandle& emitter) {
    SonqEngineInternal* internal = Reach();
    // 0 here means there is no engine, so it should not be stored and later passed back as a
    // pitch.
    return internal != nullptr ? internal->GetPitch(emitter) : 0.0f;
}

void SonqEngine::SetGroup(const EmitterHandle& emitter, uint32_t groupId) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->SetGroup(emitter, groupId);
    }
}

uint32_t SonqEngine::GetGroup(const EmitterHandle& emitter) {
    SonqEngineInternal* internal = Reach();
    return internal != nullptr ? internal->GetGroup(emitter) : 0;
}

// Takes a mask, as the pause, resume and gain calls for groups below do, whereas SetGroup and
// GetGroupGain take the id of one group.
void SonqEngine::StopAllEmitters(int32_t groupMask, float fadeTime) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->StopAllEmitters(groupMask, fadeTime);
    }
}

void SonqEngine::PauseAllEmitters(int32_t groupMask, float fadeTime) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->PauseAllEmitters(groupMask, fadeTime);
    }
}

void SonqEngine::ResumeAllEmitters(int32_t groupMask, float fadeTime) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->ResumeAllEmitters(groupMask, fadeTime);
    }
}

void SonqEngine::SetGroupGain(int32_t groupMask, float gain, float fadeTime) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->SetGroupGain(groupMask, gain, fadeTime);
    }
}

float SonqEngine::GetGroupGain(uint32_t groupId) {
    SonqEngineInternal* internal = Reach();
    // A missing engine reads as silence, the same value as a group turned fully down;
    // GetMasterGain does likewise.
    return internal != nullptr ? internal->GetGroupGain(groupId) : 0.0f;
}

void SonqEngine::SetMasterGain(float gain, float fadeTime) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->SetMasterGain(gain, fadeTime);
    }
}

float SonqEngine::GetMasterGain() {
    SonqEngineInternal* internal = Reach();
    return internal != nullptr ? internal->GetMasterGain() : 0.0f;
}

bool SonqEngine::SetPriorityBank(int bankId, int threshold, int maxPlaybacks, int behaviour) {
    SonqEngineInternal* internal = Reach();
    return internal != nullptr && internal->SetPriorityBank(bankId, threshold, maxPlaybacks, behaviour);
}

void SonqEngine::RegisterForEmitterStateChangeNotification(const EmitterHandle& emitter,
                                                           EmitterStateCallback callback, void* callerData) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->RegisterForEmitterStateChangeNotification(emitter, callback, callerData);
    }
}

void SonqEngine::SetInteractiveMusicState(const EmitterHandle& emitter, const char* state) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->SetInteractiveMusicState(emitter, state);
    }
}

void SonqEngine::SetDSPEmitterParameter(const EmitterHandle& emitter, int parameterId, const char* value) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->SetDSPEmitterParameter(emitter, parameterId, value);
    }
}

void SonqEngine::SetDSPGeneralParameter(const void* settings) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->SetDSPGeneralParameter(settings);
    }
}

void SonqEngine::Set3DListenerPosition(float x, float y, float z) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->Set3DListenerPosition(x, y, z);
    }
}

// Without an engine the three outputs keep whatever the caller had in them.
void SonqEngine::Get3DListenerPosition(float* x, float* y, float* z) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->Get3DListenerPosition(x, y, z);
    }
}

void SonqEngine::Set3DListenerOrientation(float frontX, float frontY, float frontZ, float upX, float upY, float upZ) {
    if (SonqEngineInternal* internal = Reach()) {
        // Packed as front x, y, z and then up x, y, z; the getter below unpacks its six values in
        // the same order.
        internal->Set3DListenerOrientation({frontX, frontY, frontZ, upX, upY, upZ});
    }
}

void SonqEngine::Get3DListenerOrientation(float* frontX, float* frontY, float* frontZ, float* upX, float* upY,
                                          float* upZ) {
    SonqEngineInternal* internal = Reach();
    // Returns before touching the outputs. Past this point all six are written, so none of the
    // pointers may be null.
    if (internal == nullptr) {
        return;
    }
    float orientation[6];
    internal->Get3DListenerOrientation(orientation);
    *frontX = orientation[0];
    *frontY = orientation[1];
    *frontZ = orientation[2];
    *upX = orientation[3];
    *upY = orientation[4];
    *upZ = orientation[5];
}

void SonqEngine::Set3DGeneralParameteri(int parameterId, int value) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->Set3DGeneralParameteri(parameterId, value);
    }
}

void SonqEngine::Set3DEmitterPosition(const EmitterHandle& emitter, float x, float y, float z) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->Set3DEmitterPosition(emitter, {x, y, z});
    }
}

void SonqEngine::Set3DEmitterVelocity(const EmitterHandle& emitter, float x, float y, float z) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->Set3DEmitterVelocity(emitter, {x, y, z});
    }
}

void SonqEngine::Set3DEmitterDirection(const EmitterHandle& emitter, float x, float y, float z) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->Set3DEmitterDirection(emitter, {x, y, z});
    }
}

void SonqEngine::Get3DEmitterPosition(const EmitterHandle& emitter, float* x, float* y, float* z) {
    SonqEngineInternal* internal = Reach();
    if (internal == nullptr) {
        return;
    }
    // Starts from the caller's values, so they survive if the internal engine writes no position.
    // The three floats must therefore be set before the call, even though they are outputs.
    float position[3] = {*x, *y, *z};
    internal->Get3DEmitterPosition(emitter, position);
    *x = position[0];
    *y = position[1];
    *z = position[2];
}

void SonqEngine::Set3DEmitterParameteri(const EmitterHandle& emitter, int parameterId, int value) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->Set3DEmitterParameteri(emitter, parameterId, value);
    }
}

void SonqEngine::Set3DEmitterParameterf(const EmitterHandle& emitter, int parameterId, float value) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->Set3DEmitterParameterf(emitter, parameterId, value);
    }
}

void SonqEngine::Set3DEmitterParameters(const EmitterHandle& emitter, const void* parameters) {
    if (SonqEngineInternal* internal = Reach()) {
        internal->Set3DEmitterParameters(emitter, parameters);
    }
}

void SonqEngine::SetiPodDuckingGroups(int32_t groupMask) {
    // The cast gives null both when there is no engine and when the engine is of another kind, so
    // the mask is dropped silently in either case.
    if (auto* internal = dynamic_cast<SonqEngineInternalIphone*>(s_engineInternal.load(std::memory_order_acquire))) {
        internal->SetDuckedGroups(groupMask);
    }
}

} // namespace sonq
