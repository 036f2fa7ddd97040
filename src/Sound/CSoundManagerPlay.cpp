// The manager's play operations: the sound filters, the switches, the emitter's set-up by the sound's
// group and its start and record.
#include "Sound/CSoundManager.h"

#include "Device/DeviceOptions.h"

#include "sonq/src/SonqEngine.h"
#include "vantor/scene/ISceneNode.h"

#include <cfloat>
#include <cmath>

namespace {

// A reference distance no sound reaches: the emitter is heard at full gain wherever it is.
constexpr float kNonPositionalDistance = 1.0e15f;

// A zero-length vector comes back unchanged, which avoids dividing by zero; (0, 3, 4) has length 5
// and becomes (0, 0.6, 0.8).
vantor::core::vector3df NormalisedIfLong(const vantor::core::vector3df& v) {
    const float length = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
    return length != 0.0f ? vantor::core::vector3df(v.X / length, v.Y / length, v.Z / length) : v;
}

// The operand order sets the sign: up (0, 1, 0) with front (0, 0, 1) gives (1, 0, 0), and swapping
// them would mirror the axes PlaceInListenerFrame builds.
vantor::core::vector3df Cross(const vantor::core::vector3df& a, const vantor::core::vector3df& b) {
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

float Dot(const vantor::core::vector3df& a, const vantor::core::vector3df& b) {
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

// Minus the distance as a priority (nearer sounds rank higher), saturated for distances no int holds.
int32_t PriorityByDistance(float distance) {
    // Casting NaN or a float outside int's range is undefined, so these are caught first; the
    // float constant rounds to 2147483648, the first value that does not fit.
    if (std::isnan(distance) || distance >= 2147483647.0f) {
        return -2147483647;
    }
    return -static_cast<int32_t>(distance);
}

} // namespace

// The range test comes before the shift because shifting by a negative count or by 32 and more is
// undefined. A group of -1, as GroupOf returns for an unknown sound, is therefore in no mask.
bool CSoundManager::GroupInMask(int32_t group, int32_t mask) const {
    return group >= 0 && group < 32 && ((static_cast<uint32_t>(mask) >> group) & 1u) != 0;
}

int32_t CSoundManager::GroupOf(int32_t soundId) const {
    const sonq::SoundPackSound* sound = IsSoundIndex(soundId) ? m_soundPack.GetSound(soundId) : nullptr;
    return sound != nullptr ? sound->group : -1;
}

// Fills info on the way, so callers may use it only after a true result. At level 2 a sound with
// one or more custom parameters is dropped, at level 1 only one with exactly one: a sound with two
// plays at level 1 but not at level 2. Without device options neither this filter nor the
// low-sound one applies.
bool CSoundManager::PassesFilters(int32_t soundId, SPlayInfo& info) const {
    const DeviceOptions* device = DeviceOptions::GetInstance();
    const int level = device != nullptr ? device->soundLevel : 0;
    const int customParams = m_soundPack.GetSoundCustomParamCount(soundId);
    if ((level == 2 && customParams >= 1) || (level == 1 && customParams == 1)) {
        return false;
    }
    if (!m_soundPack.GetSoundLoadInfo(soundId, &info.fileName, &info.format, &info.group, &info.bank,
                                      &info.loadingFlags)) {
        return false;
    }
    if (device != nullptr && device->lowSounds) {
        int threshold = 0;
        int maxPlaybacks = 0;
        int behaviour = 0;
        m_soundPack.GetBankInfo(info.bank, &threshold, &maxPlaybacks, &behaviour);
        // A limit of 0 refuses the bank, a positive one lets it through, and a negative one defers
        // to the bank's own maximum: -1 with a maximum of 0 is refused, -1 with 3 passes.
        const int32_t limit = LowSoundLimit(info.bank);
        if (limit == 0 || (limit < 0 && maxPlaybacks < 1)) {
            return false;
        }
    }
    return true;
}

// A source that is not ready yet gives null, and the callers then drop the play instead of waiting
// for it.
const sonq::DataHandle* CSoundManager::ReadySource(int32_t soundId, int32_t bank) {
    const sonq::DataHandle* source = LoadSound(soundId, false);
    if (source == nullptr || !m_engine->IsReady(*source)) {
        return nullptr;
    }
    m_engine->SetPriorityBankId(*source, bank);
    return source;
}

void CSoundManager::MakeNonPositional(const sonq::EmitterHandle& emitter) {
    // Float parameter 2 is the one PlaySound3D fills with the reference distance; integer
    // parameter 0 set to 1 makes the position relative to the listener.
    m_engine->Set3DEmitterParameterf(emitter, 2, kNonPositionalDistance);
    m_engine->Set3DEmitterParameteri(emitter, 0, 1);
}

// soundId is read and may be written: for an event the caller gets back the chosen member's id, or
// -1 when none was chosen. A plain sound's id is left as it was.
int64_t CSoundManager::PlaySound(int32_t& soundId, int loop, int fadeInMs, bool pitchExempt) {
    const int32_t id = soundId;
    if (id < 0 || m_playAllowed == 0 || m_engine == nullptr) {
        return kNoEmitter;
    }
    if ((id & kEventBit) != 0) {
        return PlayEvent(id & ~kEventBit, soundId, loop, fadeInMs);
    }
    SPlayInfo info;
    if (!IsSoundIndex(id) || !PassesFilters(id, info)) {
        return kNoEmitter;
    }
    // Stored before the switches and the source are checked, so RestartThemeSound can still start
    // the theme later when this play is refused by one of them.
    if (info.bank == kThemeBank) {
        m_themeSoundId = id;
    }
    const int32_t group = info.group;
    // A held sound belongs to a group that is switched off. If it loops it is started paused and
    // recorded, so that it can be resumed later; a one-shot is dropped. Streams are refused
    // outright, looping or not.
    bool held = false;
    if (GroupInMask(group, kEffectsMask)) {
        held = m_effectsOn == 0 || m_soundOn == 0;
    } else if (group == kMusicGroup) {
        held = m_musicOn == 0 || m_soundOn == 0;
    } else if (GroupInMask(group, kStreamsMask) && (m_streamsOn == 0 || m_soundOn == 0)) {
        return kNoEmitter;
    }
    const sonq::DataHandle* source = ReadySource(id, info.bank);
    if (source == nullptr) {
        return kNoEmitter;
    }
    int priority = 0;
    int recordGroup = 0;
    uint8_t recordLoop = 0;
    int pos3d = 0;
    const char* bus = nullptr;
    m_soundPack.GetSoundGroupInfo(id, &priority, &recordGroup, &recordLoop, &pos3d, &bus);
    const float fade = static_cast<float>(fadeInMs) / 1000.0f;
    // A loop of -1 takes the sound group's own setting, any other value overrides it. With effects
    // off, -1 and a recorded loop of 1 goes on as a held sound, while a recorded loop of 0 ends at
    // the next test, before an emitter is created.
    const bool loopNow = loop == -1 ? recordLoop != 0 : loop != 0;
    if (held && !loopNow) {
        return kNoEmitter;
    }
    const sonq::EmitterHandle emitter = m_engine->CreateEmitterAsync(*source, priority, nullptr);
    if (emitter.IsInvalid()) {
        return kNoEmitter;
    }
    m_engine->SetGroup(emitter, static_cast<uint32_t>(group));
    MakeNonPositional(emitter);
    const bool effect = GroupInMask(group, kEffectsMask);
    m_engine->SetPitch(emitter, effect && !pitchExempt ? m_pitchScale : 1.0f, 0.0f);
    if (effect && pitchExempt) {
        {
            // The emitter is listed before the callback is registered, so a state change finds it
            // there; the lock covers only the list and is released before the engine is called.
            sonq::MutexLock lock(m_mutex);
            m_pitchExempt.emplace_back(emitter);
        }
        m_engine->RegisterForEmitterStateChangeNotification(emitter, &EmitterStateCallback, nullptr);
    }
    if (bus != nullptr) {
        m_engine->SetDSPEmitterParameter(emitter, 0, bus);
    }
    return StartAndRecord(id, emitter, group, loopNow, fade, held);
}

// The event id arrives by value, so writing member cannot disturb it even when PlaySound passes
// its own soundId as member. When no member is chosen, nothing is recorded.
int64_t CSoundManager::PlayEvent(int32_t event, int32_t& member, int loop, int fadeInMs) {
    member = -1;
    m_soundPack.ChooseEventSound(event, &member);
    if (member < 0) {
        return kNoEmitter;
    }
    const int64_t played = PlaySound(member, loop, fadeInMs, false);
    // Recorded also when the play failed: StopMusic and Update treat it as every emitter of the member.
    m_eventPlays.push_back({event, member, played});
    return played;
}

int64_t CSoundManager::PlaySoundByName(const std::string& name, int loop, int fadeInMs) {
    // PlaySound needs a variable it can write to; a member id written there is not handed to the
    // caller.
    int32_t soundId = GetSoundId(name);
    if (soundId < 0) {
        return kNoEmitter;
    }
    return PlaySound(soundId, loop, fadeInMs, false);
}

// Turns the emitter's world position into listener coordinates: right, up, front. With the
// listener at (10, 0, 0) facing (1, 0, 0), up (0, 1, 0) and the emitter at (15, 0, 0), the offset
// (5, 0, 0) becomes (0, 0, 5), five units straight ahead.
void CSoundManager::PlaceInListenerFrame(const sonq::EmitterHandle& emitter) {
    float orientation[6] = {};
    m_engine->Get3DListenerOrientation(&orientation[0], &orientation[1], &orientation[2], &orientation[3],
                                       &orientation[4], &orientation[5]);
    const vantor::core::vector3df front = NormalisedIfLong({orientation[0], orientation[1], orientation[2]});
    const vantor::core::vector3df up(orientation[3], orientation[4], orientation[5]);
    const vantor::core::vector3df right = NormalisedIfLong(Cross(up, front));
    // Derived again from front and right, so the three axes are perpendicular even when the
    // listener's up vector leans towards front.
    const vantor::core::vector3df upright = NormalisedIfLong(Cross(front, right));
    vantor::core::vector3df at;
    vantor::core::vector3df listener;
    m_engine->Get3DEmitterPosition(emitter, &at.X, &at.Y, &at.Z);
    m_engine->Get3DListenerPosition(&listener.X, &listener.Y, &listener.Z);
    const vantor::core::vector3df d(at.X - listener.X, at.Y - listener.Y, at.Z - listener.Z);
    m_engine->Set3DEmitterPosition(emitter, Dot(d, right), Dot(d, upright), Dot(d, front));
}

int64_t CSoundManager::PlaySound3D(int32_t soundId, const vantor::core::vector3df& position, int loop, int fadeInMs,
                                   vantor::scene::ISceneNode* node) {
    // Unlike in PlaySound, the main sound switch refuses even looping sounds here; only the
    // effects and music switches can lead to a held start.
    if (m_soundOn == 0 || soundId < 0 || m_playAllowed == 0 || m_engine == nullptr) {
        return kNoEmitter;
    }
    if ((soundId & kEventBit) != 0) {
        // The member is played directly and not entered in m_eventPlays, the list StopMusic works
        // from.
        int32_t member = -1;
        m_soundPack.ChooseEventSound(soundId & ~kEventBit, &member);
        return member >= 0 ? PlaySound3D(member, position, loop, fadeInMs, nullptr) : CSoundManager::kNoEmitter;
    }
    SPlayInfo info;
    if (!IsSoundIndex(soundId) || !PassesFilters(soundId, info)) {
        return kNoEmitter;
    }
    const int32_t group = info.group;
    const bool effect = GroupInMask(group, kEffectsMask);
    const bool held = (effect && m_effectsOn == 0) || (group == kMusicGroup && m_musicOn == 0);
    if (GroupInMask(group, kStreamsMask) && m_streamsOn == 0) {
        return kNoEmitter;
    }
    const sonq::DataHandle* source = ReadySource(soundId, info.bank);
    if (source == nullptr) {
        return kNoEmitter;
    }
    sonq::SoundPlayInfo play;
    // A sound without play info still plays, with a reference distance of 100 and practically no
    // maximum distance.
    if (!m_soundPack.GetSoundPlayInfo(soundId, &play)) {
        play = {};
        play.refDistance = 100.0f;
        play.maxDistance = FLT_MAX;
        play.rolloff = 1.0f;
    }
    const bool loopNow = loop == -1 ? play.loop != 0 : loop != 0;
    if (held && !loopNow) {
        return kNoEmitter;
    }
    const float fade = static_cast<float>(fadeInMs) * 0.001f;
    // A priority of -1 asks for one by distance: a sound 3.2 units away gets -3 and outranks one
    // at 12.7 units with -12.
    const int32_t priority =
        play.priority == -1 ? PriorityByDistance(m_listenerPosition.getDistanceFrom(position)) : play.priority;
    const sonq::EmitterHandle emitter = m_engine->CreateEmitterAsync(*source, priority, nullptr);
    if (emitter.IsInvalid()) {
        return kNoEmitter;
    }
    const float pitch = effect ? m_pitchScale : 1.0f;
    if (play.groupPos3d == 0) {
        MakeNonPositional(emitter);
        m_engine->SetPitch(emitter, pitch, 0.0f);
    } else if (play.refDistance >= 0.0f && play.maxDistance >= 0.0f) {
        m_engine->Set3DEmitterPosition(emitter, position.X, position.Y, position.Z);
        m_engine->Set3DEmitterParameterf(emitter, 2, play.refDistance);
        m_engine->Set3DEmitterParameterf(emitter, 1, play.maxDistance);
        m_engine->Set3DEmitterParameterf(emitter, 3, play.rolloff);
        m_engine->SetPitch(emitter, pitch, 0.0f);
    }
    if (play.groupPos3d == 2) {
        // Kept where it is relative to the listener.
        m_engine->Set3DEmitterParameteri(emitter, 0, 1);
        // Reads back the world position set above, so it has to come after Set3DEmitterPosition.
        PlaceInListenerFrame(emitter);
    }
    if (node != nullptr) {
        {
            sonq::MutexLock lock(m_mutex);
            // The list entry keeps its own reference, so the node outlives its other owners for as
            // long as the entry needs it.
            node->grab();
            m_attachedEmitters.push_back({CustomEmitterHandle(emitter), node, false});
        }
        m_engine->RegisterForEmitterStateChangeNotification(emitter, &EmitterStateCallback, nullptr);
    }
    if (play.groupBus != nullptr) {
        m_engine->SetDSPEmitterParameter(emitter, 0, play.groupBus);
    }
    m_engine->SetGroup(emitter, static_cast<uint32_t>(group));
    return StartAndRecord(soundId, emitter, group, loopNow, fade, held);
}

void CSoundManager::PlaySound3DByName(const std::string& name, const vantor::core::vector3df& position, int loop,
                                      int fadeInMs) {
    const int32_t soundId = GetSoundId(name);
    if (soundId >= 0) {
        PlaySound3D(soundId, position, loop, fadeInMs, nullptr);
    }
}

// Expects an emitter already set up, since playback begins here. Both callers pass held only
// together with loop, so every held sound is recorded.
int64_t CSoundManager::StartAndRecord(int32_t soundId, const sonq::EmitterHandle& emitter, int32_t group, bool loop,
                                      float fade, bool held) {
    const int64_t id = static_cast<int64_t>(emitter.GetId());
    if (held) {
        m_engine->Play(emitter, loop, fade);
        m_engine->Pause(emitter, 0.0f);
    } else {
        // Asked before Play, because afterwards the emitter would count as playing. One-shots are
        // noted here too, although they never reach RecordActive.
        if (group != kMusicGroup && !m_engine->IsPlaying(emitter)) {
            RecordCutsceneSound(soundId, id);
        }
        m_engine->Play(emitter, loop, fade);
        if (!loop) {
            return id; // one-shot sounds are not recorded
        }
        // A loop started during a mute is paused at once but still recorded; one-shots have
        // already returned and are not paused.
        if (m_muteActive != 0 && GroupInMask(group, m_mutedGroups)) {
            m_engine->Pause(emitter, 0.0f);
        }
    }
    RecordActive(soundId, emitter, group);
    return id;
}

void CSoundManager::RecordActive(int32_t soundId, const sonq::EmitterHandle& emitter, int32_t group) {
    if (group == kMusicGroup) {
        // A music sound is recorded once; a second play only asks the first entry to resume.
        for (size_t entry = 0; entry < m_activeSounds.size(); ++entry) {
            if (m_activeSounds[entry].soundId == soundId) {
                m_activeFlags[entry] |= kResumeFlag;
                return;
            }
        }
    }
    // m_activeSounds and m_activeFlags share their index, so entries must be added and removed in
    // both together.
    m_activeSounds.push_back({soundId, CustomEmitterHandle(emitter)});
    m_activeFlags.push_back(kResumeFlag);
}
