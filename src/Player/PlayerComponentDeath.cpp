// The player hit and killed: the hurt reactions and sounds, the death clip, the session's countdown and
// respawn, going down and rising again in game mode 7, and the controls of a spectator.
#include "Player/PlayerComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Level/ILevelUi.h"
#include "Math/CRandStream.h"
#include "Multiplayer/CMPKillchainsComponent.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Player/CGameCamera.h"
#include "Player/CHealthComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/IPlayerHost.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/PlayerRides.h"
#include "Player/TDamageInfo.h"
#include "Sound/CSoundManager.h"

#include "bkf/DebugOutput.h"

namespace {

// The hurt sounds' choice follows the C library's rand in a stream of its own, which neither scripts
// nor other code step.
CRandStream& HurtSoundDraws() {
    // One stream serves each caller for the whole run: it is built on the first draw, and later
    // draws continue its sequence.
    static CRandStream draws;
    return draws;
}

// Damage kinds with a reaction of their own: an explosion shakes the camera, a burn starts its screen
// effect.
constexpr int32_t kExplosionKind = 1;
constexpr int32_t kBurnKind = 4;
constexpr float kHurtShakeScale = 2.0f;
constexpr int32_t kBurnPostEffect = 7;
// The sun-exposure effect's loop, stopped at once by a respawn.
constexpr const char* kSunBurnSound = "sfx_amb_sun_burn.wav";

// The settings' invulnerability switch holds outside a session only.
bool DebugInvulnerable() {
    return PlayerInvulnerable() && !GameMpManager::IsMultiplayerGame();
}

// Gives null both for a null object and for one without a health component, so callers need a
// single test before they use the result.
CHealthComponent* HealthOf(const CGameObject* object) {
    return object != nullptr ? dynamic_cast<CHealthComponent*>(object->GetComponent(COMPONENT_HEALTH)) : nullptr;
}

} // namespace

// Turns the sound names of the player's record into ids once, so that a hit needs no lookup by
// name. The list is emptied first, which keeps a second call from doubling the entries. Without a
// record it stays empty.
void PlayerComponent::ResolveHurtSounds() {
    m_hurtSounds.clear();
    const CComponentPlayerComponent* data = Data();
    if (data == nullptr) {
        return;
    }
    CSoundManager* sound = CSoundManager::Get();
    for (const CContainerMeleeHitSound& entry : data->MeleeHitSounds) {
        SHurtSounds& kind = m_hurtSounds.emplace_back();
        kind.kind = entry.DamageKind;
        for (const CContainerSound_____& name : entry.Sounds) {
            // Without a sound manager each name resolves to -1. The kind then stays in the table
            // with an empty id list, and PlayHurtSound still counts it as listed.
            const int32_t id = sound != nullptr ? sound->GetSoundId(name.SoundName.c_str()) : -1;
            // An unknown name is skipped: a list of only unknown names plays nothing.
            if (id >= 0) {
                kind.ids.push_back(id);
            }
        }
    }
}

// The first entry with the kind decides, even when its list is empty. A result of -1 means there
// is nothing to play.
int32_t PlayerComponent::PickHurtSound(int32_t kind) const {
    for (const SHurtSounds& entry : m_hurtSounds) {
        if (entry.kind == kind) {
            // This test has to come before the draw, because the modulo below would otherwise
            // divide by zero. It also leaves the stream unstepped when there is nothing to choose
            // from.
            if (entry.ids.empty()) {
                return -1;
            }
            // The remainder maps the draw onto the list: with 3 ids, a draw of 7 gives 7 % 3 = 1,
            // the second id.
            return entry.ids[static_cast<size_t>(HurtSoundDraws().Next()) % entry.ids.size()];
        }
    }
    return -1;
}

