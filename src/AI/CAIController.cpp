/*
 * Keeps the records that the level's soldiers share: who is active, who may attack the player,
 * which spots are taken, and the groups, spawners and tickets. Soldiers enter through
 * AddActiveEnemy and leave through RemoveActiveEnemy, or through ForgetObject when the object
 * itself goes. In between they ask here for attack slots and free positions. Update counts down
 * the ticket pools, runs the groups and, outside multiplayer, steers enemies towards the player.
 * Reset puts the starting limits and tickets in force, and the controller constructed last is the
 * one GetAIController returns.
 */
#include "AI/CAIController.h"

#include "AI/CAwarenessComponent.h"
#include "AI/CBehaviourTemplateRegistry.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CMotionComponent.h"
#include "Math/GameRandom.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CThrowMotionComponent.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentAIController.h"
#include "Sound/CSoundManager.h"

#include <algorithm>

namespace {

CAIController* s_controller = nullptr;
// Reservation ids: one process-wide counter, 0 skipped when it wraps.
int32_t s_nextReservationId = 1;

// Used both as a kind number and as a bit position: in a kind mask the player is 1 << 1, which is
// 2.
constexpr uint8_t kPlayerKind = 1;
constexpr int32_t kEventAllEnemiesDead = 46;
constexpr int32_t kEventEnemyAware = 66;

// Settings fields: maximum of attackers, minimum on the player, then interval and count of each pool.
enum ESetting { SETTING_MAX_ATTACKERS, SETTING_MIN_ON_PLAYER, SETTING_POOL0_INTERVAL };

// The high bit is not part of the kind: 0x81 and 0x01 are both kind 1.
uint8_t KindOf(const CGameObject* object) {
    return static_cast<uint8_t>(object->GetTargetClass() & 0x7F);
}

bool IsPlayerKind(const CGameObject* object) {
    return object != nullptr && KindOf(object) == kPlayerKind;
}

// Gives null for a missing component as well as for one of another type, so one test covers both.
CAwarenessComponent* AwarenessOf(const CGameObject* object) {
    return dynamic_cast<CAwarenessComponent*>(object->GetComponent(COMPONENT_AWARENESS));
}

void PostGeneric(int32_t eventId) {
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        global->PostEvent(EvGeneric(eventId));
    }
}

CGameObject* LevelPlayer() {
    const CLevel* level = GetLevel();
    return level != nullptr ? level->GetPlayer() : nullptr;
}

} // namespace

CAIController* GetAIController() {
    return s_controller;
}

// Plays one sound of the list at the position, unless one of them is still playing. The last bark
// is remembered in the controller, so the next soldier to call does not repeat it either.
void PlaySpottedBark(const std::vector<int32_t>& sounds, const vantor::core::vector3df& position, int (*draw)()) {
    CSoundManager* sound = CSoundManager::Get();
    if (sounds.empty() || sound == nullptr) {
        return;
    }
    for (const int32_t id : sounds) {
        if (sound->IsSoundIdPlaying(id)) {
            return;
        }
    }
    const auto count = static_cast<int>(sounds.size());
    // The draw must not be negative, as the remainder is used as an index. With three sounds a
    // draw of 7 gives index 1, and if that was the last bark, index 2 is played. A list of one
    // wraps back to its only sound.
    int index = draw() % count;
    CAIController* ai = GetAIController();
    if (ai != nullptr && sounds[static_cast<size_t>(index)] == ai->GetLastSpottedBark()) {
        index = (index + 1) % count;
    }
    const int32_t id = sounds[static_cast<size_t>(index)];
    sound->PlaySound3D(id, position, -1, 0);
    if (ai != nullptr) {
        ai->SetLastSpottedBark(id);
    }
}

CAIController::CAIController() : CAIController(nullptr) {}

