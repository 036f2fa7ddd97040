#pragma once

#include "Objects/CListenerSet.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CMaterial.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAnimationComponent;
class CComponentHealth;
class CComponentHealth_Config;
class CZone;
class GameMpManager;
struct TDamageInfo;

// The behaviour of component type id 17: every hit of the game ends here. Damage arrives as a TDamageInfo
// (CGameObject::ApplyDamage), passes the hit listeners' filter, is taken from the health and kept in a
// short history, is announced with EvTargetHit, and then plays a hurt reaction or runs the death: the
// listeners' messages, the death clip and sounds, the fading death material and the object's return to its
// pool (or its corpse kept). The component also owns the hurt-point, hurt-flash and death-fade materials of
// the object, its invulnerable and cannot-die switches, the power-up drop of a killed object in single
// player, and in a session the armour, protection, weapon and carried-flag drops and the reports to the
// session. Every fall of health to 0 or below goes through TakeDamage, so every death runs its course once.
// It keeps running while its object is paralysed. Game thread only.
class CHealthComponent : public IComponent {
public:
    // Messages to the listeners. Filter (to the hit listeners, with the record's copy, before the health
    // changes: a listener may change the amount and the reaction); hit (a hit that gets a reaction, with
    // the record); hurt ended; hit during the cooldown (with the record); died (with the record); dead
    // (without a parameter, or with a pointer to a bool that starts true: a listener that clears it takes
    // the death over, and the object stays as it is).
    static constexpr int kMessageFilter = 10;
    static constexpr int kMessageHit = 11;
    static constexpr int kMessageHurtEnded = 12;
    static constexpr int kMessageHitInCooldown = 13;
    static constexpr int kMessageDied = 14;
    static constexpr int kMessageDead = 15;

    enum EState : int32_t { STATE_ALIVE = 0, STATE_HURT = 1, STATE_DYING = 2, STATE_DEAD = 3 };

    static constexpr int kHistorySize = 32;
    static constexpr int32_t kHurtPointMs = 1500;
    static constexpr int32_t kDeathFadeMs = 1500;
    static constexpr int32_t kPowerUpDropDelayMs = 1000;
    // A zone that holds this many dropped power-ups gets no more.
    static constexpr int32_t kMaxDroppedPowerUps = 6;
    // The hit effect type that never plays an effect.
    static constexpr int32_t kNoHitEffectType = 4;
    // Drops fall to the ground along this ray (collision group 1, every mask bit but 3, 8 and 15).
    static constexpr float kDropRayLength = 10000.0f;
    static constexpr float kFlagRayLength = 100.0f;
    static constexpr uint16_t kDropRayGroup = 1;
    static constexpr uint16_t kDropRayMask = 0x7EF7;

    explicit CHealthComponent(CGameObject* owner);
    ~CHealthComponent() override;

    // --- IComponent --------------------------------------------------------------------------------------

