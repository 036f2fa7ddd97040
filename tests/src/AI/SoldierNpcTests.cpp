// The soldier NPC made from its object-library template: its data record's stream, the reset and its defaults,
// the attack table, the action queue's edges, the animation set looked up by name, the full-body and crouch
// operations on the real state set, its rifle's shots through pooled projectiles, its save record and its
// destruction with things still held.
#include "AI/CNPCComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Events/GameEvents.h"
#include "Level/CWayPointObject.h"
#include "Math/GameRandom.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentNPC.h"
#include "Objects/Records/CComponentNPCWeapon.h"
#include "Objects/Records/CComponentNPC_Config.h"
#include "Render/CLaserBeamSceneNode.h"

#include "tests/src/AI/SoldierTestWorld.h"
#include "tests/vantor/CapturingLogSink.h"
#include "tools/objects/SoldierTemplates.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using vantor::core::vector3df;

namespace tests {
namespace {

// The bytes of the stream, in order.
std::string Bytes(const IComponentData& record) {
    // The longer of the two records measured with this helper is 318 bytes, so 512 holds either of
    // them from the start.
    CDataStream stream(512);
    record.Write(stream);
    // The string is built from pointer and length because the stream is full of zero bytes; built
    // from the pointer alone it would end at the first of them. The write position after Write is
    // the number of bytes written.
    return {stream.GetData(), static_cast<size_t>(stream.GetPosition())};
}

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        // The high half comes first, so the byte 0xC0 gives "c0" and the text reads in stream
        // order. The cast keeps a byte of 0x80 or more from being widened to a negative number
        // where char is signed.
        text += digits[(static_cast<unsigned char>(c) >> 4) & 0xF];
        text += digits[static_cast<unsigned char>(c) & 0xF];
    }
    return text;
}

// Overwrites four bytes in place, high byte first, which is the order the record stream uses: 1000
// is 0x3E8 and becomes 00 00 03 E8 through shifts of 24, 16, 8 and 0. The string is not grown, so
// the caller must make sure that at + 3 lies inside it.
void PutInt(std::string& bytes, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) {
        // The value goes through uint32_t so that -1 shifts as 0xFFFFFFFF and gives four bytes of
        // FF.
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(value) >> (24 - 8 * i));
    }
}

// --- Data ----------------------------------------------------------------------------------------------------

TEST_F(SoldierTest, TheRecordStreamHoldsItsFieldsInOrder) {
    // 75 fields of 4 bytes (numbers, strings as empty inline counts, list counts) and six 1-byte bools.
    EXPECT_EQ(Bytes(CComponentNPC{}).size(), 306u);

    // Fields near both ends of the record are set to values that stand out, so a field added,
    // dropped or moved between them shifts either the head or the tail compared below.
    CComponentNPC record;
    record.unused1 = 9;
    // The weapon adds its template number and two empty strings, three words of 4 bytes, which
    // takes the size from 306 to 318. The list's own count is already part of the 306.
    record.weapons = {{7, "", ""}};
    record.engageRange = 1.5f;
    record.turnRates[7] = 2.0f;
    record.reactsToRepel = true;
    const std::string bytes = Bytes(record);
    // Stops the test on a wrong size, because the two substr calls below rely on it: with fewer
    // than 6 bytes, size() - 6 would wrap round.
    ASSERT_EQ(bytes.size(), 318u);
    // 32 bytes are the first eight words. 1.5 shows as 3fc00000, its IEEE single-precision pattern
    // with the high byte first, and the -1 of an unset template as ffffffff.
    EXPECT_EQ(Hex(bytes.substr(0, 32)), "00000009"   // unused
                                        "00000001"   // one weapon:
                                        "00000007"   //   its template,
                                        "00000000"   //   attach bone,
                                        "00000000"   //   second bone
                                        "00000000"   // eye node
                                        "3fc00000"   // engage range 1.5
                                        "ffffffff"); // no grenade template
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - 6)), "40000000" // last turn rate 2.0
                                                   "01"       // reacts to repel
                                                   "00");     // ignores no special hit
}

// Templates are read one after another from the same bytes, so a soldier record read a few bytes
// too long or too short would spoil what follows it. That is why the test goes on to look up the
// rifle, the second soldier and the plain health template, and not just the soldier.
TEST_F(SoldierTest, ALibraryHoldingASoldierReadsEveryTemplateAfterIt) {
    const auto* npc = ComponentDataCast<CComponentNPC>(library->GetComponentData(kSoldier, COMPONENT_NPC));
    ASSERT_NE(npc, nullptr);
    ASSERT_EQ(npc->weapons.size(), 1u);
    EXPECT_EQ(npc->weapons[0].weaponTemplate, kRifle);
    EXPECT_EQ(npc->attacks.size(), 3u);
    EXPECT_NE(library->GetComponentData(kSoldier, CComponentNPC_Config::kTypeId), nullptr);
    EXPECT_NE(library->GetComponentData(kRifle, CNPCWeaponComponent::kTypeId), nullptr);
    EXPECT_NE(library->GetComponentData(kLacking, COMPONENT_NPC), nullptr);
    EXPECT_NE(library->GetComponentData(kAfter, COMPONENT_HEALTH), nullptr);
}

TEST_F(SoldierTest, AListCountPastTheBytesLeftIsRefusedWithALog) {
    CComponentNPC marked = tools::SoldierNpcRecord({});
    // A marker to find the record by in the finished library. It sits in the record's first word,
    // and none of its four bytes is zero, so the C string literal searched for below keeps its
    // full length.
    marked.unused1 = 0x0A0B0C0D;
    CObjectLibraryWriter writer;
    writer.AddTemplate(kSoldier).Add(marked, true);
    writer.AddTemplate(kAfter).Add(HealthData(), true);
    const std::string good = writer.Build();
    // The marker was written high byte first, hence the search in the order 0A 0B 0C 0D. The
    // position found is the start of the NPC record inside the whole library.
    const size_t record = good.find("\x0A\x0B\x0C\x0D");
    ASSERT_NE(record, std::string::npos);
    // The weapon list's count follows the first word.
    for (const int32_t count : {1000, 0x7FFFFFFF, -1}) {
        // An entry of the list takes at least 12 bytes, a template and two string counts, so 1000
        // entries need 12000. The largest int overflows 32 bits once it is multiplied by an entry
        // size, and -1 would turn into a huge number if it were read as unsigned.
        SCOPED_TRACE(count);
        // Each round starts again from the undamaged library, so the count is the one thing wrong
        // with it.
        std::string bytes = good;
        PutInt(bytes, record + 4, count);
        // The stream is handed a pointer into this buffer. Declared before the stream and the
        // manager, the buffer outlives both.
        std::vector<char> copy(bytes.begin(), bytes.end());
        CDataStream stream(copy.data(), static_cast<int>(copy.size()), false);
        // The sink has to be in place before the manager is constructed, because the library is
        // read, and the refusal logged, in the constructor.
        vantor::testing::ScopedCapturingLogSink log;
        CGameObjectManager damaged(0, stream);
        EXPECT_FALSE(damaged.IsLoaded());
        EXPECT_EQ(damaged.GetComponentData(kSoldier, COMPONENT_NPC), nullptr);
        // back() on an empty list is undefined, so a missing log has to end the test here.
        ASSERT_FALSE(log->messages.empty());
        EXPECT_NE(log->messages.back().text.find("damaged object library"), std::string::npos);
    }
}

