// The health component's life cycle, damage intake, hurt reaction and death.
#include "Player/CHealthComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Data/CDataStream.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Math/GameRandom.h"
#include "Multiplayer/CMPKillchainsComponent.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentDifficultyLevels.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentHealth_Config.h"
#include "Player/CProjectileComponent.h"
#include "Player/CTargetableComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/IPlayerHost.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/PlayerComponent.h"
#include "Player/TDamageInfo.h"
#include "Progress/CPlayerStats.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <algorithm>

namespace {

// The data of a component that has none: every list empty, every value 0.
const CComponentHealth& NoHealthData() {
    // Built on first use and shared by all components without data, so the returned reference
    // stays valid.
    static const CComponentHealth empty;
    return empty;
}

const CComponentHealth& HealthDataOrEmpty(const CComponentHealth* data) {
    return data != nullptr ? *data : NoHealthData();
}

// The factor of the difficulty in the list; 1.0 when the list has no entry for it.
template <class List> float HealthDifficultyFactor(const List& factors, int32_t difficulty) {
    // With three entries, difficulty 2 reads the last one, while -1 or 3 is out of range and
    // leaves the health unscaled.
    if (difficulty < 0 || static_cast<size_t>(difficulty) >= factors.size()) {
        return 1.0f;
    }
    return factors[static_cast<size_t>(difficulty)].factor;
}

} // namespace

CHealthComponent::CHealthComponent(CGameObject* owner)
    : IComponent(owner), m_hurtPointNode(new vantor::scene::CEmptySceneNode(-1)) {}

CHealthComponent::~CHealthComponent() = default;

const CComponentHealth* CHealthComponent::GetHealthData() const {
    return ComponentDataCast<CComponentHealth>(m_data);
}

CAnimationComponent* CHealthComponent::GetAnimation() const {
    // Looked up on every call and null for an object without animation, so callers have to test
    // the result.
    return dynamic_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
}

bool CHealthComponent::IsLocalPlayer() const {
    const CLevel* level = GetLevel();
    return level != nullptr && level->GetPlayer() == m_owner;
}

GameMpManager* CHealthComponent::Session() {
    return GameMpManager::GetMultiplayerGame();
}

GameMpManager* CHealthComponent::SessionServer() {
    // Null both outside a session and on a client, so a non-null result is all a caller needs
    // before doing the server's work.
    GameMpManager* session = Session();
    return session != nullptr && session->IsServer() ? session : nullptr;
}

void CHealthComponent::SendToListeners(const CListenerSet& listeners, int message, void* parameter) {
    for (int i = 0; i < listeners.GetCount(); ++i) {
        IComponent* listener = listeners.Get(i);
        if (listener->IsEnabled()) {
            listener->OnMessage(message, parameter);
        }
        // A listener that removed itself has the last one in its place, which is heard next.
        if (i < listeners.GetCount() && listeners.Get(i) != listener) {
            --i;
        }
    }
}

// --- Life cycle ----------------------------------------------------------------------------------------

void CHealthComponent::CreateData(CDataStream* stream) {
    // The lists below are read from the data, which the base call may load from the stream, so it
    // goes first.
    IComponent::CreateData(stream);
    const CComponentHealth& data = HealthDataOrEmpty(GetHealthData());
    m_materialNodes.clear();
    for (const CContainerNodes& node : data.materialNodes) {
        m_materialNodes.emplace_back(node.node.c_str());
    }
    if (CLevel* level = GetLevel()) {
        for (const CContainerBulletEffect& effect : data.hitEffects) {
            level->AddEffectPoolRef(effect.effect.c_str());
        }
    }
}

void CHealthComponent::SetConfiguration(IComponentData* config, bool owned, CZone* /*zone*/) {
    const auto* healthConfig = ComponentDataCast<CComponentHealth_Config>(config);
    // An owned record is deleted by this component. The reset also frees an earlier owned record,
    // so m_config has to be replaced right after it; a record that is not owned must outlive its
    // use here.
    if (owned) {
        m_ownedConfig.reset(config);
    }
    m_config = healthConfig;
}

