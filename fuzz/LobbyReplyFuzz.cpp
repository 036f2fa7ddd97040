// The lobby client's reading of responses from arbitrary bytes: the first byte picks the request the client
// awaits (and whether an auto-match is pending), the rest is a run of frames, each a 16-bit length and
// that many bytes (01 02, the type, the fields). Each frame is dispatched as the server's message. Every
// frame raises at most one callback, and a list, player or game-server record the client lets through
// reads whole with the same reader the game uses.
#include "BKXPlayer/src/Online/BKXPlayerMPLobby.h"
#include "BKXPlayer/src/Online/DataPacket.h"
#include "BKXPlayer/src/Online/LobbyReplyReader.h"
#include "FuzzProperty.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace {

// The game's side: counts the callbacks and reads what a handed response holds.
class LobbyReplyFuzzObserver : public BKXPlayerMPObserver {
public:
    void OnMPNetworkError(int) override { ++callbacks; }
    void OnMPRequestError(const char*, int) override { ++callbacks; }
    void OnMPConnected() override { ++callbacks; }
    void OnMPDisconnected() override { ++callbacks; }
    void OnMPLogin(DataPacketLobby& response) override {
        std::string name;
        std::string second;
        Require(LobbyReplyReader(response).ReadLoginNames(name, second), "a passed login reply reads whole");
    }
    void OnMPCreateLobby(DataPacketLobby&) override { ++callbacks; }
    void OnMPLobbyList(DataPacketLobby& response, int listKind) override {
        std::vector<LobbyRoom> rooms;
        Require(LobbyReplyReader(response).ReadRoomList(rooms, listKind), "a passed room list reads whole");
    }
    void OnMPJoinLobby(DataPacketLobby& response) override {
        std::vector<LobbyPlayer> players;
        Require(LobbyReplyReader(response).ReadPlayerList(players), "a passed player list reads whole");
    }
    void OnMPLeaveLobby() override { ++callbacks; }
    void OnMPKickOut() override { ++callbacks; }
    void OnMPLaunchLobbyGame(DataPacketLobby& response) override { Touch(response); }
    void OnMPRequestDone(int) override { ++callbacks; }
    void OnMPProcessPushMessages(DataPacketLobby& response, int type) override {
        LobbyReplyReader reader(response);
        LobbyPlayer player;
        LobbyGameServer server;
        LobbyRoom room;
        if (type == 17 || type == 18 || type == 47) {
            Require(reader.ReadPlayer(player), "a passed player record reads whole");
        } else if (type == 50) {
            Require(reader.ReadGameServer(server), "a passed game server reads whole");
        } else if (type == 76) {
            Require(reader.ReadRoom(room, 1), "a passed room reads whole");
        } else {
            Touch(response);
        }
    }
    void OnMPRejoinLobby(DataPacketLobby& response, int) override { Touch(response); }
    void OnMPLobbyInfo(DataPacketLobby& response) override { Touch(response); }
    void OnMPAutoMatchResult(int) override { ++callbacks; }
    void OnMPCancelAutoMatch() override { ++callbacks; }
    void OnMPPlayerCounter(DataPacketLobby& response) override { Touch(response); }
    void OnMPJoinPredefinedLobby(DataPacketLobby& response) override { Touch(response); }
    void OnMPJoinRankedGame(DataPacketLobby& response) override { Touch(response); }
    void OnMPCreateTeam(DataPacketLobby& response) override { Touch(response); }
    void OnMPJoinTeam(DataPacketLobby& response) override { Touch(response); }
    void OnMPLeaveTeam(DataPacketLobby& response) override { Touch(response); }
    void OnMPStartGameAsTeam() override { ++callbacks; }
    void OnMPStartGameAsSingle() override { ++callbacks; }
    void OnMPTeamMemberJoined(DataPacketLobby& response) override { Touch(response); }
    void OnMPTeamMemberLeft(DataPacketLobby& response) override { Touch(response); }
    void OnMPTeamDisbanded(DataPacketLobby& response) override { Touch(response); }
    void OnMPTeamLobbyDetails(DataPacketLobby& response) override { Touch(response); }

    int callbacks = 0;

private:
    void Require(bool whole, const char* property) {
        ++callbacks;
        RequireProperty(whole, property);
    }
    // Reads the fields the way an observer would, through the bounded gets.
    void Touch(DataPacketLobby& response) {
        ++callbacks;
        std::string text;
        short length = 0;
        int value = 0;
        while (response.getInt(value) != 0 || response.getShortLenString(text, length) != 0) {
        }
        RequireProperty(response.position() <= response.getLength(), "reads stay within the frame");
    }
};

using LobbyRequest = std::function<void(BKXPlayerMPLobby&)>;

} // namespace

int FuzzLobbyReply(const uint8_t* data, std::size_t size) {
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    static const LobbyRequest kRequests[] = {
        [](BKXPlayerMPLobby& c) { c.mpSendLobbyLogin(1, "a", 1, 0, "1.1.7"); },
        [](BKXPlayerMPLobby& c) { c.mpSendGetLobbyList(0, 0, 50, nullptr, 0, 0, 0); },
        [](BKXPlayerMPLobby& c) { c.mpSendGetLobbyList(0, 0, 50, nullptr, 0, 2, 0); },
        [](BKXPlayerMPLobby& c) { c.mpSendGetLobbyForName("a", 3, 0); },
        [](BKXPlayerMPLobby& c) { c.mpSendJoinLobby(1, 0, nullptr, 0); },
        [](BKXPlayerMPLobby& c) { c.mpSendCreateLobby("a", 0, 0, 8, nullptr, 0, nullptr, 0, nullptr, ""); },
        [](BKXPlayerMPLobby& c) { c.mpSendLaunchLobbyGame(); },
        [](BKXPlayerMPLobby& c) { c.mpSendAutoMatchRequest(nullptr, 0, nullptr, 0, 0, 0, 0); },
    };
    LobbyReplyFuzzObserver observer;
    BKXPlayerMPLobby client(&observer, nullptr);
    client.mpSendEstablishConnection();
    ConnectionLobby& connection = *client.connection();
    client.setState(2);
    kRequests[data[0] % std::size(kRequests)](client);
    size_t at = 1;
    while (at + 2 <= size) {
        const size_t length = std::min<size_t>(static_cast<size_t>(data[at] << 8 | data[at + 1]), size - at - 2);
        at += 2;
        auto frame = std::make_unique<DataPacketLobby>();
        frame->setData(reinterpret_cast<const char*>(data + at), static_cast<int>(length));
        at += length;
        // The connection answer starts the ping's thread; the fuzz keeps to the reading.
        if (length >= 6 && data[at - length + 2] == 0 && data[at - length + 3] == 0 && data[at - length + 4] == 0 &&
            data[at - length + 5] == 2) {
            continue;
        }
        connection.addIncomingPacket(std::move(frame));
        const int before = observer.callbacks;
        client.mpHandleResponse();
        RequireProperty(observer.callbacks - before <= 1, "one message raises at most one callback");
        // A disconnect reply or an error may have closed the connection: the reading goes on regardless.
        client.setState(2);
    }
    return 0;
}
