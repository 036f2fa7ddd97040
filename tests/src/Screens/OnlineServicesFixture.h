#pragma once

// The online services of a match on loopback for the screens' tests: the match web service (verified TLS, every
// function answered with success and the player's data), the lobby server with "bob" joined to a room, and the
// back end's storage, which a test can tell that the player is signed in.
#include "MenuCommandsFixture.h"

#include "BKOnline/BKBaseLib/src/BaseLib/EventDispatcher.h"
#include "BKOnline/BKonlineLib/src/APIBaseEvent.h"
#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/String2Blob.h"
#include "IO/Network/ConclaveManager/CQuorra.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Multiplayer/CMatchServices.h"
#include "platform/app/NSBundle.h"
#include "platform/net/TrustAnchors.h"
#include "tests/support/Eventually.h"
#include "tests/support/LobbyStandIn.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/WebServiceStandIn.h"
#include "tools/online/LobbyFields.h"

#include <algorithm>
#include <functional>
#include <mutex>

namespace menucommandstest {

using tools::online::LobbyInt;
using tools::online::LobbyShort;
using tools::online::LobbyText;

// A player record: name, second name, 32-bit status, parameters, team byte (none: 255).
inline std::string LobbyPlayer(const std::string& name, int32_t status, const std::string& parameters) {
    return LobbyText(name) + LobbyText(name + "2") + LobbyInt(status) + LobbyText(parameters) + std::string(1, '\xFF');
}

inline const std::string kLobbySuccess = LobbyInt(0);
// The storage's request that writes the finished match's record.
constexpr int32_t kWriteMatchRequest = 8;
// The player's data after the match: experience total 4000 (field 6) and evolve count 2 (field 16).
inline constexpr const char* kRankingReply = "g|112|r|s|y|5|0|1|22|11|4000|7|8|9|10|30|60|1|2|skip|txt|17|txt2|19|20|";

// The lobby client, telling the test whenever a screen sets its state.
class SequenceLobby : public CLobbySkin {
public:
    using CLobbySkin::CLobbySkin;
    void SetLobbyState(int32_t state, int32_t nextState) override {
        CLobbySkin::SetLobbyState(state, nextState);
        if (onSetLobbyState) {
            onSetLobbyState(state, nextState);
        }
    }
    std::function<void(int32_t, int32_t)> onSetLobbyState;
};

class OnlineServicesTest : public MenuCommandsTest {
protected:
    void SetUp() override {
        MenuCommandsTest::SetUp();
        m_backEnd = std::make_unique<ConclaveManager>();
        sandbox.Write("Vesk3.app/oconf.bar", "PRX: 7\n");
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        ASSERT_TRUE(vesk::testing::TestCertificates::Make(sandbox.Temp() / "certificates", m_certificates));
        platform::net::SetTrustAnchorFile(m_certificates.caPath);
        ServerConfigStore::Instance().Clear();
        const vesk::testing::LocalHttpServer::TlsFiles tls{m_certificates.server.certificatePath,
                                                           m_certificates.server.keyPath};
        m_web = std::make_unique<vesk::testing::WebServiceStandIn>(
            std::string(kDefaultBlobAlphabet),
            [this](const std::string& record) -> std::string {
                const std::string function = vesk::testing::WebServiceStandIn::Field(record, 1);
                std::lock_guard<std::mutex> hold(m_lock);
                m_functions.push_back(function);
                return function == "112" ? kRankingReply : "g|" + function + "|r|s|";
            },
            &tls);
        ServerConfigStore::Instance().SetValue("XplayerURL", m_web->serviceUrl());
        ServerConfigStore::Instance().SetValue("XPPHPVerNo", "3");
        ServerConfigStore::Instance().setGameId(18154);
        hub.CreateMatchServices(true).matchWeb().SetUser("bob");

        // Logs "bob" in, lists one room and lets him join it; answers the status, leave and parameter requests.
        m_lobbyServer = std::make_unique<vesk::testing::LobbyStandIn>(vesk::testing::LobbyStandIn::Table({
            {1, vesk::testing::LobbyStandIn::Frame(2)},
            {134, vesk::testing::LobbyStandIn::Frame(6, kLobbySuccess + LobbyText("bob") + LobbyText("b2"))},
            {128, vesk::testing::LobbyStandIn::Frame(
                      129, kLobbySuccess + LobbyShort(1) + LobbyInt(42) + LobbyText("arena") + LobbyText("ann") +
                               std::string{12, 0, 1, 0} + LobbyInt(0) + LobbyInt(0) + LobbyText("1|2") + LobbyInt(0))},
            {15, vesk::testing::LobbyStandIn::Frame(16, kLobbySuccess + LobbyShort(2) + LobbyPlayer("ann", 2, "100|0") +
                                                            LobbyPlayer("bob", 2, "5|0"))},
            {39, vesk::testing::LobbyStandIn::Frame(40, kLobbySuccess)},
            {19, vesk::testing::LobbyStandIn::Frame(20, kLobbySuccess)},
            {36, vesk::testing::LobbyStandIn::Frame(37, kLobbySuccess)},
        }));
        m_lobby =
            new SequenceLobby("socket://127.0.0.1:" + std::to_string(m_lobbyServer->port()), "bob", 7, 0, "1.1.7");
        hub.SetLobby(std::unique_ptr<CLobbySkin>(m_lobby));
        JoinRoom();
    }
    void TearDown() override {
        game->GetStateStack().Clear();
        session.End();
        m_lobby->Disconnect();
        m_lobbyServer.reset();
        m_web.reset();
        m_backEnd.reset();
        ServerConfigStore::Instance().Clear();
        platform::net::SetTrustAnchorFile("");
        platform::app::NSBundle::setSandboxDirectory("");
        MenuCommandsTest::TearDown();
    }