void CHealthComponent::Init() {
    m_state = STATE_ALIVE;
    ResetDamageHistory();
    BuildEffectMaterials();
    if (CLevel* level = GetLevel()) {
        for (const SPowerUpCandidate& candidate : GetPowerUpCandidates()) {
            level->AddObjectPoolRef(candidate.templateId);
        }
    }
    OnNodesChanged();
}

void CHealthComponent::OnNodesChanged() {
    const CComponentHealth& data = HealthDataOrEmpty(GetHealthData());
    // Names are resolved once and keep their positions in the data, so one reaction index picks
    // both the clip and its speed. Negative results keep their place too, and the code that plays
    // a clip skips them.
    if (const CAnimationComponent* animation = GetAnimation()) {
        m_hurtClips.clear();
        for (const CContainerAnimation& clip : data.hurtAnimations) {
            m_hurtClips.push_back(animation->FindClip(clip.name.c_str()));
        }
        m_deathClips.clear();
        for (const CContainerAnimation__& clip : data.deathAnimations) {
            m_deathClips.push_back(animation->FindClip(clip.name.c_str()));
        }
        m_hurtCooldownMs = -1;
    }
    ResolveSounds();
    m_flashTimeMs = -1;
    m_hurtPointEnabled = true;
    // This also refills the health, so setting up the nodes again heals the object fully.
    ComputeMaxHealth();
    m_powerUpDropTimeMs = 0;
}

void CHealthComponent::Reset() {
    // Neither the state nor the health changes here, so Revive and RaiseForRespawn set the state
    // before this call and refill the health after it.
    m_invulnerable = false;
    m_owner->SelectMaterialPack(0, false);
    m_hurtPointTimeMs = -1;
    m_deathFadeTimeMs = -1;
    m_powerUpDropTimeMs = 0;
    m_dropFlag = true;
}

void CHealthComponent::SaveState(CDataStream& stream) {
    // A player object is saved as not dead whatever its health, so loading does not switch it off.
    stream.WriteBool(!m_owner->IsPlayer() && IsDead());
}

void CHealthComponent::LoadState(CDataStream& stream) {
    bool dead = false;
    stream.ReadBool(&dead);
    // The result is set directly instead of through Kill, so loading plays no sound, tells no
    // listener and drops nothing. A record that is not dead changes nothing, so it does not revive
    // an object either.
    if (dead) {
        m_health = 0.0f;
        m_state = STATE_DEAD;
        m_owner->SetActive(false);
    }
}

float CHealthComponent::GetBaseMaxHealth() const {
    if (m_config != nullptr && m_config->maxHealth > 0.0f) {
        return m_config->maxHealth;
    }
    return HealthDataOrEmpty(GetHealthData()).maxHealth;
}

void CHealthComponent::ComputeMaxHealth() {
    // The difficulty factors belong to single player; in a session the loadout and the data's
    // session value decide instead.
    if (Session() != nullptr) {
        UpdateMaxHealth();
        return;
    }
    float factor = 1.0f;
    const CLevel* level = GetLevel();
    if (const CComponentDifficultyLevels* difficulty = level != nullptr ? level->GetDifficultyLevels() : nullptr) {
        factor = IsLocalPlayer() ? HealthDifficultyFactor(difficulty->playerHealthFactors, PlayerDifficulty())
                                 : HealthDifficultyFactor(difficulty->healthFactors, PlayerDifficulty());
    }
    // A base of 100 with a factor of 1.5 gives 150 for both the maximum and the health. The refill
    // starts a new life, so the drops that happen once per life are allowed again.
    m_maxHealth = GetBaseMaxHealth() * factor;
    m_health = m_maxHealth;
    m_deathDropsDone = false;
}

