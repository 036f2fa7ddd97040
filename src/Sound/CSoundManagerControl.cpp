// The manager's operations on playing sounds: by sound and emitter, by group, the switches and mutes, the
// gains and the pitch scale.
#include "Sound/CSoundManager.h"

#include "sonq/src/SonqEngine.h"
#include "sonq/src/SonqEngineInternal.h"

// Carries out commands on sounds that already exist, addressed by sound and emitter or by group. A
// sound-addressed call first goes through Address, which checks the id and yields engine handles
// plus the indices of matching records; the engine is then told, and the records follow. The
// records are two parallel lists, m_activeSounds and m_activeFlags, whose resume flag says whether
// a recorded sound is meant to be heard. Group gains, master gain and the enable switch meet in
// MuteGroups, which reads and rewrites those flags. Callers need IsLoadedSound to hold before a
// data source is dereferenced.
sonq::EmitterHandle CSoundManager::HandleOf(int64_t emitter) {
    // Found by id: the handle takes its reference on the emitter when it still exists.
    return sonq::EmitterHandle(static_cast<uint64_t>(emitter), 0, 0, sonq::GetSonqEngineInternalSlot(), nullptr);
}

// Dereferences the data source unchecked, so callers test IsLoadedSound first. The buffer is sized
// for m_maxHandles and then cut to the count the engine reports, which makes each call allocate.
std::vector<sonq::EmitterHandle> CSoundManager::SourceEmitters(int32_t soundId) const {
    std::vector<sonq::EmitterHandle> emitters(static_cast<size_t>(m_maxHandles));
    const sonq::DataHandle& source = *m_dataSources[static_cast<size_t>(soundId)];
    const int count = m_engine->GetEmitterHandles(source, emitters.data(), m_maxHandles);
    // A negative count becomes an empty list; cast to size_t as it is, it would ask for an
    // enormous size.
    emitters.resize(static_cast<size_t>(count > 0 ? count : 0));
    return emitters;
}

// The index test has to come first because it guards the vector access. It also turns away
// negative ids, and event ids as long as the pack holds no more than 0x8000 sounds, which the
// gain, pitch, position and velocity calls rely on.
bool CSoundManager::IsLoadedSound(int32_t soundId) const {
    // Every sound-addressed operation checks the index: an id from old data may name no sound of this pack.
    return IsSoundIndex(soundId) && m_engine != nullptr && m_dataSources[static_cast<size_t>(soundId)] != nullptr;
}

// Expects a fresh out, since entries are appended. On false, out is untouched. A single emitter is
// taken as given, without a check that it belongs to soundId; the records, in contrast, must match
// both. One emitter without entries fills no vector, which keeps the per-frame position updates
// off the heap.
bool CSoundManager::Address(int32_t soundId, int64_t emitter, bool withEntries, SAddressed& out) const {
    if (!IsLoadedSound(soundId)) {
        return false;
    }
    if (emitter == kNoEmitter) {
        out.all = SourceEmitters(soundId);
    } else {
        out.one = HandleOf(emitter);
        out.single = true;
    }
    if (!withEntries) {
        return true;
    }
    const uint64_t wanted = static_cast<uint64_t>(emitter);
    // Indices are collected in ascending order, and StopSound depends on that when it removes them
    // from the back.
    for (size_t entry = 0; entry < m_activeSounds.size(); ++entry) {
        if (m_activeSounds[entry].soundId == soundId &&
            (emitter == kNoEmitter || m_activeSounds[entry].emitter.GetId() == wanted)) {
            out.entries.push_back(entry);
        }
    }
    return true;
}

// Both lists must lose the same index, or the flags after it would belong to the wrong sounds.
// Later entries move down by one: with 1 and 3 to remove, taking 1 first would turn 3 into 2, so
// callers work from the highest index down.
void CSoundManager::RemoveActive(size_t entry) {
    m_activeSounds.erase(m_activeSounds.begin() + static_cast<std::ptrdiff_t>(entry));
    m_activeFlags.erase(m_activeFlags.begin() + static_cast<std::ptrdiff_t>(entry));
}

