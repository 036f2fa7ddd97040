/*
 * Turns track events and collision starts into movement sounds chosen by the ground surface. Init
 * builds one table entry per data record, with the sound names resolved to ids. OnMessage and
 * OnCollisionBegin choose a list; Play then finds the entry of the stored surface, draws an index
 * and plays that sound at the owner's position. Update and OnMessage refresh the stored surface,
 * while a collision uses the value last stored. Until Init has filled the table, Play returns
 * without a sound.
 */
#include "Objects/CActorSoundsComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Math/CRandStream.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentActorSounds.h"
#include "Sound/CSoundManager.h"

#include <string>

namespace {

// One stream serves the actors together, so a seed repeats a sequence of sounds only when the
// draws also come in the same order.
CRandStream g_actorSoundsRandom;

// Names with a negative id are left out, so Play can index the list without checking for gaps.
// Without a sound manager the list comes out empty.
template <class Container>
std::vector<int32_t> SoundIds(const std::vector<Container>& names, const CSoundManager* sound) {
    std::vector<int32_t> ids;
    for (const Container& entry : names) {
        const int32_t id = sound != nullptr ? sound->GetSoundId(entry.sound.c_str()) : -1;
        if (id >= 0) {
            ids.push_back(id);
        }
    }
    return ids;
}

} // namespace

void CActorSoundsComponent::SeedRandomStream(uint32_t seed) {
    g_actorSoundsRandom.Seed(seed);
}

CActorSoundsComponent::CActorSoundsComponent(CGameObject* owner) : IComponent(owner) {
    m_owner->AddMessageListener(this);
}

CActorSoundsComponent::~CActorSoundsComponent() {
    m_owner->RemoveMessageListener(this);
    if (auto* states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET))) {
        states->GetTrackEventListeners().Remove(this);
    }
}

void CActorSoundsComponent::Init() {
    if (auto* states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET))) {
        states->GetTrackEventListeners().Add(this);
    }
    m_stepsSounds.clear();
    const auto* data = ComponentDataCast<CComponentActorSounds>(m_data);
    if (data == nullptr) {
        return;
    }
    const CSoundManager* sound = CSoundManager::Get();
    for (const CContainerStepsSounds& entry : data->soundSets) {
        StepsSounds steps;
        steps.surface = entry.key;
        steps.sounds[LIST_WALK] = SoundIds(entry.walk, sound);
        steps.sounds[LIST_RUN] = SoundIds(entry.run, sound);
        steps.sounds[LIST_JUMP] = SoundIds(entry.jump, sound);
        steps.sounds[LIST_LAND] = SoundIds(entry.land, sound);
        steps.sounds[LIST_ROLL] = SoundIds(entry.roll, sound);
        steps.sounds[LIST_FALL] = SoundIds(entry.fall, sound);
        steps.sounds[LIST_RUSH] = SoundIds(entry.rush, sound);
        // The size is read before the push, so it is the index this entry is about to get. If
        // several records have key 1, the last one becomes the fallback.
        if (entry.key == 1) {
            m_defaultEntry = static_cast<int>(m_stepsSounds.size());
        }
        m_stepsSounds.push_back(std::move(steps));
    }
}

void CActorSoundsComponent::OnNodesChanged() {
    m_lastStepIndex = -1;
    m_currentSurface = -1;
}

void CActorSoundsComponent::Update(int /*elapsedMs*/) {
    m_currentSurface = m_owner->GetGroundSurface();
}

void CActorSoundsComponent::OnMessage(int message, void* parameter) {
    // Read again before Play, so that the sound fits the ground at the moment of the event and not
    // that of the last Update.
    m_currentSurface = m_owner->GetGroundSurface();
    if (message != kMessageTrackEvent || parameter == nullptr) {
        return;
    }
    // The block starts with the event id and its value (the state set adds the layer).
    const auto* block = static_cast<const int32_t*>(parameter);
    const int32_t value = block[1];
    switch (block[0]) {
    case kEventStep:
        Play(value < 1 ? LIST_WALK : LIST_RUN);
        break;
    case kEventJump:
        Play(value != 0 ? LIST_JUMP : LIST_LAND);
        break;
    case kEventRoll:
        Play(LIST_ROLL);
        break;
    case kEventRush:
        Play(LIST_RUSH);
        break;
    default:
        break;
    }
}

void CActorSoundsComponent::OnCollisionBegin(CGameObject* /*other*/) {
    Play(LIST_FALL);
}

// The first entry of the surface wins. The fallback serves only a surface without an entry: an
// entry whose list is empty stays silent.
void CActorSoundsComponent::Play(EList list) {
    int entry = m_defaultEntry;
    for (size_t i = 0; i < m_stepsSounds.size(); ++i) {
        if (m_stepsSounds[i].surface == m_currentSurface) {
            entry = static_cast<int>(i);
            break;
        }
    }
    if (entry < 0 || static_cast<size_t>(entry) >= m_stepsSounds.size()) {
        return;
    }
    const std::vector<int32_t>& sounds = m_stepsSounds[static_cast<size_t>(entry)].sounds[list];
    if (sounds.empty()) {
        return;
    }
    const int count = static_cast<int>(sounds.size());
    int index = g_actorSoundsRandom.Next() % count;
    if (list == LIST_WALK || list == LIST_RUN) {
        // Walking and running share the last index. With 3 sounds, a last index of 2 and 2 drawn
        // again, (2 + 1) % 3 gives 0. A list of one sound gives 0 again and so repeats.
        if (index == m_lastStepIndex) {
            index = (index + 1) % count;
        }
        m_lastStepIndex = index;
    }
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->PlaySound3D(sounds[static_cast<size_t>(index)], m_owner->GetAbsolutePosition(), -1, 0);
    }
}