    // With a stream, reads an own record; then takes the effect packs' node list and counts one user on the
    // effect pool of every hit effect.
    void CreateData(CDataStream* stream) override;
    // Alive, history cleared, effect materials built, the drop list's pools counted; then OnNodesChanged.
    void Init() override;
    // Clips and sounds resolved by name, timers idle, maximum health and health set.
    void OnNodesChanged() override;
    // A pooled object is reused: not invulnerable, pack 0, effect timers idle, drops allowed. Health stays.
    void Reset() override;
    void Update(int elapsedMs) override;
    // Message 0 (the animation component's clip end) ends the hurt reaction or the death clip.
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return COMPONENT_HEALTH; }
    // Adds the missing effect material packs over the object's node.
    void OnSceneNodeLoaded() override;
    void OnSceneNodeUnloaded() override;
    bool HasNoSaveState() const override { return false; }
    // One byte: 0 for a player object, else whether it is dead.
    void SaveState(CDataStream& stream) override;
    // A dead record leaves the object dead and inactive.
    void LoadState(CDataStream& stream) override;
    // The object's CComponentHealth_Config (type 18).
    void SetConfiguration(IComponentData* config, bool owned, CZone* zone) override;

    // --- Damage ------------------------------------------------------------------------------------------

    // Applies one damage record (never changed); kill forces death; skipDown keeps a fatal hit in the
    // last-standing mode from putting a player down.
    void TakeDamage(const TDamageInfo* damage, bool kill, bool skipDown);
    // The hurt reaction and the death of a record (the session replays deaths its server decided).
    void OnHurt(const TDamageInfo& damage);
    void OnDeath(const TDamageInfo& damage);
    // Dead at once, without a clip: health at most 0, state 3, the session server's drops, the death fade.
    // A death not announced yet (health above 0) is first told to the death listeners as a lethal hit tells
    // it (died with a record, then dead); one announced already (a death clip or ragdoll running) is not told
    // again. Nothing when already dead (state 3).
    void Kill();
    // Health 0 or below; in the last-standing mode, for a session player, whether its death was announced.
    bool IsDead() const;

    float GetHealth() const { return m_health; }
    // A value of 0 or below for a living object is a hit of the difference without a hit test, so that
    // the death runs.
    void SetHealth(float health);
    float GetMaxHealth() const { return m_maxHealth; }
    void SetMaxHealth(float health) { m_maxHealth = health; }
    // A session player's maximum health again (loadout perk, the data's session value) and full health.
    void UpdateMaxHealth();
    // Alive again at full health (a single-player restart at the checkpoint): the death and its fade end, and a
    // kept corpse's behaviours load their nodes again.
    void Revive();
    // A match's respawn of a dead player's body: alive at full health, its death fade ended, and the behaviours
    // its kept corpse unloaded load their nodes again; its hit bodies are switched on and back in the world.
    void RaiseForRespawn();
    int32_t GetState() const { return m_state; }

    void SetInvulnerable(bool invulnerable);
    bool IsInvulnerable() const { return m_invulnerable; }
    void SetCannotDie(bool cannotDie) { m_cannotDie = cannotDie; }
    bool CannotDie() const { return m_cannotDie; }
    // Set by the session and script code once a player's death was announced; hits on it are not reported.
    void SetSessionDead(bool dead) { m_sessionDead = dead; }
    bool IsSessionDead() const { return m_sessionDead; }

    // The hurt flash without paralysis (the session makes players flash; it repeats until switched off).
    void SetHurtFlash(bool on);
    bool IsHurtEffectActive() const { return m_flashTimeMs >= 0; }
    void SetHurtPointEnabled(bool enabled);
    bool IsDeathFadeDone() const { return m_deathFadePack < 0 || m_deathFadeTimeMs < 0; }

    // The amounts of the history whose age on the game clock is at most the window.
    float GetRecentDamage(int32_t windowMs) const;
    void ResetDamageHistory();
    float GetTotalDamage() const { return m_totalDamage; }
    // The damage count starts again from 0 (the history stays).
    void ClearTotalDamage() { m_totalDamage = 0.0f; }
    int32_t GetHurtCooldown() const { return m_hurtCooldownMs; }
    int32_t GetPowerUpDropTime() const { return m_powerUpDropTimeMs; }
    int32_t GetFlashTime() const { return m_flashTimeMs; }
    int32_t GetHurtPointTime() const { return m_hurtPointTimeMs; }
    int32_t GetDeathFadeTime() const { return m_deathFadeTimeMs; }
    // The hurt point's strength at t milliseconds left: 0 at 1500, rising to 1 at 750, back to 0 at 0.
    static float HurtPointFactor(int32_t timeLeftMs);

    // --- Listeners (at most one per component type, ten per set) -----------------------------------------

    void AddHitListener(IComponent* component) { m_hitListeners.Add(component); }
    void RemoveHitListener(IComponent* component) { m_hitListeners.Remove(component); }
    void AddDeathListener(IComponent* component) { m_deathListeners.Add(component); }
    void RemoveDeathListener(IComponent* component) { m_deathListeners.Remove(component); }
    const CListenerSet& GetHitListeners() const { return m_hitListeners; }
    const CListenerSet& GetDeathListeners() const { return m_deathListeners; }

    // --- Death's end and drops ---------------------------------------------------------------------------

    // Message 15 to the death listeners (a ragdoll came to rest).
    void SendDeathEnded();
    // The fading death material, or the death's end at once without one.
    void StartDeathFade();
    // Keeps the corpse (the behaviours but base, mesh and collision unload their nodes), or deactivates the
    // object and hands it back to its pool.
    void FinishDeath();
    // The nodes of the behaviours a kept corpse unloaded, loaded again (nothing while none are unloaded).
    void LoadCorpseNodes();
    // Whether the object may drop a power-up when killed; Reset sets it, an enemy spawner overwrites it.
    bool GetDropFlag() const { return m_dropFlag; }
    void SetDropFlag(bool drop) { m_dropFlag = drop; }
    // On a session server (not in game mode 5): the pickup of the dead player's weapon.
    void DropWeaponOnDeath();
    // On a session server in game mode 3: the flag the dead player carried falls where it died, or goes
    // home; killer may be null.
    void DropCarriedFlag(CGameObject* killer);
    // The session's name for the carried-flag drop.
    void SpawnDeathObject(CGameObject* killer) { DropCarriedFlag(killer); }

    const CComponentHealth* GetHealthData() const;
    const CComponentHealth_Config* GetConfig() const { return m_config; }
    int GetHurtPointPack() const { return m_hurtPointPack; }
    int GetDeathFadePack() const { return m_deathFadePack; }
    int GetFlashPack() const { return m_flashPack; }