void CHealthComponent::UpdateMaxHealth() {
    const float base = GetBaseMaxHealth();
    const auto* loadout = dynamic_cast<const CMPLoadoutComponent*>(m_owner->GetComponent(CMPLoadoutComponent::kTypeId));
    const float sessionHealth = HealthDataOrEmpty(GetHealthData()).multiplayerHealth;
    // The perk raises the base and ignores the session value. With base 100, session value 150 and
    // a perk of 20 percent the maximum is 120; without the perk it is 150.
    if (loadout != nullptr && loadout->HasPerk(CMPLoadoutComponent::kHealthPerk)) {
        m_maxHealth = base * (1.0f + loadout->GetHealthPerkPercent() / 100.0f);
    } else {
        m_maxHealth = sessionHealth > 0.0f ? sessionHealth : base;
    }
    // In game mode 2 IsDead reads this flag for a session player, so without clearing it the
    // player would stay dead at full health.
    m_sessionDead = false;
    m_health = m_maxHealth;
    m_deathDropsDone = false;
}

void CHealthComponent::Revive() {
    m_state = STATE_ALIVE;
    Reset();
    // ComputeMaxHealth and not UpdateMaxHealth, so that outside a session the difficulty factor is
    // applied again.
    ComputeMaxHealth();
    m_owner->SetActive(true);
    LoadCorpseNodes();
}

namespace {

// The behaviours a kept corpse unloads and a respawn loads again: all but base, mesh and collision, which keep
// their node.
bool UnloadsWithCorpse(const IComponent& component) {
    const int32_t type = component.GetTypeId();
    return type != COMPONENT_BASE && type != COMPONENT_MESH && type != COMPONENT_COLLISION;
}

} // namespace

void CHealthComponent::RaiseForRespawn() {
    m_state = STATE_ALIVE;
    Reset();
    UpdateMaxHealth();
    LoadCorpseNodes();
    // The death switched the hit bodies off and took them out of the world.
    if (auto* targetable = dynamic_cast<CTargetableComponent*>(m_owner->GetComponent(COMPONENT_TARGETABLE))) {
        targetable->SetEnabled(true);
        targetable->SetBodiesInWorld(true);
    }
}

void CHealthComponent::LoadCorpseNodes() {
    if (!m_corpseUnloaded) {
        return;
    }
    // Cleared before the calls, so a behaviour that leads back here finds nothing left to load.
    m_corpseUnloaded = false;
    for (IComponent* component : m_owner->GetComponents()) {
        // This must stay the same test as in FinishDeath, or some behaviours would stay unloaded
        // and others would load without having been unloaded.
        if (UnloadsWithCorpse(*component)) {
            component->OnSceneNodeLoaded();
        }
    }
}

// --- Damage intake ---------------------------------------------------------------------------------------

bool CHealthComponent::IsDead() const {
    // For a session player in game mode 2 the health does not decide: it can be at 0 or below
    // while the player still counts as alive, until m_sessionDead is set.
    if (GameMpManager* session = Session();
        session != nullptr && session->IsGameMode2() && session->GetMpPlayerForObject(m_owner) != nullptr) {
        return m_sessionDead;
    }
    return m_health <= 0.0f;
}

void CHealthComponent::SetHealth(float health) {
    // A positive value is stored as it is, without a cap at m_maxHealth. For a living object at
    // 30, a value of -5 becomes a hit of 35, which listeners, armour or invulnerability can still
    // reduce or stop.
    if (health > 0.0f || IsDead()) {
        m_health = health;
        return;
    }
    TDamageInfo fall;
    fall.amount = m_health - health;
    TakeDamage(&fall, false, false);
}

