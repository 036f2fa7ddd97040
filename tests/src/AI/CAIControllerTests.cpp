/*
 * Checks the controller that coordinates the enemies: who is active, who may attack the player,
 * who is pushed onto him, which positions are taken and when tickets are handed out. The tests
 * register objects by hand, call its requests or Update with a time step, and read back counts,
 * awareness entries and the ids of posted events. The order of calls matters: limits are set
 * before slots are requested, a slot must be marked engaged before its holder can be evicted, and
 * tickets need a Reset and then elapsed time. The last test puts objects into several registries
 * at once and takes them away.
 */
#include "AI/CAIController.h"

#include "AI/CBehaviorTemplateTable.h"
#include "Level/CMotionComponent.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentActorsCollision.h"

#include "AITestWorld.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;

// A motion behaviour following a path that ends at a fixed point.
class PathMotion : public CMotionComponent {
public:
    PathMotion(CGameObject* owner, const vector3df& end) : CMotionComponent(owner), m_end(end) {}
    // Returning true tells the caller that the point is valid. It is fixed at construction, so a
    // path end can be tested without a real walk.
    bool GetPathEnd(vector3df& out) const override {
        out = m_end;
        return true;
    }

private:
    vector3df m_end;
};

// Gives the manager a transport of its own. A test only has to keep one of these alive for the
// controller to treat the game as a multiplayer session.
class Session : public GameMpManager {
public:
    Session() { m_transport = std::make_unique<Comms>(true); }
};

class CAIControllerTest : public tests::AIWorldTest {
protected:
    // An enemy that sees the player (its entry visible, with the interest given).
    CGameObject& Candidate(const vector3df& position, float interest) {
        CGameObject& enemy = Enemy(position);
        CAwarenessComponent::TAwarenessEntry* entry =
            tests::AddEntry(Awareness(enemy), player, CAwarenessComponent::ENTRY_VISIBLE);
        // Interest multiplies the distance in the controller's score, and the lowest score is
        // pushed first, so a small value makes an enemy a stronger candidate.
        entry->interest = interest;
        // Registers at once, so the order in which a test calls this helper is the registration
        // order that settles equal scores.
        ai->AddActiveEnemy(&enemy);
        return enemy;
    }
    // A push shows as the recent flag on the enemy's entry for the target. An enemy without such
    // an entry counts as not pushed.
    static bool Pushed(CGameObject& enemy, CGameObject* target) {
        const CAwarenessComponent::TAwarenessEntry* entry = Awareness(enemy).FindTargetEntry(target);
        return entry != nullptr && (entry->flags & CAwarenessComponent::ENTRY_RECENT) != 0;
    }
    void Radius(CGameObject& object, float radius) {
        // The component gets the record by pointer, so the copy is kept by the fixture and not on
        // this function's stack, which is gone when the component is used.
        CComponentActorsCollision& data = Keep(CComponentActorsCollision{});
        data.radiusScale = radius;
        data.heightScale = 2.0f * radius;
        AddComponent(object, COMPONENT_ACTORS_COLLISION, &data)->Init();
    }
};

// The event goes out when the list becomes empty, not at each removal: taking away the first of
// two enemies posts nothing, and removing the last one twice posts it once. Adding the same enemy
// again leaves a single entry, so two enemies give a count of 2.
TEST_F(CAIControllerTest, TheLastRemovalPostsOneAllEnemiesDeadAndUnknownOnesNothing) {
    ListenFor(46);
    CGameObject& a = Enemy({1.0f, 0.0f, 0.0f});
    CGameObject& b = Enemy({2.0f, 0.0f, 0.0f});
    ai->AddActiveEnemy(&a);
    ai->AddActiveEnemy(&a);
    ai->AddActiveEnemy(&b);
    EXPECT_EQ(ai->GetActiveEnemyCount(), 2u);
    const auto active = ai->GetActiveEnemies();
    EXPECT_EQ(std::vector<CGameObject*>(active.begin(), active.end()), (std::vector<CGameObject*>{&a, &b}));

    ai->RemoveActiveEnemy(&a);
    EXPECT_TRUE(Events().ids.empty());
    ai->SetExclusiveAttacker(&a);
    ai->RemoveActiveEnemy(&a); // not active any more: no event, but the exclusive record goes
    EXPECT_FALSE(ai->HasExclusiveAttacker());
    EXPECT_TRUE(Events().ids.empty());
    ai->RemoveActiveEnemy(&b);
    ai->RemoveActiveEnemy(&b);
    EXPECT_EQ(Events().ids, (std::vector<int32_t>{46}));
}