// Sound and voice depend on different things. The sound needs a resolved id, while the voice only
// needs the kind to be in the table, so a kind whose names are all unknown is silent here but
// still makes the player cry out.
void PlayerComponent::PlayHurtSound(int32_t kind) {
    bool listed = false;
    for (const SHurtSounds& entry : m_hurtSounds) {
        listed = listed || entry.kind == kind;
    }
    const int32_t id = PickHurtSound(kind);
    if (CSoundManager* sound = CSoundManager::Get(); sound != nullptr && id >= 0) {
        sound->PlaySound(id, 0);
    }
    if (listed && m_base != nullptr) {
        m_base->PlayHurtVoice(true);
    }
}

// Death is read from the weapon in hand, whose state machine carries the player's death clip. With
// no weapon in hand the answer is false, so a caller must not take false to mean that a clip is
// still running.
bool PlayerComponent::IsDeathAnimationDone() const {
    const CWeaponComponent* weapon = m_weapons ? m_weapons->GetCurrentWeapon() : nullptr;
    return weapon != nullptr && weapon->GetCurrentStateName() == "DeathEnd";
}

// Plays one of the player's own clips through the weapon in hand and does nothing when there is
// none. With disable set, the weapon is switched off after the clip has been started, and it stays
// off until FinishRise or Respawn enables it again.
void PlayerComponent::PlayWeaponState(const char* state, bool disable) {
    CWeaponComponent* weapon = m_weapons ? m_weapons->GetCurrentWeapon() : nullptr;
    if (weapon == nullptr) {
        return;
    }
    weapon->PlayAnimation(state);
    if (disable) {
        weapon->SetEnabled(false);
    }
}

// Plays the reaction to damage that the health component has reported; the amount itself is not
// applied here. The order of the exits matters: death is handled before the invulnerability timer
// and the cinematic state, so neither of them can swallow the death clip.
void PlayerComponent::OnHurt(const TDamageInfo& damage) {
    if (!DebugInvulnerable()) {
        if (m_owner->IsDead()) {
            PlayHurtSound(damage.kind);
            SetJetpackSound(false);
            ReleaseInteractObject();
            if (m_weapons) {
                m_weapons->StopFire(0);
            }
            PlayWeaponState("Death", true);
            return;
        }
        // While the timer runs the hit leaves no trace here: no reaction, sound, camera shake or
        // HUD change. The invulnerability switch skips this test along with the death branch, so
        // the reactions still show with the switch on.
        if (m_invulnerabilityTimer > 0) {
            return;
        }
    }
    if (m_movementState == kMovementCinematic) {
        return;
    }
    // The sprint's damage factor is taken by the health's filter, before the health changes.
    if (m_base != nullptr) {
        m_base->PlayHitReaction(damage);
    }
    SetBreathState("breath_battle");
    // A dead player normally left in the first branch. This one is for the invulnerability switch,
    // where that branch was skipped: the sound plays, but the HUD, the camera and the bark are
    // left out.
    if (m_owner->IsDead()) {
        PlayHurtSound(damage.kind);
        return;
    }
    CLevel* level = GetLevel();
    if (ILevelUi* ui = level != nullptr ? level->GetUi() : nullptr) {
        // The HUD takes the health as a fraction, so 30 of 120 is passed as 0.25. A maximum of
        // zero gives 0 instead of a division by zero.
        const float maximum = m_owner->GetMaxHealth();
        ui->ShowHudDamage(maximum > 0.0f ? m_owner->GetHealth() / maximum : 0.0f);
    }
    if (damage.kind == kExplosionKind) {
        if (CGameCamera* camera = level != nullptr ? level->GetCamera() : nullptr) {
            camera->ShakeFromExplosion(damage.hitPoint, kHurtShakeScale);
        }
    } else if (damage.kind == kBurnKind && level != nullptr) {
        level->StartPostEffect(kBurnPostEffect, -1.0f);
    }
    // The HUD's scratch states (kinds 11 and 12) come with the HUD's state set.
    PlayHurtSound(damage.kind);
    if (m_weapons) {
        m_weapons->PlaySpiderHurt(damage.kind);
    }
    // The bark names whoever dealt the damage, so damage without a source sends none.
    if (damage.source != nullptr) {
        if (GlobalEventManager* events = GlobalEventManager::Get()) {
            EvBark bark;
            bark.kind = kHurtBarkKind;
            bark.source = damage.source;
            events->SendEvent(bark);
        }
    }
}

