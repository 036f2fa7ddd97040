/*
 * Turns elapsed time and hits into health, sounds and the values the interface draws. UpdateTimers
 * heals once m_regenDelayMs has fallen below zero, and PlayHitReaction refills that delay, so
 * steady hits hold healing off. Both paths write m_lowHealth, which keeps the warning from
 * sounding again while health stays low. Init has to come first, since it turns sound names into
 * ids and loads the first delay. Objectives and the guide waypoint are kept as handles and ids and
 * resolved at use, so their objects may go away between frames.
 */
#include "Player/PlayerBaseComponent.h"

#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZoneManager.h"
#include "Math/GameRandom.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentDifficultyLevels.h"
#include "Objects/Records/CComponentPlayerBaseComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/IPlayerHost.h"
#include "Player/TDamageInfo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using vantor::core::vector3df;

namespace {

constexpr int32_t kHurtVoicePauseMs = 10000;
constexpr int kHurtVoicePauseSpreadMs = 3000;
constexpr int32_t kJeepType = 50;

CSoundManager* Sound() { return CSoundManager::Get(); }

// Answers -1 without a sound manager, so Init's test for negative ids leaves the voice lists empty
// in that case.
int32_t SoundId(const char* name) {
    const CSoundManager* sound = Sound();
    return sound != nullptr ? sound->GetSoundId(name) : -1;
}

bool IsEnabledComponent(const IComponent* component) { return component != nullptr && component->IsEnabled(); }

} // namespace

PlayerBaseComponent::PlayerBaseComponent(CGameObject* owner) : IComponent(owner) {}

// Null both when no record is set and when the record is of another type, so callers test the
// result before reading it.
const CComponentPlayerBaseComponent* PlayerBaseComponent::Data() const {
    return dynamic_cast<const CComponentPlayerBaseComponent*>(m_data);
}

// The flag picks the list: true gives the factor on healing speed, false the factor on the pause
// before healing. A list shorter than the difficulty index counts as factor 1.
float PlayerBaseComponent::DifficultyFactor(bool rate) {
    const CLevel* level = GetLevel();
    const CComponentDifficultyLevels* levels = level != nullptr ? level->GetDifficultyLevels() : nullptr;
    if (levels == nullptr) {
        return 1.0f;
    }
    // Clamped before the cast: -1 as size_t would be a huge index, fail the bound test and give 1
    // instead of the first entry's factor.
    const auto index = static_cast<size_t>(std::max(0, PlayerDifficulty()));
    if (rate) {
        return index < levels->shieldFactors.size() ? levels->shieldFactors[index].factor : 1.0f;
    }
    return index < levels->shieldRegenerationFactors.size() ? levels->shieldRegenerationFactors[index].factor : 1.0f;
}

void PlayerBaseComponent::Init() {
    SetEnabled(false);
    const CComponentPlayerBaseComponent* data = Data();
    m_regenDelayMs = data != nullptr ? static_cast<int32_t>(data->regenDelay * DifficultyFactor(false)) : 0;
    // Emptied first so that a second Init does not append the same voices again.
    m_hurtVoiceIds.clear();
    m_deathVoiceIds.clear();
    if (data != nullptr) {
        for (const auto& voice : data->hurtVoices) {
            // Sounds without an id are left out, so a voice index counts the playable lines and
            // not the entries of the record.
            if (const int32_t id = SoundId(voice.sound.c_str()); id >= 0) {
                m_hurtVoiceIds.push_back(id);
            }
        }
        for (const auto& voice : data->deathVoices) {
            if (const int32_t id = SoundId(voice.sound.c_str()); id >= 0) {
                m_deathVoiceIds.push_back(id);
            }
        }
    }
    // Emitter and last index are reset along with the rebuilt lists: an old index could lie beyond
    // the end of a shorter one.
    m_voiceEmitter = CSoundManager::kNoEmitter;
    m_lastHurtVoice = -1;
    m_regenEndSoundId = SoundId(kRegenEndSound);
    m_lowHealthSoundId = SoundId(kLowHealthSound);
    m_lowHealth = false;
    // Zero is not yet ready: the camera reaction needs a value below zero, so one timer step has
    // to pass before the first one.
    m_cameraHurtCooldownMs = 0;
}

void PlayerBaseComponent::Reset() {
    m_cameraHurtCooldownMs = 0;
    m_bloodEnabled = true;
}

