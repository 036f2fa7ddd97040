// A networked soldier's played rows reach the peers as state commands (0 without flags, 1 with them), sent only
// by the device that owns the soldier.
#include "AI/CNPCComponent.h"
#include "Multiplayer/GameMpManager.h"

#include "tests/src/Multiplayer/QueuedNpcCommands.h"
#include "tests/src/AI/SoldierTestWorld.h"
#include "tests/src/Multiplayer/HostedSession.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tests {
namespace {

// Drives a soldier through animation changes under a hosted session and inspects the NPC commands
// left in that session's queue. The fixture's helper reduces the queue to state commands as plain
// arrays, so a test can compare them whole, order included. One test expects exact commands from a
// registered soldier on the host; the other expects none when either registration or the host role
// is absent.
class SoldierStateReplicationTest : public SoldierTest {
protected:
    // {command, layer, row, flags} of the state commands queued so far.
    static std::vector<std::array<int32_t, 4>> StateCommands(const GameMpManager& session) {
        std::vector<std::array<int32_t, 4>> sent;
        for (const tests::QueuedNpcCommand& command : tests::QueuedNpcCommands(session)) {
            if (command.type == GameMpManager::kNpcCommandSetState ||
                command.type == GameMpManager::kNpcCommandSetStateWithFlags) {
                sent.push_back({command.type, command.parameters.i1, command.parameters.i2, command.parameters.i3});
            }
        }
        return sent;
    }
};

TEST_F(SoldierStateReplicationTest, TheHostSendsTheCrouchAttackTheRagdollIdleAndTheAttackIdle) {
    CNPCComponent& npc = Soldier();
    HostedSession session(true);
    session.RegisterNetObject(npc.GetOwner());
    npc.Update(33);
    // Counts what registration and the first update may already have queued, so that only later
    // commands are compared.
    const size_t before = StateCommands(session).size();

    npc.Fire().StartCrouchAttack();
    // Read between the two actions, because the full-body layer may differ once the ragdoll has
    // started.
    const int32_t crouchLayer = npc.GetFullBodyLayer();
    npc.OnRagdollStarted();
    const int32_t ragdollLayer = npc.GetFullBodyLayer();
    npc.PlayIdleAction(npc.AnimRow(NPCAnim::AttackIdle));

    const std::vector<std::array<int32_t, 4>> all = StateCommands(session);
    // Skips the earlier entries: with 2 before and 5 in all, the last 3 remain.
    const std::vector<std::array<int32_t, 4>> sent(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    const std::vector<std::array<int32_t, 4>> expected = {
        {0, crouchLayer, npc.AnimRow(NPCAnim::CrouchAttack), 0},
        {0, ragdollLayer, npc.AnimRow(NPCAnim::RagdollIdle), 0},
        {1, npc.GetIdleActionLayer(), npc.AnimRow(NPCAnim::AttackIdle), 1},
    };
    EXPECT_EQ(sent, expected);
    // A negative layer or row would appear on both sides of the comparison above and still match,
    // so each is checked separately.
    for (const auto& command : sent) {
        EXPECT_GE(command[1], 0) << "a layer the soldier has";
        EXPECT_GE(command[2], 0) << "a row the soldier has";
    }
}

// A client replays the host's rows; a soldier nobody registered has no peers to tell.
TEST_F(SoldierStateReplicationTest, AClientOrAnUnregisteredSoldierSendsNoState) {
    CNPCComponent& alone = Soldier();
    CNPCComponent& replayed = Soldier();
    {
        // A host session without registration; the scope ends it before the client session begins.
        HostedSession host(true);
        alone.Fire().StartCrouchAttack();
        alone.OnRagdollStarted();
        EXPECT_TRUE(StateCommands(host).empty());
    }
    // Here the soldier is registered, so only the client role can keep the queue empty.
    HostedSession client(false);
    client.RegisterNetObject(replayed.GetOwner());
    replayed.Fire().StartCrouchAttack();
    replayed.OnRagdollStarted();
    replayed.PlayIdleAction(replayed.AnimRow(NPCAnim::AttackIdle));
    EXPECT_TRUE(StateCommands(client).empty());
}

} // namespace
} // namespace tests
