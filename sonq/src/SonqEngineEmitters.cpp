// The emitter half of the internal engine: creation, the game's requests, the 3-D placement, the update
// pass over every emitter, state notifications and removal.
#include "sonq/src/DataSource.h"
#include "sonq/src/Decoder.h"
#include "sonq/src/Emitter.h"
#include "sonq/src/EmitterStateNotification.h"
#include "sonq/src/SonqEngineInternal.h"
#include "sonq/src/SonqLog.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/Stream.h"

#include <algorithm>
#include <cstring>

namespace sonq {
namespace {

bool InMask(int32_t groupMask, uint32_t groupId) {
    return groupId < 32 && ((static_cast<uint32_t>(groupMask) >> groupId) & 1u) != 0;
}

// The cursors of a creation that did not go through.
void DestroyCursors(DataSource& source, StreamCursor* streamCursor, DecoderCursorInterface* cursor) {
    source.decoder->DestroyCursor(cursor);
    if (streamCursor != nullptr) {
        source.stream->DestroyCursor(streamCursor);
    }
}

char* CopyString(const char* text) {
    const size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(PooledAlloc(size));
    if (copy != nullptr) {
        std::memcpy(copy, text, size);
    }
    return copy;
}

} // namespace

Emitter* SonqEngineInternal::FindEmitter(const Handle& handle) {
    return FindObject(handle, m_emitters, m_newEmitters, m_newEmitterGate);
}

template <typename Work> bool SonqEngineInternal::WithEmitter(const EmitterHandle& handle, Work&& work) {
    ReadAccess access(m_emitterGate);
    Emitter* emitter = FindEmitter(handle);
    if (emitter == nullptr) {
        return false;
    }
    MutexLock lock(emitter->mutex);
    work(*emitter);
    return true;
}

template <typename Work> void SonqEngineInternal::ForEmittersInGroups(int32_t groupMask, Work&& work) {
    ReadAccess access(m_emitterGate);
    ReadAccess fresh(m_newEmitterGate);
    for (const auto* table : {&m_emitters, &m_newEmitters}) {
        for (const auto& [id, emitter] : *table) {
            uint32_t groupId = 0;
            {
                MutexLock lock(emitter->mutex);
                groupId = emitter->groupId;
            }
            if (InMask(groupMask, groupId)) {
                work(*emitter);
            }
        }
    }
}

EmitterHandle SonqEngineInternal::MakeEmitterHandle(Emitter* emitter) {
    return EmitterHandle(emitter->id, GetBucketGeneration(emitter->bucket), emitter->bucket,
                         GetSonqEngineInternalSlot(), emitter);
}

void SonqEngineInternal::AddRefEmitter(const Handle& handle) {
    ReadAccess access(m_emitterGate);
    if (Emitter* emitter = FindEmitter(handle)) {
        emitter->AddRef();
    }
}

void SonqEngineInternal::ReleaseEmitterReference(const Handle& handle) {
    ReadAccess access(m_emitterGate);
    if (Emitter* emitter = FindEmitter(handle)) {
        emitter->Release();
    }
}

int SonqEngineInternal::GetEmitterCount() {
    ReadAccess access(m_emitterGate);
    ReadAccess fresh(m_newEmitterGate);
    return static_cast<int>(m_emitters.size() + m_newEmitters.size());
}

EmitterHandle SonqEngineInternal::CreateEmitter(const DataHandle& handle, int priority, void* driverParameters,
                                                bool async) {
    Emitter* emitter = nullptr;
    {
        ReadAccess access(m_dataSourceGate);
        DataSource* source = FindDataSource(handle);
        if (source == nullptr) {
            Log(kLogBadCall, "Could not get a data source, cannot create emitter");
            return {};
        }
        if (source->GetState() != DataSource::kStateReady) {
            Log(kLogBadCall, "Data source not ready yet, cannot create emitter");
            return {};
        }
        StreamCursor* streamCursor = nullptr;
        DecoderCursorInterface* cursor = nullptr;
        DecoderFormat format = source->format;
        if (!async) {
            streamCursor = source->stream->CreateCursor();
            cursor = streamCursor != nullptr ? source->decoder->CreateCursor(streamCursor) : nullptr;
            format = cursor != nullptr ? cursor->GetFormat() : DecoderFormat{};
        }
        DriverSourceInterface* driverSource =
            format.channels >= 1 && m_driver != nullptr
                ? m_driver->CreateSource(&format, static_cast<const int32_t*>(driverParameters), &priority)
                : nullptr;
        if (driverSource == nullptr) {
            DestroyCursors(*source, streamCursor, cursor);
            return {};
        }
        const int32_t bufferSize = async ? 0 : Emitter::ComputeBufferSize(*driverSource, *cursor);
        if (!async && bufferSize <= 0) {
            m_driver->DestroySource(driverSource);
            DestroyCursors(*source, streamCursor, cursor);
            return {};
        }
        int32_t bankId = 0;
        {
            MutexLock lock(source->mutex);
            bankId = source->priorityBankId;
        }
        emitter = NewPooled<Emitter>(m_nextEmitterId.fetch_add(1), priority, bankId, driverSource, cursor, source,
                               bufferSize);
        if (emitter == nullptr) {
            m_driver->DestroySource(driverSource);
            DestroyCursors(*source, streamCursor, cursor);
            return {};
        }
        emitter->needsCursor = async;
        if (!async) {
            emitter->AllocateBuffers();
        }
        emitter->Reset3D();
        emitter->decoderType = source->decoder->GetDecoderType();
        MutexLock lock(source->mutex);
        emitter->groupId = static_cast<uint32_t>(source->groupId) < kGroupCount ? source->groupId : 0;
        source->emitterIds.push_back(emitter->id);
    }
    emitter->bucket = TakeBucket();
    EmitterHandle result = MakeEmitterHandle(emitter);
    {
        WriteAccess fresh(m_newEmitterGate);
        m_newEmitters.emplace(emitter->id, emitter);
    }
    return result;
}

void SonqEngineInternal::Play(const EmitterHandle& handle, bool loop, float fadeTime) {
    ReadAccess access(m_emitterGate);
    Emitter* emitter = FindEmitter(handle);
    if (emitter == nullptr) {
        return;
    }
    // A new place in the bank every time it starts; a refused emitter stops at once.
    m_priorityBanks.Remove(emitter->priorityBankId, emitter);
    const bool admitted = m_priorityBanks.Admit(emitter->priorityBankId, emitter);
    MutexLock lock(emitter->mutex);
    if (admitted) {
        emitter->RequestPlay(loop, fadeTime);
    } else {
        emitter->RequestStop(0.0f);
    }
}

void SonqEngineInternal::StopEmitter(Emitter& emitter, float fadeTime) {
    m_priorityBanks.Remove(emitter.priorityBankId, &emitter);
    MutexLock lock(emitter.mutex);
    emitter.RequestStop(fadeTime);
}

void SonqEngineInternal::Stop(const EmitterHandle& handle, float fadeTime) {
    ReadAccess access(m_emitterGate);
    if (Emitter* emitter = FindEmitter(handle)) {
        StopEmitter(*emitter, fadeTime);
    }
}

void SonqEngineInternal::Pause(const EmitterHandle& handle, float fadeTime) {
    WithEmitter(handle, [&](Emitter& emitter) { emitter.RequestPause(fadeTime); });
}

void SonqEngineInternal::Resume(const EmitterHandle& handle, float fadeTime) {
    WithEmitter(handle, [&](Emitter& emitter) { emitter.RequestResume(fadeTime); });
}

void SonqEngineInternal::RestartEmitters(bool stopOneShots, float fadeTime) {
    m_masterFade = {0.0f, 1.0f, 0.0f, fadeTime, false};
    // Long enough for any fade to have ended.
    constexpr float kCompletingElapsed = 100.0f;
    ForEmittersInGroups(-1, [&](Emitter& emitter) {
        bool oneShot = false;
        {
            MutexLock lock(emitter.mutex);
            emitter.groupGain = 0.0f;
            oneShot = !emitter.loopRequested;
        }
        if (stopOneShots && oneShot) {
            StopEmitter(emitter, 0.0f);
        }
        MutexLock lock(emitter.mutex);
        emitter.Update(kCompletingElapsed);
    });
}

void SonqEngineInternal::StopAllEmitters(int32_t groupMask, float fadeTime) {
    ForEmittersInGroups(groupMask, [&](Emitter& emitter) { StopEmitter(emitter, fadeTime); });
}

void SonqEngineInternal::PauseAllEmitters(int32_t groupMask, float fadeTime) {
    ForEmittersInGroups(groupMask, [&](Emitter& emitter) {
        MutexLock lock(emitter.mutex);
        emitter.RequestPause(fadeTime);
    });
}

void SonqEngineInternal::ResumeAllEmitters(int32_t groupMask, float fadeTime) {
    ForEmittersInGroups(groupMask, [&](Emitter& emitter) {
        MutexLock lock(emitter.mutex);
        emitter.RequestResume(fadeTime);
    });
}

bool SonqEngineInternal::IsPlaying(const EmitterHandle& handle) {
    bool playing = false;
    WithEmitter(handle, [&](Emitter& emitter) { playing = emitter.IsPlaying(); });
    return playing;
}

bool SonqEngineInternal::IsDone(const EmitterHandle& handle) {
    bool done = true; // an emitter that no longer exists is done
    WithEmitter(handle, [&](Emitter& emitter) { done = emitter.IsDone(); });
    return done;
}

bool SonqEngineInternal::IsValid(const EmitterHandle& handle) {
    ReadAccess access(m_emitterGate);
    return FindEmitter(handle) != nullptr;
}

void SonqEngineInternal::SetGain(const EmitterHandle& handle, float gain, float fadeTime) {
    WithEmitter(handle, [&](Emitter& emitter) {
        emitter.userGain = gain;
        emitter.gainFade.Retarget(gain, fadeTime);
    });
}

void SonqEngineInternal::SetPitch(const EmitterHandle& handle, float pitch, float fadeTime) {
    WithEmitter(handle, [&](Emitter& emitter) {
        emitter.pitchFade.Retarget(pitch, fadeTime);
        emitter.pitch = pitch; // what GetPitch answers until the next pass
    });
}

float SonqEngineInternal::GetPitch(const EmitterHandle& handle) {
    float pitch = 0.0f;
    WithEmitter(handle, [&](Emitter& emitter) { pitch = emitter.pitch; });
    return pitch;
}

void SonqEngineInternal::SetGroup(const EmitterHandle& handle, uint32_t groupId) {
    if (groupId >= kGroupCount) {
        Log(kLogBadCall, "Emitter group Id cannot be %d (needs %d~%d), set to k_nSonqGroupId_default",
            static_cast<int>(groupId), 0, kGroupCount - 1);
        groupId = 0;
    }
    WithEmitter(handle, [&](Emitter& emitter) { emitter.groupId = groupId; });
}

uint32_t SonqEngineInternal::GetGroup(const EmitterHandle& handle) {
    uint32_t groupId = 0;
    WithEmitter(handle, [&](Emitter& emitter) { groupId = emitter.groupId; });
    return groupId;
}

void SonqEngineInternal::RegisterForEmitterStateChangeNotification(const EmitterHandle& handle,
                                                                   EmitterStateCallback callback, void* callerData) {
    WithEmitter(handle, [&](Emitter& emitter) {
        emitter.callback = callback;
        emitter.callerData = callerData;
    });
}

void SonqEngineInternal::SetInteractiveMusicState(const EmitterHandle& handle, const char* state) {
    if (state == nullptr) {
        return;
    }
    const size_t length = strnlen(state, kMusicStateNameSize);
    if (length >= kMusicStateNameSize) {
        Log(kLogBadCall, "Interactive music state name too long (at most %d characters)", kMusicStateNameSize - 1);
        return;
    }
    WithEmitter(handle, [&](Emitter& emitter) {
        if (emitter.decoderType != kDecoderInteractiveMusic || emitter.cursor == nullptr) {
            return;
        }
        emitter.cursor->SetInteractiveMusicState(state);
        emitter.musicStatePending = true;
        std::memcpy(emitter.musicStateName, state, length + 1);
    });
}

void SonqEngineInternal::SetDSPEmitterParameter(const EmitterHandle& handle, int parameterId, const char* value) {
    if (parameterId != 0) {
        Log(kLogBadValue, "Emitter dsp parameter %d doesn't exist", parameterId);
        return;
    }
    if (value == nullptr || value[0] == '\0') {
        return;
    }
    WithEmitter(handle, [&](Emitter& emitter) {
        PooledFree(emitter.pendingDspParameter);
        emitter.pendingDspParameter = CopyString(value);
    });
}

void SonqEngineInternal::Set3DEmitterPosition(const EmitterHandle& handle, const float (&position)[3]) {
    WithEmitter(handle, [&](Emitter& emitter) {
        std::copy(std::begin(position), std::end(position), emitter.position);
        emitter.dirty3D[kEmitterPosition] = true;
    });
}

void SonqEngineInternal::Set3DEmitterVelocity(const EmitterHandle& handle, const float (&velocity)[3]) {
    WithEmitter(handle, [&](Emitter& emitter) {
        std::copy(std::begin(velocity), std::end(velocity), emitter.velocity);
        emitter.dirty3D[kEmitterVelocity] = true;
    });
}

void SonqEngineInternal::Set3DEmitterDirection(const EmitterHandle& handle, const float (&direction)[3]) {
    WithEmitter(handle, [&](Emitter& emitter) {
        std::copy(std::begin(direction), std::end(direction), emitter.direction);
        emitter.dirty3D[kEmitterDirection] = true;
    });
}

void SonqEngineInternal::Get3DEmitterPosition(const EmitterHandle& handle, float (&position)[3]) {
    WithEmitter(handle,
                [&](Emitter& emitter) { std::copy(std::begin(emitter.position), std::end(emitter.position), position); });
}

void SonqEngineInternal::Set3DEmitterParameteri(const EmitterHandle& handle, int parameterId, int value) {
    if (parameterId < 0 || parameterId >= kEmitterPropertyCount) {
        Log(kLogBadValue, "Emitter parameter %d doesn't exist", parameterId);
        return;
    }
    if (parameterId != 0) {
        Log(kLogBadValue, "Emitter parameter %d doesn't take an int as value", parameterId);
        return;
    }
    WithEmitter(handle, [&](Emitter& emitter) {
        emitter.parameters3D[0].i = value;
        emitter.dirty3D[0] = true;
    });
}

void SonqEngineInternal::Set3DEmitterParameterf(const EmitterHandle& handle, int parameterId, float value) {
    if (parameterId < 0 || parameterId >= kEmitterPropertyCount) {
        Log(kLogBadValue, "Emitter parameter %d doesn't exist", parameterId);
        return;
    }
    if (parameterId == 0 || parameterId >= kEmitterScalarParameters) {
        Log(kLogBadValue, "Emitter parameter %d doesn't take an f32 as value", parameterId);
        return;
    }
    WithEmitter(handle, [&](Emitter& emitter) {
        emitter.parameters3D[parameterId].f = value;
        emitter.dirty3D[parameterId] = true;
    });
}

void SonqEngineInternal::Set3DEmitterParameters(const EmitterHandle& handle, const void* parameters) {
    if (parameters == nullptr) {
        return;
    }
    WithEmitter(handle, [&](Emitter& emitter) {
        std::memcpy(emitter.parameters3D, parameters, sizeof(emitter.parameters3D));
        std::fill(emitter.dirty3D, emitter.dirty3D + kEmitterScalarParameters, true);
    });
}

int SonqEngineInternal::GetAllEmitterHandles(EmitterHandle* handles, int capacity) {
    ReadAccess access(m_emitterGate);
    ReadAccess fresh(m_newEmitterGate);
    int written = 0;
    for (const auto* table : {&m_emitters, &m_newEmitters}) {
        for (auto entry = table->begin(); entry != table->end() && written < capacity; ++entry) {
            handles[written++] = MakeEmitterHandle(entry->second);
        }
    }
    return written;
}

int SonqEngineInternal::GetEmitterHandles(const DataHandle& source, EmitterHandle* handles, int capacity) {
    ReadAccess access(m_emitterGate);
    ReadAccess fresh(m_newEmitterGate);
    ReadAccess sources(m_dataSourceGate);
    DataSource* dataSource = FindDataSource(source);
    int written = 0;
    if (dataSource == nullptr) {
        return written;
    }
    for (const auto* table : {&m_emitters, &m_newEmitters}) {
        for (auto entry = table->begin(); entry != table->end() && written < capacity; ++entry) {
            if (entry->second->dataSource == dataSource) {
                handles[written++] = MakeEmitterHandle(entry->second);
            }
        }
    }
    return written;
}

bool SonqEngineInternal::IsRemovable(const Emitter& emitter) {
    return emitter.failed || emitter.state == kEmitterFailed || (emitter.IsDone() && emitter.refCount == 0);
}

void SonqEngineInternal::UpdateEmitterTable(float elapsed, const float (&groupGains)[kGroupCount]) {
    {
        WriteAccess access(m_emitterGate);
        WriteAccess fresh(m_newEmitterGate);
        // The nodes move over: nothing is allocated.
        m_emitters.merge(m_newEmitters);
    }
    {
        ReadAccess access(m_emitterGate);
        for (const auto& [id, emitter] : m_emitters) {
            EmitterStateCallback callback = nullptr;
            void* callerData = nullptr;
            int32_t code = kNotifyUnknown;
            {
                MutexLock lock(emitter->mutex);
                emitter->groupGain = groupGains[emitter->groupId < kGroupCount ? emitter->groupId : 0];
                emitter->Update(elapsed);
                if (emitter->stateChanged && emitter->callback != nullptr) {
                    emitter->stateChanged = false;
                    callback = emitter->callback;
                    callerData = emitter->callerData;
                    code = emitter->NotificationCode();
                }
            }
            if (callback != nullptr) {
                // The notification's handle keeps the emitter until it has been delivered.
                if (auto* notification = NewPooled<EmitterStateNotification>(MakeEmitterHandle(emitter), callback,
                                                                       callerData, code)) {
                    m_notifications.push_back(notification);
                }
            }
        }
        for (const auto& [id, emitter] : m_emitters) {
            MutexLock lock(emitter->mutex);
            if (IsRemovable(*emitter)) {
                m_removalList.push_back(emitter);
            }
        }
        m_priorityBanks.Tidy();
    }
    if (!m_removalList.empty()) {
        WriteAccess access(m_emitterGate);
        for (auto entry = m_removalList.rbegin(); entry != m_removalList.rend(); ++entry) {
            Emitter* emitter = *entry;
            bool removable = false;
            {
                // A handle may have been taken from a listing since it was chosen.
                MutexLock lock(emitter->mutex);
                removable = IsRemovable(*emitter);
            }
            if (removable) {
                m_emitters.erase(emitter->id);
                ReleaseEmitter(emitter);
            }
        }
        m_removalList.clear();
    }
    std::vector<EmitterStateNotification*> delivered;
    delivered.swap(m_notifications);
    for (EmitterStateNotification* notification : delivered) {
        notification->Fire();
        Delete(notification);
    }
}

void SonqEngineInternal::ReleaseEmitter(Emitter* emitter) {
    m_bucketGenerations[emitter->bucket].fetch_add(1, std::memory_order_acq_rel);
    m_priorityBanks.Remove(emitter->priorityBankId, emitter);
    if (m_driver != nullptr) {
        m_driver->DestroySource(emitter->source);
    }
    emitter->FreeBuffers();
    PooledFree(emitter->dspParameter);
    PooledFree(emitter->pendingDspParameter);
    {
        ReadAccess access(m_dataSourceGate);
        DataSource* source = emitter->dataSource;
        if (emitter->cursor != nullptr) {
            StreamCursor* streamCursor = emitter->cursor->GetStreamCursor();
            source->decoder->DestroyCursor(emitter->cursor);
            if (streamCursor != nullptr) {
                source->stream->DestroyCursor(streamCursor);
            }
        }
        MutexLock lock(source->mutex);
        std::erase(source->emitterIds, emitter->id);
        MutexLock listLock(m_releaseListMutex);
        if (!source->queued) {
            source->queued = true;
            m_releaseList.push_back(source);
        }
    }
    Delete(emitter);
}

void SonqEngineInternal::ReleaseAllEmitters() {
    std::vector<Emitter*> all;
    {
        WriteAccess access(m_emitterGate);
        WriteAccess fresh(m_newEmitterGate);
        for (auto* table : {&m_emitters, &m_newEmitters}) {
            for (const auto& [id, emitter] : *table) {
                all.push_back(emitter);
            }
            table->clear();
        }
    }
    for (Emitter* emitter : all) {
        ReleaseEmitter(emitter);
    }
    for (EmitterStateNotification* notification : m_notifications) {
        Delete(notification);
    }
    m_notifications.clear();
}

} // namespace sonq