void CHealthComponent::TakeDamage(const TDamageInfo* damage, bool kill, bool skipDown) {
    const TDamageInfo none;
    const TDamageInfo& record = damage != nullptr ? *damage : none;
    // Hits on an object that already counts as dead end here, before they reach the statistics,
    // the listeners or a second death.
    if (IsDead()) {
        return;
    }
    if (record.source != nullptr) {
        if (CPlayerStats* stats = CPlayerStats::Get()) {
            stats->RecordHit(record);
        }
    }
    // The object still reacts and its listeners hear of the hit, but the filter, the health, the
    // history and the session's reports are skipped. A forced kill has no effect here either.
    if (m_invulnerable) {
        OnHurt(record);
        return;
    }
    GameMpManager* session = Session();
    MpPlayer* sessionPlayer = session != nullptr ? session->GetMpPlayerForObject(m_owner) : nullptr;
    if (session != nullptr) {
        const auto* loadout =
            dynamic_cast<const CMPLoadoutComponent*>(m_owner->GetComponent(CMPLoadoutComponent::kTypeId));
        const auto* killchains =
            dynamic_cast<const CMPKillchainsComponent*>(m_owner->GetComponent(CMPKillchainsComponent::kTypeId));
        // Protection drops the hit completely, without even a hurt reaction, and also stops a
        // forced kill. Only the hit statistics above have been recorded by now.
        if ((loadout != nullptr && loadout->IsPerkTimerRunning()) ||
            (killchains != nullptr && killchains->IsKillchainActive(CMPKillchainsComponent::kProtection)) ||
            (sessionPlayer != nullptr && sessionPlayer->protectionTimeMs > 0)) {
            return;
        }
    }

    // The hit listeners filter a copy before the health changes (team hits zeroed, sprint factors, reactions
    // suppressed); everything below sees the result.
    TDamageInfo copy = record;
    SendToListeners(m_hitListeners, kMessageFilter, &copy);

    if (session != nullptr) {
        // Only the server scales projectile hits on cars and remote mechs: 40 damage at 150
        // percent becomes 60. This comes after the filter and before the armour, so it works on
        // what the listeners left.
        if (session->IsServer() && copy.projectileObject != nullptr &&
            (m_owner->GetComponent(COMPONENT_VEHICLE_CAR) != nullptr || session->IsRemoteMech(m_owner))) {
            if (const auto* projectile = dynamic_cast<const CProjectileComponent*>(
                    copy.projectileObject->GetComponent(COMPONENT_PROJECTILE))) {
                copy.amount *= projectile->GetVehicleDamagePercent() / 100.0f;
            }
        }
        if (sessionPlayer != nullptr && sessionPlayer->armour > 0.0f) {
            // Armour takes the hit first and only the excess reaches the health. Armour 50 against
            // 30 damage leaves 20 and no damage; armour 20 against 30 gives a rest of -10, so the
            // armour is gone and 10 goes through.
            const float rest = sessionPlayer->armour - copy.amount;
            if (rest > 0.0f) {
                sessionPlayer->armour = rest;
                copy.amount = 0.0f;
            } else {
                sessionPlayer->armour = 0.0f;
                copy.amount = -rest;
            }
        }
    }

    m_health -= copy.amount;
    // The index starts at -1, so the first hit lands in slot 0; after slot 31 it returns to 0 and
    // overwrites the oldest entry. The stored amount is the one left after filter and armour,
    // which may be 0.
    m_historyIndex = (m_historyIndex + 1) % kHistorySize;
    m_damageHistory[static_cast<size_t>(m_historyIndex)] = {copy.amount, PlayerGameTime()};
    m_historyCount = std::min(m_historyCount + 1, kHistorySize);
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        global->SendEvent(EvTargetHit(m_owner->GetId()));
    }
    // The history and the total keep the hit's own amount, not the health a forced kill takes
    // away.
    if (kill) {
        m_health = -1.0f;
    }
    m_totalDamage += copy.amount;

    // The revive mode (7): a fatal hit knocks a player down while another player still stands; the fall of
    // the last one ends them all. No other mode downs anybody.
    if (session != nullptr && session->IsServer() && session->IsGameMode7() && sessionPlayer != nullptr) {
        // The amount taken above is given back, so ordinary hits do not wear down a player who is
        // already down.
        if (sessionPlayer->downed) {
            m_health += copy.amount;
        } else if (m_health <= 0.0f && !skipDown) {
            bool anotherStands = false;
            for (const MpPlayer& other : session->GetPlayers()) {
                if (&other != sessionPlayer && session->IsPlayerActive(other.playerIndex) && !other.dead &&
                    !other.downed) {
                    anotherStands = true;
                    break;
                }
            }
            if (anotherStands) {
                if (auto* player = dynamic_cast<PlayerComponent*>(m_owner->GetComponent(COMPONENT_PLAYER))) {
                    player->Down();
                } else if (auto* remote =
                               dynamic_cast<RemotePlayerComponent*>(m_owner->GetComponent(COMPONENT_REMOTE_PLAYER))) {
                    remote->KnockDown();
                    session->MP_SendPlayerDown(sessionPlayer->playerIndex);
                }
                // A health of 1 keeps IsDead false below, so this hit ends in a hurt reaction and
                // not in a death.
                m_health = 1.0f;
            } else {
                session->KillAllStandingPlayers(1);
            }
        }
    }

    // This comes after the forced kill and before the reports and the death test, so the switch
    // wins over a kill and no death is announced for the object.
    if (m_cannotDie && m_health <= 0.0f) {
        m_health = 1.0f;
    }

    if (session != nullptr && session->IsServer() && !m_sessionDead) {
        if (copy.kind != TDamageInfo::kKindNotReported) {
            session->MP_SendDamageMessageFromAttacker(m_owner, copy);
        }
        // IsDead does not look at the health for this player, so the test below would miss the
        // fall to 0; it is reported from here. While the player is flashing, no kill is reported.
        if (session->IsGameMode2() && sessionPlayer != nullptr && m_health <= 0.0f && !sessionPlayer->flashing) {
            session->MP_ServerObjectKilled(m_owner, copy);
        }
    }

    if (IsDead()) {
        if (m_flashTimeMs >= 0) {
            m_flashTimeMs = -1;
            m_owner->SetParalyzed(true);
        }
        // A session player in game mode 2 counts as dead here only with m_sessionDead set, so its
        // kill is not reported a second time.
        if (session != nullptr && session->IsServer() && !m_sessionDead) {
            session->MP_ServerObjectKilled(m_owner, copy);
        }
        OnDeath(copy);
        return;
    }
    OnHurt(copy);
    // Reached only when the hit was survived. Damage without a source or from the player's own
    // object does not count, and the source has to be a remote player.
    if (session != nullptr && IsLocalPlayer() && copy.source != nullptr && copy.source != m_owner) {
        const auto* remote =
            dynamic_cast<const RemotePlayerComponent*>(copy.source->GetComponent(COMPONENT_REMOTE_PLAYER));
        if (CPlayerStats* stats = CPlayerStats::Get(); stats != nullptr && remote != nullptr) {
            stats->TriggerAchievement72(remote->GetCurrentWeaponId());
        }
    }
}

