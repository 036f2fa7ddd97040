// A client's copy of a host's NPC replays the host's commands: facing at once or over time, jumps joined late
// or landing early, distort moves, the strafe's blend speed, timed moves and the set-state that ends them.
#include "Multiplayer/CRemoteObjectComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageSizeTable.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/RegisterMultiplayerComponents.h"
#include "Multiplayer/SingleNpcMessage.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Physics/CPhysicsWorld.h"

#include "tests/src/AI/AITestWorld.h"
#include "tests/src/Multiplayer/HostedSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tests {
namespace {

using vantor::core::vector3df;

// The fixture runs one NPC on the client's side of a session: commands go in through Apply, time
// passes through motion->Update, and the tests read the result off the NPC, its navigation and its
// motion component. Nothing moves between updates except what a command does at once.
class RemoteObjectMotionTest : public AIWorldTest {
protected:
    // The motion component is not added by hand: RegisterNetObject brings it, so the lookup has to
    // follow the registration. The network id 100 checked at the end is the second byte of the
    // messages built further down.
    void SetUp() override {
        AIWorldTest::SetUp();
        RegisterMultiplayerComponents();
        npc = &Enemy({0.0f, 0.0f, 0.0f});
        navigation = AddComponent<GroundNavigationComponent>(*npc, COMPONENT_GROUND_NAVIGATION, nullptr);
        npc->Init(nullptr);
        npc->SetActive(true);
        session.RegisterNetObject(npc);
        motion = dynamic_cast<CRemoteObjectComponent*>(npc->GetComponent(CRemoteObjectComponent::kTypeId));
        ASSERT_NE(motion, nullptr) << "a client's registration gives the NPC its motion component";
        ASSERT_EQ(session.GetNpcNetworkId(npc), 100);
    }
    // The parameters are taken by value, so setting the kind here leaves the caller's struct as it
    // was. The lateness is in milliseconds.
    void Apply(int32_t kind, NPCCParams p, int32_t lateness = 0) {
        p.kind = kind;
        session.ApplyNPCCommand(npc, p, lateness);
    }
    // Fields not named here keep the defaults of NPCCParams; a command that needs others, such as
    // i3 and B of the timed move, sets them on the returned struct.
    static NPCCParams With(int32_t i1, vector3df a = {}, float f1 = 0.0f, float f2 = 0.0f) {
        NPCCParams p;
        p.i1 = i1;
        p.A = a;
        p.f1 = f1;
        p.f2 = f2;
        return p;
    }
    // Frames of `stepMs` until the condition holds; the milliseconds that took (-1 beyond the limit).
    template <class Condition> int RunUntil(int stepMs, int limitMs, Condition condition) {
        // The condition is tested before each update, so one that already holds gives 0, and a
        // result is a multiple of stepMs. That makes the step the finest precision a caller can
        // ask for.
        for (int elapsed = 0; elapsed <= limitMs; elapsed += stepMs) {
            if (condition()) {
                return elapsed;
            }
            motion->Update(stepMs);
        }
        return -1;
    }

