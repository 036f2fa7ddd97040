// The state set switches an object's animation layers between named states: variants, the restart rule,
// repeats and end modes, state ends and next states, and the speed and layer operations.
#include "Anim/CStatesSetComponent.h"

#include "tests/src/Anim/StatesSetTestWorld.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using tests::State;
using Message = tests::StateListener::SMessage;

// The values are row numbers and must follow the order of the states in StandardTable. Rows a test
// appends start at 7.
enum ERow { IDLE, FIRE, FIRE_FAST, RELOAD, EMPTY, CYCLE, FIRE_TWICE };

// Idle loops; Fire plays once and stays; FireFast plays the same clip at speed 2; Reload goes back to idle;
// Empty has no variant; Cycle takes a, b, c in turn; FireTwice plays twice and goes back to idle.
CComponentStateSet StandardTable() {
    CComponentStateSet table;
    // State takes the name, the variants as clip and speed, whether it loops, and the row to play
    // next. Without a next row the state stays where it ended.
    table.states = {State("Idle", {{"idle", 1.0f}}, true),
                    State("Fire", {{"fire", 1.0f}}),
                    State("FireFast", {{"fire", 2.0f}}),
                    State("Reload", {{"reload", 1.0f}}, false, IDLE),
                    State("Empty", {}),
                    State("Cycle", {{"a", 1.0f}, {"b", 1.0f}, {"c", 1.0f}}),
                    State("FireTwice", {{"fire", 1.0f}}, false, IDLE)};
    // Choice 1 takes the variants in turn, while 0 draws them at random.
    table.states[CYCLE].variantChoice = 1;
    table.states[FIRE_TWICE].repeatMin = 2;
    // Index and value form the pair the queries search by. Fire and FireFast share index 11 and
    // differ in their value, 3 and 4, so a search by index alone finds Fire, the earlier row.
    table.states[IDLE].index = 10;
    table.states[FIRE].index = 11;
    table.states[FIRE].value = 3;
    table.states[FIRE_FAST].index = 11;
    table.states[FIRE_FAST].value = 4;
    table.states[RELOAD].mask = 0x12;
    return table;
}

class StatesSetTest : public tests::StatesSetWorldTest {};

// The default is a row other than 0, so playing it shows that the table's setting is followed.
// Nothing ran before it, hence the previous row of -1.
TEST_F(StatesSetTest, InitPlaysTheDefaultStateOnLayerZero) {
    Make(Table(StandardTable().states, RELOAD));
    EXPECT_EQ(states->GetLayerCount(), 1);
    EXPECT_EQ(states->GetCurrentState(0), RELOAD);
    EXPECT_EQ(states->GetPreviousState(0), -1);
    EXPECT_EQ(animation->GetCurrentClip(), Clip("reload"));
    EXPECT_FALSE(animation->IsLayerLooping(0));
}