// --- Hurt reaction -----------------------------------------------------------------------------------------

int CHealthComponent::ChooseReaction(int32_t reactionIndex, size_t count) {
    // With three clips, index 2 is used as it is, while -1 or 3 gives a random one. Both callers
    // test for an empty list first, so the count is above 0.
    if (reactionIndex < 0 || static_cast<size_t>(reactionIndex) >= count) {
        return RandomInt(static_cast<int>(count));
    }
    return reactionIndex;
}

void CHealthComponent::OnHurt(const TDamageInfo& damage) {
    const CComponentHealth& data = HealthDataOrEmpty(GetHealthData());
    // Listeners get a pointer to this copy and may change it. The steps below follow their
    // changes, for example a reaction set to none, but the caller's record stays as it was.
    TDamageInfo record = damage;
    PlayHitEffect(record);
    // During the cooldown only the hit effect and the hurt point may show; no clip or sound
    // starts, and the cooldown is not restarted. Paralysing hits and records with useHurtCooldown
    // 0 pass as full hits.
    if (m_hurtCooldownMs > 0 && record.useHurtCooldown != 0 && record.kind != TDamageInfo::kKindParalysing) {
        if (MayStartHurtPoint()) {
            StartHurtPoint(record);
        }
        SendToListeners(m_hitListeners, kMessageHitInCooldown, &record);
        return;
    }
    SendToListeners(m_hitListeners, kMessageHit, &record);
    m_hurtCooldownMs = data.hurtCooldown;

    // A negative flashDuration switches paralysis off for this object, and the hit goes on as an
    // ordinary one. Otherwise the paralysis replaces the hurt point, the clip and the sound.
    if (record.kind == TDamageInfo::kKindParalysing && data.flashDuration >= 0 && !m_invulnerable) {
        ToggleParalysis();
        return;
    }
    if (MayStartHurtPoint()) {
        StartHurtPoint(record);
    }
    if (record.reactionIndex == TDamageInfo::kNoReaction) {
        return;
    }
    CAnimationComponent* animation = GetAnimation();
    // No clip will end later, so the end of the reaction is told at once; a listener waiting for
    // it would otherwise wait for good.
    if (animation == nullptr) {
        m_state = STATE_ALIVE;
        SendToListeners(m_hitListeners, kMessageHurtEnded, nullptr);
        return;
    }

    bool started = false;
    if (!m_hurtClips.empty()) {
        const int index = ChooseReaction(record.reactionIndex, m_hurtClips.size());
        const int32_t clip = m_hurtClips[static_cast<size_t>(index)];
        if (clip >= 0) {
            const float speed = static_cast<size_t>(index) < data.hurtAnimations.size()
                                    ? data.hurtAnimations[static_cast<size_t>(index)].speed
                                    : 1.0f;
            animation->Play(clip, 0);
            animation->SetSpeed(speed);
            animation->SetLoop(false);
            // The clip's end comes back through OnMessage, which tells the listeners and sets the
            // state to alive again.
            animation->AddEndListener(this);
            m_hurtCooldownMs =
                std::max(data.hurtCooldown, static_cast<int32_t>(static_cast<float>(animation->GetLength(0)) * speed));
            started = true;
        }
    }
    PlayRandomSound(m_hurtSounds);
    if (!started) {
        m_state = STATE_ALIVE;
        SendToListeners(m_hitListeners, kMessageHurtEnded, nullptr);
    } else {
        m_state = STATE_HURT;
    }
}