float PlayerBaseComponent::GetRegenRate() const {
    const CComponentPlayerBaseComponent* data = Data();
    return data != nullptr ? data->regenRate : 0.0f;
}

void PlayerBaseComponent::UpdateShieldRegen() {
    // The multiplayer loadout's regeneration perk comes with the loadouts; without it the factor is 1.
    const CComponentPlayerBaseComponent* data = Data();
    // Sets the full pause instead of adding to it: several hits in a row leave one pause, counted
    // from the last. A regenDelay of 4000 with a factor of 1.5 gives 6000 ms.
    m_regenDelayMs = data != nullptr ? static_cast<int32_t>(data->regenDelay * DifficultyFactor(false)) : 0;
}

// --- Per frame -----------------------------------------------------------------------------------

void PlayerBaseComponent::UpdateTimers(int elapsedMs) {
    // While the player is dead the regeneration delay stands still too; the guide and the
    // cooldowns below go on.
    if (!m_owner->IsDead()) {
        Regenerate(elapsedMs);
    }
    AdvanceGuide();
    // Counts on from exactly zero because the hit reaction waits for a negative value, then stops.
    // From 500 in steps of 16 ms it ends at -12 after 32 steps.
    if (m_cameraHurtCooldownMs >= 0) {
        m_cameraHurtCooldownMs -= elapsedMs;
    }
    if (m_hurtVoiceTimeMs > 0) {
        m_hurtVoiceTimeMs -= elapsedMs;
    }
}

void PlayerBaseComponent::Regenerate(int elapsedMs) {
    // Runs down at full health as well, so healing waits only after the delay was set anew by a
    // hit, a completed refill or Init.
    m_regenDelayMs -= elapsedMs;
    const float maximum = m_owner->GetMaxHealth();
    float health = m_owner->GetHealth();
    if (health < maximum && m_regenDelayMs < 0) {
        // The rate is health per second: a rate of 20 with factor 1 adds 0.32 in a frame of 16 ms.
        health += GetRegenRate() * DifficultyFactor(true) * static_cast<float>(elapsedMs) * 0.001f;
        if (health >= maximum) {
            // Reached once per refill, since from the next frame health is no longer below the
            // maximum. That keeps the end sound from starting again every frame.
            health = maximum;
            UpdateShieldRegen();
            if (CSoundManager* sound = Sound(); sound != nullptr && !sound->IsSoundIdPlaying(m_regenEndSoundId)) {
                sound->PlaySound(m_regenEndSoundId, -1);
            }
        }
        m_owner->SetHealth(health);
        // While healing, the flag means half health or less, a wider band than the 30 % of the hit
        // warning. With a maximum of 100 it is set at 50 and cleared at 51.
        m_lowHealth = m_owner->GetHealth() * 2.0f <= maximum;
    }
}

void PlayerBaseComponent::AdvanceGuide() {
    // On a session the host's multiplayer manager moves the guide for everybody.
    if (GameMpManager::IsMultiplayerGame()) {
        // Only the server moves the shared guide; a client leaves its own untouched and returns as
        // well.
        if (GameMpManager* session = GameMpManager::GetMultiplayerGame(); session->IsServer()) {
            session->MP_ServerUpdateGuidePoint();
        }
        return;
    }
    const CWayPointObject* waypoint = GetGuideWaypoint();
    if (waypoint == nullptr) {
        return;
    }
    const float radius = waypoint->GetRadius();
    // Squares are compared to save the root: a radius of 3 is tested against 9. The comparison is
    // strict, so a radius of 0 is never reached.
    if (m_owner->GetPosition().getDistanceFromSQ(waypoint->GetPosition()) < radius * radius) {
        const CWayPointObject* next = waypoint->GetNextWaypoint();
        // The last waypoint ends the guide with -1, while its text and flag stay. Each call moves
        // on by one waypoint at most.
        m_guideWaypointId = next != nullptr ? next->GetId() : -1;
    }
}

// --- Hits ----------------------------------------------------------------------------------------

