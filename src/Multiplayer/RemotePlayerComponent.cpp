// The avatar's life cycle, its life and death as the session reports them, its seats and its health estimate.
#include "Multiplayer/RemotePlayerComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Level/CSpawnPointObject.h"
#include "Multiplayer/CRemoteWeaponComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CLinkedObjectsComponent.h"
#include "Objects/ComponentRecord.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentDifficultyLevels.h"
#include "Objects/Records/CComponentRemotePlayer.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/CHealthComponent.h"
#include "Render/CLaserBeamSceneNode.h"
#include "Player/CWeaponComponent.h"
#include "Player/IPlayerHost.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/TDamageInfo.h"
#include "Scene/NodeSearch.h"

#include "bkf/DebugOutput.h"

#include <algorithm>

namespace {

// Init loads the footstep timer with this, so every respawn starts from the same walking interval.
constexpr int32_t kRemoteFootstepWalkMs = 350;
// The amount carried by the damage record of a bleed-out. It is far above the health of 1 that
// KnockDown leaves.
constexpr float kRemoteBleedOutDamage = 100.0f;

// The level's factor of the difficulty the local player plays: the regeneration delay's, or its rate's.
float RemoteDifficultyFactor(bool rate) {
    const CLevel* level = GetLevel();
    const CComponentDifficultyLevels* levels = level != nullptr ? level->GetDifficultyLevels() : nullptr;
    if (levels == nullptr) {
        return 1.0f;
    }
    // A negative difficulty is raised to 0 before the cast, as it would otherwise wrap to a huge
    // index. An index past the end of the chosen table gives the neutral factor: with three
    // entries, difficulty 2 reads the last one and difficulty 3 gives 1.0.
    const auto index = static_cast<size_t>(std::max(0, PlayerDifficulty()));
    if (rate) {
        return index < levels->shieldFactors.size() ? levels->shieldFactors[index].factor : 1.0f;
    }
    return index < levels->shieldRegenerationFactors.size() ? levels->shieldRegenerationFactors[index].factor : 1.0f;
}

// False without a session as well, so a device that is in no multiplayer game never acts as the
// host here.
bool IsRemoteSessionServer() {
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    return session != nullptr && session->IsServer();
}

} // namespace

RemotePlayerComponent::RemotePlayerComponent(CGameObject* owner) : IComponent(owner) {}

RemotePlayerComponent::~RemotePlayerComponent() {
    // The beam is a node in the scene, so it is taken out of there before the pointer to it goes.
    if (m_beam) {
        m_beam->remove();
    }
}

const CComponentRemotePlayer* RemotePlayerComponent::GetRemotePlayerData() const {
    return ComponentDataCast<CComponentRemotePlayer>(m_data);
}

MpPlayer* RemotePlayerComponent::GetMpPlayer() const {
    GameMpManager* session = GameMpManager::Get();
    if (session == nullptr) {
        return nullptr;
    }
    // A slot within 0 to kMaxPlayers - 1 decides alone. Any other id, such as the initial -1,
    // falls back to the search by avatar object, so callers must still check the result for null.
    if (m_playerId >= 0 && m_playerId < GameMpManager::kMaxPlayers) {
        return &session->GetPlayer(m_playerId);
    }
    return session->GetMpPlayerForObject(m_owner);
}

void RemotePlayerComponent::CreateData(CDataStream* stream) {
    // The base call comes first because the weapon list is built from the component's data.
    IComponent::CreateData(stream);
    BuildWeaponList();
}