private:
    struct SHistoryEntry {
        float amount = 0.0f;
        int32_t time = 0;
    };
    // A power-up of the drop list in use.
    struct SPowerUpCandidate {
        int32_t templateId;
        int32_t weight;
    };

    CAnimationComponent* GetAnimation() const;
    bool IsLocalPlayer() const;
    // The session, or null outside one; the session when this device is its server, or null.
    static GameMpManager* Session();
    static GameMpManager* SessionServer();
    // Message and parameter to the enabled listeners of the set; the count is read again after each call.
    static void SendToListeners(const CListenerSet& listeners, int message, void* parameter);
    // Message 15 with the veto flag; false when a listener took the death over.
    bool SendDeathWithVeto();
    // State 3, the session server's drops (once per life), the death fade.
    void EnterDeadState(CGameObject* killer);
    // The weapon and the carried flag, once per life, on a session server.
    void DropOnServer(CGameObject* killer);
    // The drop list in use: the config's own list, else the data's.
    std::vector<SPowerUpCandidate> GetPowerUpCandidates() const;
    void DropPowerUp();
    // Puts a dropped object at the owner's position raised by lift, in the owner's zone, and down on the
    // ground along the drop ray when it hits.
    void PlaceDrop(CGameObject& drop, float lift) const;

    void PlayHitEffect(const TDamageInfo& damage) const;
    void StartHurtPoint(const TDamageInfo& damage);
    bool MayStartHurtPoint() const;
    void ToggleParalysis();
    // A random index of the record's reaction, or the record's own when within the list.
    static int ChooseReaction(int32_t reactionIndex, size_t count);
    void PlayRandomSound(const std::vector<int32_t>& sounds) const;
    void UpdateTimers(int elapsedMs);
    void CountKill(const TDamageInfo& damage) const;
    void ComputeMaxHealth();
    // The configuration's maximum health when above 0, else the data's.
    float GetBaseMaxHealth() const;
    void BuildEffectMaterials();
    void ResolveSounds();
    bool IsFixedFunctionVideo() const;

    const CComponentHealth_Config* m_config = nullptr;
    std::unique_ptr<IComponentData> m_ownedConfig;
    float m_health = 0.0f;
    float m_maxHealth = 0.0f;
    int32_t m_state = STATE_ALIVE;
    // FinishDeath kept the corpse and unloaded its behaviours' nodes; RaiseForRespawn loads them again.
    bool m_corpseUnloaded = false;
    int32_t m_hurtCooldownMs = -1;
    std::vector<int32_t> m_hurtClips;
    std::vector<int32_t> m_deathClips;
    std::vector<int32_t> m_hurtSounds;
    std::vector<int32_t> m_deathSounds;
    std::vector<int32_t> m_headShotDeathSounds;
    CListenerSet m_hitListeners;
    CListenerSet m_deathListeners;
    float m_totalDamage = 0.0f;
    std::array<SHistoryEntry, kHistorySize> m_damageHistory{};
    int m_historyIndex = -1;
    // Entries written since the history was cleared (at most kHistorySize).
    int m_historyCount = 0;
    vantor::Ptr<vantor::video::CMaterial> m_hurtPointMaterial;
    vantor::Ptr<vantor::video::CMaterial> m_deathFadeMaterial;
    vantor::Ptr<vantor::video::CMaterial> m_flashMaterial;
    int m_hurtPointPack = -1;
    int m_deathFadePack = -1;
    int m_flashPack = -1;
    vantor::Ptr<vantor::scene::ISceneNode> m_hurtPointNode;
    int32_t m_hurtPointTimeMs = -1;
    bool m_hurtPointEnabled = true;
    bool m_hurtPointAttached = false;
    int32_t m_deathFadeTimeMs = -1;
    int32_t m_flashTimeMs = -1;
    bool m_invulnerable = false;
    bool m_cannotDie = false;
    bool m_sessionDead = false;
    int32_t m_powerUpDropTimeMs = 0;
    bool m_dropFlag = true;
    // The session server's drops of this life's death were made (a death clip's end or a later Kill does
    // not drop again); a refill of the health clears it.
    bool m_deathDropsDone = false;
    // The data's material nodes, the node list of the effect packs (CGameObject::AddMaterialPack).
    std::vector<std::string> m_materialNodes;
};