// What parameter points to depends on the message: a TDamageInfo for the filter, hit and died
// messages, a bool for kMessageDead. A new case has to cast to the type its own message carries.
void PlayerComponent::OnMessage(int message, void* parameter) {
    switch (message) {
    case CHealthComponent::kMessageFilter: {
        const CComponentPlayerComponent* data = Data();
        // The amount is changed in place, so the sender goes on with the scaled value: 20 with a
        // factor of 0.5 becomes 10.
        if (parameter != nullptr && data != nullptr && flicked) {
            static_cast<TDamageInfo*>(parameter)->amount *= data->SprintDamageFactor;
        }
        break;
    }
    case CHealthComponent::kMessageHit:
    case CHealthComponent::kMessageHitInCooldown:
        if (parameter != nullptr) {
            OnHurt(*static_cast<const TDamageInfo*>(parameter));
        }
        // This voice call follows each hit message, even one without a record. It comes on top of
        // the call with true that PlayHurtSound makes for listed kinds.
        if (m_base != nullptr) {
            m_base->PlayHurtVoice(false);
        }
        break;
    case CHealthComponent::kMessageDied: {
        const auto* record = static_cast<const TDamageInfo*>(parameter);
        if (record != nullptr) {
            OnHurt(*record);
        }
        if (!DebugInvulnerable()) {
            if (IPlayerHost* host = GetPlayerHost()) {
                host->ShowControls(false);
            }
        }
        // The killer is kept as a handle because it is needed only later, when the death clip ends
        // and the kill camera starts. A death without a record or a source clears the killer of an
        // earlier one.
        m_killer = record != nullptr && record->source != nullptr ? record->source->GetHandle() : ObjectHandle();
        if (m_base != nullptr) {
            m_base->PlayDeathVoice();
        }
        GameMpManager* session = GameMpManager::GetMultiplayerGame();
        // On a client this flag is what UpdateMpDeath takes as the sign of death; the server asks
        // the object itself.
        if (MpPlayer* player = session != nullptr ? session->GetMpPlayerForObject(m_owner) : nullptr) {
            player->dead = true;
        }
        break;
    }
    case CHealthComponent::kMessageDead:
        // With the invulnerability switch the death is vetoed: the health does not complete it.
        if (parameter != nullptr && DebugInvulnerable()) {
            *static_cast<bool*>(parameter) = false;
        }
        break;
    case CAnimationComponent::kMessageClipEnded:
        // Rising is tested before death, and the end of a clip in other states of a living player
        // is ignored. Rise relies on this branch to be completed.
        if (m_movementState == kMovementRising) {
            FinishRise();
        } else if (m_owner->IsDead()) {
            if (GameMpManager::IsMultiplayerGame()) {
                CLevel* level = GetLevel();
                m_killCamera.Start(m_owner, m_killer.Get(), level != nullptr ? level->GetCamera() : nullptr,
                                   m_weapons.get());
            }
            FadeOutBreathing();
        }
        break;
    default:
        break;
    }
}

// Completes what Rise began and undoes Down: the session's downed mark, the input listeners, the
// stick-only mode and the disabled weapon all return to normal.
void PlayerComponent::FinishRise() {
    if (CHealthComponent* health = HealthOf(m_owner)) {
        health->UpdateMaxHealth();
    }
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (MpPlayer* player = session != nullptr ? session->GetMpPlayerForObject(m_owner) : nullptr) {
        player->downed = false;
    }
    Reset();
    ResetInput();
    if (IPlayerHost* host = GetPlayerHost()) {
        host->ShowControls(true);
    }
    SetStickOnly(false);
    // The flag pairs this with Down, which removes the listeners. Testing it keeps them from being
    // registered twice when they were never taken away.
    if (m_moverBound && !m_controlsRegistered) {
        RegisterInputEvents(true);
        m_controlsRegistered = true;
    }
    if (m_weapons) {
        m_weapons->SetWeaponsVisible(true);
        if (CWeaponComponent* weapon = m_weapons->GetCurrentWeapon()) {
            weapon->SetEnabled(true);
        }
    }
}