// Asks the engine first and falls back on the records when sound is off. Event ids answer false,
// as an event is not itself a sound with a data source.
bool CSoundManager::IsSoundPlaying(int32_t soundId, int64_t emitter) const {
    if ((soundId & kEventBit) != 0 || !IsLoadedSound(soundId)) {
        return false;
    }
    // One emitter is asked without listing anything: the level's music records are asked every frame.
    if (emitter != kNoEmitter) {
        if (m_engine->IsPlaying(HandleOf(emitter))) {
            return true;
        }
    } else {
        for (const sonq::EmitterHandle& handle : SourceEmitters(soundId)) {
            if (m_engine->IsPlaying(handle)) {
                return true;
            }
        }
    }
    // Sounds held silent while sound is off count as playing.
    if (m_soundOn == 0) {
        const uint64_t wanted = static_cast<uint64_t>(emitter);
        for (size_t entry = 0; entry < m_activeSounds.size(); ++entry) {
            if (m_activeSounds[entry].soundId == soundId &&
                (emitter == kNoEmitter || m_activeSounds[entry].emitter.GetId() == wanted) &&
                (m_activeFlags[entry] & kResumeFlag) != 0) {
                return true;
            }
        }
    }
    return false;
}

// Does nothing, and keeps the records, while the data source is not ready. The fade comes in
// milliseconds and the engine takes seconds, so 250 becomes 0.25. Recorded emitters are stopped
// through their own handles too, which covers one that the source's listing did not return.
void CSoundManager::StopSound(int32_t soundId, int64_t emitter, int fadeMs) {
    SAddressed addressed;
    if ((soundId & kEventBit) != 0 || !Address(soundId, emitter, true, addressed) ||
        !m_engine->IsReady(*m_dataSources[static_cast<size_t>(soundId)])) {
        return;
    }
    const float fade = static_cast<float>(fadeMs) / 1000.0f;
    for (const sonq::EmitterHandle& handle : addressed.Emitters()) {
        m_engine->Stop(handle, fade);
    }
    // From the last, so the earlier indices stay right and the order of the rest is kept.
    for (auto entry = addressed.entries.rbegin(); entry != addressed.entries.rend(); ++entry) {
        m_engine->Stop(m_activeSounds[*entry].emitter, fade);
        RemoveActive(*entry);
    }
}

// Drops negative ids, such as GetSoundId's answer for an unknown name.
void CSoundManager::StopSoundAll(int32_t soundId, int fadeMs) {
    if (soundId >= 0) {
        StopSound(soundId, kNoEmitter, fadeMs);
    }
}

// Keeps the record, unlike StopSound, and clears its resume flag. When MuteGroups later restarts
// entries after a mute, it pauses those without the flag again, so a pause made during the mute
// holds.
void CSoundManager::PauseSound(int32_t soundId, int64_t emitter, int fadeMs) {
    SAddressed addressed;
    if ((soundId & kEventBit) != 0 || !Address(soundId, emitter, true, addressed)) {
        return;
    }
    for (const sonq::EmitterHandle& handle : addressed.Emitters()) {
        m_engine->Pause(handle, static_cast<float>(fadeMs) / 1000.0f);
    }
    for (const size_t entry : addressed.entries) {
        m_activeFlags[entry] &= static_cast<uint8_t>(~kResumeFlag);
    }
}

void CSoundManager::ResumeSound(int32_t soundId, int64_t emitter, float fadeSeconds) {
    SAddressed addressed;
    if (m_playAllowed == 0 || (soundId & kEventBit) != 0 || !Address(soundId, emitter, true, addressed)) {
        return;
    }
    // With sound off the engine is left alone and the request is kept just as the resume flag
    // below, which also makes IsSoundPlaying count the entry as playing.
    if (m_soundOn != 0) {
        for (const sonq::EmitterHandle& handle : addressed.Emitters()) {
            m_engine->Resume(handle, fadeSeconds);
        }
    }
    for (const size_t entry : addressed.entries) {
        m_activeFlags[entry] |= kResumeFlag;
    }
}

void CSoundManager::SetSoundGain(int32_t soundId, int64_t emitter, float gain, float fadeSeconds) {
    SAddressed addressed;
    if (!Address(soundId, emitter, true, addressed)) {
        return;
    }
    for (const sonq::EmitterHandle& handle : addressed.Emitters()) {
        m_engine->SetGain(handle, gain, fadeSeconds);
    }
    for (const size_t entry : addressed.entries) {
        m_engine->SetGain(m_activeSounds[entry].emitter, gain, fadeSeconds);
    }
}