    HostedSession session{false};
    CGameObject* npc = nullptr;
    GroundNavigationComponent* navigation = nullptr;
    CRemoteObjectComponent* motion = nullptr;
};

TEST_F(RemoteObjectMotionTest, AFaceCommandTurnsAtOnceOnlyWithItsMark) {
    // The reader turns the duration mark 65534 into -1; both stand for "at once".
    for (const int32_t atOnce : {-1, CRemoteObjectComponent::kFaceAtOnce}) {
        // The heading goes back to 0 before each mark, otherwise the second pass would start out
        // already facing +x and prove nothing.
        npc->SetRotation(0.0f, 0.0f, 0.0f);
        Apply(12, With(atOnce, {1.0f, 0.0f, 0.0f}));
        EXPECT_EQ(navigation->GetFacingState(), 0) << atOnce;
        EXPECT_NEAR(npc->GetRotation().Z, 270.0f, 0.01f) << atOnce << ": facing +x";
    }
    npc->SetRotation(0.0f, 0.0f, 0.0f);
    Apply(12, With(400, {-1.0f, 0.0f, 0.0f}));
    EXPECT_NE(navigation->GetFacingState(), 0) << "turning over 400 ms";
    // No update has run since the command, so a timed turn has been started but has not yet moved
    // the heading.
    EXPECT_EQ(npc->GetRotation(), vector3df(0.0f, 0.0f, 0.0f));
}

// The jump starts 10,000 ms late, longer than its flight. StartJump still enters the jumping
// state, and it is the following update that puts the NPC at the end point and clears the pending
// action.
TEST_F(RemoteObjectMotionTest, AJumpArrivingAfterItsFlightLandsOnTheNextStep) {
    const vector3df start(0.0f, 0.0f, 0.0f);
    const vector3df end(4.0f, 0.0f, 1.0f);
    motion->StartJump(start, end, 10000);
    EXPECT_TRUE(motion->IsJumping());
    EXPECT_EQ(motion->GetPending(), CRemoteObjectComponent::PENDING_JUMP);
    motion->Update(16);
    EXPECT_FALSE(motion->IsJumping());
    EXPECT_EQ(npc->GetPosition(), end);
    EXPECT_EQ(motion->GetPending(), CRemoteObjectComponent::PENDING_NONE);
}

TEST_F(RemoteObjectMotionTest, AJumpMeetingTheLandingHeightEarlyLandsThere) {
    const vector3df start(0.0f, 0.0f, 0.0f);
    const vector3df end(4.0f, 0.0f, -3.0f);
    // Under the jump's own gravity the flight lasts its whole time.
    CPhysicsWorld::Get()->SetGravity({0.0f, 0.0f, -9.8f});
    motion->StartJump(start, end, -1);
    // The duration is kept in the jump's own time unit, so it is divided by kJumpTimePerMs before
    // it is compared with the milliseconds of RunUntil. The tolerance of 16 is one step.
    const float flightMs = motion->GetJumpDuration() / CRemoteObjectComponent::kJumpTimePerMs;
    const int whole = RunUntil(16, 5000, [&] { return !motion->IsJumping(); });
    EXPECT_NEAR(whole, flightMs, 16.0f);
    // A stronger pull brings the body through the landing height sooner: it lands then, at the end point.
    CPhysicsWorld::Get()->SetGravity({0.0f, 0.0f, -30.0f});
    // The first jump left the NPC at the end point, so it goes back to the start for the second
    // flight to be comparable.
    npc->SetPosition(start);
    motion->StartJump(start, end, -1);
    const int early = RunUntil(16, 5000, [&] { return !motion->IsJumping(); });
    EXPECT_GT(early, 0);
    EXPECT_LT(early, whole * 2 / 3);
    EXPECT_EQ(npc->GetPosition(), end);
    // The physics world is reached through a global accessor, so the usual pull is put back rather
    // than left changed for whatever runs next.
    CPhysicsWorld::Get()->SetGravity({0.0f, 0.0f, -9.8f});
}

TEST_F(RemoteObjectMotionTest, ADistortMoveWithinReachEndsAtOnceAndTheEndCommandPlacesIt) {
    npc->SetPosition({1.0f, 1.0f, 0.0f});
    // Command 17 only starts the move, even when the target is already within reach; the next
    // update ends it and sets the exact target. The gap is 0.03, whose square 0.0009 is below
    // 0.001, the square of 0.0316.
    Apply(17, With(0, {1.03f, 1.0f, 0.0f}));
    EXPECT_TRUE(motion->IsDistortMoving());
    motion->Update(16);
    EXPECT_FALSE(motion->IsDistortMoving()) << "0.03 away, within 0.0316";
    EXPECT_EQ(npc->GetPosition(), vector3df(1.03f, 1.0f, 0.0f));

    Apply(17, With(0, {9.0f, 1.0f, 0.0f}));
    motion->Update(16);
    EXPECT_TRUE(motion->IsDistortMoving()) << "far: still under way";
    // Command 18 carries no position here. The NPC lands on the target remembered from the last
    // command 17, 7.97 units further on, without waiting for the way to be covered.
    Apply(18, NPCCParams{});
    EXPECT_FALSE(motion->IsDistortMoving());
    EXPECT_EQ(npc->GetPosition(), vector3df(9.0f, 1.0f, 0.0f));
}

// The conditions compare with ==, so the blend has to stop exactly on 1 and 0 and not pass them.
// With steps of 10 ms a rise over 3333 ms is first seen at about 3340, which the tolerance of 20
// covers. A speed that never arrives gives -1 and fails.
TEST_F(RemoteObjectMotionTest, TheStrafesBlendSpeedRisesIn3333MsAndFallsIn1000Ms) {
    Apply(14, With(1));
    ASSERT_TRUE(navigation->IsMoving());
    Apply(21, With(CNPCComponent::STATE_STRAFE_TO_WAYPOINT));
    Apply(20, With(0, {}, 1.0f, 0.0f));
    EXPECT_NEAR(RunUntil(10, 10000, [&] { return motion->GetSpeed() == 1.0f; }), 3333, 20);
    Apply(20, With(0, {}, 0.0f, 1.0f));
    EXPECT_NEAR(RunUntil(10, 10000, [&] { return motion->GetSpeed() == 0.0f; }), 1000, 20);
}

TEST_F(RemoteObjectMotionTest, ATimedMoveRunsItsTimeLessTheLatenessAndTheNextStateEndsIt) {
    npc->SetPosition({0.0f, 0.0f, 0.0f});
    Apply(21, With(CNPCComponent::STATE_FULL_BODY_TRANSITION_WITH_DESTINATION));
    NPCCParams move = With(0, {10.0f, 0.0f, 0.0f});
    move.i3 = 1000;
    move.B = {1.0f, 0.0f, 0.0f};
    // The lateness shortens the time, not the way: the whole 10 units are covered in the 800 ms
    // left. After 400 ms the NPC is therefore at 10 * 400 / 800 = 5, not at the 4 that a pace of
    // 1000 ms would give.
    Apply(26, move, 200);
    EXPECT_EQ(motion->GetRemainingTime(), 800) << "200 ms late";
    EXPECT_EQ(motion->GetPending(), CRemoteObjectComponent::PENDING_TIMED_MOVE);
    motion->Update(400);
    EXPECT_NEAR(npc->GetPosition().X, 5.0f, 1e-4f) << "half the way in half the time";
    // 400 ms are still left when the state changes. The move is completed on the spot, so the copy
    // does not enter the new state short of its destination.
    Apply(21, With(CNPCComponent::STATE_IDLE));
    EXPECT_EQ(npc->GetPosition(), vector3df(10.0f, 0.0f, 0.0f)) << "the next state finishes the move";
    EXPECT_EQ(motion->GetPending(), CRemoteObjectComponent::PENDING_NONE);
    EXPECT_EQ(Npc(*npc)->GetBehaviorState(), CNPCComponent::STATE_IDLE);
}

// The single-NPC messages' fields in their units; a message cut short or with a blend that is no number is refused.
TEST(SingleNpcMessageTest, FieldsReadInTheirUnits) {
    using Bytes = std::vector<uint8_t>;
    SSingleNpcMessage read;
    // Message 112 packs its blend into two 16-bit values spread over -1 to 1: 0 reads as -1 and
    // 65535 as 1.
    ASSERT_TRUE(ReadSingleNpcMessage(Bytes{112, 100, 0, 0, 0xFF, 0xFF}.data(), 6, read));
    EXPECT_FLOAT_EQ(read.blend.X, -1.0f);
    EXPECT_FLOAT_EQ(read.blend.Y, 1.0f);
    // The duration byte counts tenths of a second, so 5 becomes 500 ms.
    ASSERT_TRUE(ReadSingleNpcMessage(Bytes{114, 100, 3, 1, 5}.data(), 5, read));
    EXPECT_EQ(read.transition, 3);
    EXPECT_EQ(read.direction, 1);
    EXPECT_EQ(read.durationMs, 500);
    // 255 is a mark in both bytes and reads as -1; as a plain duration it would have been 25,500
    // ms.
    ASSERT_TRUE(ReadSingleNpcMessage(Bytes{114, 100, 3, 255, 255}.data(), 5, read));
    EXPECT_EQ(read.direction, -1);
    EXPECT_EQ(read.durationMs, -1);
    // The weight byte is a fraction of 255, so its two ends give exactly 1 and 0.
    ASSERT_TRUE(ReadSingleNpcMessage(Bytes{115, 100, 2, 255}.data(), 4, read));
    EXPECT_FLOAT_EQ(read.weight, 1.0f);
    ASSERT_TRUE(ReadSingleNpcMessage(Bytes{115, 100, 2, 0}.data(), 4, read));
    EXPECT_FLOAT_EQ(read.weight, 0.0f);
    ASSERT_TRUE(ReadSingleNpcMessage(Bytes{69, 100, 4, 7, 9, 9}.data(), 6, read));
    EXPECT_EQ(read.layer, 4);
    EXPECT_EQ(read.row, 7);

    // Message 111 carries the blend as two whole floats, at bytes 2 and 6, after the kind and the
    // NPC's id.
    Bytes blend = {111, 100, 0, 0, 0, 0, 0, 0, 0, 0};
    message_words::PutFloat(&blend[2], 0.5f);
    message_words::PutFloat(&blend[6], -0.25f);
    ASSERT_TRUE(ReadSingleNpcMessage(blend.data(), blend.size(), read));
    EXPECT_FLOAT_EQ(read.blend.X, 0.5f);
    EXPECT_FLOAT_EQ(read.blend.Y, -0.25f);
    // X still holds a valid 0.5 here, so one bad component is enough to refuse the message.
    message_words::PutFloat(&blend[6], std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(ReadSingleNpcMessage(blend.data(), blend.size(), read));
    message_words::PutFloat(&blend[6], std::numeric_limits<float>::infinity());
    EXPECT_FALSE(ReadSingleNpcMessage(blend.data(), blend.size(), read));
    EXPECT_FALSE(ReadSingleNpcMessage(Bytes{114, 100, 3}.data(), 3, read));
    EXPECT_FALSE(ReadSingleNpcMessage(Bytes{69, 100, 4, 7}.data(), 4, read)) << "69 is six bytes long";
}

// A datagram of 69 (six bytes, two of them unread) and then 68: both reach the NPC's copy; 68 names player 3,
// whose object becomes the target; a target id that names nothing changes nothing.
TEST_F(RemoteObjectMotionTest, SingleNpcMessagesReachTheCopyOneAfterTheOther) {
    CGameObject& avatar = MakeObject(1002);
    session.GetPlayer(3).gameObject = &avatar;
    const std::vector<uint8_t> datagram = {69, 100, 2, 1, 0xEE, 0xEE, 68, 100, 3};
    // The size decides where the next message starts. Six bytes lead to the 68; a size of four
    // would make the parser take 0xEE for a message kind.
    ASSERT_EQ(GetMessageSize(datagram.data(), datagram.size()), 6);
    session.ParseGameMessages(datagram.data(), datagram.size(), 0);
    session.HandleincomingMessages();
    EXPECT_EQ(Npc(*npc)->GetTarget(), &avatar);

    const std::vector<uint8_t> nobody = {68, 100, 77};
    EXPECT_FALSE(session.HandleSingleNpcMessage(nobody.data(), nobody.size()));
    EXPECT_EQ(Npc(*npc)->GetTarget(), &avatar) << "an id of nothing is ignored";
    const std::vector<uint8_t> stranger = {68, 140, 3};
    EXPECT_FALSE(session.HandleSingleNpcMessage(stranger.data(), stranger.size())) << "no NPC of id 140";
}

// The host's message 118 carries the NPC's id and its quantised position; a client files it at the time of the
// 83 before it and draws the copy the NPC render delay behind, between the samples around that moment.
TEST_F(RemoteObjectMotionTest, NpcPositionsTravelAndTheCopyIsDrawnBehindTheDelay) {
    // A box 65,535 units wide makes one step of a 16-bit coordinate one unit, so the position (1,
    // 2, 3) appears in the bytes as 0 1, 0 2, 0 3, high byte first.
    session.SetWorldBox(vantor::core::aabbox3df(vector3df(0.0f, 0.0f, 0.0f), vector3df(65535.0f, 65535.0f, 65535.0f)));
    npc->SetPosition({1.0f, 2.0f, 3.0f});
    std::vector<uint8_t> bytes;
    session.SendNPCPosition(100, bytes);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{118, 100, 0, 1, 0, 2, 0, 3}));

