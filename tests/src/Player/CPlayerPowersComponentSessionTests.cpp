// The special powers' actions through the events of their animation (the melee hit by hit, the lift's
// release), the melee of a session and the server's power hits, and the session's loadout choosing the item
// and the powers.
#include "Anim/CStatesSetComponent.h"
#include "Events/GameEvents.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CWeaponComponent.h"

#include "PowersTestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace tests {
namespace {

using vantor::core::vector3df;

// A session whose local participant is 3.
class MeleeSession : public GameMpManager {
public:
    // Only the protected members the tests depend on are filled in. The flag decides whether the
    // transport plays the server or the client, and the powers component notices the session
    // simply because the object exists, so its scope bounds the time in which session rules apply.
    explicit MeleeSession(bool server) {
        m_transport = std::make_unique<Comms>(server);
        m_myPlayerId = 3;
    }
};

// Adds session targeting and a list of extra objects to the shared powers world. Hits are raised
// by hand as animation events, so each test decides exactly when a hit or a release happens
// instead of waiting for a real animation.
class SpecialPowersMeleeTest : public PowersWorldTest {
protected:
    // One hit deals 300 * 0.033 = 9.9, so an action with two hits takes 19.8 from 100 and leaves
    // 80.2. No frame length enters into it.
    static constexpr float kHit = 300.0f * 0.033f;

    void SetUp() override {
        // The targeted enemy of a session: players up to 10 units away inside a cone of 90 degrees.
        playerData.TargetMaxDistance = 10.0f;
        // Both targeting values are written before the base set-up, so whatever it builds from
        // playerData already sees them.
        playerData.TargetViewAngle = 90.0f;
        PowersWorldTest::SetUp();
    }
    void TearDown() override {
        // The bystanders leave their zone while the world still stands, because the base class
        // takes it down right afterwards.
        for (CGameObject* object : bystanders) {
            object->SetZone(nullptr);
        }
        PowersWorldTest::TearDown();
    }
    // Places an object on the line the player is facing and records it for TearDown. Objects from
    // earlier loop passes therefore stay in the world until the test ends, and a later pass must
    // not depend on being alone with its own.
    CGameObject& Near(uint8_t team, float distance) {
        vector3df ahead = playerObject->GetForwardAxis();
        ahead.normalize();
        CGameObject& object = Bystander(team, playerObject->GetPosition() + ahead * distance);
        bystanders.push_back(&object);
        return object;
    }
    // An event of the action's animation, as the weapon in hand hears it.
    void AnimationEvent(int32_t id) {
        // The event goes in through the state component of the weapon's owner, and its effect is
        // there when the call returns: the melee tests check health straight after it. A failed
        // assertion here leaves only this helper, not the calling test.
        auto* states = static_cast<CStatesSetComponent*>(
            Weapons().GetCurrentWeapon()->GetOwner()->GetComponent(COMPONENT_STATE_SET));
        ASSERT_NE(states, nullptr);
        states->TellTrackEvent(id, 0, 0);
    }
    void MeleeHitEvent() { AnimationEvent(CWeaponComponent::kEventMeleeHit); }
    // The team is stored in the session's entry separately from the team the object got in Near,
    // so callers pass matching values to both.
    MpPlayer& Join(MeleeSession& session, int32_t index, CGameObject& object, int32_t team) {
        MpPlayer& player = session.GetPlayer(index);
        player.active = true;
        player.gameObject = &object;
        player.team = team;
        return player;
    }

