/*
 * Drains or restores the health of targets inside a trigger volume in proportion to the elapsed
 * time. CreateData places the owner and must come before Init, which derives the volume and the
 * inverse matrix from that placement. Update sends an event carrying this component, through which
 * receivers can call ApplyTo, and calls it directly for the local player. ApplyTo filters the
 * target, works out the amount and ends in healing, in plain damage or, within a session, in
 * ApplyOnServer, whose running totals live on the participant and not on the zone.
 */
#include "Objects/CDamageComponent.h"

#include "Events/GameEvents.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/TriggerVolumes.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentDamage.h"
#include "Player/TDamageInfo.h"
#include "Sound/CSoundManager.h"

#include <algorithm>

using vantor::core::vector3df;

CDamageComponent::CDamageComponent(CGameObject* owner) : IComponent(owner) {}

CDamageComponent::~CDamageComponent() = default;

const CComponentDamage* CDamageComponent::GetDamageData() const {
    return ComponentDataCast<CComponentDamage>(GetData());
}

void CDamageComponent::CreateData(CDataStream* stream) {
    // A record of its own from the stream, else the template's.
    IComponent::CreateData(stream);
    const CComponentDamage* data = GetDamageData();
    if (data == nullptr) {
        return;
    }
    auto base = std::make_unique<CComponentBase>();
    base->id = data->id;
    base->position = data->position;
    base->rotation = data->rotation;
    base->scale = data->scale;
    base->visible = data->active;
    // release() gives up ownership, so from here on the owner object is responsible for the
    // record.
    m_owner->ApplyBaseRecord(base.release(), true);
}

void CDamageComponent::Init() {
    const CComponentDamage* data = GetDamageData();
    if (data == nullptr) {
        return;
    }
    // The volume and the matrix stay as the first set-up placed them: a zone does not follow its owner.
    if (!m_initialised) {
        m_volume = MakeTriggerVolume(*m_owner);
        const vantor::core::matrix4 world = ObjectWorldMatrix(*m_owner);
        // A matrix without an inverse, such as one with a zero scale on an axis, leaves the world
        // matrix itself in the member.
        if (!world.getInverse(m_inverseWorld)) {
            m_inverseWorld = world;
        }
    }
    // Outside the guard on purpose of repetition: each further Init applies the record's active
    // flag and looks up the sound again, while the volume stays.
    m_owner->SetActive(data->active);
    const CSoundManager* sounds = CSoundManager::Get();
    m_soundId = sounds != nullptr ? sounds->GetSoundId(data->soundName.c_str()) : -1;
    m_initialised = true;
}

void CDamageComponent::Update(int elapsedMs) {
    if (!IsEnabled() || m_volume == nullptr) {
        return;
    }
    if (CZone* zone = m_owner->GetZone()) {
        EvDamageZone event;
        event.damageComponent = this;
        // Sent, never posted: the event points at this component, which may be gone by the next dispatch.
        zone->SendEvent(&event);
    }
    CLevel* level = GetLevel();
    if (level != nullptr && level->GetPlayer() != nullptr) {
        ApplyTo(level->GetPlayer(), elapsedMs);
    }
}

// --- Hurting ------------------------------------------------------------------------------------------

bool CDamageComponent::IsAffected(const CGameObject& target, const CComponentDamage& data) const {
    if (!target.IsActive() || target.IsDead()) {
        return false;
    }
    // An empty mask means no restriction, not that nobody is affected.
    if (data.teamMask == 0) {
        return true;
    }
    // The top bit of the team byte is masked off. Teams from 32 up never match a non-empty mask,
    // and testing that first also keeps the shift within the 32 bits of the operand. A mask of 5
    // (binary 101) affects teams 0 and 2.
    const uint32_t team = target.GetTeam() & 0x7Fu;
    return team < 32 && (static_cast<uint32_t>(data.teamMask) >> team & 1u) != 0;
}

bool CDamageComponent::Contains(const CGameObject& target, const CComponentDamage& data) const {
    const vector3df& feet = target.GetPosition();
    // The target is an upright capsule whose axis runs from its feet up along Z by the collision
    // height.
    SCapsule capsule{feet, feet + vector3df(0.0f, 0.0f, target.GetCollisionHeight()), target.GetCollisionRadius()};
    if (data.rotation == vector3df(0.0f, 0.0f, 0.0f)) {
        return m_volume->TestWorld(capsule);
    }
    // A rotated zone carries the target into its own space, as a rotated trigger does.
    capsule.start = m_inverseWorld.transformVect(capsule.start);
    // Only the two end points are transformed; the radius goes into the local test unchanged.
    capsule.end = m_inverseWorld.transformVect(capsule.end);
    return m_volume->TestLocal(capsule);
}