// --- Reset -----------------------------------------------------------------------------------------------------

TEST_F(SoldierTest, InitAndASecondResetGiveTheDefaults) {
    CNPCComponent& npc = Soldier();
    // Remembered from before the first pass, so that both passes can tell whether the reset kept
    // this weapon object or made another.
    const CGameObject* rifle = npc.GetWeapon(0);
    ASSERT_NE(rifle, nullptr);
    // The first pass checks what Init left. The end of its body then changes the soldier and
    // resets it, and the second pass runs the same checks on the result. A new field with a
    // default needs both a check and a change here, or a reset that forgets it goes unnoticed.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "after Init" : "after a second reset");
        EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_IDLE);
        EXPECT_EQ(npc.GetDeathState(), CNPCComponent::DEATH_ALIVE);
        EXPECT_EQ(npc.GetPosture(), CNPCComponent::POSTURE_STAND) << "no cover";
        EXPECT_EQ(npc.GetMode(), CNPCComponent::MODE_CALM);
        for (int timer = 0; timer < CNPCComponent::kTimerCount; ++timer) {
            EXPECT_EQ(npc.GetTimer(timer), 0.0f);
        }
        // Bit 11 and no other: timer 11 alone is marked urgent, although its value was just
        // checked to be 0 like the rest.
        EXPECT_EQ(npc.GetUrgentTimers(), 1u << 11);
        EXPECT_EQ(npc.GetActionCount(), 0);
        EXPECT_EQ(npc.GetUsedSlots(), 0u);
        EXPECT_EQ(npc.GetAttackRow(), -1);
        EXPECT_EQ(npc.GetPendingIdleRow(), -1);
        EXPECT_EQ(npc.GetNoFireFrames(), -1);
        EXPECT_EQ(npc.GetNpcClass(), 1);
        EXPECT_EQ(npc.GetGrenadesLeft(), 2);
        EXPECT_NEAR(npc.GetViewConeCos(), 0.5f, 1e-6f) << "cos of half the 120 degree cone";
        // Compared as a whole and not bit by bit, so a flag left over from the previous life fails
        // the check too.
        EXPECT_EQ(npc.GetFlags(), CNPCComponent::FLAG_CAN_CLOAK | CNPCComponent::FLAG_USE_RANGED_WEAPONS);
        EXPECT_EQ(npc.GetAngleOrderSize(), 9u) << "four angles each side and the straight one";
        EXPECT_EQ(npc.GetWeaponCount(), 1u);
        EXPECT_EQ(npc.GetWeapon(0), rifle) << "the same count keeps the same weapon objects";
        // The shot fired at the end of the first pass spends ammunition, so a full clip of 30 in
        // the second pass shows that the reset reaches the weapon as well.
        EXPECT_EQ(RifleOf(npc).GetAmmo(), 30);
        EXPECT_EQ(Playing(npc, "IdleAction"), npc.AnimRow(NPCAnim::Idle));
        EXPECT_EQ(Weight(npc, "LowerBody"), 1.0f);
        EXPECT_EQ(Weight(npc, "AnimRoot"), 0.0f);
        // Then a life that changes all of it.
        npc.ChangeTarget(player);
        // From here on the soldier gets a posture, mode, behavior state, queued action, scripted
        // attack and fired shot that differ from the defaults checked above.
        npc.SetPosture(CNPCComponent::POSTURE_HIGH_COVER);
        npc.SetMode(CNPCComponent::MODE_ATTACK);
        npc.SetBehaviorState(7);
        npc.AddRunToPoint({5.0f, 0.0f, 0.0f}, nullptr, 0);
        npc.SetScriptAttack("AttackLeft");
        RifleOf(npc).Fire({0.0f, 10.0f, 1.2f}, npc.GetOwner(), nullptr, nullptr, false, false);
        npc.Reset();
    }
}

TEST_F(SoldierTest, APositionAngleCountNoSearchCouldUseGetsOneEntryAndALog) {
    CNPCComponent& npc = Soldier();
    // The component hands out its data as const. The cast lets the test change the record the
    // component reads, so that one soldier can serve for all cases.
    auto& data = const_cast<CComponentNPC&>(*npc.GetNpcData());
    struct Case {
        int32_t count;
        size_t entries;
        bool logged;
    };
    // A count of n gives n angles on each side and the straight one, 2n + 1 entries: 180 gives
    // 361, and 181 is the first count refused. Zero and negative counts also end with the one
    // straight entry but are accepted without a log. For the largest int, 2n + 1 would overflow.
    for (const Case& test : {Case{0, 1, false}, Case{-5, 1, false}, Case{180, 361, false},
                             Case{181, 1, true}, Case{0x7FFFFFFF, 1, true}}) {
        data.positionAngleCount = test.count;
        // A new sink for each case, so a message from one count is not taken for a message about
        // the next.
        vantor::testing::ScopedCapturingLogSink log;
        // Makes the component build its angle order again from the changed count.
        npc.OnNodesChanged();
        EXPECT_EQ(npc.GetAngleOrderSize(), test.entries) << test.count;
        EXPECT_EQ(!log->messages.empty(), test.logged) << test.count;
    }
}