// The settings are not copied as a whole: Reset and RestoreMinEnemiesOnPlayer read them again, so
// the record must outlive the controller. Null is allowed and leads to built-in values.
CAIController::CAIController(const CComponentAIController* settings)
    : m_settings(settings), m_behaviourTemplates(std::make_unique<CBehaviourTemplateRegistry>()) {
    if (settings != nullptr) {
        for (int pool = 0; pool < 2; ++pool) {
            // Each pool has an interval followed by a count: pool 0 reads values 2 and 3, pool 1
            // reads values 4 and 5.
            m_ticketPools[pool].initialTimer = settings->values[SETTING_POOL0_INTERVAL + 2 * pool];
            m_ticketPools[pool].initialCount = settings->values[SETTING_POOL0_INTERVAL + 2 * pool + 1];
        }
    }
    s_controller = this;
}

CAIController::~CAIController() {
    m_behaviourTemplates.reset();
    Clear();
    // A newer controller may have registered itself by now, and its entry must survive the end of
    // this one.
    if (s_controller == this) {
        s_controller = nullptr;
    }
}

void CAIController::Clear() {
    m_activeEnemies.Clear();
    m_attackSlots.Clear();
    m_turrets.Clear();
    m_spawnManagers.clear();
    m_groups.clear();
    m_reservedPositions.clear();
}

// Returns to the state at the start of a level. Unlike Clear it keeps the groups and reserved
// positions, but it restores the tickets, the limits and the grenade record.
void CAIController::Reset() {
    m_activeEnemies.Clear();
    m_attackSlots.Clear();
    m_turrets.Clear();
    m_spawnManagers.clear();
    m_activeGrenade.Reset();
    m_playerOnFoot = true;
    m_meleeExclusive = true;
    m_awarenessFactor = 1.0f;
    for (TTicketPool& pool : m_ticketPools) {
        pool.enabled = pool.initialEnabled;
        pool.timer = pool.initialTimer;
        pool.count = pool.initialCount;
    }
    if (m_behaviourTemplates != nullptr) {
        m_behaviourTemplates->ResetGroups();
    }
    RestoreMinEnemiesOnPlayer();
    // At least one attacker is allowed, so a setting of 0 still gives 1, as do missing settings.
    m_maxAttackers = std::max(m_settings != nullptr ? m_settings->values[SETTING_MAX_ATTACKERS] : 1, 1);
}

// For an object about to go away. It leaves the active enemies first, because that step
// deactivates it in its group, which must happen while it is still a member.
void CAIController::ForgetObject(CGameObject* object) {
    if (object == nullptr) {
        return;
    }
    RemoveActiveEnemy(object);
    m_attackSlots.Erase(object);
    m_throwables.Erase(object);
    m_turrets.Erase(object);
    m_spawnManagers.erase(std::remove_if(m_spawnManagers.begin(), m_spawnManagers.end(),
                                         [object](const ObjectHandle& handle) { return handle.Get() == object; }),
                          m_spawnManagers.end());
    if (IsActiveGrenade(object)) {
        m_activeGrenade.Reset();
    }
    for (const std::unique_ptr<CAIGroup>& group : m_groups) {
        // An object may be listed in a group more than once. The list is searched afresh after
        // each removal, since removing a member changes it.
        while (std::any_of(group->GetMembers().begin(), group->GetMembers().end(),
                           [object](const CAIGroup::TGroupMember& member) { return member.key == object; })) {
            group->RemoveMember(object);
        }
    }
}

// --- Active enemies --------------------------------------------------------------------------------

void CAIController::AddActiveEnemy(CGameObject* enemy) {
    // A refused insert ends here, so the group is told to activate the member once per entry,
    // however often the scene node reports in.
    if (!m_activeEnemies.Insert(enemy)) {
        return;
    }
    if (CAIGroup* group = enemy->GetEnemyGroup()) {
        group->ActivateMember(enemy);
    }
}

