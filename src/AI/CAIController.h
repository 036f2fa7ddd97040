#pragma once

#include "AI/CAIGroup.h"
#include "AI/TObjectRegistry.h"
#include "Objects/CHandleTable.h"

#include "vantor/core/vector3d.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

class CBehaviourTemplateRegistry;
class CComponentAIController;
class CGameObject;
class CZone;

// The AI director of a running level, reached through GetAIController (null between levels). It keeps
// what single enemies cannot keep alone: the active enemies (and the all-enemies-dead event), attack
// slots on the player with a maximum and eviction of the farthest attacker, a minimum of enemies kept on
// the player, reserved positions and the free-position test, the level's AI groups, throwables, turrets,
// spawn managers, two ticket pools that rate-limit actions of all enemies together, and a few shared
// records. Objects are held as handles in registration order, so an object that went back to its pool or
// was destroyed is skipped; CGameObject's destructor also makes it leave every registry. Game thread only.
class CAIController {
public:
    // The attack-slot record of one attacker.
    struct TEmenyActiveInfo {
        static constexpr uint32_t kEngaged = 0x1;
        uint32_t flags = 0;
        ObjectHandle target;
    };
    // A candidate of the per-frame push onto the player.
    struct TPlayerEnemies {
        CGameObject* enemy = nullptr;
        float score = 0.0f;
    };
    struct TReservedPosition {
        vantor::core::vector3df point;
        ObjectHandle owner;
        float radius = 0.0f;
        int32_t id = 0;
    };
    struct TTicketPool {
        bool enabled = false;
        int32_t timer = 0;
        int32_t count = 0;
        int32_t initialTimer = 0;
        int32_t initialCount = 0;
        bool initialEnabled = true;
    };
    // Where a target was last seen and by whom.
    struct TLastSighting {
        vantor::core::vector3df position;
        CZone* zone = nullptr;
        ObjectHandle reporter;
    };

    CAIController();
    // The level's controller with its settings (template 63's record, may be null; not owned).
    explicit CAIController(const CComponentAIController* settings);
    CAIController(const CAIController&) = delete;
    CAIController& operator=(const CAIController&) = delete;
    virtual ~CAIController();

    // Empties the enemies, slots, turrets and spawn managers, deletes the groups and reservations.
    void Clear();
    // For a new level: empties the enemies, slots, turrets and spawn managers; clears the active grenade;
    // the player on foot, awareness factor 1, ticket pools reloaded, behaviour groups reset, minimum and
    // maximum from the settings (the maximum at least 1). Groups, reservations, throwables, the exclusive
    // attacker and the last sighting stay.
    void Reset();
    // Ticket countdowns, the groups, then (outside a session) the minimum of enemies on the player.
    void Update(int elapsedMs);
    // Drops the object from every registry and record: its destructor calls it.
    void ForgetObject(CGameObject* object);

    const CComponentAIController* GetData() const { return m_settings; }

    // --- Active enemies ------------------------------------------------------------------------------

    // Inserts the enemy once and activates it in its group.
    void AddActiveEnemy(CGameObject* enemy);
    // Clears the exclusive attacker when it is the enemy; erases it, posting EvGeneric 46 when the set runs
    // empty, and deactivates it in its group.
    void RemoveActiveEnemy(CGameObject* enemy);
    bool IsActiveEnemy(const CGameObject* enemy) const { return m_activeEnemies.Contains(enemy); }
    std::size_t GetActiveEnemyCount() const { return m_activeEnemies.Count(); }
    // The active enemies in registration order.
    TObjectRegistry<>::ObjectList GetActiveEnemies() const { return m_activeEnemies.Objects(); }
    // Calls visit with each live active enemy in registration order, without copying the list (the
    // walking agents' per-frame avoidance); visit must not change the set.
    template <class Visit> void ForEachActiveEnemy(Visit&& visit) const {
        for (const auto& entry : m_activeEnemies.Entries()) {
            if (CGameObject* enemy = entry.Get()) {
                visit(enemy);
            }
        }
    }
    // Active enemies whose kind k (the low 7 bits of the kind byte) has bit k set in the mask; kinds of 32
    // and above never count.
    int32_t CountActiveEnemies(uint32_t kindMask) const;
    // With the player as target posts EvGeneric 66; then alerts every other active enemy whose current
    // target is not visible (without propagation).
    void AlertAllies(CGameObject* source, CGameObject* target);