// The kind is the number of a bit in the mask, which has 32 of them. Kinds 32 and 100 must not
// wrap round to bits 0 and 4, so even a full mask leaves them out.
TEST_F(CAIControllerTest, CountActiveEnemiesTestsTheKindBitAndNeverCountsKindsBeyond31) {
    const struct {
        uint8_t kind;
        uint32_t mask;
        int32_t expected;
    } cases[] = {{3, 0u, 0}, {3, 1u << 3, 1}, {3, ~(1u << 1), 1}, {1, ~(1u << 1), 0}, {31, 1u << 31, 1},
                 {32, 0xFFFFFFFFu, 0}, {100, 0xFFFFFFFFu, 0}, {0x83, 1u << 3, 1}};
    // In the last case 0x83 counts as kind 3: its top bit takes no part, as 0x83 without 0x80 is
    // 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        CGameObject& enemy = Enemy({});
        enemy.SetTargetClass(c.kind);
        ai->AddActiveEnemy(&enemy);
        EXPECT_EQ(ai->CountActiveEnemies(c.mask), c.expected);
        ai->RemoveActiveEnemy(&enemy);
    }
}

TEST_F(CAIControllerTest, AFullPlayerTargetEvictsTheFartherEngagedAttackerOnlyForANearerOne) {
    ai->Reset(); // maximum 2 from the settings
    CGameObject& near = Enemy({5.0f, 0.0f, 0.0f});
    CGameObject& far = Enemy({10.0f, 0.0f, 0.0f});
    // Starts on a real object, so the null checked below must have been written by the call.
    CGameObject* evicted = &near;
    EXPECT_TRUE(ai->RequestAttackSlot(&near, player, &evicted));
    EXPECT_EQ(evicted, nullptr);
    EXPECT_TRUE(ai->RequestAttackSlot(&far, player, &evicted));
    EXPECT_TRUE(ai->IsTargetFull(player));

    // Not engaged yet: nobody can be evicted.
    CGameObject& third = Enemy({7.0f, 0.0f, 0.0f});
    EXPECT_FALSE(ai->RequestAttackSlot(&third, player, &evicted));
    ai->MarkAttackSlotEngaged(&near);
    ai->MarkAttackSlotEngaged(&far);

    // At 12 it is farther from the player than both holders, at 5 and 10, so it gets no slot
    // although both are engaged by now.
    CGameObject& farther = Enemy({12.0f, 0.0f, 0.0f});
    EXPECT_FALSE(ai->RequestAttackSlot(&farther, player, &evicted));
    EXPECT_FALSE(ai->HasAttackSlot(&farther));

    // At 7 it is nearer than the holder at 10, which loses its slot to it. One goes and one comes,
    // so the count stays at the maximum of 2.
    EXPECT_TRUE(ai->RequestAttackSlot(&third, player, &evicted));
    EXPECT_EQ(evicted, &far);
    EXPECT_FALSE(ai->HasAttackSlot(&far));
    EXPECT_TRUE(ai->HasAttackSlotOn(&third, player));
    EXPECT_EQ(ai->GetAttackSlotCount(), 2);
}

TEST_F(CAIControllerTest, AForcedMaximumOfZeroRefusesWithoutSlotsAndEvictsWithThem) {
    ai->SetMaxActiveEnemies(0, true);
    CGameObject& near = Enemy({1.0f, 0.0f, 0.0f});
    EXPECT_FALSE(ai->RequestAttackSlot(&near, player));
    EXPECT_EQ(ai->GetAttackSlotCount(), 0);

    CGameObject& far = Enemy({9.0f, 0.0f, 0.0f});
    // Taking a slot directly does not ask about the maximum, which is how one can be held under a
    // limit of zero. Once it is engaged, the enemy at 1 can evict its holder at 9.
    ai->TakeAttackSlot(&far, player);
    ai->MarkAttackSlotEngaged(&far);
    CGameObject* evicted = nullptr;
    EXPECT_TRUE(ai->RequestAttackSlot(&near, player, &evicted));
    EXPECT_EQ(evicted, &far);

    // Without the force flag the maximum is raised to at least 1.
    ai->SetMaxActiveEnemies(0, false);
    EXPECT_EQ(ai->GetMaxActiveEnemies(), 1);
}