// Puts the player on the ground without killing him: he keeps a little health, loses his listeners
// and weapon, and waits for a revive or for the server to let him die in UpdateMpDeath.
void PlayerComponent::Down() {
    SetMovementState(kMovementDowned);
    ResetInput();
    if (m_controlsRegistered) {
        RegisterInputEvents(false);
        m_controlsRegistered = false;
    }
    SetStickOnly(true);
    ReleaseInteractObject();
    if (m_weapons) {
        m_weapons->StopFire(0);
    }
    // Health above zero is what separates a downed player from a dead one for the checks on
    // IsDead.
    m_owner->SetHealth(1.0f);
    GameMpManager* multiplayer = GameMpManager::Get();
    if (MpPlayer* player = multiplayer != nullptr ? multiplayer->GetMpPlayerForObject(m_owner) : nullptr) {
        // The time stored with the mark starts the revive period that UpdateMpDeath measures
        // against kDownedMs, so the two must be set together.
        player->downed = true;
        player->downTimeMs = GetTimeMs();
        // The server tells everybody.
        multiplayer->MP_SendPlayerDown(player->playerIndex);
    }
    PlayWeaponState("Hurt", true);
}

// Only starts the clip. The controls and the weapon come back in FinishRise, which the clip's end
// reaches only while the movement state is kMovementRising.
void PlayerComponent::Rise() {
    PlayWeaponState("HurtRise", false);
    SetMovementState(kMovementRising);
}

// Works on the candidate that UpdateReviveCandidate last chose and does nothing without one. On a
// client only the request is sent, yet the throw clip plays at once and does not wait for an
// answer.
void PlayerComponent::ThrowMedBox() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    CGameObject* candidate = m_reviveCandidate.Get();
    if (session == nullptr || candidate == nullptr) {
        return;
    }
    MpPlayer* other = session->GetMpPlayerForObject(candidate);
    if (other == nullptr) {
        return;
    }
    // The host revives and scores at once; a client asks the host.
    if (session->IsServer()) {
        session->ReviveByMedBox(other->playerIndex, session->GetMyPlayerId());
    } else {
        session->MP_SendMedBoxRevive(other->playerIndex);
    }
    if (m_weapons) {
        PlayWeaponState("ThrowMedBox", false);
    }
}

void PlayerComponent::UpdateReviveCandidate() {
    // Clearing first means that outside game mode 7, or with nobody in reach, no candidate from an
    // earlier update remains.
    m_reviveCandidate = ObjectHandle();
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr || !session->IsGameMode7()) {
        return;
    }
    const vantor::core::vector3df& here = m_owner->GetPosition();
    for (const MpPlayer& other : session->GetPlayers()) {
        if (!other.active || other.gameObject == nullptr || other.gameObject == m_owner) {
            continue;
        }
        // Both sides are squared, which spares the square root: a reach of 3 would be compared as
        // 9.
        if (other.gameObject->GetPosition().getDistanceFromSQ(here) < kReviveReachSq) {
            // The last player in reach decides.
            m_reviveCandidate = other.downed ? other.gameObject->GetHandle() : ObjectHandle();
        }
    }
    // Done after the search so that it overrides whatever was found: a player who is dead or down
    // can revive nobody.
    if (m_owner->IsDead() || m_movementState == kMovementDowned) {
        m_reviveCandidate = ObjectHandle();
    }
}