TEST_F(SoldierTest, AStartCrouchedConfigurationCrouchesAtInit) {
    CComponentNPC_Config config = tools::SoldierConfig();
    config.startCrouched = true;
    config.startImmobile = true;
    // The configuration is passed in when the soldier is made, because crouching and immobility
    // are checked as results of Init; no update runs before the checks.
    CNPCComponent& npc = Soldier(kSoldier, &config);
    EXPECT_EQ(npc.GetPosture(), CNPCComponent::POSTURE_CROUCH);
    EXPECT_EQ(Playing(npc, "NonInterruptible1"), npc.AnimRow(NPCAnim::CrouchIdle));
    EXPECT_EQ(npc.GetFullBodyLayer(), StatesOf(npc).FindLayer("NonInterruptible1"));
    // AnimRoot at 1 shows the full-body layers and at 0 the movement blend, so a crouched soldier
    // starts with the full-body side drawn, where a standing one starts at 0.
    EXPECT_EQ(Weight(npc, "AnimRoot"), 1.0f);
    EXPECT_NE(npc.GetFlags() & CNPCComponent::FLAG_IMMOBILE, 0u);
}

TEST_F(SoldierTest, ACloakMaterialThatIsMissingLeavesTheStartCloakUndrawn) {
    CComponentNPC_Config config = tools::SoldierConfig();
    config.startCloaked = true;
    // Goes through the library and not through a component, since the material names must be
    // changed before the soldier exists: the start cloak is applied while it is being made.
    auto& data =
        const_cast<CComponentNPC&>(*ComponentDataCast<CComponentNPC>(library->GetComponentData(kSoldier, COMPONENT_NPC)));
    data.cloakMaterialFile = "no_such_cloak.bdae";
    data.cloakMaterialName = "Cloak";
    CNPCComponent& npc = Soldier(kSoldier, &config);
    // The two checks belong together. The flag records that the start cloak has been dealt with,
    // while the cloak state tells what is drawn, and a missing material stops the second but not
    // the first.
    EXPECT_NE(npc.GetFlags() & CNPCComponent::FLAG_CLOAK_READY, 0u) << "the start cloak was applied once";
    EXPECT_EQ(npc.GetCloakState(), CNPCComponent::CLOAK_VISIBLE) << "but there is nothing to draw it with";
}

TEST_F(SoldierTest, TheAttackTableScalesWeightsToPercentAndKeepsMissingStatesOut) {
    struct Case {
        std::vector<CContainerAttack> attacks;
        std::vector<CNPCComponent::TAttacks> expected;
    };
    CNPCComponent& probe = Soldier();
    const int32_t attack = probe.AnimRow(NPCAnim::Attack);
    const int32_t left = probe.AnimRow(NPCAnim::AttackLeft);
    const int32_t heavy = probe.AnimRow(NPCAnim::AttackHeavy);
    // Each weight becomes its share of the total. 1 and 1 give 50 each; three times 1 gives 33
    // each, so the percentages may add up to 99. A name without a state keeps its entry with row
    // -1, and its weight still counts, or AttackLeft would get 100 in the fourth case. That case
    // also shows names matched without regard to case. When all weights are 0 they stay 0 and
    // nothing is divided by the total.
    const Case cases[] = {
        {{{"Attack", 30.0f}, {"AttackLeft", 30.0f}, {"AttackHeavy", 40.0f}}, {{attack, 30}, {left, 30}, {heavy, 40}}},
        {{{"Attack", 1.0f}, {"AttackLeft", 1.0f}}, {{attack, 50}, {left, 50}}},
        {{{"Attack", 1.0f}, {"AttackLeft", 1.0f}, {"AttackHeavy", 1.0f}}, {{attack, 33}, {left, 33}, {heavy, 33}}},
        {{{"NoSuchAttack", 50.0f}, {"attackleft", 50.7f}}, {{-1, 50}, {left, 50}}},
        {{{"Attack", 0.0f}, {"AttackLeft", 0.0f}}, {{attack, 0}, {left, 0}}},
    };
    auto& data = const_cast<CComponentNPC&>(*probe.GetNpcData());
    for (const Case& test : cases) {
        data.attacks = test.attacks;
        // Builds the table from the data just set. The size check that follows also shows that the
        // entries of the case before are replaced and not added to.
        probe.BuildAttacks();
        ASSERT_EQ(probe.GetAttacks().size(), test.expected.size());
        for (size_t i = 0; i < test.expected.size(); ++i) {
            EXPECT_EQ(probe.GetAttacks()[i].row, test.expected[i].row) << i;
            EXPECT_EQ(probe.GetAttacks()[i].weight, test.expected[i].weight) << i;
        }
    }
}

// --- Queue -----------------------------------------------------------------------------------------------------

TEST_F(SoldierTest, ANinthActionIsRefusedAndClearingReleasesEverySlot) {
    CNPCComponent& npc = Soldier();
    // Fills all the slots with the same kind of action but a different last argument, so that a
    // queue whose order or contents were disturbed can be told from the untouched one.
    for (int i = 0; i < CNPCComponent::kActionSlots; ++i) {
        ASSERT_TRUE(npc.AddFullBodyTransition(npc.AnimRow(NPCAnim::BattleCry), 0, i));
    }
    std::vector<int32_t> before;
    for (int place = 0; place < npc.GetActionCount(); ++place) {
        before.push_back(npc.GetQueuedAction(place)->param);
    }
    // Two different kinds of action are tried on the full queue. A refusal has to return false and
    // leave the count, the order, the types and the slot bits as they were.
    EXPECT_FALSE(npc.AddSuperSpeed({1.0f, 1.0f, 0.0f}, 0, 1));
    EXPECT_FALSE(npc.AddRunToPoint({1.0f, 1.0f, 0.0f}, nullptr, 0));
    ASSERT_EQ(npc.GetActionCount(), CNPCComponent::kActionSlots);
    for (int place = 0; place < npc.GetActionCount(); ++place) {
        EXPECT_EQ(npc.GetQueuedAction(place)->param, before[static_cast<size_t>(place)]);
        EXPECT_EQ(npc.GetQueuedAction(place)->type, NPCAction::TYPE_FULL_BODY_TRANSITION);
    }
    // One bit for each used slot: eight slots give 0xFF. A slot whose bit stayed set after its
    // action was gone would be lost to later actions.
    EXPECT_EQ(npc.GetUsedSlots(), 0xFFu);

    // The target decides which state ClearActions goes back to, so it is set before the call.
    npc.ChangeTarget(player);
    npc.ClearActions(true);
    EXPECT_EQ(npc.GetUsedSlots(), 0u);
    EXPECT_EQ(npc.GetActionCount(), 0);
    EXPECT_EQ(npc.GetCurrentActionType(), NPCAction::TYPE_NONE);
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_ENGAGE) << "back to engage with a target";
    EXPECT_TRUE(npc.AddTeleport(0)) << "the slots are free again";
}