// --- Death ---------------------------------------------------------------------------------------------------

void CHealthComponent::CountKill(const TDamageInfo& damage) const {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return;
    }
    CMissionStatistics& statistics = level->GetMissionStatistics();
    ++statistics.kills;
    const CWeaponManager* weapons = CWeaponManager::Get();
    // A kill with id -1 or with a weapon the manager does not know still counts in the total, but
    // not for a weapon.
    if (damage.weaponId != -1 && weapons != nullptr && weapons->FindWeapon(damage.weaponId) >= 0) {
        ++statistics.weaponKills[damage.weaponId];
    }
    // A zone factor above 1 marks a head shot; OnDeath uses the same test to choose the sound, so
    // the two should change together.
    if (damage.hit.zoneFactor > 1.0f) {
        ++statistics.headShotKills;
    }
    if (damage.kind == TDamageInfo::kKindParalysing) {
        ++statistics.specialKills;
        if (m_flashTimeMs > 0) {
            ++statistics.specialKills;
        }
    }
    if (damage.kind == TDamageInfo::kKindCounted) {
        ++statistics.kind10Kills;
    }
    if (PlayerBulletTimeScale() != 1.0f) {
        ++statistics.bulletTimeKills;
    }
}

bool CHealthComponent::SendDeathWithVeto() {
    // All listeners share this flag, so one that clears it stops the death here unless a later one
    // sets it again. The state is then left alone, and the death has to be ended later, for
    // example with Kill.
    bool proceed = true;
    const bool heard = m_deathListeners.GetCount() > 0;
    SendToListeners(m_deathListeners, kMessageDead, &proceed);
    return !heard || proceed;
}