    bool Pump(const std::function<bool()>& condition) {
        return vesk::testing::eventually([&] {
            hub.GetMatchServices()->Update();
            m_lobby->Update();
            return condition();
        });
    }
    void JoinRoom() {
        m_lobby->SetUserName("bob");
        m_lobby->SetState(CLobbySkin::kStateConnecting, CLobbySkin::kStateIdle);
        m_lobby->Connect();
        ASSERT_TRUE(Pump([&] { return m_lobby->GetRequestState() == CLobbySkin::kRequestSucceeded; }));
        m_lobby->SetState(CLobbySkin::kStateRoomListB, CLobbySkin::kStateInLobby);
        m_lobby->GetRoomList();
        ASSERT_TRUE(Pump([&] { return m_lobby->GetLobbyState() == CLobbySkin::kStateRoomListReceived; }));
        m_lobby->SetState(CLobbySkin::kStateJoiningRoom, CLobbySkin::kStateInLobby);
        m_lobby->JoinRoom(0, "");
        ASSERT_TRUE(Pump([&] { return m_lobby->GetLobbyState() == CLobbySkin::kStateInRoom; }));
    }
    // The back end's storage hears that the player is signed in.
    void StorageReady(CQuorra& storage) {
        BKBaseLib::EventDispatcher sender;
        BKonlineLib::APIBaseEvent ready(BKonlineLib::APIBaseEvent::EventSuccess);
        ready.SetOpCode(BKonlineLib::APIBaseEvent::OpStorageReady);
        storage.HandleResponse(sender, ready);
    }
    // The storage took the match record's write (sent at once, or queued behind a request in flight).
    static bool WroteMatch(const CQuorra& storage) {
        return storage.GetCurrentRequest() == kWriteMatchRequest ||
               std::any_of(storage.GetQueue().begin(), storage.GetQueue().end(),
                           [](const CQuorra::Request& request) { return request.type == kWriteMatchRequest; });
    }
    std::vector<std::string> Functions() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_functions;
    }
    // The lobby request types after the room was joined (login 1 and 134, list 128, join 15).
    std::vector<int> LobbyRequestsAfterJoin() const {
        std::vector<int> types = m_lobbyServer->types();
        const auto join = std::find(types.begin(), types.end(), 15);
        return join == types.end() ? std::vector<int>{} : std::vector<int>(join + 1, types.end());
    }

    vesk::testing::TestCertificates m_certificates;
    std::unique_ptr<vesk::testing::WebServiceStandIn> m_web;
    std::unique_ptr<vesk::testing::LobbyStandIn> m_lobbyServer;
    SequenceLobby* m_lobby = nullptr;
    std::mutex m_lock;
    std::vector<std::string> m_functions;
    std::unique_ptr<ConclaveManager> m_backEnd;
};

} // namespace menucommandstest