// Slots limit only the attacks on the player. For another enemy or a null target a request
// succeeds without recording a slot, HasAttackSlotOn answers true without one, and such a target
// is not full even at a maximum of zero.
TEST_F(CAIControllerTest, OtherKindsAndNullTargetsNeedNoSlot) {
    ai->SetMaxActiveEnemies(0, true);
    CGameObject& attacker = Enemy({});
    CGameObject& other = Enemy({1.0f, 0.0f, 0.0f});
    CGameObject* evicted = &other;
    EXPECT_TRUE(ai->RequestAttackSlot(&attacker, &other, &evicted));
    EXPECT_EQ(evicted, nullptr);
    EXPECT_TRUE(ai->RequestAttackSlot(&attacker, nullptr));
    EXPECT_EQ(ai->GetAttackSlotCount(), 0);
    EXPECT_TRUE(ai->HasAttackSlotOn(&attacker, &other));
    EXPECT_FALSE(ai->HasAttackSlotOn(&attacker, player));
    EXPECT_FALSE(ai->IsTargetFull(&other));
    EXPECT_FALSE(ai->IsTargetFull(nullptr));
}

TEST_F(CAIControllerTest, TheMinimumOnThePlayerPushesTheLowestScoresOnly) {
    ai->SetMinEnemiesOnPlayer(2);
    CGameObject& already = Enemy({1.0f, 0.0f, 0.0f});
    // This enemy is on the player already and counts towards the minimum of 2, so a single push is
    // missing. It goes to the lowest score, 3, and leaves those of 8 and 10 alone.
    Awareness(already).BecomeAware(player);
    ai->AddActiveEnemy(&already);
    // Scores: 10 × 1.0, 4 × 2.0, 3 × 1.0.
    CGameObject& a = Candidate({10.0f, 0.0f, 0.0f}, 1.0f);
    CGameObject& b = Candidate({0.0f, 4.0f, 0.0f}, 2.0f);
    CGameObject& c = Candidate({0.0f, 0.0f, 3.0f}, 1.0f);
    // Neither a locked nor an ignoring nor an unaware enemy is a candidate.
    CGameObject& locked = Candidate({0.5f, 0.0f, 0.0f}, 0.1f);
    Awareness(locked).LockTarget(&a, true);
    CGameObject& ignoring = Candidate({0.5f, 0.0f, 0.0f}, 0.1f);
    Awareness(ignoring).IgnoreTarget(player, true);
    CGameObject& unaware = Enemy({0.5f, 0.0f, 0.0f});
    tests::AddEntry(Awareness(unaware), player, 0)->interest = 0.1f;
    ai->AddActiveEnemy(&unaware);

    ai->Update(16);
    EXPECT_FALSE(Pushed(a, player));
    EXPECT_FALSE(Pushed(b, player));
    EXPECT_TRUE(Pushed(c, player));
    // The push also raises the interest, here from 1.0 to 1.1.
    EXPECT_FLOAT_EQ(Awareness(c).FindTargetEntry(player)->interest, 1.1f);
    EXPECT_FALSE(Pushed(locked, player));
    EXPECT_FALSE(Pushed(ignoring, player));
    EXPECT_FALSE(Pushed(unaware, player));
}

// Both score 5 × 1.0. The enemy named second is created first but registered last, so the result
// follows the registration and not the creation.
TEST_F(CAIControllerTest, EqualScoresArePushedInRegistrationOrder) {
    ai->SetMinEnemiesOnPlayer(1);
    CGameObject& second = Enemy({0.0f, 5.0f, 0.0f});
    CGameObject& first = Candidate({5.0f, 0.0f, 0.0f}, 1.0f);
    tests::AddEntry(Awareness(second), player, CAwarenessComponent::ENTRY_AWARE)->interest = 1.0f;
    ai->AddActiveEnemy(&second);
    ai->Update(16);
    EXPECT_TRUE(Pushed(first, player));
    EXPECT_FALSE(Pushed(second, player));
}

TEST_F(CAIControllerTest, NoEnemyIsPushedOntoThePlayerInASession) {
    // Has to stay alive through the Update below. The enemy would otherwise be a valid candidate,
    // seeing the player from 5 away.
    Session session;
    CGameObject& enemy = Candidate({5.0f, 0.0f, 0.0f}, 1.0f);
    ai->Update(16);
    EXPECT_FALSE(Pushed(enemy, player));
}

TEST_F(CAIControllerTest, AReservationBlocksEveryObjectUntilReleasedById) {
    CGameObject& owner = Enemy({});
    Radius(owner, 1.0f);
    const int32_t id = ai->ReservePosition({10.0f, 0.0f, 0.0f}, &owner, 1.0f);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(ai->ReservePosition({50.0f, 0.0f, 0.0f}, nullptr, 1.0f), 2);
    // The radii add up: 1 for the owner and 1 for the reservation make 2, and 11.5 is only 1.5
    // from the centre. The object that made the reservation is blocked by it as well.
    EXPECT_FALSE(ai->IsPositionFree(&owner, {11.5f, 0.0f, 0.0f}));
    EXPECT_FALSE(ai->IsPositionFree(nullptr, {10.5f, 0.0f, 0.0f}));
    EXPECT_TRUE(ai->IsPositionFree(&owner, {12.0f, 0.0f, 0.0f})); // touching
    // An unknown id must release nothing, and the real one then frees the spot that was blocked
    // above.
    ai->ReleaseReservedPosition(99);
    ai->ReleaseReservedPosition(id);
    EXPECT_TRUE(ai->IsPositionFree(&owner, {11.5f, 0.0f, 0.0f}));
}

