#pragma once

class DataPacketLobby;

// What the lobby client reports to the game. Every callback is raised on the game thread from inside the
// client's request methods or its mpUpdate. A response handed over is positioned after the fields the
// client has read (the header, the type and the status word where there is one); the callee reads the rest
// and must not keep it. A callback may close the client's connection or delete the client: the client
// touches nothing of itself once a callback has returned.
class BKXPlayerMPObserver {
public:
    virtual ~BKXPlayerMPObserver() = default;

    // -2 the connection failed or was lost, 40 a response lacked its status word, 50 a request needs a login.
    virtual void OnMPNetworkError(int /*code*/) {}
    // The server refused a request (text: the refused response's bytes), or the client refused to send one.
    virtual void OnMPRequestError(const char* /*text*/, int /*code*/) {}
    virtual void OnMPConnected() {}
    virtual void OnMPDisconnected() {}
    virtual void OnMPLogin(DataPacketLobby& /*response*/) {}
    virtual void OnMPCreateLobby(DataPacketLobby& /*response*/) {}
    // listKind 0 to 3: the list request's kind.
    virtual void OnMPLobbyList(DataPacketLobby& /*response*/, int /*listKind*/) {}
    virtual void OnMPJoinLobby(DataPacketLobby& /*response*/) {}
    virtual void OnMPLeaveLobby() {}
    virtual void OnMPKickOut() {}
    virtual void OnMPLaunchLobbyGame(DataPacketLobby& /*response*/) {}
    // responseType 34, 37 or 40: the game parameter, user parameter or player status was set.
    virtual void OnMPRequestDone(int /*responseType*/) {}
    virtual void OnMPProcessPushMessages(DataPacketLobby& /*response*/, int /*messageType*/) {}
    virtual void OnMPRejoinLobby(DataPacketLobby& /*response*/, int /*unused*/) {}
    virtual void OnMPLobbyInfo(DataPacketLobby& /*response*/) {}
    // 0 a match was found; 16433 the server is still matching.
    virtual void OnMPAutoMatchResult(int /*result*/) {}
    virtual void OnMPCancelAutoMatch() {}
    virtual void OnMPPlayerCounter(DataPacketLobby& /*response*/) {}
    virtual void OnMPJoinPredefinedLobby(DataPacketLobby& /*response*/) {}
    virtual void OnMPJoinRankedGame(DataPacketLobby& /*response*/) {}
    virtual void OnMPCreateTeam(DataPacketLobby& /*response*/) {}
    virtual void OnMPJoinTeam(DataPacketLobby& /*response*/) {}
    virtual void OnMPLeaveTeam(DataPacketLobby& /*response*/) {}
    virtual void OnMPStartGameAsTeam() {}
    virtual void OnMPStartGameAsSingle() {}
    virtual void OnMPTeamMemberJoined(DataPacketLobby& /*response*/) {}
    virtual void OnMPTeamMemberLeft(DataPacketLobby& /*response*/) {}
    virtual void OnMPTeamDisbanded(DataPacketLobby& /*response*/) {}
    virtual void OnMPTeamLobbyDetails(DataPacketLobby& /*response*/) {}
};
