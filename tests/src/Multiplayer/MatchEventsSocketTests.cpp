// A host and a client on real loopback sockets, on a stepped clock, in a running match: quick chat and the
// announcer reach the right players, a posture and a weapon switch show on the other device, a flag taken and
// captured changes hands alike on both devices, and a power-up vanishes and returns on the client as the host says.
#include "ChatFixture.h"
#include "FlagMessageDecoder.h"
#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Multiplayer/CMPPowerUpComponent.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Multiplayer/SendThread.h"
#include "Objects/CFlagComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentMPPowerUp.h"

#include "platform/app/NSBundle.h"
#include "tests/src/Multiplayer/FreeUdpPort.h"
#include "tests/src/Multiplayer/PeerSession.h"
#include "tests/src/Multiplayer/PeerSteps.h"
#include "tests/src/Multiplayer/ScriptedLink.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempSandbox.h"
#include "tools/data/LanConfigWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using tests::PeerSession;
constexpr int32_t kFrameMs = 66;
constexpr int32_t kFlagId = 55;
constexpr int32_t kPowerUpId = 600;

// A peer whose announcer streams are noted instead of played.
class AnnouncingPeer : public PeerSession {
public:
    using PeerSession::PeerSession;
    int32_t PlayAnnouncerStream(const std::string& stream) override {
        played.push_back(stream);
        return 300;
    }
    std::vector<std::string> played;
};

class MatchEventsSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousSandbox = platform::app::NSBundle::sandboxDirectory();
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        const uint16_t port = tests::FreeUdpPort();
        sandbox.Write("Vesk3.app/lan.cfg", tools::LanConfigText(port, {"127.255.255.255:" + std::to_string(port)}));
        level.SetUi(std::make_unique<tests::ChatBoardUi>());
    }
    void TearDown() override {
        for (AnnouncingPeer* peer : everyone) {
            for (int32_t id = 0; id < 2; ++id) {
                peer->GetPlayer(id).gameObject = nullptr;
            }
        }
        if (flag != nullptr) {
            flag->SetZone(nullptr);
        }
        platform::app::NSBundle::setSandboxDirectory(m_previousSandbox);
    }

    // One match frame of every peer (each writes what `write` gives it), then the clock moves once what they
    // sent is on the wire; until the condition holds.
    bool Frames(const std::function<void(AnnouncingPeer&)>& write, const std::function<bool()>& condition) {
        return vesk::testing::eventually(
            [&] {
                for (AnnouncingPeer* peer : everyone) {
                    tests::ChatBoardUi& board = Board();
                    board.lines.clear();
                    peer->RunGameFrame([&](PeerSession&) { write(*peer); });
                    boards[peer == &host ? 0 : 1].insert(boards[peer == &host ? 0 : 1].end(), board.lines.begin(),
                                                         board.lines.end());
                }
                WaitForSends();
                clock.Advance(kFrameMs);
                return condition();
            },
            std::chrono::seconds(30));
    }
    bool Pump(const std::function<bool()>& condition) { return tests::PumpPeers(everyone, clock, kFrameMs, condition); }
    void WaitForSends() { tests::WaitForPeerSends(everyone); }
    tests::ChatBoardUi& Board() { return static_cast<tests::ChatBoardUi&>(*level.GetUi()); }
    static RemotePlayerComponent& Remote(AnnouncingPeer& peer, int32_t id) {
        return *static_cast<RemotePlayerComponent*>(
            peer.GetPlayer(id).gameObject->GetComponent(COMPONENT_REMOTE_PLAYER));
    }
    // The host (player 0, team 1) and the client (player 1, team 2) in a running match, each with both players'
    // objects (the other's with an avatar behaviour) and the chat phrases.
    void StartMatch() {
        ASSERT_TRUE(host.Host());
        ASSERT_TRUE(client.Search());
        const int32_t before = host.GetComms()->GetConnectedDevicesCount();
        ASSERT_TRUE(Pump([&] { return client.GetLobbyList().GetPlayersCount() > 0; }));
        ASSERT_TRUE(client.JoinListedGame(0));
        ASSERT_TRUE(Pump([&] { return host.GetComms()->GetConnectedDevicesCount() > before; }));
        host.StartGame();
        host.MP_ServerSendStartLoading(host.GetDeviceIndexForPlayer(1));
        ASSERT_TRUE(Pump([&] { return client.IsStartLoadingReceived(); }));
        host.ActivateAllPlayers();
        ASSERT_EQ(client.GetMyPlayerId(), 1);
        for (AnnouncingPeer* peer : everyone) {
            peer->SetGameMode(3);
            peer->SetMatchRunning(true);
            peer->SetManagerData(GameMpManager::kChatTemplateId, CComponentMPChatInfo::kTypeId, &chat);
            for (int32_t id = 0; id < 2; ++id) {
                MpPlayer& player = peer->GetPlayer(id);
                player.active = true;
                player.team = id + 1;
                objects.push_back(std::make_unique<CGameObject>(1));
                CGameObject& object = *objects.back();
                if (id != peer->GetMyPlayerId()) {
                    object.AddComponent(new RemotePlayerComponent(&object));
                }
                player.gameObject = &object;
            }
        }
    }

    tests::TempSandbox sandbox;
    tests::SteppedClock clock;
    COnlineHub hub;
    tests::ChatTextHost texts;
    CComponentMPChatInfo chat = tests::ChatPhrases();
    CLevel level;
    AnnouncingPeer host{"host", 0};
    AnnouncingPeer client{"client", 0};
    std::vector<AnnouncingPeer*> everyone = {&host, &client};
    // The chat board lines each device showed: the host's, the client's.
    std::vector<std::pair<int32_t, int32_t>> boards[2];
    std::vector<std::unique_ptr<CGameObject>> objects;
    CGameObject* flag = nullptr;
    CComponentMPPowerUp powerUpData;