    // Plain pointers for the clean-up in TearDown; the list does not delete the objects.
    std::vector<CGameObject*> bystanders;
};

TEST_F(SpecialPowersMeleeTest, EachActionPaysOnceAndItsHitsDealTheSameAtAnyFrameLength) {
    CGameObject& enemy = Near(2, 2.0f);
    CGameObject& teammate = Near(1, 1.0f);
    Powers().SetSelectedPower(MELEE);
    struct SCase {
        int frameMs;
        bool quick;
    };
    // Health carries over from case to case, so the expected values are relative to the start of
    // each pass. The player goes 50, 45, 40, 35 and the enemy 100, 80.2, 60.4, 40.6.
    for (const SCase c : {SCase{16, true}, SCase{50, false}, SCase{16, false}}) {
        SCOPED_TRACE(testing::Message() << c.frameMs << (c.quick ? " quick" : " power"));
        level.SetFrameMs(c.frameMs);
        MakeIdle();
        const float health = playerObject->GetHealth();
        const float enemyHealth = enemy.GetHealth();
        if (c.quick) {
            Powers().QuickMelee();
        } else {
            // This reaches melee only because it was selected before the loop, whereas the quick
            // melee needs no selection.
            Powers().ActivatePower(false);
        }
        // The action runs over three frames with a hit in the first and the last.
        for (int frame = 0; frame < 3; ++frame) {
            Powers().Update(c.frameMs);
            if (frame != 1) {
                MeleeHitEvent();
            }
        }
        EXPECT_FLOAT_EQ(playerObject->GetHealth(), health - 5.0f);
        EXPECT_NEAR(enemy.GetHealth(), enemyHealth - 2.0f * kHit, 1e-3f);
        // Lets the cooldown run out; otherwise the next pass could not start and pay for a new
        // action.
        Powers().Update(500);
    }
    // The teammate stands at 1 unit, nearer than the enemy at 2, so it is the team and not the
    // distance that spares it.
    EXPECT_FLOAT_EQ(teammate.GetHealth(), 100.0f);
}

TEST_F(SpecialPowersMeleeTest, TheLiftReachesOthersOnlyAtTheReleaseFrameOfItsAction) {
    EventLog heard;
    global.AddReceiver(EVENT_POWER_LIFT, &heard);
    global.Update();
    // Lift starts out locked and SelectPower ignores a locked power, so the unlocking has to come
    // first.
    Powers().UnlockPower(LIFT);
    Powers().SelectPower(LIFT);
    MakeIdle();
    Powers().ActivatePower(false);
    // Updating before the check delivers whatever was posted so far, so an event sent too early
    // would show up here.
    global.Update();
    EXPECT_TRUE(heard.ids.empty()) << "the action has only started";
    AnimationEvent(CWeaponComponent::kEventReleasePower);
    global.Update();
    ASSERT_EQ(heard.ids, (std::vector<int32_t>{EVENT_POWER_LIFT}));
    EXPECT_EQ(heard.As<EvPowerLift>(0).player, playerObject->GetHandle().ToNumber());
    // The log is a local object, so it has to be unregistered before it goes out of scope.
    global.RemoveReceiver(EVENT_POWER_LIFT, &heard);
    global.Update();
}

TEST_F(SpecialPowersMeleeTest, InASessionOnlyTheTargetedEnemyPlayerIsHitAndNothingIsPaid) {
    for (const bool server : {true, false}) {
        SCOPED_TRACE(server ? "server" : "client");
        MeleeSession session(server);
        session.SetGameMode(1);
        Join(session, 3, *playerObject, 1);
        CGameObject& enemy = Near(2, 3.0f);
        Join(session, 1, enemy, 2);
        // Closer, in reach, but no participant: the session's melee passes it by.
        CGameObject& npc = Near(2, 1.0f);
        // The target is chosen from the participants, so this has to follow both joins and precede
        // the melee. In the second pass the dead enemy of the first still stands at the same
        // place, but it is no participant of the new session.
        component->UpdateTargetedEnemy();
        ASSERT_EQ(component->GetTargetedEnemy(), &enemy);
        MakeIdle();
        Powers().QuickMelee();
        MeleeHitEvent();
        MeleeHitEvent();
        // Outside a session the same action would cost 5 and leave 45.
        EXPECT_FLOAT_EQ(playerObject->GetHealth(), 50.0f);
        EXPECT_FLOAT_EQ(npc.GetHealth(), 100.0f);
        // Two hits give two entries on the server and on the client alike; only the handling of
        // the damage differs below.
        const std::vector<std::pair<int32_t, int32_t>> feedback{{1, 5}, {1, 5}};
        EXPECT_EQ(session.GetPowerHitSounds(), feedback);
        if (server) {
            EXPECT_NEAR(enemy.GetHealth(), 100.0f - 2.0f * kHit, 1e-3f);
            EXPECT_TRUE(session.GetSentPowerHits().empty());
        } else {
            // The client leaves the damage to the server and reports both hits.
            EXPECT_FLOAT_EQ(enemy.GetHealth(), 100.0f);
            ASSERT_EQ(session.GetSentPowerHits().size(), 2u);
            EXPECT_EQ(session.GetSentPowerHits()[0].targetId, 1);
        }
        // A dead target takes no more hits.
        enemy.SetHealth(0.0f);
        MeleeHitEvent();
        EXPECT_EQ(session.GetPowerHitSounds().size(), 2u);
        Powers().Update(500);
    }
}

TEST_F(SpecialPowersMeleeTest, TheServerRefusesPowerHitsBetweenTeammatesAndKillsAtOnceInMode5) {
    struct SCase {
        int32_t mode;
        bool friendlyFire;
        int32_t victimTeam;
        float left;
    };
    // Each hit is worth 10, so 90 means applied, 100 refused and 0 killed outright. In mode 1
    // friendly fire decides about a teammate, mode 2 refuses one even with it switched on, and
    // mode 0 hits a victim with the same team number without it.
    const SCase cases[] = {
        {1, false, 2, 90.0f}, {1, false, 1, 100.0f}, {1, true, 1, 90.0f},
        {2, true, 1, 100.0f}, {0, false, 1, 90.0f},  {5, false, 2, 0.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " team " << c.victimTeam << " ff " << c.friendlyFire);
        MeleeSession session(true);
        session.SetGameMode(c.mode);
        session.SetFriendlyFire(c.friendlyFire);
        Join(session, 3, *playerObject, 1);
        CGameObject& victim = Near(static_cast<uint8_t>(c.victimTeam), 5.0f);
        Join(session, 4, victim, c.victimTeam);
        // The victim is found by its participant index 4, so victims of earlier passes standing at
        // the same spot do not matter.
        session.MP_ServerApplyPowerHit(10.0f, 3, 4, 0);
        EXPECT_FLOAT_EQ(victim.GetHealth(), c.left);
        // A refused hit must leave no sound behind either.
        EXPECT_EQ(session.GetPowerHitSounds().size(), c.left < 100.0f ? 1u : 0u);
    }
    // Participants the session does not hold change nothing.
    MeleeSession session(true);
    // Nobody was joined to this session, neither index 3 nor index 11.
    session.MP_ServerApplyPowerHit(10.0f, 3, 11, 0);
    EXPECT_TRUE(session.GetPowerHitSounds().empty());
}

TEST_F(SpecialPowersMeleeTest, ASessionsLoadoutChoosesTheItemAndUnlocksExactlyItsPowers) {
    // The component is handed to the player object and not deleted here; the pointer is kept to
    // change the item type later on.
    auto* loadout = new CMPLoadoutComponent(playerObject);
    playerObject->AddComponent(loadout);
    loadout->SetItemType(CSpecialPowersComponent::kItemMine);
    loadout->SetPowerTypes({CSpecialPowersComponent::kPowerRepel, CSpecialPowersComponent::kPowerLift});
    MeleeSession session(false);
    Join(session, 3, *playerObject, 1);
    struct SCase {
        int32_t mode;
        int selectedItem;
        std::vector<int> unlocked;
        int32_t grenades;
    };
    const SCase cases[] = {
        {1, 1, {REPEL, LIFT}, 3},
        // Modes 5 and 6 keep the data's powers, start on the first item and empty it.
        {5, 0, {SLOW, SUPER_JUMP, INVISIBILITY, MELEE, REPEL}, 0},
        {6, 0, {SLOW, SUPER_JUMP, INVISIBILITY, MELEE, REPEL}, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.mode);
        session.SetGameMode(c.mode);
        // Init is what applies the mode and the loadout, so both must be set before it. Running it
        // again also replaces the result of the previous case.
        Powers().Init();
        EXPECT_EQ(Powers().GetSelectedItem(), c.selectedItem);
        // Melee stays selected even in mode 1, where only repel and lift are unlocked: the
        // loadout's powers do not move the selection.
        EXPECT_EQ(Powers().GetSelectedPower(), MELEE);
        std::vector<int> unlocked;
        // Slots are gathered in ascending order, so the expected lists have to be written in slot
        // order too.
        for (int slot = 0; slot < Powers().GetPowerSlotCount(); ++slot) {
            if (Powers().IsPowerUnlocked(slot)) {
                unlocked.push_back(slot);
            }
        }
        EXPECT_EQ(unlocked, c.unlocked);
        EXPECT_EQ(Count(CSpecialPowersComponent::kItemGrenade), c.grenades);
    }
    // An item the slots do not hold selects none: nothing can be used.
    loadout->SetItemType(CSpecialPowersComponent::kItemAmmoPack);
    // The loop ended in mode 6, which starts on the first item whatever the loadout says, so the
    // mode has to go back to 1 for the item type to count.
    session.SetGameMode(1);
    Powers().Init();
    EXPECT_EQ(Powers().GetSelectedItem(), -1);
    // An idle player rules out being busy as the reason for the refusal.
    MakeIdle();
    EXPECT_FALSE(Powers().CanUse(false));
}

} // namespace
} // namespace tests