TEST_F(CAIControllerTest, ActiveEnemiesAndTheirPathEndsBlockPositions) {
    CGameObject& self = Enemy({});
    Radius(self, 1.0f);
    CGameObject& other = Enemy({5.0f, 0.0f, 0.0f});
    Radius(other, 1.0f);
    other.AddComponent(new PathMotion(&other, {20.0f, 0.0f, 0.0f}));
    ai->AddActiveEnemy(&self);
    ai->AddActiveEnemy(&other);

    CGameObject* blocker = nullptr;
    // 6 is 1 away from the other enemy at 5, less than the two radii of 1 together, while 7 is
    // exactly 2 away and free.
    EXPECT_FALSE(ai->IsPositionFree(&self, {6.0f, 0.0f, 0.0f}, &blocker));
    EXPECT_EQ(blocker, &other);
    EXPECT_TRUE(ai->IsPositionFree(&self, {7.0f, 0.0f, 0.0f})); // touching
    EXPECT_TRUE(ai->IsPositionFree(&self, {0.5f, 0.0f, 0.0f})); // itself never blocks
    blocker = nullptr;
    // 21 is far from the enemy itself but 1 from the end of its path at 20. A path end blocks the
    // position without naming a blocker, so the pointer, cleared just before, stays null.
    EXPECT_FALSE(ai->IsPositionFree(&self, {21.0f, 0.0f, 0.0f}, &blocker));
    EXPECT_EQ(blocker, nullptr);
}

// Reset starts the countdown with an empty pool, and 600 + 400 ms bring it from 1000 to exactly 0,
// which is enough to hand out the three tickets and start the next interval.
TEST_F(CAIControllerTest, TicketsComeCountPerIntervalAndACountdownEndingAtZeroHandsThemOut) {
    EXPECT_FALSE(ai->UseTicket(0)); // nothing before the first reset
    ai->Reset();
    EXPECT_FALSE(ai->IsTicketAvailable(0));
    ai->Update(600);
    EXPECT_FALSE(ai->UseTicket(0));
    ai->Update(400); // exactly 0
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(ai->UseTicket(0));
    }
    EXPECT_EQ(ai->GetTicketPool(0).timer, 1000);
    EXPECT_FALSE(ai->UseTicket(0));
    // Leaves 1 ms of the interval, so there is still no ticket; the 5 ms after it pass zero and
    // refill the pool.
    ai->Update(999);
    EXPECT_FALSE(ai->UseTicket(0));
    ai->Update(5);
    EXPECT_TRUE(ai->UseTicket(0));
    EXPECT_FALSE(ai->IsTicketAvailable(2));
}

TEST_F(CAIControllerTest, ResetTakesTheSettingsAndKeepsGroupsAndReservations) {
    // A negative maximum from the settings must come out of Reset as 1.
    settings.values[0] = -4;
    ai->SetGlobalAwarenessFactor(0.5f);
    ai->CreateGroup(7, false, false);
    ai->ReservePosition({}, nullptr, 1.0f);
    CGameObject& grenade = Enemy({});
    ai->SetActiveGrenade(&grenade);
    ai->AddActiveEnemy(&grenade);
    ai->Reset();
    EXPECT_EQ(ai->GetMaxActiveEnemies(), 1);
    EXPECT_EQ(ai->GetMinEnemiesOnPlayer(), 1);
    EXPECT_EQ(ai->GetGlobalAwarenessFactor(), 1.0f);
    EXPECT_TRUE(ai->IsPlayerOnFoot());
    EXPECT_FALSE(ai->IsActiveGrenade(&grenade));
    EXPECT_EQ(ai->GetActiveEnemyCount(), 0u);
    EXPECT_NE(ai->FindGroup(7), nullptr);
    EXPECT_EQ(ai->GetReservedPositions().size(), 1u);
}