void CHealthComponent::EnterDeadState(CGameObject* killer) {
    // Set before the drops and the fade, so a Kill called from within them returns at once.
    m_state = STATE_DEAD;
    DropOnServer(killer);
    StartDeathFade();
}

void CHealthComponent::DropOnServer(CGameObject* killer) {
    if (m_deathDropsDone || SessionServer() == nullptr) {
        return;
    }
    // Marked before dropping, so a nested call cannot drop twice. A death with a clip drops when
    // the clip starts and passes here again at its end, where this flag stops it.
    m_deathDropsDone = true;
    DropWeaponOnDeath();
    DropCarriedFlag(killer);
}

void CHealthComponent::OnDeath(const TDamageInfo& damage) {
    const CComponentHealth& data = HealthDataOrEmpty(GetHealthData());
    TDamageInfo record = damage;
    m_powerUpDropTimeMs = kPowerUpDropDelayMs;
    // An overkill such as -35 becomes 0. This has to happen before the listeners are told, because
    // Kill announces a death whenever the health is above 0.
    m_health = 0.0f;
    CountKill(record);
    PlayHitEffect(record);
    // Listeners may change the copy, so the zone factor, the reaction and the source used below
    // are the ones they left.
    SendToListeners(m_deathListeners, kMessageDied, &record);
    if (record.hit.zoneFactor > 1.0f && !m_headShotDeathSounds.empty()) {
        PlayRandomSound(m_headShotDeathSounds);
    } else {
        PlayRandomSound(m_deathSounds);
    }

    CAnimationComponent* animation = GetAnimation();
    if (animation == nullptr) {
        // There is no clip to wait for, so "died" and "dead" follow each other within this call,
        // unless a listener takes the death over.
        if (SendDeathWithVeto()) {
            EnterDeadState(record.source);
        }
        return;
    }

    // With a clip or a ragdoll the dead state comes later, so the server drops the weapon and the
    // flag now, while the killer is still known.
    if (SessionServer() != nullptr) {
        DropOnServer(record.source);
        if (IsLocalPlayer()) {
            if (CWeaponManager* weapons = CWeaponManager::Get()) {
                weapons->StopFire(0);
            }
            if (auto* base = dynamic_cast<PlayerBaseComponent*>(m_owner->GetComponent(PlayerBaseComponent::kTypeId))) {
                base->StopLowHealthSound();
            }
        }
    }

    if (!m_deathClips.empty() && record.reactionIndex != TDamageInfo::kNoReaction) {
        const int index = ChooseReaction(record.reactionIndex, m_deathClips.size());
        const int32_t clip = m_deathClips[static_cast<size_t>(index)];
        if (clip >= 0) {
            const float speed = static_cast<size_t>(index) < data.deathAnimations.size()
                                    ? data.deathAnimations[static_cast<size_t>(index)].speed
                                    : 1.0f;
            animation->Play(clip, 0);
            animation->SetSpeed(speed);
            animation->SetLoop(false);
            animation->AddEndListener(this);
            // This state tells OnMessage that the next clip end finishes a death and not a hurt
            // reaction; the dead state is entered from there.
            m_state = STATE_DYING;
            return;
        }
    }

    // No death clip. A ragdoll's owner ends the death later (SendDeathEnded or Kill); without one the
    // death ends here as for an object without animation, so that the body goes back to its pool.
    const auto* targetable = dynamic_cast<const CTargetableComponent*>(m_owner->GetComponent(COMPONENT_TARGETABLE));
    if (targetable != nullptr && targetable->HasRagdoll()) {
        return;
    }
    if (SendDeathWithVeto()) {
        EnterDeadState(record.source);
    }
}