TEST_F(SoldierTest, ARunWhoseWaypointWentAwayEndsWithoutTouchingIt) {
    CNPCComponent& npc = Soldier();
    // Held by a unique_ptr so that the test can destroy the waypoint while the action that refers
    // to it is still in the queue.
    auto waypoint = std::make_unique<CWayPointObject>(40, vector3df(10.0f, 0.0f, 0.0f));
    ASSERT_TRUE(npc.AddRunToWaypointObject(*waypoint, true, 0x10, -1));
    waypoint.reset();
    // The first update after the waypoint's end has to notice that it is gone. Going to a
    // remembered address here would read freed memory. The action is dropped and its slot given
    // back, and the soldier stays at the origin instead of heading for x = 10.
    npc.Update(16);
    EXPECT_EQ(npc.GetActionCount(), 0);
    EXPECT_EQ(npc.GetUsedSlots(), 0u);
    EXPECT_EQ(npc.GetOwner()->GetPosition(), vector3df());
}

TEST_F(SoldierTest, ASuperSpeedActionQueuesWithItsDestinationAndDashes) {
    CNPCComponent& npc = Soldier();
    const vector3df destination(6.0f, 0.0f, 0.0f);
    ASSERT_TRUE(npc.AddSuperSpeed(destination, 3, 1));
    const NPCAction& action = *npc.GetQueuedAction(0);
    EXPECT_EQ(action.type, NPCAction::TYPE_SUPER_SPEED);
    EXPECT_EQ(action.destination, destination);
    EXPECT_EQ(action.row, npc.AnimRow(NPCAnim::SuperSpeed));
    EXPECT_EQ(action.speed, 12.0f) << "the data's super-speed rate";
    // The second argument ends up in parameter and the third in param. The different values 3 and
    // 1 keep the two from being mixed up unseen.
    EXPECT_EQ(action.parameter, 3);
    EXPECT_EQ(action.param, 1);
    EXPECT_EQ(action.flags, NPCAction::FLAG_ROW_OR_DESTINATION);
    EXPECT_FALSE(action.IsInterruptible());
    // At 12 units a second, 250 ms cover 3 of the 6 units. The second step of 250 ms uses up the
    // rest, so the soldier stands exactly on the destination, compared without a tolerance, and
    // the action leaves the queue in the same update.
    npc.Update(250);
    EXPECT_NEAR(npc.GetOwner()->GetPosition().X, 3.0f, 1e-4f);
    npc.Update(250);
    EXPECT_EQ(npc.GetOwner()->GetPosition(), destination);
    EXPECT_EQ(npc.GetActionCount(), 0);
}

// --- Names and layers ------------------------------------------------------------------------------------------

TEST_F(SoldierTest, EveryNameOfTheFullSetIsFoundAndLeftOutNamesAreMinusOne) {
    const CNPCComponent& full = Soldier();
    // Goes through the whole enumeration, so an animation added to it is tested without a change
    // here; the template's state set must then have a state of that name.
    for (size_t i = 0; i < kNPCAnimCount; ++i) {
        EXPECT_GE(full.AnimRow(static_cast<NPCAnim>(i)), 0) << NPCAnimName(static_cast<NPCAnim>(i));
    }
    const NPCAnimationLayers& layers = full.GetAnimationSet().Layers();
    for (const int32_t index : {layers.idleAction, layers.invIdleAction, layers.idleMovement1, layers.idleMovement2,
                                layers.nonInterruptible1, layers.nonInterruptible2, layers.physics,
                                layers.transLowerBody, layers.transAnimRoot, layers.transMoveSelect,
                                layers.transPhysicsRoot, layers.transPhysicsRootUp, layers.transNonInterruptibleRoot,
                                layers.transIdleMovementRoot}) {
        EXPECT_GE(index, 0);
    }

    const CNPCComponent& lacking = Soldier(kLacking);
    for (size_t i = 0; i < kNPCAnimCount; ++i) {
        const std::string name = NPCAnimName(static_cast<NPCAnim>(i));
        // Compared in both directions: a left-out name must give a negative row, and a name that
        // is not on the list must still be found, so one missing state does not harm the lookup of
        // the others.
        const bool leftOut = std::find(kLeftOut.begin(), kLeftOut.end(), name) != kLeftOut.end();
        EXPECT_EQ(lacking.AnimRow(static_cast<NPCAnim>(i)) < 0, leftOut) << name;
    }
}

TEST_F(SoldierTest, OperationsOnMissingRowsChangeNothing) {
    CNPCComponent& npc = Soldier(kLacking);
    CStatesSetComponent& states = StatesOf(npc);
    const int first = states.FindLayer("NonInterruptible1");
    const int second = states.FindLayer("NonInterruptible2");
    // Gathers the current rows, the weights, a blend direction and the posture as floats, so that
    // one comparison covers everything the operations below could have altered.
    const auto snapshot = [&] {
        return std::vector<float>{static_cast<float>(states.GetCurrentState(first)),
                                  static_cast<float>(states.GetCurrentState(second)),
                                  static_cast<float>(npc.GetFullBodyLayer()),
                                  Weight(npc, "AnimRoot"),
                                  static_cast<float>(states.GetTransitionDirection(states.FindTransitional("AnimRoot"))),
                                  Weight(npc, "NonInterruptibleRoot"),
                                  static_cast<float>(npc.GetPosture())};
    };
    const std::vector<float> before = snapshot();
    // Row lookups give -1 for states the set lacks, and that -1 goes straight into the operation.
    // Callers depend on it being harmless, since they pass AnimRow results on without a check.
    // Each operation is compared with the same first snapshot, so changes cannot add up unnoticed.
    npc.PlayFullBody(npc.AnimRow(NPCAnim::CrouchIdle), -1, 1);
    EXPECT_EQ(snapshot(), before) << "PlayFullBody";
    npc.EnterCrouch();
    EXPECT_EQ(snapshot(), before) << "EnterCrouch";
    npc.PlayCrouchReload();
    EXPECT_EQ(snapshot(), before) << "PlayCrouchReload";
    npc.PlayFullBodyNow(-1);
    EXPECT_EQ(snapshot(), before) << "PlayFullBodyNow";
    EXPECT_FALSE(npc.IsPlayingCrouchReload());
}