// The object must still be readable, as it is asked for its group at the end. Null is accepted and
// can do no more than clear the exclusive attacker.
void CAIController::RemoveActiveEnemy(CGameObject* enemy) {
    // Also for an enemy that is not active; a record whose object is gone goes as well.
    if (m_exclusiveAttacker.Get() == nullptr || IsExclusiveAttacker(enemy)) {
        m_exclusiveAttacker.Reset();
    }
    // An enemy being pooled has a stale handle already: its entry is found by its address.
    const bool present =
        std::any_of(m_activeEnemies.Entries().begin(), m_activeEnemies.Entries().end(),
                    [enemy](const TObjectRegistry<>::SEntry& entry) { return entry.key == enemy; });
    if (enemy == nullptr || !present) {
        return;
    }
    m_activeEnemies.Erase(enemy);
    // Reached only when an entry was really removed, so repeated calls do not post the event
    // again. A soldier whose scene node is unloaded counts the same as one that died.
    if (m_activeEnemies.Empty()) {
        m_activeEnemies.Clear();
        PostGeneric(kEventAllEnemiesDead);
    }
    if (CAIGroup* group = enemy->GetEnemyGroup()) {
        group->DeactivateMember(enemy);
    }
}

int32_t CAIController::CountActiveEnemies(uint32_t kindMask) const {
    int32_t count = 0;
    for (const CGameObject* enemy : m_activeEnemies.Objects()) {
        const uint32_t kind = KindOf(enemy);
        // Bit n of the mask stands for kind n, so a mask of 6 counts kinds 1 and 2. Kinds go up to
        // 127, and those from 32 on are left out because the shift would be undefined for them.
        if (kind < 32 && (kindMask & (1u << kind)) != 0) {
            ++count;
        }
    }
    return count;
}

// Passes a target on to the other active enemies. The event for the player is posted even if no
// one else is there to be told.
void CAIController::AlertAllies(CGameObject* source, CGameObject* target) {
    if (target != nullptr && target == LevelPlayer()) {
        PostGeneric(kEventEnemyAware);
    }
    for (CGameObject* enemy : m_activeEnemies.Objects()) {
        if (enemy == source) {
            continue;
        }
        CAwarenessComponent* awareness = AwarenessOf(enemy);
        // An enemy that sees its own target is left alone, so the news does not pull it away.
        if (awareness != nullptr && !awareness->IsTargetVisible()) {
            awareness->SetAlertState(true, false, target);
        }
    }
}

// --- Attack slots ----------------------------------------------------------------------------------

int32_t CAIController::CountSlotsOn(const CGameObject* target) const {
    int32_t count = 0;
    for (const auto& entry : m_attackSlots.Entries()) {
        // Attackers that are gone may stay in the registry until the next Prune; they must not
        // count towards the limit.
        if (entry.Get() != nullptr && entry.value.target.Get() == target) {
            ++count;
        }
    }
    return count;
}

// An attacker has one slot at most: a new target replaces the old one. The flags start at 0, so
// the slot has to be marked engaged again.
void CAIController::SetSlot(CGameObject* attacker, CGameObject* target) {
    const TEmenyActiveInfo info{0, target != nullptr ? target->GetHandle() : ObjectHandle{}};
    if (TEmenyActiveInfo* slot = m_attackSlots.Find(attacker)) {
        *slot = info;
    } else {
        m_attackSlots.Insert(attacker, info);
    }
}

