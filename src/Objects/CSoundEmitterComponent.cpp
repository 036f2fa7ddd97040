/*
 * Plays one positional sound for an object, depending on how far the player is from it. Init picks
 * the sound, Update starts, moves, pauses and resumes it, and death or the loss of the scene node
 * ends it through StopEmitter. Two fields carry the state between these calls: m_emitter tells
 * whether a sound instance exists, and m_ready whether the next frame in range may start or resume
 * it. Paralysis events act on the existing instance directly.
 */
#include "Objects/CSoundEmitterComponent.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Math/GameRandom.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentSoundEmitter.h"
#include "Player/CHealthComponent.h"

#include <string>

CSoundEmitterComponent::CSoundEmitterComponent(CGameObject* owner) : IComponent(owner) {
    if (auto* health = static_cast<CHealthComponent*>(owner->GetComponent(COMPONENT_HEALTH))) {
        health->AddDeathListener(this);
    }
}

CSoundEmitterComponent::~CSoundEmitterComponent() {
    if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->RemoveDeathListener(this);
    }
    StopEmitter(0);
}

const CComponentSoundEmitter* CSoundEmitterComponent::GetSoundEmitterData() const {
    return ComponentDataCast<CComponentSoundEmitter>(GetData());
}

void CSoundEmitterComponent::Init() {
    const CComponentSoundEmitter* data = GetSoundEmitterData();
    if (data == nullptr) {
        return;
    }
    const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
    if (!data->attachNode.empty() && node) {
        m_attachNode = node->getSceneNodeFromName(data->attachNode.c_str());
    }
    if (data->sounds.empty()) {
        return;
    }
    const int count = static_cast<int>(data->sounds.size());
    // RandomInt must give an index below count, which is why an empty list returns before this
    // draw.
    const vantor::core::stringc& name = data->sounds[static_cast<size_t>(RandomInt(count))];
    CSoundManager* sound = CSoundManager::Get();
    // An id of -1 makes Update return before it tries to play anything.
    m_soundId = sound != nullptr ? sound->GetSoundId(name.c_str()) : -1;
    if (m_owner->IsActive()) {
        m_ready = true;
    }
    m_emitter = CSoundManager::kNoEmitter;
}

void CSoundEmitterComponent::Reset() {
    ListenToParalysis(false);
}

void CSoundEmitterComponent::Update(int elapsedMs) {
    const CComponentSoundEmitter* data = GetSoundEmitterData();
    CSoundManager* sound = CSoundManager::Get();
    CLevel* level = GetLevel();
    const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (data == nullptr || sound == nullptr || player == nullptr) {
        return;
    }
    const vantor::core::vector3df& position = m_owner->GetPosition();
    // Squared distances are compared, which saves a square root: a range of 10 tests against 100.
    // A player exactly at the range counts as inside.
    const bool inside = player->GetPosition().getDistanceFromSQ(position) <= data->range * data->range;
    if (m_emitter == CSoundManager::kNoEmitter) {
        if (m_soundId < 0) {
            return;
        }
        if (inside && m_ready) {
            // The first play is at the attach node; later frames follow the object itself.
            const vantor::core::vector3df at = m_attachNode ? m_attachNode->getAbsolutePosition() : position;
            m_emitter = sound->PlaySound3D(m_soundId, at, data->loop ? 1 : 0, 0);
            // Clearing the flag makes this a single start. It stays false until the player has
            // been out of range, so a one-shot sound that ends while the player remains near is
            // not resumed by the check below.
            m_ready = false;
        }
        if (m_emitter == CSoundManager::kNoEmitter) {
            return;
        }
    }
    // Paused, or a one-shot sound that ended: both are asked to resume.
    if (!sound->IsSoundPlaying(m_soundId, m_emitter) && inside && m_ready) {
        // The data holds the fade in milliseconds and the call takes it divided by 1000, so 500
        // becomes 0.5.
        sound->ResumeSound(m_soundId, m_emitter, static_cast<float>(data->resumeFadeMs) / 1000.0f);
    }
    sound->SetSoundPosition(m_soundId, m_emitter, position);
    if (elapsedMs > 0) {
        const vantor::core::vector3df moved = position - m_owner->GetPreviousPosition();
        // Turns the movement of one frame into units per second: 0.5 units in 20 ms is 0.5 * 50 =
        // 25. The check on elapsedMs keeps a frame of no length from dividing by zero.
        sound->SetSoundVelocity(m_soundId, m_emitter, moved * (1000.0f / static_cast<float>(elapsedMs)));
    }
    if (!inside) {
        // This branch runs on every frame spent out of range, so the pause is requested just while
        // the sound still plays. Setting m_ready afterwards lets the return of the player resume
        // it.
        if (sound->IsSoundPlaying(m_soundId, m_emitter)) {
            sound->PauseSound(m_soundId, m_emitter, data->fadeOutMs);
        }
        m_ready = true;
    }
}