TEST_F(SoldierTest, AFullBodyRowPlaysThenEndFullBodyReturnsToTheMovementBlend) {
    CNPCComponent& npc = Soldier();
    CStatesSetComponent& states = StatesOf(npc);
    const int32_t cry = npc.AnimRow(NPCAnim::BattleCry);
    npc.PlayFullBody(cry, -1, 1);
    EXPECT_EQ(Playing(npc, "NonInterruptible1"), cry) << "the pair was hidden: at once, no cross-fade";
    // Nothing advances the blends here but this call. 1000 ms is meant to run them to their end,
    // so that the weights can be compared exactly.
    states.UpdateTransitionals(1000);
    EXPECT_EQ(Weight(npc, "AnimRoot"), 1.0f);

    // Ending the row does not by itself hide the full-body layers; the blend back to movement
    // takes time and is run out by the next line.
    npc.EndFullBody();
    states.UpdateTransitionals(1000);
    EXPECT_EQ(Weight(npc, "AnimRoot"), 0.0f) << "standing: the pair hides again";
    EXPECT_EQ(Weight(npc, "MoveSelect"), 0.0f);
    EXPECT_EQ(Weight(npc, "LowerBody"), 1.0f);
    EXPECT_EQ(states.GetCurrentState(npc.GetIdleMovementLayer()), npc.AnimRow(NPCAnim::AttackIdle));
}

TEST_F(SoldierTest, ACrossFadeLandsOnItsTargetRowAndPlayFullBodyNowShowsAtOnce) {
    CNPCComponent& npc = Soldier();
    CStatesSetComponent& states = StatesOf(npc);
    const int32_t roll = npc.AnimRow(NPCAnim::RollLeftStand);
    // The fade goes to the layer of the pair that is not showing. Advancing by 200 ms passes the
    // end of the 100 ms fade, after which NonInterruptible2 is the full-body layer and the root
    // weight between the pair is 1.
    npc.CrossFadeFullBody(roll, 100, 1);
    states.UpdateTransitionals(200);
    EXPECT_EQ(npc.GetFullBodyLayer(), states.FindLayer("NonInterruptible2"));
    EXPECT_EQ(Playing(npc, "NonInterruptible2"), roll);
    EXPECT_EQ(Weight(npc, "NonInterruptibleRoot"), 1.0f);

    const int32_t hurt = npc.AnimRow(NPCAnim::HurtFront);
    // No blend update comes between this call and its checks, so the layer, the row and both
    // weights have to be switched inside the call. The root weight going from 1 to 0 is the jump
    // back to the first layer.
    npc.PlayFullBodyNow(hurt);
    EXPECT_EQ(npc.GetFullBodyLayer(), states.FindLayer("NonInterruptible1"));
    EXPECT_EQ(Playing(npc, "NonInterruptible1"), hurt);
    EXPECT_EQ(Weight(npc, "NonInterruptibleRoot"), 0.0f);
    EXPECT_EQ(Weight(npc, "AnimRoot"), 1.0f);

    npc.PlayCrouchReload();
    states.UpdateTransitionals(1000);
    EXPECT_TRUE(npc.IsPlayingCrouchReload());
    EXPECT_TRUE(npc.IsNotPlayingCrouchAttack());
}

TEST_F(SoldierTest, IdleMovementRowsCrossFadeBetweenThePairWhileItShows) {
    CNPCComponent& npc = Soldier();
    CStatesSetComponent& states = StatesOf(npc);
    const int first = states.FindLayer("IdleMovement1");
    const int second = states.FindLayer("IdleMovement2");
    const int32_t walk = npc.AnimRow(NPCAnim::Walk);
    ASSERT_EQ(npc.GetIdleMovementLayer(), first);
    // The new row starts on the hidden layer of the pair, and that one counts as the movement
    // layer at once, before the fade is over. Code that asks for the layer in the middle of a fade
    // therefore gets the one being faded in.
    npc.PlayIdleMovement(walk, 100, 1);
    EXPECT_EQ(npc.GetIdleMovementLayer(), second);
    EXPECT_EQ(states.GetCurrentState(second), walk);
    states.UpdateTransitionals(200);
    EXPECT_EQ(Weight(npc, "IdleMovementRoot"), 1.0f);
    // Asking again for the row already playing must not swap the layers, or a caller that repeats
    // its request each frame would start the fade over and over.
    npc.PlayIdleMovement(walk, 100, 1);
    EXPECT_EQ(npc.GetIdleMovementLayer(), second) << "already playing: nothing";
}

TEST_F(SoldierTest, TheReloadModePlaysItsRowOnceAndEndsWhenTheLayerMovesOn) {
    CNPCComponent& npc = Soldier();
    CStatesSetComponent& states = StatesOf(npc);
    const int layer = npc.GetIdleActionLayer();
    // The row is set before the update, which is where the reload mode starts it on the idle
    // action layer.
    npc.SetReloadRow(npc.AnimRow(NPCAnim::Reload));
    npc.SetMode(CNPCComponent::MODE_RELOAD);
    npc.UpdateMode(0);
    EXPECT_EQ(states.GetCurrentState(layer), npc.AnimRow(NPCAnim::Reload));
    EXPECT_EQ(npc.GetMode(), CNPCComponent::MODE_RELOAD);
    // Moves the layer off the reload row by hand, as no animation time passes in this test. The
    // next UpdateMode sees another row on the layer and takes the reload as finished.
    states.SetState(layer, npc.AnimRow(NPCAnim::AttackIdle), 0, -1);
    npc.UpdateMode(0);
    EXPECT_EQ(npc.GetMode(), CNPCComponent::MODE_CALM) << "done: back to calm without a target";

    npc.SetReloadRow(-1);
    npc.SetMode(CNPCComponent::MODE_RELOAD);
    npc.UpdateMode(0);
    EXPECT_EQ(npc.GetMode(), CNPCComponent::MODE_CALM) << "no reload row: done at once";
}