// Only targets of the player's kind are limited; for others the answer is yes and nothing is
// recorded. When the player is full, the farthest engaged holder gives way to a nearer attacker.
// The evicted pointer is written only when the request succeeds, so it is to be read only then.
bool CAIController::RequestAttackSlot(CGameObject* attacker, CGameObject* target, CGameObject** evicted) {
    m_attackSlots.Prune();
    if (IsPlayerKind(target) && CountSlotsOn(target) >= m_maxAttackers) {
        // With a forced limit of 0 the player is full although no one holds a slot; then there is
        // nobody to evict.
        if (m_attackSlots.Empty() || attacker == nullptr) {
            return false;
        }
        CGameObject* best = nullptr;
        // Starting from the attacker's own distance means only a holder farther away can lose its
        // slot. With squared distances of 100 and 400 held, an attacker at 225 replaces the one at
        // 400, while one at 500 is refused.
        float bestDistance = attacker->GetPosition().getDistanceFromSQ(target->GetPosition());
        for (const auto& entry : m_attackSlots.Entries()) {
            CGameObject* holder = entry.Get();
            if (holder == nullptr || entry.value.target.Get() != target ||
                (entry.value.flags & TEmenyActiveInfo::kEngaged) == 0) {
                continue;
            }
            const float distance = target->GetPosition().getDistanceFromSQ(holder->GetPosition());
            if (distance > bestDistance) {
                best = holder;
                bestDistance = distance;
            }
        }
        if (best == nullptr) {
            return false;
        }
        if (evicted != nullptr) {
            *evicted = best;
        }
        // One slot goes and one comes, so the number of attackers on the target does not grow.
        m_attackSlots.Erase(best);
        SetSlot(attacker, target);
        return true;
    }
    if (evicted != nullptr) {
        *evicted = nullptr;
    }
    if (IsPlayerKind(target) && attacker != nullptr) {
        SetSlot(attacker, target);
    }
    return true;
}

// Takes the slot without asking about the limit, so the count can exceed the maximum; the checks
// for a full target therefore use >= and not equality.
void CAIController::TakeAttackSlot(CGameObject* attacker, CGameObject* target) {
    if (IsPlayerKind(target) && attacker != nullptr) {
        SetSlot(attacker, target);
    }
}

bool CAIController::IsTargetFull(const CGameObject* target) const {
    return IsPlayerKind(target) && CountSlotsOn(target) >= m_maxAttackers;
}

// Targets other than the player need no slot, so the answer for them is yes.
bool CAIController::HasAttackSlotOn(const CGameObject* attacker, const CGameObject* target) const {
    if (target != nullptr && !IsPlayerKind(target)) {
        return true;
    }
    const TEmenyActiveInfo* slot = m_attackSlots.Find(attacker);
    return slot != nullptr && slot->target.Get() == target;
}

// From now on the holder may be evicted by a nearer attacker. Until then RequestAttackSlot passes
// it over, which protects a slot that was only just given.
void CAIController::MarkAttackSlotEngaged(const CGameObject* attacker) {
    if (TEmenyActiveInfo* slot = m_attackSlots.Find(attacker)) {
        slot->flags |= TEmenyActiveInfo::kEngaged;
    }
}

// Forcing allows 0, which makes every request on the player fail. Otherwise at least one attacker
// remains.
void CAIController::SetMaxActiveEnemies(int32_t count, bool force) {
    m_maxAttackers = force ? count : std::max(count, 1);
}

void CAIController::RestoreMinEnemiesOnPlayer() {
    // Not raised to 1 as the maximum is: a setting of 0 switches KeepEnemiesOnPlayer off.
    m_minEnemiesOnPlayer = m_settings != nullptr ? m_settings->values[SETTING_MIN_ON_PLAYER] : 1;
}

// --- Positions -------------------------------------------------------------------------------------

int32_t CAIController::ReservePosition(const vantor::core::vector3df& point, CGameObject* owner, float radius) {
    // The id is what the caller must keep to release the position later.
    const int32_t id = s_nextReservationId;
    // The limit is tested before adding, since a signed overflow would be undefined.
    s_nextReservationId = s_nextReservationId == INT32_MAX ? 1 : s_nextReservationId + 1;
    m_reservedPositions.push_back(
        TReservedPosition{point, owner != nullptr ? owner->GetHandle() : ObjectHandle{}, radius, id});
    return id;
}

// An unknown id, or one already released, changes nothing.
void CAIController::ReleaseReservedPosition(int32_t id) {
    const auto it = std::find_if(m_reservedPositions.begin(), m_reservedPositions.end(),
                                 [id](const TReservedPosition& position) { return position.id == id; });
    if (it != m_reservedPositions.end()) {
        m_reservedPositions.erase(it);
    }
}

// Ids given out after this can equal those of positions still reserved, and a release takes the
// first match. It belongs where no reservation is kept.
void CAIController::ResetReservationIds() {
    s_nextReservationId = 1;
}