    // --- Attack slots --------------------------------------------------------------------------------

    // True and a slot on a player-kind target when it is not full or a farther engaged attacker can be
    // evicted (reported through evicted); true without a slot for a null target or another kind.
    bool RequestAttackSlot(CGameObject* attacker, CGameObject* target, CGameObject** evicted = nullptr);
    void TakeAttackSlot(CGameObject* attacker, CGameObject* target);
    bool IsTargetFull(const CGameObject* target) const;
    bool HasAttackSlot(const CGameObject* attacker) const { return m_attackSlots.Contains(attacker); }
    bool HasAttackSlotOn(const CGameObject* attacker, const CGameObject* target) const;
    void MarkAttackSlotEngaged(const CGameObject* attacker);
    void RemoveAttacker(const CGameObject* attacker) { m_attackSlots.Erase(attacker); }
    void ReleaseAttackSlot(const CGameObject* attacker) { m_attackSlots.Erase(attacker); }
    int32_t GetAttackSlotCount() const { return static_cast<int32_t>(m_attackSlots.Count()); }
    // Forced, the count stands as given (0 or less fills every player target); otherwise at least 1.
    void SetMaxActiveEnemies(int32_t count, bool force);
    int32_t GetMaxActiveEnemies() const { return m_maxAttackers; }

    // --- Minimum of enemies on the player ------------------------------------------------------------

    void SetMinEnemiesOnPlayer(int32_t count) { m_minEnemiesOnPlayer = count; }
    void RestoreMinEnemiesOnPlayer();
    int32_t GetMinEnemiesOnPlayer() const { return m_minEnemiesOnPlayer; }

    // --- Positions -----------------------------------------------------------------------------------

    // A new reservation; its id (never 0) releases it.
    int32_t ReservePosition(const vantor::core::vector3df& point, CGameObject* owner, float radius);
    void ReleaseReservedPosition(int32_t id);
    // No active enemy but self stands nearer than the two radii (reported through blocker), none's path
    // ends there and no reservation (self's too) covers it; touching circles are free.
    bool IsPositionFree(const CGameObject* self, const vantor::core::vector3df& position,
                        CGameObject** blocker = nullptr) const;
    const std::list<TReservedPosition>& GetReservedPositions() const { return m_reservedPositions; }
    // Starts the process-wide reservation ids at 1 again (tests).
    static void ResetReservationIds();

    // --- Groups --------------------------------------------------------------------------------------

    // A new group appended to the list (an existing id is not looked for).
    CAIGroup* CreateGroup(int32_t id, bool engagePlayer, bool secondFlag);
    // The first group of the id in creation order, or null.
    CAIGroup* FindGroup(int32_t id) const;
    const std::vector<std::unique_ptr<CAIGroup>>& GetGroups() const { return m_groups; }

    // --- Throwables, turrets, spawn managers ---------------------------------------------------------

    void RegisterObject(CGameObject* object) { m_throwables.Insert(object); }
    void UnregisterObject(const CGameObject* object) { m_throwables.Erase(object); }
    int32_t GetThrowableCount() const { return static_cast<int32_t>(m_throwables.Count()); }
    // One of the throwables the thrower could pick up, drawn at random: active, in its zone, with a throw
    // motion no one holds, within reach of the thrower, at least keepAway from the target and within the
    // thrower's front cone (the cosine); inSight, asked last, may refuse one. Null when none qualifies.
    CGameObject* FindThrowableObject(const CGameObject& thrower, const CGameObject& target, float reach,
                                     float keepAway, float coneCos,
                                     const std::function<bool(CGameObject&)>& inSight) const;
    TObjectRegistry<>::ObjectList GetThrowables() const { return m_throwables.Objects(); }
    void RegisterTurret(CGameObject* turret) { m_turrets.Insert(turret); }
    void UnregisterTurret(const CGameObject* turret) { m_turrets.Erase(turret); }
    int32_t GetTurretCount() const { return static_cast<int32_t>(m_turrets.Count()); }
    // Appends (duplicates possible); removal takes the first occurrence.
    void AddSpawnManager(CGameObject* spawner);
    void RemoveSpawnManager(const CGameObject* spawner);
    std::vector<CGameObject*> GetSpawnManagers() const;
    CBehaviourTemplateRegistry* GetBehaviourTemplates() const { return m_behaviourTemplates.get(); }