// --- Weapon ----------------------------------------------------------------------------------------------------

TEST_F(SoldierTest, AmmunitionLacksOnlyWhenTheShotsWouldEmptyTheClip) {
    CNPCWeaponComponent& rifle = RifleOf(Soldier());
    auto& data = const_cast<CComponentNPCWeapon&>(*rifle.GetWeaponData());
    struct Case {
        int32_t clip;
        int32_t perShot;
        int32_t shots;
        int32_t fired;
        bool lacks;
    };
    // The need is shots x perShot, with the shots capped at what a full clip holds, and ammunition
    // lacks when less than that is left. Exactly enough does not lack: 12 left for 4 shots of 3 is
    // fine, 9 left is not. 40 shots are capped at 30 / 3 = 10, which a full clip covers.
    const Case cases[] = {
        {0, 3, 1, 20, false},  // unlimited clip
        {30, 3, 1, 9, false},  // 3 left
        {30, 3, 1, 10, true},  // 0 left
        {30, 3, 4, 6, false},  // 12 left for 4 shots
        {30, 3, 4, 7, true},   // 9 left for 4 shots
        {30, 3, 40, 0, false}, // a full clip for more shots than it holds: capped at its 10
    };
    for (const Case& test : cases) {
        data.clipSize = test.clip;
        data.ammoPerShot = test.perShot;
        // Follows the change of the data, so that the ammunition starts from this case's clip size
        // and not from what the last case left.
        rifle.Reload();
        for (int i = 0; i < test.fired; ++i) {
            rifle.Fire({0.0f, 10.0f, 1.2f}, nullptr, nullptr, nullptr, false, false);
        }
        // This holds for the unlimited clip too: 20 shots of 3 take its count from 0 to -60, so a
        // negative count is normal there and LacksAmmo must not take it for an empty clip.
        EXPECT_EQ(rifle.GetAmmo(), test.clip - test.perShot * test.fired) << "each shot spends ammoPerShot";
        EXPECT_EQ(rifle.LacksAmmo(test.shots), test.lacks) << test.clip << " " << test.fired;
    }
}

TEST_F(SoldierTest, TheShotLeavesTheMuzzleTowardsTheAimPointAsARealProjectile) {
    CNPCComponent& npc = Soldier();
    CNPCWeaponComponent& rifle = RifleOf(npc);
    // Full accuracy makes the spread cap (1 - 1) x maxSpread = 0, so the direction checked below
    // is not turned by a random draw.
    rifle.SetAccuracy(1.0f);
    const vector3df muzzle = rifle.GetMuzzle()->getAbsolutePosition();
    EXPECT_EQ(muzzle, vector3df(0.3f, 0.0f, 1.2f)) << "a rifle without a model fires from the hand it hangs from";
    // Has the muzzle's x and z, so the line of fire runs along +Y and the direction's Y has to be
    // 1.
    const vector3df aim(0.3f, 20.0f, 1.2f);
    rifle.Fire(aim, npc.GetOwner(), nullptr, player, false, false);
    const std::vector<CProjectileComponent*> shots = Flying();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->GetStartPoint(), muzzle);
    EXPECT_NEAR(shots[0]->GetDirection().Y, 1.0f, 1e-5f);
    EXPECT_EQ(shots[0]->GetShooter(), npc.GetOwner());
    EXPECT_EQ(shots[0]->GetWeaponId(), kRifle);
    EXPECT_EQ(rifle.GetFlashTimer(), -1) << "the rifle has no flash object";
}

TEST_F(SoldierTest, SpreadGrowsByTheDataUpToTheAccuracyCapAndShrinksWithIt) {
    CNPCWeaponComponent& rifle = RifleOf(Soldier());
    // maxSpread 4, spreadPerShot 1.
    const vector3df aim(0.3f, 20.0f, 1.2f);
    std::vector<float> spreads;
    for (int i = 0; i < 6; ++i) {
        rifle.Fire(aim, nullptr, nullptr, nullptr, false, false);
        spreads.push_back(rifle.GetSpread());
    }
    // Each shot adds 1 until the cap of 4 is reached. Lowering the cap to (1 - 0.5) x 4 = 2
    // afterwards brings the spread down from 4 with the next shot.
    EXPECT_EQ(spreads, (std::vector<float>{1, 2, 3, 4, 4, 4}));
    rifle.SetAccuracy(0.5f);
    rifle.Fire(aim, nullptr, nullptr, nullptr, false, false);
    EXPECT_EQ(rifle.GetSpread(), 2.0f) << "the cap is (1 - accuracy) x maxSpread";
    bool turned = false;
    for (const CProjectileComponent* shot : Flying()) {
        const vector3df direction = shot->GetDirection();
        // A shot may be turned by up to 4 degrees about each of two axes, so at most 4 x sqrt(2),
        // about 5.66 degrees, along the diagonal. The factor 0.0175 turns degrees into radians. As
        // the aim lies along +Y, the direction's Y is the cosine of the angle off the line, here
        // at least about 0.995.
        EXPECT_GE(direction.Y, std::cos(4.0f * std::sqrt(2.0f) * 0.0175f) - 1e-4f) << "within the spread";
        turned = turned || std::fabs(direction.X) > 1e-4f || std::fabs(direction.Z) > 1e-4f;
    }
    // One turned shot is enough. A single draw may come out close to zero, so asking it of each
    // shot would make the test depend on the seed.
    EXPECT_TRUE(turned) << "seeded draws turn some shots";
}

// --- Powers ----------------------------------------------------------------------------------------------------