// A position is taken if an active enemy stands there, is on its way there, or it has been
// reserved. The blocker is written only in the first case, so the caller should set it to null
// beforehand.
bool CAIController::IsPositionFree(const CGameObject* self, const vantor::core::vector3df& position,
                                   CGameObject** blocker) const {
    const float radius = self != nullptr ? self->GetCollisionRadius() : 0.0f;
    for (CGameObject* enemy : m_activeEnemies.Objects()) {
        if (enemy == self) {
            continue;
        }
        // Both radii are added: two soldiers of radius 0.5 need a distance of 1. The comparison is
        // strict, so exactly 1 is still free.
        const float reach = radius + enemy->GetCollisionRadius();
        const float limit = reach * reach;
        if (position.getDistanceFromSQ(enemy->GetPosition()) < limit) {
            if (blocker != nullptr) {
                *blocker = enemy;
            }
            return false;
        }
        const auto* motion = dynamic_cast<const CMotionComponent*>(enemy->GetComponent(COMPONENT_MOTION));
        vantor::core::vector3df pathEnd;
        // The end of another soldier's path counts as occupied, otherwise two could be sent to the
        // same spot while it is still empty.
        if (motion != nullptr && motion->GetPathEnd(pathEnd) && position.getDistanceFromSQ(pathEnd) < limit) {
            return false;
        }
    }
    // The owner of a reservation is not looked at, so it blocks whoever asks, the one who made it
    // included.
    for (const TReservedPosition& reserved : m_reservedPositions) {
        const float reach = radius + reserved.radius;
        if (position.getDistanceFromSQ(reserved.point) < reach * reach) {
            return false;
        }
    }
    return true;
}

// --- Groups ----------------------------------------------------------------------------------------

CAIGroup* CAIController::CreateGroup(int32_t id, bool engagePlayer, bool secondFlag) {
    // The controller owns the group until Clear. Each group is allocated on its own, so the
    // returned pointer stays valid when the list grows. Ids are not checked for duplicates;
    // FindGroup returns the earliest.
    m_groups.push_back(std::make_unique<CAIGroup>(id, engagePlayer, secondFlag));
    return m_groups.back().get();
}

CAIGroup* CAIController::FindGroup(int32_t id) const {
    for (const std::unique_ptr<CAIGroup>& group : m_groups) {
        if (group->GetId() == id) {
            return group.get();
        }
    }
    return nullptr;
}

// --- Spawn managers and shared records -------------------------------------------------------------

void CAIController::AddSpawnManager(CGameObject* spawner) {
    // A spawner without a handle could not be found again, so it is not stored.
    if (spawner != nullptr && !spawner->GetHandle().IsNone()) {
        m_spawnManagers.push_back(spawner->GetHandle());
    }
}

void CAIController::RemoveSpawnManager(const CGameObject* spawner) {
    const auto it = std::find_if(m_spawnManagers.begin(), m_spawnManagers.end(),
                                 [spawner](const ObjectHandle& handle) { return handle.Get() == spawner; });
    // A handle whose object is gone also resolves to null, so without this test a null spawner
    // would erase someone else's entry.
    if (spawner != nullptr && it != m_spawnManagers.end()) {
        m_spawnManagers.erase(it);
    }
}

std::vector<CGameObject*> CAIController::GetSpawnManagers() const {
    std::vector<CGameObject*> spawners;
    for (const ObjectHandle& handle : m_spawnManagers) {
        // Spawners that no longer exist are left out of the result, though their handles stay in
        // the list.
        if (CGameObject* spawner = handle.Get()) {
            spawners.push_back(spawner);
        }
    }
    return spawners;
}

void CAIController::SetExclusiveAttacker(CGameObject* attacker) {
    m_exclusiveAttacker = attacker != nullptr ? attacker->GetHandle() : ObjectHandle{};
}

bool CAIController::IsExclusiveAttacker(const CGameObject* attacker) const {
    // Null has to be ruled out first, because an empty record would otherwise match it. The melee
    // attacker and the grenade are tested in the same way.
    return attacker != nullptr && m_exclusiveAttacker.Get() == attacker;
}