    // --- Shared records ------------------------------------------------------------------------------

    void SetExclusiveAttacker(CGameObject* attacker);
    void ClearExclusiveAttacker() { m_exclusiveAttacker.Reset(); }
    bool IsExclusiveAttacker(const CGameObject* attacker) const;
    bool HasExclusiveAttacker() const { return m_exclusiveAttacker.Get() != nullptr; }
    // The melee-attacker slot: one enemy at a time engages the player in melee; only its holder clears it.
    void SetMeleeAttacker(CGameObject* attacker);
    void ClearMeleeAttacker(const CGameObject* attacker);
    bool IsMeleeAttacker(const CGameObject* attacker) const;
    bool HasMeleeAttacker() const { return m_meleeAttacker.Get() != nullptr; }
    // Whether a close enemy waits while another holds the melee-attacker slot; on after Reset.
    bool IsMeleeExclusive() const { return m_meleeExclusive; }
    void SetActiveGrenade(CGameObject* grenade);
    void ClearActiveGrenade() { m_activeGrenade.Reset(); }
    bool IsActiveGrenade(const CGameObject* grenade) const;
    int32_t GetLastSpottedBark() const { return m_lastSpottedBark; }
    void SetLastSpottedBark(int32_t soundId) { m_lastSpottedBark = soundId; }
    // The first candidate of the next ChooseLineofFire search among n: a counter shared by every actor of
    // the level, one further each time, back to 0 when it reaches n. It starts at 0 with each level.
    int32_t NextLineOfFireStart(int32_t n) {
        m_lineOfFireCounter = n > 0 && m_lineOfFireCounter + 1 < n ? m_lineOfFireCounter + 1 : 0;
        return m_lineOfFireCounter;
    }
    void SetPlayerOnFoot(bool onFoot) { m_playerOnFoot = onFoot; }
    bool IsPlayerOnFoot() const { return m_playerOnFoot; }
    void SetGlobalAwarenessFactor(float factor) { m_awarenessFactor = factor; }
    float GetGlobalAwarenessFactor() const { return m_awarenessFactor; }
    void SetLastSighting(const vantor::core::vector3df& position, CGameObject* reporter, CZone* zone);
    const TLastSighting& GetLastSighting() const { return m_lastSighting; }

    // --- Ticket pools (0 and 1) ----------------------------------------------------------------------

    // Enabled, its countdown run out (0 or below) and tickets left.
    bool IsTicketAvailable(int pool) const;
    // Takes a ticket; the last one reloads the pool for the next interval.
    bool UseTicket(int pool);
    const TTicketPool& GetTicketPool(int pool) const { return m_ticketPools[pool & 1]; }

private:
    // Slots whose target is the object.
    int32_t CountSlotsOn(const CGameObject* target) const;
    void SetSlot(CGameObject* attacker, CGameObject* target);
    void KeepEnemiesOnPlayer();

    TObjectRegistry<> m_activeEnemies;
    TObjectRegistry<> m_throwables;
    TObjectRegistry<TEmenyActiveInfo> m_attackSlots;
    TObjectRegistry<> m_turrets;
    std::vector<ObjectHandle> m_spawnManagers;
    TLastSighting m_lastSighting;
    ObjectHandle m_exclusiveAttacker;
    ObjectHandle m_meleeAttacker;
    bool m_meleeExclusive = true;
    ObjectHandle m_activeGrenade;
    int32_t m_maxAttackers = 1;
    int32_t m_minEnemiesOnPlayer = 1;
    const CComponentAIController* m_settings = nullptr;
    bool m_playerOnFoot = false;
    std::vector<std::unique_ptr<CAIGroup>> m_groups;
    int32_t m_lastSpottedBark = 0;
    int32_t m_lineOfFireCounter = 0;
    std::list<TReservedPosition> m_reservedPositions;
    float m_awarenessFactor = 1.0f;
    TTicketPool m_ticketPools[2];
    std::unique_ptr<CBehaviourTemplateRegistry> m_behaviourTemplates;
};

CAIController* GetAIController();

// Plays one of an actor's spotted barks at the position, unless one of them is still playing. draw picks it
// (called only when a bark is played); the bark the last actor played gives way to the next of the list, and
// the one played becomes the AI director's last.
void PlaySpottedBark(const std::vector<int32_t>& sounds, const vantor::core::vector3df& position, int (*draw)());