TEST_F(SoldierTest, TheLiftPowerLiftsANearSoldierAndASecondLiftSlamsItDown) {
    CNPCComponent& npc = Soldier();
    global.Update();
    CStatesSetComponent& states = StatesOf(npc);
    const auto lift = [&](const vector3df& from) {
        CGameObject& lifter = MakeObject(42);
        lifter.SetPosition(from);
        EvPowerLift event;
        // The event carries the lifter's handle as a number, so the lifter has to be a real object
        // of the level whose position can be looked up from it.
        event.player = lifter.GetHandle().ToNumber();
        global.SendEvent(event);
    };
    lift({11.0f, 0.0f, 0.0f});
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_IDLE) << "out of reach";
    lift({3.0f, 0.0f, 0.0f});
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_LEVITATE);
    EXPECT_EQ(states.GetCurrentState(npc.GetFullBodyLayer()), npc.AnimRow(NPCAnim::LiftLevitateStart));
    EXPECT_EQ(npc.GetLiftSpeed(), 1.0f);
    EXPECT_EQ(npc.GetLiftTime(), 6.0f);
    // Set back to idle by hand, so that a second lift that took effect would show as a change of
    // state. The full-body layer still plays the start row, and that is what makes the soldier
    // ignore the event.
    npc.SetBehaviorState(CNPCComponent::STATE_IDLE);
    lift({3.0f, 0.0f, 0.0f});
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_IDLE) << "still rising: ignored";
    // Puts the layer on the levitate row, the one that follows the rise. The same event from the
    // same distance now plays the hit-ground row and lowers the lift speed from 1 to 0.1.
    states.SetState(npc.GetFullBodyLayer(), npc.AnimRow(NPCAnim::LiftLevitate), 0, -1);
    lift({3.0f, 0.0f, 0.0f});
    EXPECT_EQ(states.GetCurrentState(npc.GetFullBodyLayer()), npc.AnimRow(NPCAnim::LiftLevitateHitGround));
    EXPECT_EQ(npc.GetLiftSpeed(), 0.1f);
}

TEST_F(SoldierTest, TheRepelReactionNeedsTheDataAndAnInterruptibleAction) {
    CNPCComponent& npc = Soldier();
    global.Update();
    CStatesSetComponent& states = StatesOf(npc);
    global.SendEvent(EvRepel{});
    EXPECT_EQ(npc.GetFlags() & CNPCComponent::FLAG_REACTION, 0u) << "the data does not ask for it";

    const_cast<CComponentNPC&>(*npc.GetNpcData()).reactsToRepel = true;
    npc.Reset();
    global.Update();
    ASSERT_TRUE(npc.AddFullBodyTransitionWithDestination(npc.AnimRow(NPCAnim::BattleCry), 0, 0, {1.0f, 0.0f, 0.0f},
                                                         {0.0f, 1.0f, 0.0f}));
    // An action that was just added is not yet the current one; the update starts it. Without this
    // step the repel event would meet a soldier with no running action, and the refusal would
    // prove nothing.
    npc.Update(16);
    ASSERT_EQ(npc.GetCurrentActionType(), NPCAction::TYPE_FULL_BODY_TRANSITION_WITH_DESTINATION);
    global.SendEvent(EvRepel{});
    EXPECT_EQ(npc.GetFlags() & CNPCComponent::FLAG_REACTION, 0u) << "a transition may not be interrupted";

    npc.ClearActions(true);
    ASSERT_TRUE(npc.AddRunToPoint({5.0f, 0.0f, 0.0f}, nullptr, 0));
    npc.Update(16);
    ASSERT_EQ(npc.GetCurrentActionType(), NPCAction::TYPE_RUN_TO_WAYPOINT);
    global.SendEvent(EvRepel{});
    EXPECT_NE(npc.GetFlags() & CNPCComponent::FLAG_REACTION, 0u);
    EXPECT_EQ(npc.GetReactionRow(), npc.AnimRow(NPCAnim::HurtSpine));
    EXPECT_EQ(states.GetCurrentState(npc.GetFullBodyLayer()), npc.AnimRow(NPCAnim::HurtSpine));
    EXPECT_EQ(npc.GetNoFireFrames(), 2);
    // The interrupted run is not dropped. It stays first in the queue, marked to start again.
    EXPECT_EQ(npc.GetQueuedAction(0)->status, NPCAction::STATUS_RESTART);
}

// --- Laser sight -----------------------------------------------------------------------------------------------

// The soldier's rifle gets a laser sight that starts 2 out, shrinks 1 a second to its lock at 0.5 and turns 90
// degrees a second; the rifle has a model of its own for the beam to hang from.
CNPCWeaponComponent& WithLaserSight(CNPCComponent& npc) {
    auto& rifle = *static_cast<CNPCWeaponComponent*>(npc.GetWeapon(0)->GetComponent(CNPCWeaponComponent::kTypeId));
    auto& data = const_cast<CComponentNPCWeapon&>(*rifle.GetWeaponData());
    data.laserSight = true;
    data.laserApproach = 2.0f;
    data.laserStartRadius = 2.0f;
    data.laserLockRadius = 0.5f;
    data.laserShrinkRate = 1.0f;
    data.laserSpinRate = 90.0f;
    CGameObject& rifleObject = *npc.GetWeapon(0);
    // The beam hangs from the rifle's own model, so the node is attached before the soldier's
    // nodes are loaded again.
    rifleObject.AttachSceneNode(vantor::Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(0)));
    // Unloading and loading makes the weapon set up its nodes anew, this time with the laser data
    // and the rifle's model in place. Tests must fetch the beam after this call and not before.
    npc.GetOwner()->UnloadSceneNode();
    npc.GetOwner()->LoadSceneNode();
    return rifle;
}

TEST_F(SoldierTest, TheLaserSightSweepsAroundANewTargetAndLocksOn) {
    CNPCComponent& npc = Soldier();
    CNPCWeaponComponent& rifle = WithLaserSight(npc);
    ASSERT_NE(rifle.GetBeam(), nullptr);
    EXPECT_FALSE(rifle.GetBeam()->isVisible());

    CGameObject& target = MakeObject(42);
    target.SetPosition({0.0f, 20.0f, 1.0f});
    rifle.SetTarget(&target, {});
    EXPECT_EQ(rifle.GetSweepRadius(), 2.0f);
    rifle.SetAiming(true);
    EXPECT_TRUE(rifle.GetBeam()->isVisible()) << "nothing in the way";
    EXPECT_FALSE(rifle.IsLaserLocked());
    // 1000 ms at a rate of 1 a second take the radius from 2 to 1, still above the lock radius of
    // 0.5.
    rifle.Update(1000);
    EXPECT_EQ(rifle.GetSweepRadius(), 1.0f) << "shrinks by its rate";
    rifle.SetTarget(&target, {});
    EXPECT_EQ(rifle.GetSweepRadius(), 1.0f) << "the same target keeps the sweep";
    // Another second would take the radius from 1 to 0, but it stops at the lock radius, and
    // reaching that is what counts as locked. The beam's end then stays 0.5 away from the target's
    // position, as the last check shows.
    rifle.Update(1000);
    EXPECT_TRUE(rifle.IsLaserLocked()) << "at the lock radius";
    EXPECT_NEAR(rifle.GetLaserEnd().getDistanceFrom(target.GetPosition()), 0.5f, 1e-3f);
}