// On an effect that is not pitch-exempt this lasts until the next change of the pitch scale, which
// overwrites it.
void CSoundManager::SetSoundPitch(int32_t soundId, int64_t emitter, float pitch) {
    SAddressed addressed;
    if (!Address(soundId, emitter, true, addressed)) {
        return;
    }
    for (const sonq::EmitterHandle& handle : addressed.Emitters()) {
        m_engine->SetPitch(handle, pitch, 0.0f);
    }
    for (const size_t entry : addressed.entries) {
        m_engine->SetPitch(m_activeSounds[entry].emitter, pitch, 0.0f);
    }
}

void CSoundManager::SetSoundPosition(int32_t soundId, int64_t emitter, const vantor::core::vector3df& position) {
    SAddressed addressed;
    if (!Address(soundId, emitter, false, addressed)) {
        return;
    }
    for (const sonq::EmitterHandle& handle : addressed.Emitters()) {
        // An emitter named by the caller is placed even before it plays; when all of the sound's
        // emitters are addressed, the idle ones are skipped.
        if (emitter != kNoEmitter || m_engine->IsPlaying(handle)) {
            m_engine->Set3DEmitterPosition(handle, position.X, position.Y, position.Z);
        }
    }
}

void CSoundManager::SetSoundVelocity(int32_t soundId, int64_t emitter, const vantor::core::vector3df& velocity) {
    SAddressed addressed;
    if (!Address(soundId, emitter, false, addressed)) {
        return;
    }
    for (const sonq::EmitterHandle& handle : addressed.Emitters()) {
        if (emitter != kNoEmitter || m_engine->IsPlaying(handle)) {
            m_engine->Set3DEmitterVelocity(handle, velocity.X, velocity.Y, velocity.Z);
        }
    }
}

// An unchanged scale returns at once, so calling this repeatedly costs next to nothing. Without an
// engine the scale is not stored either, and GetPitchScale keeps the former value.
void CSoundManager::SetPitchScale(float scale) {
    if (scale == m_pitchScale || m_engine == nullptr) {
        return;
    }
    m_pitchScale = scale;
    std::vector<sonq::EmitterHandle> emitters(static_cast<size_t>(m_maxHandles));
    const int count = m_engine->GetAllEmitterHandles(emitters.data(), m_maxHandles);
    for (int index = 0; index < count; ++index) {
        const sonq::EmitterHandle& emitter = emitters[static_cast<size_t>(index)];
        if (!GroupInMask(static_cast<int32_t>(m_engine->GetGroup(emitter)), kEffectsMask)) {
            continue;
        }
        bool exempt = false;
        {
            // The engine's update thread also works on the exempt list, so the lookup needs the
            // lock. The inner block releases it before the pitch calls into the engine.
            sonq::MutexLock lock(m_mutex);
            exempt = std::find(m_pitchExempt.begin(), m_pitchExempt.end(), emitter) != m_pitchExempt.end();
        }
        if (!exempt && m_engine->GetPitch(emitter) != scale) {
            m_engine->SetPitch(emitter, scale, 0.0f);
        }
    }
}

void CSoundManager::PauseAllSounds() {
    if (m_engine != nullptr) {
        m_engine->PauseAllEmitters(kAllMask, 0.0f);
    }
    // Clearing all the flags marks the sounds as paused on purpose, so an unmute does not make
    // them audible.
    std::fill(m_activeFlags.begin(), m_activeFlags.end(), 0);
}

void CSoundManager::ResumeAllSounds() {
    if (m_engine == nullptr) {
        return;
    }
    if (m_soundOn != 0) {
        m_engine->ResumeAllEmitters(kAllMask, 0.0f);
    }
    for (size_t entry = 0; entry < m_activeSounds.size(); ++entry) {
        // The engine call above resumes muted groups as well, so their recorded emitters are
        // paused again here. The flag is still set, because these sounds are silent through the
        // mute and not through a pause.
        if (m_muteActive != 0 && GroupInMask(GroupOf(m_activeSounds[entry].soundId), m_mutedGroups)) {
            m_engine->Pause(m_activeSounds[entry].emitter, 0.0f);
        }
        m_activeFlags[entry] |= kResumeFlag;
    }
}

// The mask -3 has every bit set but bit 1, the music group. Flags of music entries are left alone
// here and in ResumeAllButMusic, so a music pause made separately survives the pair.
void CSoundManager::PauseAllButMusic() {
    if (m_engine == nullptr) {
        return;
    }
    m_engine->PauseAllEmitters(kAllButMusicMask, 0.0f);
    for (size_t entry = 0; entry < m_activeSounds.size(); ++entry) {
        if (GroupOf(m_activeSounds[entry].soundId) != kMusicGroup) {
            m_activeFlags[entry] &= static_cast<uint8_t>(~kResumeFlag);
        }
    }
}