float PlayerBaseComponent::HitAngle(const vector3df& point) const {
    // Both vectors lose their height, so a hit from above or below is judged by its horizontal
    // direction alone.
    vector3df d = point - m_owner->GetPosition();
    d.Z = 0.0f;
    vector3df f = m_owner->GetForwardAxis();
    f.Z = 0.0f;
    // A hit at the player's own position has no direction: it counts as from the front.
    if (d.getLengthSQ() == 0.0f || f.getLengthSQ() == 0.0f) {
        return 0.0f;
    }
    d.normalize();
    f.normalize();
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN;
    // hence the clamp. The result covers 0 to 180 and does not yet tell left from right.
    float angle = std::acos(std::clamp(d.dotProduct(f), -1.0f, 1.0f)) * 180.0f / std::numbers::pi_v<float>;
    // The sign of the 2D cross product gives the side. Facing (0, 1), a hit from (1, 0) gives +1
    // and stays at 90, the right; one from (-1, 0) gives -1, so -90 becomes 270, the left.
    if (d.X * f.Y - d.Y * f.X < 0.0f) {
        angle = -angle;
    }
    if (angle < 0.0f) {
        angle += 360.0f;
    }
    return angle;
}

std::string PlayerBaseComponent::HurtStateName(float angle, bool headShot, bool heavy, bool ironSight) {
    std::string name = ironSight ? "IronSight_" : "";
    if (headShot) {
        // The upper sector spans 0, so it needs two tests joined by "or": 350 and 10 both fall in
        // it. Head shots have no back sector; what lies behind is split at 180.
        if (angle >= 315.0f || angle < 45.0f) {
            name += "HeadShot_up";
        } else if (angle < 180.0f) {
            name += "HeadShot_right";
        } else {
            name += "HeadShot_left";
        }
        return name;
    }
    // Each later test relies on the ones before it, so their order matters: 35 to 135 is right, up
    // to 225 back, the rest left. An angle of 200 with heavy and ironSight set gives
    // "IronSight_Hurt_back_heavy".
    if (angle >= 325.0f || angle < 35.0f) {
        name += "Hurt_front";
    } else if (angle < 135.0f) {
        name += "Hurt_right";
    } else if (angle < 225.0f) {
        name += "Hurt_back";
    } else {
        name += "Hurt_left";
    }
    if (heavy) {
        name += "_heavy";
    }
    return name;
}

void PlayerBaseComponent::PlayHitReaction(const TDamageInfo& record) {
    // Comes before any condition, so a hit without a point or inside a vehicle also restarts the
    // pause.
    UpdateShieldRegen();
    const CComponentPlayerBaseComponent* data = Data();
    // A hit point of all zeros stands for no point: the angle is then 0 and no camera animation
    // starts.
    const bool hasPoint = record.hitPoint.getLengthSQ() != 0.0f;
    float angle = hasPoint ? HitAngle(record.hitPoint) : 0.0f;
    if (hasPoint && m_cameraHurtCooldownMs < 0 && data != nullptr) {
        // Started even if there is no weapon manager to play the animation.
        m_cameraHurtCooldownMs = static_cast<int32_t>(data->cameraHurtInterval);
        if (CWeaponManager* weapons = CWeaponManager::Get()) {
            const std::string state = HurtStateName(angle, record.hit.zoneFactor > 1.0f,
                                                    record.amount > data->heavyHitDamage,
                                                    weapons->IsAimingThroughSights());
            weapons->PlayCameraAnimation(state.c_str());
        }
    }
    // In a session the attacker's position replaces the hit point for the indicator. The camera
    // animation above was already chosen from the hit point.
    if (GameMpManager::IsMultiplayerGame() && record.source != nullptr) {
        angle = HitAngle(record.source->GetPosition());
    }
    // The damage-direction indicator (sprite sheet "controls.bsprite", value 60) draws this angle.
    m_lastHitAngle = angle;
    // Cleared on every hit, so one taken in a vehicle does not leave the previous hit's effect
    // standing.
    m_lastHurtOverlay = -1.0f;
    m_lastLightHit = false;
    // A player without a mech or jeep behaviour counts them as not driven.
    const CLevel* level = GetLevel();
    const bool inVehicle = (level != nullptr && IsEnabledComponent(level->GetPlayerMechComponent())) ||
                           IsEnabledComponent(m_owner->GetComponent(kJeepType));
    const float maximum = m_owner->GetMaxHealth();
    if (!inVehicle && data != nullptr && maximum > 0.0f) {
        const float health = m_owner->GetHealth();
        // With a maximum of 200 and a bloodDamagePercent of 30 the threshold is 140: health 150
        // gives the light hit, exactly 140 the overlay with 0.7.
        const float threshold = maximum * (100.0f - data->bloodDamagePercent) / 100.0f;
        if (health > threshold) {
            // The level's timed light-hit effect (kind 4) comes with the level's slow motion.
            m_lastLightHit = true;
        } else if (m_bloodEnabled) {
            m_lastHurtOverlay = health / maximum;
        }
    }
    // Refilled after the overlay was worked out but before the warning check, so an invulnerable
    // player still sees the hit while the check below reads full health.
    if (PlayerInvulnerable() && !GameMpManager::IsMultiplayerGame()) {
        m_owner->SetHealth(maximum);
    }
    UpdateLowHealthWarning();
}