// An ally is alerted only if it does not see its target. One enemy is made aware of the player and
// has him in sight, so it is left out, and the alert posts a single event however many enemies are
// registered.
TEST_F(CAIControllerTest, AlertingAlliesTellsThoseThatDoNotSeeTheirTarget) {
    ListenFor(66);
    CGameObject& source = Enemy({});
    CGameObject& blind = Enemy({});
    CGameObject& seeing = Enemy({});
    Awareness(seeing).BecomeAware(player);
    Awareness(seeing).FindTargetEntry(player)->flags |= CAwarenessComponent::ENTRY_VISIBLE;
    for (CGameObject* enemy : {&source, &blind, &seeing}) {
        ai->AddActiveEnemy(enemy);
    }
    Awareness(source).SetAlertState(true, true, player);
    EXPECT_EQ(Events().ids, (std::vector<int32_t>{66}));
    EXPECT_TRUE(Awareness(blind).IsAlerted());
    EXPECT_FALSE(Awareness(seeing).IsAlerted());

    // A direct call with another enemy as the target adds no second event.
    ai->AlertAllies(&source, &blind);
    EXPECT_TRUE(Events().ids.size() == 1u);
}

// Adding twice keeps two entries and a removal takes away just one, so each add needs its own
// removal. Removing an object that is not in the list changes nothing.
TEST_F(CAIControllerTest, SpawnManagersAreAListWithDuplicates) {
    CGameObject& spawner = Enemy({});
    ai->AddSpawnManager(&spawner);
    ai->AddSpawnManager(&spawner);
    ai->RemoveSpawnManager(&spawner);
    EXPECT_EQ(ai->GetSpawnManagers().size(), 1u);
    ai->RemoveSpawnManager(player);
    EXPECT_EQ(ai->GetSpawnManagers().size(), 1u);
}

// Objects that leave through their pool or are destroyed while registered are never touched again.
TEST_F(CAIControllerTest, PooledAndDestroyedObjectsLeaveEveryRegistry) {
    ListenFor(46);
    ai->Reset();
    CGameObject& pooled = Enemy({1.0f, 0.0f, 0.0f});
    CGameObject& destroyed = Enemy({2.0f, 0.0f, 0.0f});
    CGameObject& reserver = Enemy({3.0f, 0.0f, 0.0f});
    CAIGroup* group = ai->CreateGroup(1, true, false);
    // The reserver is a kill target and holds a reservation but is not an active enemy, so its
    // destruction must not post another event.
    group->AddKillTarget(&reserver);
    for (CGameObject* enemy : {&pooled, &destroyed}) {
        ai->AddActiveEnemy(enemy);
        ai->TakeAttackSlot(enemy, player);
        ai->MarkAttackSlotEngaged(enemy);
        ai->RegisterObject(enemy);
        ai->RegisterTurret(enemy);
        ai->AddSpawnManager(enemy);
        group->AddMember(enemy);
        group->ActivateMember(enemy);
    }
    ai->SetExclusiveAttacker(&destroyed);
    ai->ReservePosition({3.0f, 0.0f, 0.0f}, &reserver, 1.0f);

    // The pooled object still exists after this call, while the other two are destroyed, and the
    // registries have to drop both sorts.
    pooled.MarkPoolFree();
    Destroy(destroyed);
    Destroy(reserver);
    EXPECT_EQ(Events().ids, (std::vector<int32_t>{46}));
    EXPECT_EQ(ai->GetActiveEnemyCount(), 0u);
    EXPECT_EQ(ai->GetAttackSlotCount(), 0);
    EXPECT_EQ(ai->GetThrowableCount(), 0);
    EXPECT_EQ(ai->GetTurretCount(), 0);
    EXPECT_TRUE(ai->GetSpawnManagers().empty());
    EXPECT_FALSE(ai->HasExclusiveAttacker());
    // Runs the controller once after the removals, when a pointer left behind in a registry would
    // be followed.
    ai->Update(16);
    EXPECT_EQ(group->GetObjectiveState(), 0);
    EXPECT_FALSE(ai->IsTargetFull(player));
    CGameObject& late = Enemy({9.0f, 0.0f, 0.0f});
    // Both slots on the player were held by the lost enemies, so this request succeeds only if
    // they were given back.
    EXPECT_TRUE(ai->RequestAttackSlot(&late, player));
    EXPECT_FALSE(ai->IsPositionFree(&late, {3.0f, 0.0f, 0.0f})); // the reservation outlives its owner
    // The pooled enemy stood exactly here, so the free answer shows that it no longer blocks; the
    // reservation at 3 is 2 away.
    EXPECT_TRUE(ai->IsPositionFree(&late, {1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(group->GetMembers().size(), 1u); // the pooled object stays a member, inactive
    EXPECT_EQ(group->GetMembers()[0].Get(), nullptr);
}

} // namespace