void CAIController::SetMeleeAttacker(CGameObject* attacker) {
    m_meleeAttacker = attacker != nullptr ? attacker->GetHandle() : ObjectHandle{};
}

void CAIController::ClearMeleeAttacker(const CGameObject* attacker) {
    // Only the current holder can give the role up, so a late call from an earlier one does not
    // take it from its successor.
    if (IsMeleeAttacker(attacker)) {
        m_meleeAttacker.Reset();
    }
}

bool CAIController::IsMeleeAttacker(const CGameObject* attacker) const {
    return attacker != nullptr && m_meleeAttacker.Get() == attacker;
}

void CAIController::SetActiveGrenade(CGameObject* grenade) {
    m_activeGrenade = grenade != nullptr ? grenade->GetHandle() : ObjectHandle{};
}

bool CAIController::IsActiveGrenade(const CGameObject* grenade) const {
    return grenade != nullptr && m_activeGrenade.Get() == grenade;
}

// One sighting is kept for all soldiers, and each report overwrites the one before.
void CAIController::SetLastSighting(const vantor::core::vector3df& position, CGameObject* reporter, CZone* zone) {
    m_lastSighting.position = position;
    m_lastSighting.zone = zone;
    m_lastSighting.reporter = reporter != nullptr ? reporter->GetHandle() : ObjectHandle{};
}

// --- Ticket pools ----------------------------------------------------------------------------------

bool CAIController::IsTicketAvailable(int pool) const {
    if (pool < 0 || pool > 1) {
        return false;
    }
    // A countdown that stops at exactly 0 has run out as well: tickets come after every interval.
    const TTicketPool& tickets = m_ticketPools[pool];
    return tickets.enabled && tickets.timer <= 0 && tickets.count > 0;
}

// Tickets of a pool may be used one after another once its interval has run out. With an interval
// of 5000 and a count of 2, two uses can follow each other directly, and the second starts the
// next wait of 5000.
bool CAIController::UseTicket(int pool) {
    if (!IsTicketAvailable(pool)) {
        return false;
    }
    TTicketPool& tickets = m_ticketPools[pool];
    --tickets.count;
    if (tickets.count == 0) {
        // The pool also falls back to its initial switch setting, so one that was enabled later
        // may be off again after its last ticket.
        tickets.enabled = tickets.initialEnabled;
        tickets.timer = tickets.initialTimer;
        tickets.count = tickets.initialCount;
    }
    return true;
}

// --- Per-frame update ------------------------------------------------------------------------------

void CAIController::Update(int elapsedMs) {
    for (TTicketPool& pool : m_ticketPools) {
        // The timer may end below 0 and then rests there: 10 left and 33 elapsed gives -23, which
        // counts as run out. Disabled pools count down too.
        if (pool.timer > 0) {
            pool.timer -= elapsedMs;
        }
    }
    // A group's update may not add or remove groups; the index is read again anyway.
    for (size_t i = 0; i < m_groups.size(); ++i) {
        m_groups[i]->Update(elapsedMs);
    }
    const GameMpManager* session = GameMpManager::Get();
    if (session == nullptr || !session->IsMultiplayer()) {
        KeepEnemiesOnPlayer();
    }
}