void PlayerBaseComponent::UpdateLowHealthWarning() {
    const CLevel* level = GetLevel();
    // Returning here leaves m_lowHealth as it was, so the next check still compares with the older
    // state.
    if (m_owner->IsDead() || (level != nullptr && level->GetPostEffect().type >= 0)) {
        return;
    }
    const float maximum = m_owner->GetMaxHealth();
    // Strictly below 30 %, compared in tenths so that exactly 30 % does not warn (0.3f x 100 lands above 30).
    const bool low = m_owner->GetHealth() * 10.0f < maximum * 3.0f;
    if (low && !m_lowHealth) {
        if (CSoundManager* sound = Sound(); sound != nullptr && !sound->IsSoundIdPlaying(m_lowHealthSoundId)) {
            sound->PlaySound(m_lowHealthSoundId, -1);
        }
    }
    if (!m_lowHealth && !GameMpManager::IsMultiplayerGame()) {
        if (CLevel* mutableLevel = GetLevel()) {
            ++mutableLevel->GetMissionStatistics().hitsTaken;
        }
    }
    // Stored last because both tests above need the state from before this hit.
    m_lowHealth = low;
}

// --- Voices --------------------------------------------------------------------------------------

void PlayerBaseComponent::PlayHurtVoice(bool force) {
    CSoundManager* sound = Sound();
    if (sound == nullptr || m_hurtVoiceIds.empty()) {
        return;
    }
    // A line still being spoken is never cut off by another, not even with force, which skips only
    // the pause below.
    if (m_voiceEmitter != CSoundManager::kNoEmitter && m_lastHurtVoice >= 0 &&
        sound->IsSoundPlaying(m_hurtVoiceIds[static_cast<size_t>(m_lastHurtVoice)], m_voiceEmitter)) {
        return;
    }
    if (!force && m_hurtVoiceTimeMs > 0) {
        return;
    }
    const int count = static_cast<int>(m_hurtVoiceIds.size());
    int i = RandomInt(count);
    // Avoids the same line twice running: with three lines, drawing 2 after 2 gives 0. A single
    // line wraps round to itself and may repeat.
    if (i == m_lastHurtVoice) {
        i = (i + 1) % count;
    }
    m_voiceEmitter = sound->PlaySound(m_hurtVoiceIds[static_cast<size_t>(i)], -1);
    m_lastHurtVoice = i;
    // The random share varies the gap, so the voices do not come at a fixed beat: 10000 ms plus
    // less than 3000.
    m_hurtVoiceTimeMs = kHurtVoicePauseMs + RandomInt(kHurtVoicePauseSpreadMs);
}

void PlayerBaseComponent::PlayDeathVoice() {
    CSoundManager* sound = Sound();
    if (sound == nullptr) {
        return;
    }
    // The running hurt line is stopped first so that it does not overlap the death line, and this
    // happens even when there is no death voice to play.
    if (m_voiceEmitter != CSoundManager::kNoEmitter && m_lastHurtVoice >= 0 &&
        sound->IsSoundPlaying(m_hurtVoiceIds[static_cast<size_t>(m_lastHurtVoice)], m_voiceEmitter)) {
        sound->StopSound(m_hurtVoiceIds[static_cast<size_t>(m_lastHurtVoice)], m_voiceEmitter, 0);
    }
    if (!m_deathVoiceIds.empty()) {
        const int i = RandomInt(static_cast<int>(m_deathVoiceIds.size()));
        sound->PlaySound(m_deathVoiceIds[static_cast<size_t>(i)], -1);
    }
}

void PlayerBaseComponent::StopLowHealthSound() {
    if (CSoundManager* sound = Sound()) {
        // Stopped by sound id, since the emitter returned when the warning started is not kept.
        sound->StopSoundAll(m_lowHealthSoundId, 0);
    }
}