private:
    std::string m_previousSandbox;
};

TEST_F(MatchEventsSocketTest, ChatAnnouncementsActionsFlagsAndPowerUpsAgreeOnBothDevices) {
    ASSERT_NO_FATAL_FAILURE(StartMatch());

    // Quick chat: the client's team line (team 2) shows on no board of the host (team 1), its line to everybody
    // does; the host's indicator of the client runs for both.
    ASSERT_TRUE(Frames(
        [](AnnouncingPeer& peer) {
            if (!peer.IsServer()) {
                peer.MP_SendChatMessage(1, 2, 1601);
                peer.MP_SendChatMessage(1, 0, 1600);
            }
        },
        [&] { return !boards[0].empty(); }));
    EXPECT_EQ(boards[0], (std::vector<std::pair<int32_t, int32_t>>{{1, 1600}}));
    EXPECT_GT(host.GetPlayer(1).chatIndicatorMs, 0);
    EXPECT_TRUE(boards[1].empty()) << "never back to its sender";

    // Actions: the client aims (137) and switches weapon (34); the host's avatar of it shows both.
    client.ResetOutgoingPacket();
    ASSERT_TRUE(Frames(
        [](AnnouncingPeer& peer) {
            if (!peer.IsServer() && peer.GetBroadcastPacket().empty()) {
                peer.MP_SendWeaponPosture(1, 2, -1);
                peer.MP_SendWeaponSwitch(1, 23051, -1);
            }
        },
        [&] { return Remote(host, 1).GetWeaponPosture() == 2 && Remote(host, 1).GetCurrentWeaponId() == 23051; }));
    // The host's own switch shows on the client's avatar of it.
    bool sent = false;
    ASSERT_TRUE(Frames(
        [&](AnnouncingPeer& peer) {
            if (peer.IsServer() && !sent) {
                peer.MP_SendWeaponSwitch(0, 23057, -1);
                sent = true;
            }
        },
        [&] { return Remote(client, 0).GetCurrentWeaponId() == 23057; }));

    // Flags: the host's player 0 takes the client's team flag, then captures it; the client replays both.
    CZone& zone = *new CZone;
    zone.SetId(12);
    level.GetZoneManager()->AddZone(&zone);
    objects.push_back(std::make_unique<CGameObject>(102));
    flag = objects.back().get();
    flag->SetId(kFlagId);
    flag->SetZone(&zone);
    auto* behaviour = new CFlagComponent(flag);
    flag->AddComponent(behaviour);
    zone.ApplyPendingObjects();
    int step = 0;
    ASSERT_TRUE(Frames(
        [&](AnnouncingPeer& peer) {
            if (peer.IsServer() && step == 0) {
                peer.GetPlayer(0).carriedFlagId = kFlagId;
                peer.MP_SendFlagStateMessage(kFlagId, 0, 1, {1.0f, 2.0f, 0.0f}, 12, 0, 255);
                step = 1;
            }
        },
        [&] { return client.GetPlayer(0).carriedFlagId == kFlagId; }));
    EXPECT_EQ(behaviour->GetCarrier(), 0);
    ASSERT_TRUE(Frames(
        [&](AnnouncingPeer& peer) {
            if (peer.IsServer() && step == 1) {
                peer.MP_SendFlagStateMessage(kFlagId, 0, 1, {0.0f, 0.0f, 0.0f}, 12, 1, 255);
                peer.MP_SendFlagCaptured(1, 0);
                step = 2;
            }
        },
        [&] { return client.GetTeamScore(1) == 1; }));
    EXPECT_EQ(host.GetTeamScore(1), 1);
    EXPECT_EQ(client.GetPlayer(0).carriedFlagId, 0);
    EXPECT_EQ(client.GetPlayer(0).captures, 1);
    EXPECT_EQ(host.GetPlayer(0).captures, 1);
    EXPECT_EQ(behaviour->GetCarrier(), -1);
    EXPECT_TRUE(flag->IsActive());

    // A power-up: the host's player 0 takes it (40 gone, 37 the taker), the client applies it to its copy of
    // that player; after its respawn second the host's 40 brings it back on the client. Both sessions share
    // this process's one level, so the test hides the object again before the client's frame to see the
    // client's copy follow the message.
    powerUpData.kind = CMPPowerUpComponent::kKindHealthAndArmour;
    powerUpData.value5 = 25;
    powerUpData.returns = 1;
    objects.push_back(std::make_unique<CGameObject>(120));
    CGameObject& powerUpObject = *objects.back();
    powerUpObject.SetId(kPowerUpId);
    powerUpObject.SetZone(&zone);
    auto* powerUp = new CMPPowerUpComponent(&powerUpObject);
    powerUp->SetData(&powerUpData);
    powerUpObject.AddComponent(powerUp);
    zone.ApplyPendingObjects();
    powerUpObject.SetActive(true);
    step = 0;
    ASSERT_TRUE(Frames(
        [&](AnnouncingPeer& peer) {
            if (peer.IsServer() && step == 0) {
                powerUpObject.SetActive(false);
                peer.MP_SendPowerUpState(&powerUpObject, -1);
                peer.MP_SendPowerUpTaken(0, kPowerUpId, 0);
                level.GetPowerUpRespawns().push_back({kPowerUpId, GetTimeMs()});
                // The client's copy still lies there until the host's word arrives.
                powerUpObject.SetActive(true);
                step = 1;
            }
        },
        [&] { return client.GetPlayer(0).armour == 25.0f && !powerUpObject.IsActive(); }));
    level.GetPowerUpRespawns().back().timeMs -= 1001;
    ASSERT_TRUE(Frames(
        [&](AnnouncingPeer& peer) {
            if (peer.IsServer() && step == 1) {
                peer.UpdatePowerUpRespawns();
                // Back on the host; the client's copy is still gone until the 40 arrives.
                powerUpObject.SetActive(false);
                step = 2;
            }
        },
        [&] { return step == 2 && powerUpObject.IsActive(); }));
    EXPECT_TRUE(level.GetPowerUpRespawns().empty());
    powerUpObject.SetZone(nullptr);

    // The announcer: the client (team 2) heard its flag taken and captured by the other team, one line after the
    // other; with the sound-files table the lines are its streams.
    const std::vector<std::pair<int32_t, int32_t>>& asked = client.GetVoiceQueue();
    EXPECT_NE(std::find(asked.begin(), asked.end(), std::make_pair(int32_t(GameMpManager::VOICE_OWN_FLAG_TAKEN), 0)),
              asked.end());
    EXPECT_NE(std::find(asked.begin(), asked.end(),
                        std::make_pair(int32_t(GameMpManager::VOICE_FLAG_CAPTURED_BY_OTHER_TEAM), 0)),
              asked.end());
    for (int frame = 0; frame < 200; ++frame) {
        client.UpdateAnnouncer(kFrameMs);
    }
    EXPECT_EQ(client.played.size(), std::min<size_t>(asked.size(), 3)) << "at most three a burst";
}

} // namespace