// Drives a session death from the first update that sees it to the respawn. The server judges
// death by the object and respawns the player itself, while a client goes by the session's flag
// and only asks for a respawn.
void PlayerComponent::UpdateMpDeath() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        return;
    }
    if (CLevel* level = GetLevel(); level != nullptr && m_killCamera.IsOn()) {
        m_killCamera.Update(level->GetCamera(), m_weapons.get());
    }
    MpPlayer* player = session->GetMpPlayerForObject(m_owner);
    const int32_t now = GetTimeMs();
    if (session->IsGameMode7()) {
        UpdateReviveCandidate();
        // The server lets a downed player die once the revive time has passed.
        if (session->IsServer() && player != nullptr && player->downed && !player->dead &&
            now - player->downTimeMs > kDownedMs) {
            // The mark is cleared before the death is dealt, so the next update does not enter
            // this block again.
            player->downed = false;
            if (CHealthComponent* health = HealthOf(m_owner)) {
                TDamageInfo death;
                death.amount = 100.0f;
                death.kind = 0;
                health->OnDeath(death);
            }
            session->AddDeadMessage(m_owner, nullptr, -1, 0);
            PlayWeaponState("HurtDeath", false);
        }
    }
    // The conditional covers the whole right side: a client without a record of its own counts as
    // alive.
    const bool dead = session->IsServer() ? m_owner->IsDead() : player != nullptr && player->dead;
    if (!dead) {
        return;
    }
    // The time of death is taken once. Without the flag each update would move it forward, and the
    // respawn delay would never run out.
    if (!m_deathSeen) {
        m_deathSeen = true;
        m_deathTime = now;
        m_respawnRequested = false;
        bkf::Printf("Player died!\n");
    }
    if (player != nullptr && !session->IsGameMode7()) {
        // Supposing a delay of 5000, a death at 12000 and a clock of 14000, this gives 12000 -
        // 14000 + 5000 = 3000. At 18000 the sum is -1000 and is held at 0.
        player->respawnCountdownMs = std::max(0, m_deathTime - now + kRespawnDelayMs);
    }
    const int32_t index = player != nullptr ? player->playerIndex : session->GetMyPlayerId();
    if (!session->IsServer()) {
        // A client asks ahead of time by the session's lead: with a delay of 5000, a lead of 500
        // and a death at 12000, it asks once the clock passes 16500. The flag limits this to one
        // request for each death.
        if (!m_respawnRequested && now > m_deathTime + kRespawnDelayMs - session->GetRespawnLeadTime()) {
            session->MP_ClientAddLoadoutMessage(index);
            session->MP_ClientAddRequestRespawnMessage(index);
            m_respawnRequested = true;
            bkf::Printf("Client request respawn!\n");
        }
    } else if (now > m_deathTime + kRespawnDelayMs) {
        session->MP_ClientAddLoadoutMessage(index);
        CLevel* level = GetLevel();
        // The point must be set before Respawn, whose placement step reads it back in a session.
        // If none is found the handle is emptied, and that step leaves the player where he is.
        SetMpSpawnPoint(level != nullptr ? level->FindSpawnPoint(level->ChooseSpawnPoint(index)) : nullptr);
        Respawn();
        session->MP_SendTeamAndClass(index, GetMpSpawnPoint());
    }
}

void PlayerComponent::SetMpSpawnPoint(CSpawnPointObject* spawnPoint) {
    m_mpSpawnPoint = spawnPoint != nullptr ? spawnPoint->GetHandle() : ObjectHandle();
}

CSpawnPointObject* PlayerComponent::GetMpSpawnPoint() const {
    return dynamic_cast<CSpawnPointObject*>(m_mpSpawnPoint.Get());
}