void CHealthComponent::Kill() {
    if (m_state == STATE_DEAD) {
        return;
    }
    // A death no hit has announced (the health is still above 0) is told as a lethal hit tells it, so that
    // scripts waiting for it, the NPC's behaviour and the player's death screen hear of it: "died" with a
    // record of the health taken, then "dead". A listener may end the death itself meanwhile.
    if (m_health > 0.0f) {
        TDamageInfo record;
        record.amount = m_health;
        record.reactionIndex = TDamageInfo::kNoReaction;
        record.hitPoint = m_owner->GetPosition();
        // Set before the messages, so a listener that calls Kill again skips the announcement and
        // ends the death itself. The state tests after each message notice this and stop.
        m_health = 0.0f;
        SendToListeners(m_deathListeners, kMessageDied, &record);
        if (m_state == STATE_DEAD) {
            return;
        }
        // Sent without the flag, so unlike in SendDeathWithVeto a listener cannot hold this death
        // back.
        SendToListeners(m_deathListeners, kMessageDead, nullptr);
        if (m_state == STATE_DEAD) {
            return;
        }
    }
    m_state = STATE_DEAD;
    // A listener may have changed the health during the messages; a dead object must not keep a
    // value above 0.
    m_health = std::min(m_health, 0.0f);
    DropOnServer(nullptr);
    StartDeathFade();
}

void CHealthComponent::SendDeathEnded() {
    // This only tells the listeners. The state does not change here, so the death ends when one of
    // them, or the caller, calls Kill.
    SendToListeners(m_deathListeners, kMessageDead, nullptr);
}

void CHealthComponent::OnMessage(int message, void* /*parameter*/) {
    if (message != CAnimationComponent::kMessageClipEnded) {
        return;
    }
    CAnimationComponent* animation = GetAnimation();
    if (animation != nullptr) {
        animation->RemoveEndListener(this);
    }
    if (m_state == STATE_DYING) {
        SendToListeners(m_deathListeners, kMessageDead, nullptr);
        // A listener may have ended the death meanwhile (Kill).
        if (m_state != STATE_DEAD) {
            EnterDeadState(nullptr);
        }
    } else if (m_state == STATE_HURT) {
        SendToListeners(m_hitListeners, kMessageHurtEnded, nullptr);
        m_state = STATE_ALIVE;
        if (animation != nullptr) {
            // Only the hurt reaction returns to the default clip; after a death clip nothing new
            // is started here.
            animation->PlayDefaultClip();
        }
    }
}

void CHealthComponent::FinishDeath() {
    if (HealthDataOrEmpty(GetHealthData()).keepCorpse) {
        for (IComponent* component : m_owner->GetComponents()) {
            if (UnloadsWithCorpse(*component)) {
                component->OnSceneNodeUnloaded();
            }
        }
        // The corpse stays active and out of its pool. The flag tells LoadCorpseNodes that there
        // are nodes to load again when the object is revived.
        m_corpseUnloaded = true;
        return;
    }
    m_owner->SetActive(false);
    m_owner->ReturnToPool();
}

// --- History --------------------------------------------------------------------------------------------------

float CHealthComponent::GetRecentDamage(int32_t windowMs) const {
    const int32_t now = PlayerGameTime();
    float sum = 0.0f;
    // The filled slots are the first m_historyCount ones, also after the ring has wrapped, and
    // their order does not matter for a sum. At most the last 32 hits can count, however long the
    // window is.
    for (int i = 0; i < m_historyCount; ++i) {
        const SHistoryEntry& entry = m_damageHistory[static_cast<size_t>(i)];
        // Unsigned, so the age stays right when the clock wraps. An entry from 5000 read at 7000
        // is 2000 old and counts for a window of 2000, but not for 1999.
        const auto age = static_cast<uint32_t>(now) - static_cast<uint32_t>(entry.time);
        if (age <= static_cast<uint32_t>(windowMs)) {
            sum += entry.amount;
        }
    }
    return sum;
}

void CHealthComponent::ResetDamageHistory() {
    m_damageHistory.fill({});
    // Index and count go together: -1 sends the next hit to slot 0, and a count of 0 keeps the
    // cleared slots out of the sum.
    m_historyIndex = -1;
    m_historyCount = 0;
    m_totalDamage = 0.0f;
}