float CDamageComponent::FactorFor(const CComponentDamage& data, int32_t templateId) {
    // With duplicate entries for a template the first one counts; a template without an entry
    // takes the plain amount.
    const auto first =
        std::find_if(data.damageFactors.begin(), data.damageFactors.end(),
                     [templateId](const CContainerDamageFactor& entry) { return entry.templateId == templateId; });
    return first != data.damageFactors.end() ? first->factor : 1.0f;
}

void CDamageComponent::ApplyTo(CGameObject* target, int elapsedMs) {
    const CComponentDamage* data = GetDamageData();
    if (target == nullptr || data == nullptr || m_volume == nullptr || !IsAffected(*target, *data) ||
        !Contains(*target, *data)) {
        return;
    }
    const double factor = FactorFor(*data, target->GetTemplateId());
    // Multiplied in 64 bits before scaling, so a high rate and a long frame cannot overflow. A
    // rate of 50 over 16 ms gives 800, times 0.001 is 0.8, and a factor of 0.5 makes it 0.4.
    const int64_t perSecondTimesMs = static_cast<int64_t>(data->damagePerSecond) * elapsedMs;
    const auto amount = static_cast<float>(static_cast<double>(perSecondTimesMs) * 0.001 * factor);

    if (data->heal) {
        // Healing stops at the maximum and returns before the session is consulted, so it also
        // runs on clients and sends no message from here.
        target->SetHealth(std::min(target->GetHealth() + amount, target->GetMaxHealth()));
        return;
    }
    TDamageInfo damage;
    damage.amount = amount;
    damage.kind = data->damageKind;
    damage.source = m_owner;

    CLevel* level = GetLevel();
    const bool isLocalPlayer = level != nullptr && level->GetPlayer() == target;
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        target->ApplyDamage(&damage, false, false);
        if (isLocalPlayer) {
            PlaySoundIfSilent(-1);
        }
        return;
    }
    // Clients deal nothing themselves: the server's messages do.
    MpPlayer* participant = session->GetMpPlayerForObject(target);
    // Within a session a target that has no participant entry takes no damage from the zone.
    if (participant == nullptr) {
        return;
    }
    if (session->IsServer()) {
        ApplyOnServer(*session, *target, damage, elapsedMs);
    }
    if (participant->gameObject != nullptr && level != nullptr && participant->gameObject == level->GetPlayer()) {
        // IsAffected has already turned dead targets away, so one found dead here died during this
        // call, and its sound is cut off.
        if (!target->IsDead()) {
            PlaySoundIfSilent(1);
        } else if (m_soundId >= 0 && CSoundManager::Get() != nullptr) {
            CSoundManager::Get()->StopSoundAll(m_soundId, 0);
        }
    }
}

void CDamageComponent::ApplyOnServer(GameMpManager& session, CGameObject& target, const TDamageInfo& damage,
                                     int elapsedMs) {
    target.ApplyDamage(&damage, false, false);
    // The participant is looked up again: the damage may have changed the session's list.
    MpPlayer* participant = session.GetMpPlayerForObject(&target);
    if (participant == nullptr) {
        return;
    }
    // Time and damage gather until the interval is reached, so messages do not go out every frame.
    // At 16 ms a frame the 13th call reaches 208 ms and reports the sum of all 13 amounts; the
    // extra 8 ms are dropped. Overlapping zones add to the same counters and so reach the interval
    // sooner.
    participant->damageZoneTimeMs += elapsedMs;
    participant->damageZoneTotal += damage.amount;
    if (participant->damageZoneTimeMs >= kServerReportIntervalMs) {
        // The copy keeps kind and source; just the amount and the hit point are replaced.
        TDamageInfo total = damage;
        total.amount = participant->damageZoneTotal;
        total.hitPoint = target.GetPosition();
        session.MP_SendDamageMessage(&target, total);
        participant->damageZoneTimeMs = 0;
        participant->damageZoneTotal = 0.0f;
    }
    if (!target.IsDead()) {
        return;
    }
    // Sent once per death, since a dead target no longer passes IsAffected. A total still below
    // the interval is not reported separately.
    session.AddDeadMessage(&target, nullptr, -1, 0);
    // NPCs and other networked objects leave the session's lists on death, while players, local or
    // remote, stay in them.
    if (target.HasNpc()) {
        session.removeNPCFromList(&target);
    } else if (!target.IsPlayer() && !target.IsRemotePlayer()) {
        session.RemoveNetObjectFromList(&target);
    }
    participant->damageZoneTimeMs = 0;
    participant->damageZoneTotal = 0.0f;
}

void CDamageComponent::PlaySoundIfSilent(int loop) const {
    CSoundManager* sounds = CSoundManager::Get();
    // Called on every frame of presence, so without the playing test a new copy of the sound would
    // start each time.
    if (m_soundId < 0 || sounds == nullptr || sounds->IsSoundIdPlaying(m_soundId)) {
        return;
    }
    sounds->PlaySound(m_soundId, loop);
}