// Runs again at each respawn through ResetForRespawn, so it sets the running state explicitly
// instead of relying on the field initialisers. The state set is looked up only while the pointer
// is still null.
void RemotePlayerComponent::Init() {
    m_beamFrames = -1;
    m_aimPitch = 0.0f;
    m_secondHandNext = false;
    if (m_states == nullptr) {
        m_states = dynamic_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
    }
    BindAnimation();
    const CComponentRemotePlayer* data = GetRemotePlayerData();
    if (CSoundManager* sound = CSoundManager::Get(); sound != nullptr && data != nullptr) {
        m_meleeSound = sound->GetSoundId(data->MeleeSound.c_str());
    }
    RespawnAtSpawnPoint();
    m_regenCountdownMs =
        data != nullptr ? static_cast<int32_t>(data->GetRegenDelayMs() * RemoteDifficultyFactor(false)) : 0;
    if (MpPlayer* player = GetMpPlayer()) {
        player->downed = false;
    }
    // Cleared before the posture is played below, since that choice is between the normal and the
    // aiming state.
    m_aiming = false;
    // Both idle-action layers take the weapon's posture.
    PlayIdleAction(GetWeaponState(kStateNormal), -1);
    PlayPostureState();
    m_footstepMs = kRemoteFootstepWalkMs;
    m_elevatorAttached = false;
    m_elevatorId = 0;
    m_elevatorMoving = false;
    m_onGround = true;
    m_bioArmourCounter = 0;
}

void RemotePlayerComponent::Reset() {
    LeaveMountedGun();
    // Only forgets the mech and does not show the avatar again. LeaveMech does that, but only
    // while the handle still resolves, so it has to run before this, as ResetForRespawn does.
    m_mech.Reset();
    m_onGround = true;
}

void RemotePlayerComponent::OnSceneNodeLoaded() {
    // The avatar's figure may come after its weapon list: its hands are found now.
    const CComponentRemotePlayer* data = GetRemotePlayerData();
    const vantor::Ptr<vantor::scene::ISceneNode> avatarNode = m_owner->GetSceneNode();
    // Entry i of the weapon list belongs to entry i of the data, and the loop stops at the shorter
    // of the two. Nodes found earlier are kept, and a left-hand node is searched for only when the
    // entry has a second model.
    for (size_t i = 0; data != nullptr && avatarNode && i < m_weapons.size() && i < data->Weapons.size(); ++i) {
        TWeapon& entry = m_weapons[i];
        if (!entry.attachNode) {
            entry.attachNode = FindNodeByName(data->Weapons[i].AttachNode.c_str(), avatarNode.get());
        }
        if (!entry.secondAttachNode && entry.secondObject) {
            entry.secondAttachNode = FindNodeByName(data->Weapons[i].SecondAttachNode.c_str(), avatarNode.get());
        }
    }
    for (TWeapon& entry : m_weapons) {
        if (entry.attachNode && entry.object && entry.object->GetSceneNode()) {
            entry.attachNode->addChild(entry.object->GetSceneNode());
        }
        if (entry.secondAttachNode && entry.secondObject && entry.secondObject->GetSceneNode()) {
            entry.secondAttachNode->addChild(entry.secondObject->GetSceneNode());
        }
    }
    if (TWeapon* current = CurrentWeapon()) {
        ShowWeaponObjects(*current, true);
    }
}

void RemotePlayerComponent::SetConfiguration(IComponentData* config, bool owned, CZone* zone) {
    // The only record that configures the avatar is its template's skin configuration.
    SetSkinConfig(config);
    // The copy is taken before the record is passed on, so m_skinConfig does not depend on what
    // becomes of the record afterwards.
    IComponent::SetConfiguration(config, owned, zone);
}

void RemotePlayerComponent::SetSkinConfig(const IComponentData* config) {
    m_skinConfig.reset(config != nullptr ? config->Clone() : nullptr);
}

// A player without a session record counts as neither dead nor down, so Update treats the avatar
// as alive.
bool RemotePlayerComponent::IsDeadOrDown(const MpPlayer* player) const {
    return player != nullptr && (player->dead || player->downed);
}