// Bit 1 of the flags asks to continue when the new state plays a clip of the same name that has
// not finished. Bit 0 forces a restart and outranks it. The rows and the speed change in either
// case.
TEST_F(StatesSetTest, RestartRuleFollowsTheFlagsTheClipNameAndTheEnd) {
    struct SCase {
        const char* what;
        uint32_t flags;
        int row;
        bool finishFirst;
        int32_t expectedTime;
        float expectedSpeed;
    };
    const std::vector<SCase> cases = {
        {"flags 0 restart the same state", 0, FIRE, false, 0, 1.0f},
        {"flags 1 restart the same state", 1, FIRE, false, 0, 1.0f},
        {"flags 2 continue a same-named clip", 2, FIRE_FAST, false, 100, 2.0f},
        {"flags 3 restart: bit 0 wins", 3, FIRE_FAST, false, 0, 2.0f},
        {"flags 2 restart another clip", 2, RELOAD, false, 0, 1.0f},
        {"flags 2 restart a finished clip", 2, FIRE_FAST, true, 0, 2.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        Make(StandardTable());
        states->SetState(0, FIRE, 0, -1);
        // The fire clip lasts 500 ms, so one step leaves it running at 100 ms and five steps
        // finish it.
        Step(100, c.finishFirst ? 5 : 1);
        ASSERT_EQ(animation->IsLayerFinished(0), c.finishFirst);
        states->SetState(0, c.row, c.flags, -1);
        EXPECT_EQ(states->GetCurrentState(0), c.row);
        EXPECT_EQ(states->GetPreviousState(0), FIRE);
        EXPECT_EQ(animation->GetTime(0), c.expectedTime);
        EXPECT_EQ(animation->GetLayerSpeed(0), c.expectedSpeed);
        EXPECT_FALSE(animation->IsLayerLooping(0));
    }
}

TEST_F(StatesSetTest, StateWithoutVariantsMovesTheRowsAndPlaysNothing) {
    Make(StandardTable());
    states->SetState(0, FIRE, 0, -1);
    Step(100);
    states->SetState(0, EMPTY, 0, -1);
    EXPECT_EQ(states->GetCurrentState(0), EMPTY);
    EXPECT_EQ(states->GetPreviousState(0), FIRE);
    // The variant starts at 5, so reading -1 afterwards shows that the call wrote it.
    int variant = 5;
    EXPECT_EQ(states->GetLayerState(0, &variant), EMPTY);
    EXPECT_EQ(variant, -1);
    EXPECT_EQ(states->GetLayerRecord(0)->clip, -1);
    // The old clip goes on where it was.
    EXPECT_EQ(animation->GetCurrentClip(), Clip("fire"));
    EXPECT_EQ(animation->GetTime(0), 100);
}

TEST_F(StatesSetTest, BadRowsLayersAndVariantsChangeNothing) {
    Make(StandardTable());
    states->SetState(0, FIRE, 0, -1);
    Step(100);
    struct SCase {
        int layer, row, variant;
    };
    // Each case is just outside a range or far from it: the table ends at row 6, there is one
    // layer, Reload has one variant and Cycle three. A refused call must leave the previous row at
    // Idle too, since shifting the rows before checking would lose it.
    for (const SCase& c : std::vector<SCase>{{0, -1, -1},
                                             {0, 7, -1},
                                             {0, 1000, -1},
                                             {1, RELOAD, -1},
                                             {-1, RELOAD, -1},
                                             {0, RELOAD, 1},
                                             {0, CYCLE, 3}}) {
        SCOPED_TRACE(testing::Message() << c.layer << " " << c.row << " " << c.variant);
        states->SetState(c.layer, c.row, 0, c.variant);
        EXPECT_EQ(states->GetCurrentState(0), FIRE);
        EXPECT_EQ(states->GetPreviousState(0), IDLE);
        EXPECT_TRUE(states->GetLayerRecord(0)->changed);
        EXPECT_EQ(animation->GetTime(0), 100);
    }
    states->SetStateByName(0, "nothing");
    EXPECT_EQ(states->GetCurrentState(0), FIRE);
    // Names are matched without regard to case.
    states->SetStateByName(0, "rELOAD");
    EXPECT_EQ(states->GetCurrentState(0), RELOAD);
}

// The counter stands at 0 after a reset and moves on before it is used, so the first choice is
// variant 1 and variant 0 comes third.
TEST_F(StatesSetTest, CyclicVariantsGoOneTwoZeroAfterAReset) {
    Make(StandardTable());
    std::vector<int> chosen;
    for (int i = 0; i < 5; ++i) {
        states->SetState(0, CYCLE, 0, -1);
        chosen.push_back(states->GetLayerRecord(0)->variant);
        // Turns the variant number into its clip name, such as 1 into "b". This relies on Cycle
        // listing a, b and c in that order.
        EXPECT_EQ(animation->GetCurrentClip(), Clip(std::string(1, static_cast<char>('a' + chosen.back())).c_str()));
    }
    EXPECT_EQ(chosen, (std::vector<int>{1, 2, 0, 1, 2}));
    // The last choice was 2, so without the reset the next one would be 0. Getting 1 shows that
    // the counter started over.
    object->OnNodesChanged();
    states->SetState(0, CYCLE, 0, -1);
    EXPECT_EQ(states->GetLayerRecord(0)->variant, 1);
    // A given variant is used as it is.
    states->SetState(0, CYCLE, 0, 0);
    EXPECT_EQ(states->GetLayerRecord(0)->variant, 0);
}

TEST_F(StatesSetTest, RandomVariantsAndRepeatsAreDrawnInTheirRanges) {
    CComponentStateSet table = StandardTable();
    table.states[CYCLE].variantChoice = 0;
    table.states[CYCLE].repeatMin = 2;
    // The upper bound is exclusive: 2 and 5 give 2, 3 or 4 repeats.
    table.states[CYCLE].repeatMax = 5;
    Make(table);
    std::set<int> variants;
    std::set<int> repeats;
    // With even draws, the chance that 60 rounds miss one of three values is about 3 * (2/3)^60,
    // far below one in a billion.
    for (int i = 0; i < 60; ++i) {
        states->SetState(0, CYCLE, 0, -1);
        variants.insert(states->GetLayerRecord(0)->variant);
        repeats.insert(states->GetLayerRecord(0)->repeatsLeft);
    }
    EXPECT_EQ(variants, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(repeats, (std::set<int>{2, 3, 4}));
}

// Cycle starts with variant 0 and two plays in each case. The clip lasts 300 ms, so the first
// three steps reach its first end, where the end mode decides what follows.
TEST_F(StatesSetTest, EndModesReplayTheClip) {
    struct SCase {
        const char* what;
        int32_t endMode;
        int32_t timeAfterFirstEnd;
        const char* clipAfterFirstEnd;
    };
    for (const SCase& c :
         std::vector<SCase>{{"rewind", 0, 0, "a"}, {"next variant", 2, 0, "b"}, {"stay at the end", 5, 299, "a"}}) {
        SCOPED_TRACE(c.what);
        CComponentStateSet table = StandardTable();
        table.states[CYCLE].endMode = c.endMode;
        table.states[CYCLE].repeatMin = 2;
        // Variant b runs at half speed, which shows that moving to the next variant also takes
        // over its speed. Its 300 ms then last 600, hence the six steps below.
        table.states[CYCLE].animations[1].speed = 0.5f;
        table.states[CYCLE].nextState = RELOAD;
        Make(table);
        states->SetState(0, CYCLE, 0, 0);
        Step(100, 3);
        EXPECT_EQ(states->GetCurrentState(0), CYCLE);
        // One play is used up and one is left, so the state end must not be announced yet.
        EXPECT_EQ(states->GetLayerRecord(0)->repeatsLeft, 1);
        // For the mode that stays, 299 is the last millisecond of the 300 ms clip.
        EXPECT_EQ(animation->GetTime(0), c.timeAfterFirstEnd);
        EXPECT_EQ(animation->GetCurrentClip(), Clip(c.clipAfterFirstEnd));
        EXPECT_EQ(listener->Count(CStatesSetComponent::kMessageStateEnd), 0);
        if (c.endMode == 2) {
            EXPECT_EQ(animation->GetLayerSpeed(0), 0.5f);
            Step(100, 6);
        } else if (c.endMode == 0) {
            Step(100, 3);
        } else {
            // The clip stays at its end and the state never finishes.
            Step(100, 10);
            EXPECT_EQ(states->GetCurrentState(0), CYCLE);
            continue;
        }
        EXPECT_EQ(listener->Count(CStatesSetComponent::kMessageStateEnd), 1);
        EXPECT_EQ(states->GetCurrentState(0), RELOAD);
    }
}

// The steps add up to 3000 ms, several rounds of the idle clip. A looping layer reports neither a
// clip end nor a state end.
TEST_F(StatesSetTest, LoopingStateNeverEnds) {
    Make(StandardTable());
    Step(300, 10);
    EXPECT_EQ(states->GetCurrentState(0), IDLE);
    EXPECT_EQ(listener->Count(CStatesSetComponent::kMessageStateEnd), 0);
    EXPECT_EQ(listener->Count(CAnimationComponent::kMessageClipEnded), 0);
}

TEST_F(StatesSetTest, StateEndTellsTheListenersThenPlaysTheNextState) {
    Make(StandardTable());
    // The listener runs inside Step, at the moment the message is sent, so it sees the rows before
    // the next state is played. The count checked after the steps proves that these expectations
    // were really reached.
    listener->react = [&](const Message& m) {
        if (m.message == CStatesSetComponent::kMessageStateEnd) {
            // Still the finished state while the listeners hear of it.
            EXPECT_EQ(states->GetCurrentState(0), RELOAD);
            EXPECT_FALSE(states->GetLayerRecord(0)->changed);
        }
    };
    states->SetState(0, RELOAD, 0, -1);
    Step(100, 8);
    EXPECT_EQ(listener->Count(CStatesSetComponent::kMessageStateEnd), 1);
    EXPECT_EQ(states->GetCurrentState(0), IDLE);
    EXPECT_EQ(states->GetPreviousState(0), RELOAD);
    EXPECT_EQ(animation->GetCurrentClip(), Clip("idle"));
    EXPECT_TRUE(animation->IsLayerLooping(0));
}

TEST_F(StatesSetTest, ListenerThatSwitchesDuringTheEndWins) {
    Make(StandardTable());
    listener->react = [&](const Message& m) {
        if (m.message == CStatesSetComponent::kMessageStateEnd) {
            // The field a of the message carries the layer. Reload would go on to Idle after the
            // listeners return, but a state set by a listener must not be overwritten by that.
            states->SetState(m.a, FIRE, 0, -1);
        }
    };
    states->SetState(0, RELOAD, 0, -1);
    Step(100, 8);
    EXPECT_EQ(states->GetCurrentState(0), FIRE);
    EXPECT_EQ(animation->GetCurrentClip(), Clip("fire"));
}

// 800 ms run well past the 500 ms clip, yet the end is announced once, not again with each later
// update.
TEST_F(StatesSetTest, NextStateMinusOneStays) {
    Make(StandardTable());
    states->SetState(0, FIRE, 0, -1);
    Step(100, 8);
    EXPECT_EQ(listener->Count(CStatesSetComponent::kMessageStateEnd), 1);
    EXPECT_EQ(states->GetCurrentState(0), FIRE);
    EXPECT_TRUE(animation->IsLayerFinished(0));
}

TEST_F(StatesSetTest, RepeatsPlayTheClipAgainBeforeTheStateEnds) {
    Make(StandardTable());
    states->SetState(0, FIRE_TWICE, 0, -1);
    // Five steps are one play of the 500 ms clip. The first end uses up a repeat and the second
    // one finishes the state, so there are two clip ends but one state end.
    Step(100, 5);
    EXPECT_EQ(states->GetCurrentState(0), FIRE_TWICE);
    Step(100, 5);
    EXPECT_EQ(states->GetCurrentState(0), IDLE);
    EXPECT_EQ(listener->Count(CAnimationComponent::kMessageClipEnded), 2);
    EXPECT_EQ(listener->Count(CStatesSetComponent::kMessageStateEnd), 1);

    // Cleared repeats finish the state at the next end.
    states->SetState(0, FIRE_TWICE, 0, -1);
    // This must come after SetState, which sets the repeat count anew. The state then finishes
    // after one play of 500 ms.
    states->ClearRepeatCount(0);
    Step(100, 5);
    EXPECT_EQ(states->GetCurrentState(0), IDLE);
}

// A root side of -1 means there is no blender to switch between two inputs. Both toggles therefore
// act on layer 0 as a plain state change.
TEST_F(StatesSetTest, ToggleTransitionWithoutRootBlenderPlaysOnLayerZero) {
    Make(StandardTable());
    EXPECT_EQ(states->GetRootSide(), -1);
    states->ToggleTransition(RELOAD);
    EXPECT_EQ(states->GetCurrentState(0), RELOAD);
    states->ToggleTransition(FIRE);
    EXPECT_EQ(states->GetCurrentState(0), FIRE);
}

// The command word is looked up as a state name, again without regard to case. The two added
// states are rows 7 and 8, and "lock" leaves the current state alone.
TEST_F(StatesSetTest, ScriptCommandsOpenAndCloseSelectTheirStates) {
    CComponentStateSet table = StandardTable();
    table.states.push_back(State("Open", {{"a", 1.0f}}));
    table.states.push_back(State("close", {{"b", 1.0f}}));
    Make(table);
    Command(*object, "OPEN");
    EXPECT_EQ(states->GetCurrentState(0), 7);
    Command(*object, "close");
    EXPECT_EQ(states->GetCurrentState(0), 8);
    Command(*object, "lock");
    EXPECT_EQ(states->GetCurrentState(0), 8);
}

TEST_F(StatesSetTest, SpeedFactorScalesEveryVariantSpeed) {
    Make(StandardTable());
    states->SetState(0, FIRE_FAST, 0, -1);
    // The factor reaches the layer already playing, 2 * 1.5 = 3, and the states set later, 1 * 1.5
    // = 1.5.
    states->SetSpeedFactor(1.5f);
    EXPECT_EQ(animation->GetLayerSpeed(0), 3.0f);
    states->SetState(0, RELOAD, 0, -1);
    EXPECT_EQ(animation->GetLayerSpeed(0), 1.5f);
    // A layer speed replaces the product and is not scaled by the factor.
    states->SetLayerSpeed(0, 0.5f);
    EXPECT_EQ(animation->GetLayerSpeed(0), 0.5f);
    states->SetLayerSpeed(3, 0.5f);
    // Layer 3 does not exist, so the call above is ignored. The node change resets the factor to 1
    // and the layer speed with it.
    object->OnNodesChanged();
    EXPECT_EQ(states->GetSpeedFactor(), 1.0f);
    EXPECT_EQ(animation->GetLayerSpeed(0), 1.0f);
}

TEST_F(StatesSetTest, CopyLayerTakesTheClipTimeAndRecordPaused) {
    Make(StandardTable());
    states->SetState(0, FIRE, 0, -1);
    Step(100, 2);
    // Source and target are the same layer, so the time of 200 ms and the row must survive the
    // copy while the layer ends up paused.
    states->CopyLayer(0, 0);
    EXPECT_EQ(animation->GetTime(0), 200);
    EXPECT_TRUE(animation->IsLayerPaused(0));
    EXPECT_EQ(states->GetCurrentState(0), FIRE);
    // A layer past the count: nothing.
    states->CopyLayer(0, 1);
    states->CopyLayer(1, 0);
}

TEST_F(StatesSetTest, QueriesAnswerFromTheTable) {
    Make(StandardTable());
    // The pairs hold index and value, and a value of -1 accepts any. So {11, -1} finds Fire, the
    // first row with index 11, while {11, 4} finds FireFast.
    const int32_t fire4[] = {11, 4};
    const int32_t anyOf11[] = {11, -1};
    const int32_t none[] = {12, -1};
    EXPECT_EQ(states->FindState("fire"), FIRE);
    EXPECT_EQ(states->FindState("FireFast", fire4), FIRE_FAST);
    // The name matches but Fire has value 3, so the pair rules it out: both conditions must hold.
    EXPECT_EQ(states->FindState("Fire", fire4), -1);
    EXPECT_EQ(states->FindStateByIndex(11), FIRE);
    // Index -1 accepts any row and answers the first one, as a null pair does below.
    EXPECT_EQ(states->FindStateByIndex(-1), 0);
    EXPECT_EQ(states->FindStateByIndex(99), -1);
    EXPECT_EQ(states->FindStateByIndexPair(fire4), FIRE_FAST);
    EXPECT_EQ(states->FindStateByIndexPair(anyOf11), FIRE);
    EXPECT_EQ(states->FindStateByIndexPair(none), -1);
    EXPECT_EQ(states->FindStateByIndexPair(nullptr), 0);
    // The mask 0x12 contains 0x02 but not 0x01. A row outside the table has no flags, even when
    // asked for all bits.
    EXPECT_TRUE(states->StateHasFlags(RELOAD, 0x02));
    EXPECT_FALSE(states->StateHasFlags(RELOAD, 0x01));
    EXPECT_FALSE(states->StateHasFlags(99, -1));
    EXPECT_EQ(states->GetStateDuration(RELOAD, 0), 800);
    EXPECT_EQ(states->GetStateDuration(RELOAD, 1), -1);
    EXPECT_EQ(states->GetStateDuration(EMPTY, 0), -1);

    states->SetState(0, FIRE, 0, -1);
    EXPECT_EQ(states->GetCurrentStateData(0), states->GetState(FIRE));
    EXPECT_EQ(states->GetCurrentStateData(1), nullptr);
    EXPECT_EQ(states->GetCurrentStateId(0), 11);
    EXPECT_EQ(states->GetPreviousStateId(0), 10);
    EXPECT_EQ(states->GetCurrentStateNext(0), -1);
    EXPECT_FALSE(states->IsCurrentStateLooping(0));
    EXPECT_EQ(states->FindLayer("nothing"), -1);
}

TEST_F(StatesSetTest, StateRootMotionAnswersItsStatus) {
    Make(StandardTable());
    vantor::core::vector3df delta(1.0f, 1.0f, 1.0f);
    // The status and the motion start with values other than the expected ones, so the checks show
    // that both are written. Status 0 means the clip is known, -1 that the row has none; the
    // motion is cleared in both cases.
    int status = 5;
    // No root-motion node: a zero motion of a known clip.
    states->GetStateRootMotion(RELOAD, &delta, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(delta, vantor::core::vector3df(0.0f, 0.0f, 0.0f));
    // The cast is needed because a braced list in a range loop must have elements of one type.
    for (const int row : {static_cast<int>(EMPTY), 99, -1}) {
        delta = {1.0f, 1.0f, 1.0f};
        states->GetStateRootMotion(row, &delta, &status);
        EXPECT_EQ(status, -1);
        EXPECT_EQ(delta, vantor::core::vector3df(0.0f, 0.0f, 0.0f));
    }
    states->GetStateRootMotion(RELOAD, &delta, nullptr);
}

TEST_F(StatesSetTest, RowsPastSixtyFiveThousandAreFoundByName) {
    CComponentStateSet table = StandardTable();
    // Row 69999 does not fit in 16 bits: it would wrap to 69999 - 65536 = 4463, a Filler row.
    // Finding the last row by name and by index shows that row numbers are kept wider than that.
    table.states.resize(70000, State("Filler", {}));
    table.states.back().name = "Last";
    table.states.back().index = 4242;
    Make(table);
    EXPECT_EQ(states->FindState("last"), 69999);
    EXPECT_EQ(states->FindStateByIndex(4242), 69999);
}

TEST_F(StatesSetTest, OwnerWithoutAnimationKeepsRowsOnOneLayer) {
    CGameObject& bare = MakeObject();
    // The component receives a pointer to the table, so Keep has to hold the table beyond this
    // line.
    auto* set = AddComponent<CStatesSetComponent>(bare, COMPONENT_STATE_SET, &Keep(StandardTable()));
    bare.Init(nullptr);
    EXPECT_EQ(set->GetLayerCount(), 1);
    set->SetState(0, RELOAD, 0, -1);
    EXPECT_EQ(set->GetCurrentState(0), RELOAD);
    set->Update(100);
    // No clip plays on this object, so its end is reported by hand. The state logic still follows
    // the table, from Reload to Idle.
    set->OnClipEnd(0);
    EXPECT_EQ(set->GetCurrentState(0), IDLE);
}

} // namespace