void CSoundManager::ResumeAllButMusic() {
    if (m_engine == nullptr) {
        return;
    }
    m_engine->ResumeAllEmitters(kAllButMusicMask, 0.0f);
    for (size_t entry = 0; entry < m_activeSounds.size(); ++entry) {
        if (GroupOf(m_activeSounds[entry].soundId) != kMusicGroup) {
            m_activeFlags[entry] |= kResumeFlag;
        }
    }
}

void CSoundManager::PauseEffects() {
    if (m_engine == nullptr) {
        return;
    }
    m_engine->PauseAllEmitters(kEffectsMask, 0.0f);
    for (size_t entry = 0; entry < m_activeSounds.size(); ++entry) {
        if (GroupInMask(GroupOf(m_activeSounds[entry].soundId), kEffectsMask)) {
            m_activeFlags[entry] &= static_cast<uint8_t>(~kResumeFlag);
        }
    }
}

// Dropping the records matters as much as stopping the emitters: an entry left behind would be
// played again by a later unmute.
void CSoundManager::StopEffects() {
    if (m_engine == nullptr) {
        return;
    }
    m_engine->StopAllEmitters(kEffectsMask, 0.0f);
    // Counts down so that removals do not shift entries still to be visited. With three entries
    // the body sees 2, 1, 0; with none it never runs, and the unsigned index is not used after
    // wrapping.
    for (size_t entry = m_activeSounds.size(); entry-- > 0;) {
        if (GroupInMask(GroupOf(m_activeSounds[entry].soundId), kEffectsMask)) {
            m_engine->Stop(m_activeSounds[entry].emitter, 0.0f);
            RemoveActive(entry);
        }
    }
}

void CSoundManager::StopMusicGroup() {
    if (m_engine == nullptr) {
        return;
    }
    m_engine->StopAllEmitters(kMusicMask, 0.0f);
    for (size_t entry = m_activeSounds.size(); entry-- > 0;) {
        if (GroupOf(m_activeSounds[entry].soundId) == kMusicGroup) {
            m_engine->Stop(m_activeSounds[entry].emitter, 0.0f);
            RemoveActive(entry);
        }
    }
}

// Stops emitters without releasing the stream slot, so IsStreamSlotTaken can still be true
// afterwards; StopStream frees it.
void CSoundManager::StopStreamGroups() {
    if (m_engine != nullptr) {
        m_engine->StopAllEmitters(kStreamsMask, 0.0f);
    }
}

// Event plays and the stream slot are dealt with before the engine check, so they are cleared even
// without an engine. The recorded handles are stopped before the lists that hold them are emptied.
void CSoundManager::StopAllSounds() {
    m_eventPlays.clear();
    StopStream();
    if (m_engine == nullptr) {
        return;
    }
    m_engine->StopAllEmitters(kAllMask, 0.0f);
    for (const SActiveSound& active : m_activeSounds) {
        m_engine->Stop(active.emitter, 0.0f);
    }
    m_activeSounds.clear();
    m_activeFlags.clear();
}

// Pauses or restarts recorded entries of the mask; emitters without a record are not touched.
// Music is counted while other groups are plain bits: after two music mutes the first unmute
// brings the count to 1 and sets bit 0x2 again, and the second brings it to 0 and leaves the bit
// clear.
void CSoundManager::MuteGroups(bool mute, int32_t groupMask) {
    const bool wasActive = m_muteActive != 0;
    const bool music = (groupMask & kMusicMask) != 0;
    if (mute) {
        m_mutedGroups |= groupMask;
        if (music) {
            ++m_musicMuteCount;
        }
    } else {
        // An unmute without a matching mute leaves the count at zero, so it cannot cancel a later
        // mute.
        if (music && m_musicMuteCount > 0) {
            --m_musicMuteCount;
        }
        m_mutedGroups &= ~groupMask;
        // Music stays muted while other mutes of it are outstanding.
        if (m_musicMuteCount > 0) {
            m_mutedGroups |= kMusicMask;
        }
    }
    const int32_t muted = m_mutedGroups & groupMask;
    m_muteActive = muted != 0 ? 1 : 0;
    if (m_engine == nullptr) {
        return;
    }
    for (size_t entry = 0; entry < m_activeSounds.size(); ++entry) {
        if (!GroupInMask(GroupOf(m_activeSounds[entry].soundId), groupMask)) {
            continue;
        }
        const sonq::EmitterHandle& emitter = m_activeSounds[entry].emitter;
        if (muted != 0) {
            // The playing state has to be read before the pause, which would otherwise make it
            // false for each entry.
            m_activeFlags[entry] = m_engine->IsPlaying(emitter) ? kResumeFlag : 0;
            m_engine->Pause(emitter, 0.0f);
        } else if (wasActive) {
            // Entries are played first and those without the resume flag paused straight after, so
            // a sound the game paused does not come back audible.
            m_engine->Play(emitter, true, 0.0f);
            if ((m_activeFlags[entry] & kResumeFlag) == 0) {
                m_engine->Pause(emitter, 0.0f);
            }
        }
    }
}