void CSoundEmitterComponent::OnMessage(int message, void* /*parameter*/) {
    if (message != kMessageDied) {
        return;
    }
    const CComponentSoundEmitter* data = GetSoundEmitterData();
    // Once the emitter is gone and m_ready is false, Update has nothing to start or resume. The
    // flag comes back through OnSceneNodeLoaded, or through Init on an active owner.
    StopEmitter(data != nullptr ? data->fadeOutMs : 0);
    m_ready = false;
}

void CSoundEmitterComponent::OnSceneNodeLoaded() {
    // Without an emitter the sound is merely armed and Update starts it when the player is in
    // range; an existing one is resumed at once without a fade.
    if (m_emitter == CSoundManager::kNoEmitter) {
        m_ready = true;
    } else if (CSoundManager* sound = CSoundManager::Get()) {
        sound->ResumeSound(m_soundId, m_emitter, 0.0f);
    }
    ListenToParalysis(true);
}

void CSoundEmitterComponent::OnSceneNodeUnloaded() {
    const CComponentSoundEmitter* data = GetSoundEmitterData();
    StopEmitter(data != nullptr ? data->fadeOutMs : 0);
    m_ready = false;
    ListenToParalysis(false);
}

void CSoundEmitterComponent::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    const CComponentSoundEmitter* data = GetSoundEmitterData();
    CSoundManager* sound = CSoundManager::Get();
    if (data == nullptr || !data->pauseWhenParalyzed || sound == nullptr || m_emitter == CSoundManager::kNoEmitter) {
        return;
    }
    const int32_t id = event->GetId();
    if (id != EVENT_PARALYZE && id != EVENT_UNPARALYZE) {
        return;
    }
    // The events arrive from the global manager for other objects too, so the id decides. The cast
    // relies on the check above, which lets through just the two paralysis events.
    if (static_cast<const EvObjectId*>(event)->objectId != m_owner->GetId()) {
        return;
    }
    if (id == EVENT_PARALYZE) {
        sound->PauseSound(m_soundId, m_emitter, data->fadeOutMs);
    } else {
        sound->ResumeSound(m_soundId, m_emitter, static_cast<float>(data->resumeFadeMs) / 1000.0f);
    }
}

void CSoundEmitterComponent::StopEmitter(int fadeMs) {
    if (m_emitter == CSoundManager::kNoEmitter) {
        return;
    }
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->StopSound(m_soundId, m_emitter, fadeMs);
    }
    // The handle is dropped even when there is no sound manager. A second call then returns at the
    // top, so death followed by unloading stops the sound once.
    m_emitter = CSoundManager::kNoEmitter;
}

void CSoundEmitterComponent::ListenToParalysis(bool listen) {
    GlobalEventManager* global = GlobalEventManager::Get();
    if (global == nullptr) {
        return;
    }
    for (const int32_t eventId : {EVENT_PARALYZE, EVENT_UNPARALYZE}) {
        if (listen) {
            global->AddReceiver(eventId, this);
        } else {
            global->RemoveReceiver(eventId, this);
        }
    }
}