// --- Objectives and the guide --------------------------------------------------------------------

void PlayerBaseComponent::AddObjective(CGameObject* object, int32_t textId, bool flag, const std::string& name) {
    if (object == nullptr) {
        return;
    }
    // Keeps one entry per object: a repeated call changes text and flag in place, and the name
    // stays that of the first call.
    for (TObjective& objective : m_objectives) {
        if (objective.object.Get() == object) {
            objective.textId = textId;
            objective.flag = flag;
            return;
        }
    }
    m_objectives.push_back(TObjective{object->GetHandle(), name, textId, flag});
}

void PlayerBaseComponent::RemoveObjective(const CGameObject* object) {
    // Compares resolved handles, so passing null removes the entries whose object no longer
    // resolves.
    std::erase_if(m_objectives, [object](const TObjective& objective) { return objective.object.Get() == object; });
}

void PlayerBaseComponent::EnablePath(int32_t waypointId, int32_t textId, bool flag) {
    CLevel* level = GetLevel();
    const CWayPointObject* waypoint = level != nullptr ? level->GetZoneManager()->FindWaypoint(waypointId) : nullptr;
    // An unknown id ends the guide that was running, yet the text and flag given are stored all
    // the same.
    m_guideWaypointId = waypoint != nullptr ? waypoint->GetId() : -1;
    m_guideTextId = textId;
    m_guideFlag = flag;
}

CWayPointObject* PlayerBaseComponent::GetGuideWaypoint() const {
    // Kept by id: a waypoint that went away with its zone is simply not found.
    CLevel* level = GetLevel();
    if (m_guideWaypointId == -1 || level == nullptr) {
        return nullptr;
    }
    return level->GetZoneManager()->FindWaypoint(m_guideWaypointId);
}

void PlayerBaseComponent::ClearScriptState() {
    m_guideWaypointId = -1;
    m_guideTextId = -1;
    m_guideFlag = false;
    m_objectives.clear();
}

void PlayerBaseComponent::SaveState(CDataStream& stream) {
    // A waypoint that can no longer be found is saved as -1, which LoadState takes as no change to
    // the guide.
    const CWayPointObject* waypoint = GetGuideWaypoint();
    stream.WriteInt(waypoint != nullptr ? waypoint->GetId() : -1);
    // The live objectives are gathered first because the count is written ahead of them and has to
    // match the entries that follow.
    std::vector<const TObjective*> live;
    for (const TObjective& objective : m_objectives) {
        if (objective.object.Get() != nullptr) {
            live.push_back(&objective);
        }
    }
    stream.WriteInt(static_cast<int>(live.size()));
    for (const TObjective* objective : live) {
        stream.WriteInt(objective->object.Get()->GetId());
        stream.WriteString(objective->name);
        stream.WriteInt(objective->textId);
        stream.WriteBool(objective->flag);
    }
}

void PlayerBaseComponent::LoadState(CDataStream& stream) {
    const int32_t waypointId = stream.ReadInt();
    // The id is taken over without a lookup, so the waypoint need not exist yet; GetGuideWaypoint
    // searches for it at each use.
    if (waypointId != -1) {
        m_guideWaypointId = waypointId;
    }
    const int count = stream.ReadInt();
    CLevel* level = GetLevel();
    // The list read replaces the one held, once it has been read whole: a damaged save (each objective takes at
    // least 13 bytes, so a count beyond what is left runs out of bytes) leaves the objectives as they were.
    std::vector<TObjective> objectives;
    for (int i = 0; i < count && !stream.HasOverrun(); ++i) {
        const int32_t id = stream.ReadInt();
        vantor::core::stringc name;
        stream.ReadString(&name);
        const int32_t textId = stream.ReadInt();
        bool flag = false;
        stream.ReadBool(&flag);
        if (stream.HasOverrun()) {
            break;
        }
        // Looked up only after the whole entry was read, so skipping a missing object leaves the
        // stream at the start of the next entry.
        CGameObject* object = level != nullptr ? level->GetZoneManager()->FindObject(id) : nullptr;
        if (object != nullptr) {
            objectives.push_back(TObjective{object->GetHandle(), name.c_str(), textId, flag});
        }
    }
    if (!stream.HasOverrun()) {
        m_objectives = std::move(objectives);
    }
}