// A laser soldier (class 3) aims where its sight ends once the sight runs, before that at its target; a soldier
// of any other class aims at its target whatever its sight does. Crouched, the aim is the body's turn.
TEST_F(SoldierTest, ALaserSoldierAimsWhereItsSightEnds) {
    CGameObject& target = MakeObject(43);
    target.SetPosition({0.0f, 20.0f, 1.0f});
    target.SetActive(true);
    // Both classes go through the same steps, so the final comparison depends on the class alone.
    for (const int32_t npcClass : {0, 3}) {
        SCOPED_TRACE("class " + std::to_string(npcClass));
        CComponentNPC_Config config;
        config.npcClass = npcClass;
        CNPCComponent& npc = Soldier(kSoldier, &config);
        CNPCWeaponComponent& rifle = WithLaserSight(npc);
        auto& walker =
            *static_cast<GroundNavigationComponent*>(npc.GetOwner()->GetComponent(COMPONENT_GROUND_NAVIGATION));
        npc.ChangeTarget(&target);
        npc.SetPosture(CNPCComponent::POSTURE_CROUCH);
        vector3df unused;
        ASSERT_FALSE(rifle.GetAimPoint(unused)) << "no sight has run";
        // Aims once before the sight has run, when both classes have nothing but the target to go
        // by.
        npc.UpdateAiming(33);
        const vector3df beforeSight = walker.GetTargetRotation();

        rifle.SetTarget(&target, {});
        rifle.SetAiming(true);
        // Half a second takes the radius from 2 to 1.5. That is well above the lock, so the
        // sight's end and the target are far enough apart to tell which one the soldier faces.
        rifle.Update(500);
        vector3df sightEnd;
        ASSERT_TRUE(rifle.GetAimPoint(sightEnd));
        ASSERT_GT(sightEnd.getDistanceFrom(target.GetPosition()), 1.0f) << "the sweep is still wide";
        npc.UpdateAiming(33);
        const vector3df aimed = walker.GetTargetRotation();

        // The two rotations to compare with come from the same walker standing in the same place.
        // They are taken last because FacePoint overwrites the target rotation that UpdateAiming
        // left.
        walker.FacePoint(target.GetPosition(), false, false);
        const vector3df atTarget = walker.GetTargetRotation();
        walker.FacePoint(sightEnd, false, false);
        const vector3df atSight = walker.GetTargetRotation();
        // Makes sure the two rotations really differ; otherwise the comparison at the end would
        // hold whichever point was used.
        ASSERT_GT(atSight.getDistanceFrom(atTarget), 1.0f);
        EXPECT_EQ(beforeSight, atTarget);
        EXPECT_EQ(aimed, npcClass == 3 ? atSight : atTarget);
    }
}

// --- Save and destruction --------------------------------------------------------------------------------------

TEST_F(SoldierTest, TheSaveRecordIsOneByteOfDeathAndADeadLoadDoesNothingMore) {
    CNPCComponent& alive = Soldier();
    CDataStream saved(8);
    alive.SaveState(saved);
    EXPECT_EQ(Hex(std::string(saved.GetData(), static_cast<size_t>(saved.GetPosition()))), "00");

    static_cast<CHealthComponent*>(alive.GetOwner()->GetComponent(COMPONENT_HEALTH))->Kill();
    CDataStream dead(8);
    alive.SaveState(dead);
    EXPECT_EQ(Hex(std::string(dead.GetData(), static_cast<size_t>(dead.GetPosition()))), "01");

    // A second, living soldier with a run in its queue. Loading a dead record into it shows that
    // the record and not its own health decides.
    CNPCComponent& loaded = Soldier();
    ASSERT_TRUE(loaded.AddRunToPoint({5.0f, 0.0f, 0.0f}, nullptr, 0));
    // Saving left the position behind the byte written, so the stream has to be rewound before it
    // is read.
    dead.SetPosition(0);
    loaded.LoadState(dead);
    EXPECT_EQ(loaded.GetDeathState(), CNPCComponent::DEATH_GONE);
    EXPECT_FALSE(loaded.GetOwner()->IsVisible());
    loaded.Update(500);
    EXPECT_EQ(loaded.GetOwner()->GetPosition(), vector3df()) << "the run does not go on";
    // The load leaves the queue alone: the run is still there but is no longer worked on, since
    // updates of a soldier that is gone do not move it.
    EXPECT_EQ(loaded.GetActionCount(), 1);
}

TEST_F(SoldierTest, ASoldierGoesWithQueuedActionsAHeldObjectAndAShotInHand) {
    for (const bool pooledFirst : {false, true}) {
        SCOPED_TRACE(pooledFirst ? "held things pooled first" : "held things still out");
        CNPCComponent& npc = Soldier();
        // The held object and the shot in hand belong to the level's pool, while the soldier
        // merely refers to them. Its destruction may therefore neither delete them nor reach for
        // them after they have gone back.
        CGameObject* held = level.AcquireObject(kShot);
        ASSERT_NE(held, nullptr);
        npc.StartThrow(held, player);
        ASSERT_TRUE(npc.AddRunToPoint({5.0f, 0.0f, 0.0f}, nullptr, 0));
        ASSERT_TRUE(npc.AddSuperSpeed({2.0f, 0.0f, 0.0f}, 0, 0));
        CNPCWeaponComponent& rifle = RifleOf(npc);
        rifle.SpawnInHand();
        CGameObject* inHand = rifle.GetReadyProjectile();
        ASSERT_NE(inHand, nullptr);
        // Covers both orders. Either the pool gets its objects back first and the soldier is left
        // holding things already returned, or the soldier goes while they are still out.
        if (pooledFirst) {
            held->ReturnToPool();
            inHand->ReturnToPool();
        }
        // Destroys the soldier, which has to be the last entry of the list at this point. The
        // references npc and rifle are dead from here on; held may still be used because the pool
        // owns it.
        objects.pop_back();
        EXPECT_EQ(held->IsTakenFromPool(), !pooledFirst) << "pool objects stay the pool's";
    }
}

} // namespace
} // namespace tests