// Makes sure enough enemies are interested in the player. It counts those already on the player,
// collects the others that could turn to them, and raises the interest of the best few.
void CAIController::KeepEnemiesOnPlayer() {
    CGameObject* player = LevelPlayer();
    const TObjectRegistry<>::ObjectList enemies = m_activeEnemies.Objects();
    // No more can be wanted than there are active enemies, and the wish covers those already on
    // the player.
    const int32_t wanted = std::min(m_minEnemiesOnPlayer, static_cast<int32_t>(enemies.size()));
    if (wanted < 1 || player == nullptr) {
        return;
    }
    int32_t onPlayer = 0;
    std::vector<TPlayerEnemies> candidates;
    for (CGameObject* enemy : enemies) {
        if ((enemy->GetTargetKindMask() & (1u << kPlayerKind)) == 0) {
            continue;
        }
        CAwarenessComponent* awareness = AwarenessOf(enemy);
        if (awareness == nullptr) {
            continue;
        }
        if (awareness->GetTarget() == player) {
            ++onPlayer;
            continue;
        }
        // A locked target or an order to ignore the player is respected, even if the minimum is
        // missed because of it.
        if (awareness->IsIgnored(player) || awareness->HasLockedEntry()) {
            continue;
        }
        const CAwarenessComponent::TAwarenessEntry* entry = awareness->FindTargetEntry(player);
        // The player must be visible to the enemy or known to it; this step does not reveal them
        // to anyone.
        if (entry == nullptr ||
            (entry->flags & (CAwarenessComponent::ENTRY_VISIBLE | CAwarenessComponent::ENTRY_AWARE)) == 0) {
            continue;
        }
        if (candidates.empty()) {
            candidates.reserve(enemies.size());
        }
        const float distance = enemy->GetPosition().getDistanceFrom(player->GetPosition());
        // The lowest score goes first, which favours enemies that are near and have little
        // interest so far: distance 10 with interest 2 gives 20 and beats distance 5 with interest
        // 6, which gives 30.
        candidates.push_back(TPlayerEnemies{enemy, distance * awareness->GetTotalInterest()});
    }
    // With 3 wanted, 1 already on the player and 1 candidate, this gives 1. It is negative when
    // more than enough are on the player, and then nothing is done.
    const int32_t need = std::min(wanted - onPlayer, static_cast<int32_t>(candidates.size()));
    if (need < 1) {
        return;
    }
    // Equal scores keep registration order, so every run picks the same enemies.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const TPlayerEnemies& a, const TPlayerEnemies& b) { return a.score < b.score; });
    for (int32_t i = 0; i < need; ++i) {
        if (CAwarenessComponent* awareness = AwarenessOf(candidates[static_cast<size_t>(i)].enemy)) {
            // Only the interest is raised; the enemy changes target at its own next choice. Until
            // it does, it still counts as missing and is considered again in the next update.
            awareness->AddInterest(player);
        }
    }
}

// Collects the objects that pass and returns one of them at random, or null if there is none. An
// object must be active, in the thrower's zone and not lifted by anyone.
CGameObject* CAIController::FindThrowableObject(const CGameObject& thrower, const CGameObject& target, float reach,
                                                float keepAway, float coneCos,
                                                const std::function<bool(CGameObject&)>& inSight) const {
    std::vector<CGameObject*> found;
    const vantor::core::vector3df& from = thrower.GetPosition();
    for (CGameObject* object : m_throwables.Objects()) {
        const auto* motion = static_cast<const CThrowMotionComponent*>(object->GetComponent(CThrowMotionComponent::kTypeId));
        if (!object->IsActive() || object->GetZone() != thrower.GetZone() || motion == nullptr ||
            motion->GetLifter() != nullptr) {
            continue;
        }
        const vantor::core::vector3df& at = object->GetPosition();
        // The object has to be within reach of the thrower, yet not closer to the target than
        // keepAway.
        if (from.getDistanceFromSQ(at) > reach * reach || at.getDistanceFromSQ(target.GetPosition()) < keepAway * keepAway) {
            continue;
        }
        vantor::core::vector3df to = at - from;
        // The height is dropped, so only the direction on the ground is compared with the cone. An
        // object straight above or below leaves a zero vector, whose product of 0 passes only if
        // coneCos is 0 or less.
        to.Z = 0.0f;
        if (to.getLengthSQ() > 0.0f) {
            to.normalize();
        }
        // The sight test is the caller's own function and comes last, so it runs only for objects
        // that passed all the others.
        if (to.dotProduct(thrower.GetForwardAxis()) < coneCos || !inSight(*object)) {
            continue;
        }
        found.push_back(object);
    }
    return found.empty() ? nullptr : found[static_cast<size_t>(RandomInt(static_cast<int>(found.size())))];
}