// Ends the old life first (fire, HUD damage, rides, the burn loop), then resets the component,
// updates the session's record, and hands out the loadout. Placement comes near the end because it
// also refreshes weapons, powers and camera, which by then must belong to the new life.
void PlayerComponent::Respawn() {
    if (m_weapons) {
        m_weapons->StopFire(0);
    }
    if (CLevel* level = GetLevel(); level != nullptr && level->GetUi() != nullptr) {
        level->GetUi()->ReleaseHudDamage();
    }
    TakeBackFromRides();
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->StopSoundAll(sound->GetSoundId(kSunBurnSound), 0);
    }
    CHealthComponent* health = HealthOf(m_owner);
    if (health != nullptr) {
        health->UpdateMaxHealth();
    }
    Reset();
    // Init runs again on a live player: its subscriptions and listeners stay single.
    Init();
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session != nullptr) {
        if (health != nullptr) {
            health->SetSessionDead(false);
        }
        m_owner->SetActive(true);
        if (MpPlayer* player = session->GetMpPlayerForObject(m_owner)) {
            // Only the server clears the dead mark here; a client leaves its copy as it is.
            if (session->IsServer()) {
                player->dead = false;
            }
            player->downed = false;
            player->respawnCountdownMs = 0;
            if (session->IsServer()) {
                // The spawn time counts from the start of the match: a clock of 95000 and a start
                // at 60000 give 35000.
                player->spawnTimeMs = GetTimeMs() - session->GetMatchStartTime();
            }
        }
    }
    // Every killchain is available again in the new life.
    if (auto* killchains =
            dynamic_cast<CMPKillchainsComponent*>(m_owner->GetComponent(CMPKillchainsComponent::kTypeId))) {
        killchains->ResetKillchains();
    }
    // The loadout: its weapons, the weapon it names first in hand, its powers.
    if (auto* loadout = dynamic_cast<CMPLoadoutComponent*>(m_owner->GetComponent(CMPLoadoutComponent::kTypeId))) {
        if (session != nullptr) {
            loadout->ApplyLoadout(session->GetLocalLoadout());
            loadout->ApplyLoadout(session->GetLoadoutFromPlayerDetails(session->GetMyPlayerId()));
        }
        loadout->ResetPerkTimer();
        // The index is negative without a weapon manager, so the test below also guards the use of
        // m_weapons.
        const int index = m_weapons ? m_weapons->FindWeapon(loadout->GetLoadoutWeapons()[0]) : -1;
        if (session != nullptr && index >= 0) {
            m_weapons->RequestSwitch(index, 0);
        }
    }
    ApplyMpLoadoutPowers();
    CLevel* level = GetLevel();
    if (level != nullptr && m_owner->GetZone() != nullptr) {
        // A provisional choice: PlaceAtSpawnPoint replaces it when the spawn point has a zone, and
        // it stands when there is no spawn point.
        level->GetZoneManager()->SetCurrentZone(m_owner->GetZone());
    }
    if (level != nullptr) {
        level->HideDamageDirection();
    }
    // Clearing these lets UpdateMpDeath record the next death afresh and, on the server, keeps it
    // from respawning the player again on the next update.
    m_deathTime = 0;
    m_deathSeen = false;
    m_respawnRequested = false;
    m_killer = ObjectHandle();
    if (IPlayerHost* host = GetPlayerHost()) {
        host->ShowControls(true);
    }
    if (level != nullptr) {
        level->GetWeaponHud().ShowCurrentWeapon(m_weapons ? m_weapons->GetCurrentIndex() : -1);
    }
    if (m_weapons) {
        m_weapons->SetWeaponsVisible(true);
        if (CWeaponComponent* weapon = m_weapons->GetCurrentWeapon()) {
            weapon->SetEnabled(true);
        }
    }
    // This has to follow the ShowControls(true) above, since for a spectator it hides the controls
    // again.
    if (session != nullptr && session->IsGameMode2()) {
        const MpPlayer* player = session->GetMpPlayerForObject(m_owner);
        SuspendControls(player != nullptr && player->spectator);
    }
    PlaceAtSpawnPoint();
    // The body stands again where it was placed, its hit bodies back there.
    if (health != nullptr) {
        health->RaiseForRespawn();
    }
}

// Motion stops even without a host, but the controls change only when there is a level interface.
// Rotation is enabled after the controls are hidden, so that a spectator can still look around.
// Resuming only shows the controls.
void PlayerComponent::SuspendControls(bool suspend) {
    IPlayerHost* host = GetPlayerHost();
    if (suspend) {
        StopMotion();
        if (host != nullptr && host->HasLevelInterface()) {
            if (m_weapons) {
                m_weapons->LeaveAim();
            }
            host->ShowControls(false);
            host->EnableRotateControl(true);
            SetJetpackSound(false);
        }
    } else if (host != nullptr) {
        host->ShowControls(true);
    }
}