// Each frame ends in one of three ways: a dead player only records its position, a down one only
// waits for the bleed-out, and a living one regenerates and then follows either the network on
// foot or its seat.
void RemotePlayerComponent::Update(int elapsedMs) {
    MpPlayer* player = GetMpPlayer();
    if (IsDeadOrDown(player)) {
        if (TWeapon* current = CurrentWeapon(); current != nullptr && current->weapon != nullptr) {
            current->weapon->StopEffects();
        }
        // Set before UpdateBeam runs, so that a beam still counting its frames is dropped in this
        // same frame.
        m_beamFrames = -1;
    }
    UpdateBeam();
    GameMpManager* session = GameMpManager::Get();
    // This test must stay ahead of the one for down players. KillDownPlayer sets dead but leaves
    // downed set, so in the other order the host would kill the same player again every frame.
    if (player != nullptr && player->dead) {
        if (session != nullptr) {
            session->AddPositionSample(m_owner->GetPosition(), player->renderedPositions);
        }
        return;
    }
    if (player != nullptr && player->downed) {
        // Only the host decides that a down player bled out.
        if (IsRemoteSessionServer() && GetTimeMs() - player->downTimeMs > kBleedOutMs) {
            KillDownPlayer(*player);
        }
        return;
    }
    UpdateHealthRegen(elapsedMs);
    if (m_vehicle.Get() == nullptr && m_mech.Get() == nullptr) {
        UpdateRemotePlayerPosition(elapsedMs, GetRenderTarget());
        if (TWeapon* current = CurrentWeapon()) {
            if (current->weapon != nullptr) {
                current->weapon->Update(elapsedMs);
            }
            if (current->secondWeapon != nullptr) {
                current->secondWeapon->Update(elapsedMs);
            }
        }
        if (m_mountedGunId == 0) {
            UpdateAiming();
        } else {
            if (CWeaponComponent* gun = MountedGunWeapon()) {
                gun->UpdateMuzzleFlash(elapsedMs);
            }
            UpdateMountedGunPose();
        }
        if (m_bioArmour) {
            UpdateBioArmor(elapsedMs);
        }
        return;
    }
    // In a mech or as a vehicle's gunner the avatar goes where the seat goes; a driver stays where the vehicle
    // put it.
    CGameObject* seat = m_mech.Get();
    // The mech takes precedence over a vehicle. For a driver the seat stays null, so neither the
    // position nor the history is touched below.
    if (seat == nullptr && m_gunner) {
        seat = m_vehicle.Get();
    }
    if (seat != nullptr) {
        m_owner->SetPositionKeepZone(seat->GetPosition());
        if (player != nullptr && session != nullptr) {
            session->AddPositionSample(seat->GetPosition(), player->renderedPositions);
        }
    }
}

void RemotePlayerComponent::KillDownPlayer(MpPlayer& player) {
    // The host reports the death to every device.
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame(); session != nullptr && session->IsServer()) {
        session->MP_BleedOut(player.playerIndex, nullptr);
    }
    TDamageInfo damage;
    damage.amount = kRemoteBleedOutDamage;
    damage.kind = 0;
    if (auto* health = dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->OnDeath(damage);
    }
    // Ends the bleed-out: from the next update on, the branch for dead players returns before the
    // timer is looked at.
    player.dead = true;
    bkf::Printf("[mp] player %d bled out\n", player.playerIndex);
}

void RemotePlayerComponent::OnMessage(int message, void* /*parameter*/) {
    if (message == CHealthComponent::kMessageHit) {
        OnDamaged();
    } else if (message == CHealthComponent::kMessageDied) {
        OnDamaged();
        StopFire();
        DestroyLinkedObjects();
    } else if (message == CStatesSetComponent::kMessageStateEnd) {
        const int32_t ended = GetIdleActionState();
        // A row of -1 means that the state tree lacks the state, and without a state set the ended
        // row is -1 too. The check for ended >= 0 keeps two such missing rows from matching each
        // other.
        if (ended >= 0 && (ended == m_throwGrenadeEnd || ended == m_mineState)) {
            if (TWeapon* current = CurrentWeapon()) {
                ShowWeaponObjects(*current, true);
            }
            PlayPostureState();
        } else if (ended < 0 || ended != m_specialStateA) {
            PlayPostureState();
        }
    }
}

