// The host's soldier and a client's copy in turn, in one test: the host's frames of a soldier sent on its way
// are recorded as the host sends them (its NPC commands, message 117, and its NPC positions) with the
// soldier's position; a client of the same level then takes those datagrams at their session times, and its
// copy follows the host's soldier the NPC render delay behind.
#include "Multiplayer/CRemoteObjectComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/RegisterMultiplayerComponents.h"

#include "GameThread/GameTime.h"
#include "platform/app/RunLoopClock.h"
#include "tests/src/AI/SoldierLevelTest.h"
#include "tests/src/Multiplayer/LoopbackSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tests {
namespace {

using platform::app::RunLoopClock;
using vantor::core::vector3df;

constexpr int32_t kReplayFrameMs = 33;
constexpr int kReplayFrames = 90;
constexpr int32_t kReplayDelayMs = 99;

class NpcReplayRunTest : public SoldierLevelTest {
protected:
    void SetUp() override {
        SoldierLevelTest::SetUp();
        RegisterMultiplayerComponents();
        RunLoopClock::useVirtualTime(100.0);
        ResetTimeMs();
        Level({});
    }
    void TearDown() override {
        RunLoopClock::useSystemTime();
        ResetTimeMs();
        SoldierLevelTest::TearDown();
    }
    // One frame of the soldier's own behaviours, the clock a frame on.
    static void Step(CNPCComponent& soldier) {
        RunLoopClock::advance(kReplayFrameMs * 0.001);
        soldier.GetOwner()->PreUpdate();
        soldier.GetOwner()->Update(kReplayFrameMs);
    }

    // A frame as the host sent it: its session time, its datagrams' messages, where the soldier stood.
    struct SFrame {
        int32_t sessionTime;
        std::vector<std::vector<uint8_t>> messages;
        vector3df position;
    };
};

TEST_F(NpcReplayRunTest, AClientsCopyFollowsTheHostsSoldierBehindTheRenderDelay) {
    const vector3df start(0.0f, 0.0f, 0.0f);
    const vector3df goal(8.0f, 6.0f, 0.0f);
    std::vector<SFrame> frames;
    {
        auto wire = std::make_shared<LoopbackWire>();
        LoopbackSession host(true, wire, std::make_shared<LoopbackWire>());
        host.SetGameMode(7);
        host.SetWorldBox({{-100.0f, -100.0f, -100.0f}, {100.0f, 100.0f, 100.0f}});
        host.SetSessionBaseTime(GetTimeMs() - 1000);
        CNPCComponent& soldier = Soldier(start);
        host.RegisterNetObject(soldier.GetOwner());
        ASSERT_EQ(host.GetNpcNetworkId(soldier.GetOwner()), 100);
        ASSERT_TRUE(soldier.MoveTo(goal, &zone, false, false, false));
        for (int frame = 0; frame < kReplayFrames; ++frame) {
            Step(soldier);
            // The soldier walks a unit a second towards its goal, as its root motion would carry it.
            const vector3df at = soldier.GetOwner()->GetPosition();
            vector3df left = goal - at;
            if (left.getLength() > 0.1f) {
                soldier.GetOwner()->SetPosition(at + left.normalize() * (kReplayFrameMs * 0.001f * 3.0f));
            }
            SFrame sent{host.GetSessionTime(), {}, soldier.GetOwner()->GetPosition()};
            host.SendNPCCommands();
            const std::vector<uint8_t>& commands = host.GetNpcCommandsDatagram();
            if (!commands.empty()) {
                sent.messages.emplace_back(commands.begin() + Comms::kHeaderSize, commands.end());
            }
            host.ClearNPCCommands();
            wire->clear();
            host.MP_ServerSendNPCPositionsMessage();
            for (const std::vector<uint8_t>& datagram : *wire) {
                sent.messages.emplace_back(datagram.begin() + Comms::kHeaderSize, datagram.end());
            }
            wire->clear();
            frames.push_back(std::move(sent));
        }
        ai->RemoveActiveEnemy(soldier.GetOwner());
        Destroy(*soldier.GetOwner());
    }
    ASSERT_GT((frames.back().position - start).getLength(), 5.0f) << "the host's soldier went on its way";
    const auto sentCommands = std::count_if(frames.begin(), frames.end(), [](const SFrame& frame) {
        return std::any_of(frame.messages.begin(), frame.messages.end(),
                           [](const std::vector<uint8_t>& message) { return message[0] == 117; });
    });
    EXPECT_GT(sentCommands, 0) << "the way there went out as commands";

    LoopbackSession client(false, std::make_shared<LoopbackWire>(), std::make_shared<LoopbackWire>());
    client.SetGameMode(7);
    client.SetWorldBox({{-100.0f, -100.0f, -100.0f}, {100.0f, 100.0f, 100.0f}});
    client.SetNpcRenderDelay(kReplayDelayMs);
    CNPCComponent& copy = Soldier(start);
    client.RegisterNetObject(copy.GetOwner());
    ASSERT_EQ(client.GetNpcNetworkId(copy.GetOwner()), 100);
    ASSERT_NE(copy.GetOwner()->GetComponent(CRemoteObjectComponent::kTypeId), nullptr);
    EXPECT_FALSE(copy.GetOwner()->GetComponent(CAIComponent::kTypeId)->IsEnabled()) << "a client's NPC has no AI";
    const int behind = kReplayDelayMs / kReplayFrameMs;
    float worst = 0.0f;
    for (size_t i = 0; i < frames.size(); ++i) {
        client.SetSessionBaseTime(GetTimeMs() - frames[i].sessionTime);
        for (const std::vector<uint8_t>& message : frames[i].messages) {
            client.ParseGameMessages(message.data(), message.size(), 0);
        }
        client.HandleincomingMessages();
        client.ApplyDueNPCCommands();
        Step(copy);
        if (i >= static_cast<size_t>(behind) + 3) {
            worst = std::max(worst, (copy.GetOwner()->GetPosition() - frames[i - behind].position).getLength());
        }
    }
    EXPECT_LT(worst, 0.5f) << "the copy stays within half a unit of where the host's soldier stood a delay ago";
    EXPECT_LT((copy.GetOwner()->GetPosition() - frames.back().position).getLength(), 0.5f);
    ai->RemoveActiveEnemy(copy.GetOwner());
}

} // namespace
} // namespace tests