// Just the three exact masks for music, effects and streams have a switch; another mask, such as
// kAllMask, changes the gain and nothing else. A gain of zero or less means off. With sound off
// the gain does not reach the engine.
void CSoundManager::SetGroupGain(int32_t groupMask, float gain, float fadeSeconds) {
    if (m_engine == nullptr) {
        return;
    }
    if (m_soundOn != 0) {
        m_engine->SetGroupGain(groupMask, gain, fadeSeconds);
    }
    const uint8_t on = gain > 0.0f ? 1 : 0;
    uint8_t* switched = groupMask == kMusicMask     ? &m_musicOn
                        : groupMask == kEffectsMask ? &m_effectsOn
                        : groupMask == kStreamsMask ? &m_streamsOn
                                                    : nullptr;
    // While sound is off the switches stay as they are.
    if (switched == nullptr || m_soundOn == 0) {
        return;
    }
    const uint8_t old = *switched;
    *switched = on;
    // Muting follows a change of the switch, not of the gain: 0.8 to 0.5 mutes nothing, 0.5 to 0
    // mutes once, and a second 0 adds no further music mute to the count. Streams have a switch
    // but no mute.
    if (groupMask == kStreamsMask || old == on) {
        return;
    }
    MuteGroups(on == 0, groupMask);
}

// Groups are bits of a 32-bit mask, so 0 to 31 are valid; others give 0.
float CSoundManager::GetGroupGain(int32_t group) const {
    return m_engine != nullptr && group >= 0 && group < 32 ? m_engine->GetGroupGain(static_cast<uint32_t>(group))
                                                           : 0.0f;
}

void CSoundManager::SetMasterGain(float gain, float fadeSeconds) {
    if (m_engine != nullptr) {
        m_engine->SetMasterGain(gain, fadeSeconds);
    }
    const uint8_t was = m_soundOn;
    m_soundOn = gain > 0.0f ? 1 : 0;
    if (was == m_soundOn) {
        return;
    }
    const bool mute = m_soundOn == 0;
    // A group switched off on its own already holds its mute from SetGroupGain. Skipping it keeps
    // the music count balanced, and since the switches are frozen while sound is off, the same
    // groups are chosen on the way back.
    if (m_musicOn != 0) {
        MuteGroups(mute, kMusicMask);
    }
    if (m_effectsOn != 0) {
        MuteGroups(mute, kEffectsMask);
    }
}

// The switch is checked as well because SetEnabled turns sound off without changing the engine's
// master gain.
float CSoundManager::GetMasterGain() const {
    return m_engine != nullptr && m_soundOn != 0 ? m_engine->GetMasterGain() : 0.0f;
}

void CSoundManager::SetEnabled(bool enabled) {
    const uint8_t was = m_soundOn;
    m_soundOn = enabled ? 1 : 0;
    if (was == m_soundOn) {
        return;
    }
    if (m_musicOn != 0) {
        MuteGroups(!enabled, kMusicMask);
    }
    if (m_effectsOn != 0) {
        MuteGroups(!enabled, kEffectsMask);
    }
    // Runs after m_soundOn is set, as SetGroupGain ignores the engine and the switches while sound
    // is off. Streams take the effects volume. A stored music volume of 0 switches music off here
    // and mutes it again.
    if (enabled && s_volumes != nullptr) {
        SetGroupGain(kEffectsMask, s_volumes->GetEffectsVolume(), 0.0f);
        SetGroupGain(kStreamsMask, s_volumes->GetEffectsVolume(), 0.0f);
        SetGroupGain(kMusicMask, s_volumes->GetMusicVolume(), 0.0f);
    }
}