void RemotePlayerComponent::KnockDown() {
    // The value stays at 1 while the player is down, because Update returns before the
    // regeneration for a down player.
    m_owner->SetHealth(1.0f);
    if (MpPlayer* player = GetMpPlayer()) {
        player->downed = true;
        player->downTimeMs = GetTimeMs();
    }
    // The body falls as a ragdoll until the player is revived or bleeds out.
    if (auto* ragdoll = dynamic_cast<CPhysicsRagdollComponent*>(m_owner->GetComponent(CPhysicsRagdollComponent::kTypeId))) {
        ragdoll->StartKnockDown();
    }
    StopFire();
}

// Health is not changed here. Clearing downed lets Update reach the regeneration again, which goes
// on from the health and countdown the avatar has.
void RemotePlayerComponent::Revive(int32_t /*reviverId*/) {
    if (MpPlayer* player = GetMpPlayer()) {
        player->downed = false;
    }
    PlayPostureState();
    if (auto* ragdoll = dynamic_cast<CPhysicsRagdollComponent*>(m_owner->GetComponent(CPhysicsRagdollComponent::kTypeId))) {
        ragdoll->StopSimulation();
    }
    if (m_states != nullptr) {
        m_states->OnNodesChanged();
    }
}

void RemotePlayerComponent::OnDamaged() {
    if (!m_owner->IsDead()) {
        ResetRegenDelay();
    }
}

// The product is cut to whole milliseconds: a delay of 4000 with a factor of 1.5 gives 6000.
// Without data the countdown is 0, so regeneration may start at the next update that has time
// elapsed.
void RemotePlayerComponent::ResetRegenDelay() {
    const CComponentRemotePlayer* data = GetRemotePlayerData();
    m_regenCountdownMs =
        data != nullptr ? static_cast<int32_t>(data->GetRegenDelayMs() * RemoteDifficultyFactor(false)) : 0;
}

void RemotePlayerComponent::UpdateHealthRegen(int elapsedMs) {
    const MpPlayer* player = GetMpPlayer();
    // A blocker stops the countdown as well as the healing, since the return comes before the
    // subtraction.
    if (player != nullptr && player->regenBlocker > 0) {
        return;
    }
    m_regenCountdownMs -= elapsedMs;
    const float maximum = m_owner->GetMaxHealth();
    float health = m_owner->GetHealth();
    // Healing starts only once the countdown is below zero; at exactly 0 it waits for another
    // update. The countdown keeps falling at full health too, and a hit sets it back through
    // OnDamaged.
    if (health >= maximum || m_regenCountdownMs >= 0) {
        return;
    }
    // The rate is the local player's own, as every device estimates the others' regeneration the same way.
    float rate = 0.0f;
    if (const CLevel* level = GetLevel()) {
        if (const auto* base = dynamic_cast<const PlayerBaseComponent*>(level->GetPlayerBaseComponent())) {
            rate = base->GetRegenRate();
        }
    }
    // The rate is in health per second. With a rate of 20, a factor of 1.5 and 50 ms elapsed, 1.5
    // is added. Without a player base the rate is 0 and the health is written back unchanged.
    health += rate * RemoteDifficultyFactor(true) * static_cast<float>(elapsedMs) * 0.001f;
    if (health >= maximum) {
        health = maximum;
        ResetRegenDelay();
    }
    m_owner->SetHealth(health);
}

// The session flags are cleared even if the spawn point id finds nothing. In that case position,
// rotation, zone and health component are left as they are.
void RemotePlayerComponent::RespawnAtSpawnPoint() {
    MpPlayer* player = GetMpPlayer();
    if (player != nullptr) {
        player->dead = false;
        player->downed = false;
    }
    const CLevel* level = GetLevel();
    const CSpawnPointObject* point = level != nullptr ? level->FindSpawnPoint(m_spawnPointId) : nullptr;
    if (point == nullptr) {
        return;
    }
    m_owner->SetPosition(point->GetPosition());
    const vantor::core::vector3df& rotation = point->GetRotation();
    m_owner->SetRotation(rotation.X, rotation.Y, rotation.Z);
    if (point->GetZone() != nullptr) {
        m_owner->SetZone(point->GetZone());
    }
    // A body lying dead stands again there, at full health and with its hit bodies, so that shots find it.
    auto* health = dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
    if (health != nullptr && (health->IsDead() || health->GetState() == CHealthComponent::STATE_DEAD)) {
        health->RaiseForRespawn();
    }
}