    session.SetMatchClockBase(0);
    // With the base at 0 the match time is the raw clock; moving the base to 5000 ms before it
    // makes the match 5000 ms old, so the sample times below are positive.
    session.SetMatchClockBase(session.GetMatchTime() - 5000);
    session.SetNpcRenderDelay(100);
    const int32_t now = session.GetMatchTime();
    const float xs[] = {10.0f, 20.0f, 40.0f};
    const int32_t times[] = {now - 300, now - 200, now};
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> packet;
        GameMpManager::WritePositionTime(times[i], packet);
        npc->SetPosition({xs[i], 2.0f, 3.0f});
        session.SendNPCPosition(100, packet);
        // Message 118 holds no time of its own, so the five bytes of the 83 have to be handled
        // first; the position behind them is filed under that time.
        ASSERT_TRUE(session.HandlePositionTimeMessage(packet.data(), 5));
        ASSERT_TRUE(session.HandleNpcPositionMessage(packet.data() + 5, packet.size() - 5));
    }
    ASSERT_EQ(motion->GetReceivedPositions().GetCount(), 3);
    // The NPC also served as the sender and stands at x = 40; moving it away shows that the drawn
    // position comes from the samples.
    npc->SetPosition({0.0f, 0.0f, 0.0f});
    // The moment drawn is now - 100, midway between x = 20 at now - 200 and x = 40 at now. The
    // samples move 0.1 units a millisecond, so the tolerance of 0.5 allows for about 5 ms passing
    // during the test. This call leaves the NPC where it is; the one after it moves the NPC and
    // records the rendered position.
    const vector3df drawn = session.GetNextRenderNPC(npc);
    EXPECT_NEAR(drawn.X, 30.0f, 0.5f) << "halfway between the samples at now - 200 and now";
    session.UpdateNpcRenderPosition(npc);
    EXPECT_NEAR(npc->GetPosition().X, 30.0f, 0.5f);
    EXPECT_EQ(motion->GetRenderedPositions().GetCount(), 1);

    const std::vector<uint8_t> unknown = {118, 99, 0, 1, 0, 2, 0, 3};
    EXPECT_FALSE(session.HandleNpcPositionMessage(unknown.data(), unknown.size())) << "not an NPC id";
    EXPECT_FALSE(session.HandleNpcPositionMessage(unknown.data(), 7)) << "cut short";
}

} // namespace
} // namespace tests