void RemotePlayerComponent::StartSpawnScript() {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return;
    }
    if (CSpawnPointObject* point = level->FindSpawnPoint(m_spawnPointId)) {
        point->StartSpawnScript();
    }
}

// The order matters: the seats are left while their handles still resolve, then Reset and Init
// restore the state and move the avatar, and only then are the weapon models, the colour and the
// effects applied again.
void RemotePlayerComponent::ResetForRespawn() {
    LeaveMountedGun();
    LeaveMech();
    m_owner->SetActive(true);
    m_owner->SetNodeVisible(true);
    Reset();
    Init();
    if (MpPlayer* player = GetMpPlayer()) {
        // Emptied after the move, so that the avatar is not drawn gliding from where it died to
        // its spawn point.
        player->renderedPositions.Clear();
        player->receivedPositions.Clear();
        player->downed = false;
        player->regenBlocker = 0;
    }
    SetPowerUpObject(false);
    OnSceneNodeLoaded();
    SetTeamColor(m_teamColour);
    StopFire();
    // Both ids go back to -1 after the stop, so a later respawn does not stop a sound that is no
    // longer this avatar's.
    if (m_fireLoopSound >= 0) {
        if (CSoundManager* sound = CSoundManager::Get()) {
            sound->StopSound(m_fireLoopSound, m_fireLoopEmitter, 0);
        }
        m_fireLoopSound = -1;
        m_fireLoopEmitter = -1;
    }
    m_running = false;
    ++m_spawnCount;
    m_avatarActive = true;
}

void RemotePlayerComponent::DestroyLinkedObjects() {
    if (auto* linked =
            dynamic_cast<CLinkedObjectsComponent*>(m_owner->GetComponent(CLinkedObjectsComponent::kTypeId))) {
        linked->DestroyLinkedObjects();
    }
}

// --- Seats ----------------------------------------------------------------------------------------------

void RemotePlayerComponent::SetHidden(bool hide) {
    m_hidden = hide;
    m_owner->SetNodeVisible(!hide);
}

// A null mech only clears the handle and leaves the visibility alone.
void RemotePlayerComponent::EnterMech(CGameObject* mech) {
    m_mech = mech != nullptr ? mech->GetHandle() : ObjectHandle();
    if (mech != nullptr) {
        SetHidden(true);
        // The pilot is put into the mech, not walked there: no trigger on the way sees the avatar pass.
        m_owner->SetPositionKeepZone(mech->GetPosition());
        m_owner->StorePreviousPosition();
    }
}

void RemotePlayerComponent::LeaveMech() {
    if (m_mech.Get() != nullptr) {
        SetHidden(false);
    }
    m_mech.Reset();
}

void RemotePlayerComponent::EnterVehicle(CGameObject* vehicle, bool gunnerSeat) {
    m_vehicle = vehicle != nullptr ? vehicle->GetHandle() : ObjectHandle();
    // Never set without a vehicle, so a null vehicle clears the seat and the gunner role together.
    m_gunner = vehicle != nullptr && gunnerSeat;
    if (vehicle != nullptr) {
        SetHidden(true);
    }
}

void RemotePlayerComponent::LeaveVehicle() {
    m_vehicle.Reset();
    m_gunner = false;
    SetHidden(false);
    // Upright again, facing where it faced.
    const vantor::core::vector3df rotation = m_owner->GetRotation();
    // Only the heading around Z is kept: a rotation of (10, -5, 90) taken over from the vehicle
    // becomes (0, 0, 90).
    m_owner->SetRotation(0.0f, 0.0f, rotation.Z);
    // The vehicle gun's fire is ended with the seat, so that it does not go on after the avatar
    // has left.
    EndFire(kVehicleGunWeaponId);
}
