/*
 * Builds the client's requests and queues them; nothing is written to the socket here, as mpUpdate
 * sends the queue later. A typical request checks the login, starts a message of a fixed type,
 * adds its fields in the order the server reads them and hands it to Send. Send records the code
 * that Dispatch later matches against the response. There is one such code, so a second request
 * sent before the answer replaces the first, whose response may then be dropped. mpSendDisconnect
 * instead lets the connection issue the request and sets the same waiting fields by hand.
 */
#include "BKXPlayer/src/Online/BKXPlayerMPLobby.h"

#include "BKXPlayer/src/Online/CLobbyParameterAndQuery.h"
#include "BKXPlayer/src/Online/XPApi.h"

#include <cctype>

namespace {

// The first refused value: 0 to 3 pass, 4 and above do not.
constexpr int kClosedRankedModes = 4;

// The message fields take their length as a short, so a text has to stay within 32767 characters.
short TextLength(const char* text) {
    return static_cast<short>(XP_API_STRLEN(text));
}

// Request types of the four list kinds (kind 0 for any value outside 1 to 3).
int ListTypeOf(const int (&types)[4], int listKind) {
    // For example, kind 2 picks types[2], while 0, -1 and 7 all pick types[0].
    return listKind >= 1 && listKind <= 3 ? types[listKind] : types[0];
}

} // namespace

std::unique_ptr<DataPacketLobby> BKXPlayerMPLobby::Message(int type) {
    auto message = std::make_unique<DataPacketLobby>();
    message->InitMessage(type);
    return message;
}

// Needs a connection, which callers ensure through RequireLogin or LoginMessage. The message must
// be complete, since finalize comes before queueing. Passing arm as false also switches off a
// time-out that an earlier request armed.
void BKXPlayerMPLobby::Send(std::unique_ptr<DataPacketLobby> message, int32_t awaits, bool arm) {
    message->finalize();
    m_lastResult = -1;
    m_lobbyStatus = awaits;
    m_waitingForResponse = arm;
    if (arm) {
        // mpUpdate measures the 18000 ms from this moment; with an older stamp the new request
        // could expire at once.
        m_connection->setLastLobbyRequestTime(XP_API_GET_TIME_MS());
    }
    m_connection->addOutgoingPacket(std::move(message));
}

// For requests whose answers Dispatch takes without an awaited code: auto-match (57) through
// m_autoMatchPending and ranked games (106) directly.
void BKXPlayerMPLobby::SendUnawaited(std::unique_ptr<DataPacketLobby> message) {
    message->finalize();
    m_lastResult = -1;
    m_waitingForResponse = false;
    m_connection->addOutgoingPacket(std::move(message));
}

void BKXPlayerMPLobby::AddQuery(DataPacketLobby& message, const CLobbyParameterAndQuery* parameters) {
    const std::string query = parameters != nullptr ? parameters->buildQuery() : std::string();
    // A single zero byte stands for a query that is absent, empty or not taken by addQueryString,
    // so the fields after it keep their place.
    if (query.empty() || message.addQueryString(query.data(), static_cast<short>(query.size())) == 0) {
        message.addByte(0);
    }
}

bool BKXPlayerMPLobby::RequireLogin() {
    // Both tests are needed: the game can set the state itself through setState, and Send uses
    // m_connection without checking it. A refusal leaves the awaited request as it is.
    if (m_state >= 2 && m_connection != nullptr) {
        return true;
    }
    m_lastResult = kErrorNotLoggedIn;
    m_observer->OnMPNetworkError(kErrorNotLoggedIn);
    return false;
}

// Reads the text from left to right and writes out only on success. "1.2.3a" gives 1 * 100 + 2 =
// 102, then 102 * 10000 + 3 * 100 + 1 = 1020301. The largest value, from "99.99.99z", is 99999926
// and fits an int.
bool BKXPlayerMPLobby::ParseClientVersion(const std::string& text, int& out) {
    // The shortest form is "1.2.3", the longest "12.34.56z".
    if (text.size() < 5 || text.size() > 9) {
        return false;
    }
    size_t at = 0;
    // One or two digits; false when there are none.
    const auto readNumber = [&](int& number) {
        number = 0;
        size_t digits = 0;
        // Stops after two digits, so in "123.4.5" the 3 stands where a dot is required and the
        // text is refused.
        while (at < text.size() && digits < 2 && std::isdigit(static_cast<unsigned char>(text[at])) != 0) {
            number = number * 10 + (text[at] - '0');
            ++at;
            ++digits;
        }
        return digits > 0;
    };
    int leading = 0;
    for (int component = 0; component < 2; ++component) {
        int number = 0;
        if (!readNumber(number) || at >= text.size() || text[at] != '.') {
            return false;
        }
        ++at;
        // For "12.34.5" this goes from 0 to 12 and then to 1234.
        leading = leading * 100 + number;
    }
    int last = 0;
    if (!readNumber(last)) {
        return false;
    }
    int letter = 0;
    if (at < text.size() && text[at] >= 'a' && text[at] <= 'z') {
        // 'a' is 97 in ASCII, so the letters give 1 to 26 and no letter gives 0. That stays below
        // 100 and cannot run into the last number.
        letter = text[at] - 96;
        ++at;
    }
    if (at != text.size()) {
        return false;
    }
    out = leading * 10000 + last * 100 + letter;
    return true;
}

bool BKXPlayerMPLobby::VersionNumber(const std::string& text, bool emptyIsOne, int& out) {
    // An empty text that is allowed skips the parser and keeps this 1. A failed parse keeps it
    // too, so callers must go by the return value and stop on false; the observer has been told by
    // then.
    out = 1;
    const bool parsed = (emptyIsOne && text.empty()) || ParseClientVersion(text, out);
    XP_API_LOG("Game client version:%s, %d\n", text.c_str(), out);
    if (!parsed) {
        m_lastResult = kErrorClientVersion;
        m_observer->OnMPRequestError(m_responseText.c_str(), kErrorClientVersion);
    }
    return parsed;
}

std::unique_ptr<DataPacketLobby> BKXPlayerMPLobby::LoginMessage(int userNumber, const char* loginName,
                                                                short loginNameLength, unsigned char loginOption,
                                                                const std::string& clientVersion) {
    int version = 0;
    // RequireLogin cannot be used here because the state is still below 2 before a login, so only
    // the connection is checked. Unlike the create requests, a login refuses an empty version.
    if (m_connection == nullptr || !VersionNumber(clientVersion, false, version)) {
        return nullptr;
    }
    auto message = Message(134);
    message->addInt(userNumber);
    message->addShortLenString(loginName, loginNameLength);
    message->addByte(loginOption);
    message->addInt(version);
    return message;
}

void BKXPlayerMPLobby::mpSendLobbyLogin(int userNumber, const char* loginName, short loginNameLength,
                                        unsigned char loginOption, const std::string& clientVersion) {
    XP_API_LOG("BKXPlayerMPLobby::mpSendLobbyLogin(){\n");
    if (auto message = LoginMessage(userNumber, loginName, loginNameLength, loginOption, clientVersion)) {
        // Code 1 is matched by response type 6.
        Send(std::move(message), 1, true);
    }
}

void BKXPlayerMPLobby::mpSendLobbyLoginWithGameCenter(int userNumber, const char* loginName, short loginNameLength,
                                                      unsigned char loginOption, unsigned char gameCenterFlag,
                                                      const char* extraText1, const char* extraText2,
                                                      const std::string& clientVersion) {
    XP_API_LOG("BKXPlayerMPLobby::mpSendLobbyLoginWithGameCenter(){\n");
    auto message = LoginMessage(userNumber, loginName, loginNameLength, loginOption, clientVersion);
    if (message == nullptr) {
        return;
    }
    // Uses the same message type as the plain login; these three fields follow the common ones,
    // and the awaited code is also 1.
    message->addByte(gameCenterFlag);
    message->addShortLenString(extraText1, TextLength(extraText1));
    message->addShortLenString(extraText2, TextLength(extraText2));
    Send(std::move(message), 1, true);
}

void BKXPlayerMPLobby::mpSendCreateLobby(const char* userName, unsigned char option1, unsigned char option2,
                                         short maxPlayers, const char* text1, short text1Length, const char* text2,
                                         short text2Length, CLobbyParameterAndQuery* parameters,
                                         const std::string& clientVersion) {
    XP_API_LOG("BKXPlayerMPLobby::mpSendCreateLobby(){\n");
    int version = 0;
    // The login check comes first, so a call raises one error at most. An empty version is allowed
    // here and is sent as 1.
    if (!RequireLogin() || !VersionNumber(clientVersion, true, version)) {
        return;
    }
    auto message = Message(135);
    message->addShortLenString(userName, TextLength(userName));
    message->addByte(option1);
    message->addByte(option2);
    message->addShort(maxPlayers);
    message->addBlob(text1, text1Length);
    message->addBlob(text2, text2Length);
    AddQuery(*message, parameters);
    // The version follows the query, which is why AddQuery has to write its zero byte even without
    // parameters.
    message->addInt(version);
    // Code 5 is matched by response type 12, which also makes this client the master.
    Send(std::move(message), 5, true);
}

void BKXPlayerMPLobby::mpSendGetLobbyList(int value1, int value2, int count, CLobbyParameterAndQuery* filter,
                                          unsigned char option1, int listKind, unsigned char option2) {
    XP_API_LOG("BKXPlayerMPLobby::mpSendGetLobbyList(){\n");
    if (!RequireLogin()) {
        return;
    }
    static constexpr int kTypes[4] = {13, 96, 128, 136};
    auto message = Message(ListTypeOf(kTypes, listKind));
    message->addInt(value1);
    // A count of 0 is sent as 1, and a negative value2 below as 0.
    message->addByte(count == 0 ? 1 : count);
    message->addInt(value2 < 0 ? 0 : value2);
    AddQuery(*message, filter);
    message->addByte(option1);
    message->addByte(option2);
    // All four kinds await 11; the kind is recovered from the response type, so request 128 is
    // answered by 129, which ListKindOf maps to kind 2.
    Send(std::move(message), 11, true);
}

void BKXPlayerMPLobby::mpSendGetLobbyForName(const char* lobbyName, int listKind, unsigned char option) {
    XP_API_LOG("BKXPlayerMPLobby::mpSendGetLobbyForName(){\n");
    if (!RequireLogin()) {
        return;
    }
    // Request and response numbers are separate: 97 sent from here asks for kind 1 by name, while
    // a received 97 is a plain list of kind 1.
    static constexpr int kTypes[4] = {52, 97, 130, 138};
    auto message = Message(ListTypeOf(kTypes, listKind));
    // These zeros fill the same int, byte and int places that value1, count and value2 take in the
    // plain list request.
    message->addInt(0);
    message->addByte(0);
    message->addInt(0);
    message->addBlob(lobbyName, TextLength(lobbyName));
    // Only kind 3 carries the option byte; the other kinds end with the name.
    if (listKind == 3) {
        message->addByte(option);
    }
    Send(std::move(message), 10, true);
}

void BKXPlayerMPLobby::mpSendGetLobbyForName(int value, int option1, unsigned char option2, const char* friendList,
                                             int friendListLength, CLobbyParameterAndQuery* filter,
                                             unsigned char option3, int listKind, unsigned char option4) {
    XP_API_LOG("BKXPlayerMPLobby::mpSendGetLobbyForName(){\n");
    if (!RequireLogin()) {
        return;
    }
    static constexpr int kTypes[4] = {54, 99, 132, 140};
    auto message = Message(ListTypeOf(kTypes, listKind));
    message->addInt(value);
    message->addByte(option2);
    message->addInt(0);
    message->addByte(option1);
    message->addByte(option2);
    // A list that does not fit abandons the request before Send, so the awaited code and
    // m_lastResult stay as they were and the observer is not called.
    if (friendList != nullptr && friendListLength >= 1 &&
        message->addQueryString(friendList, static_cast<short>(friendListLength)) == 0) {
        XP_API_LOG("mpSendGetLobbyForName: friend list too long\n");
        return;
    }
    // The tail depends on the kind: 0 and 1 end before the filter, 2 adds the filter and option3,
    // and 3 adds option4 as well.
    if (listKind == 2 || listKind == 3) {
        AddQuery(*message, filter);
        message->addByte(option3);
    }
    if (listKind == 3) {
        message->addByte(option4);
    }
    Send(std::move(message), 12, true);
}

void BKXPlayerMPLobby::mpSendJoinLobby(int lobbyId, int option, const char* text, int textLength) {
    XP_API_LOG("BKXPlayerMPLobby::mpSendJoinLobby(){\n");
    if (!RequireLogin()) {
        return;
    }
    auto message = Message(15);
    message->addInt(lobbyId);
    message->addByte(option);
    message->addBlob(text, static_cast<short>(textLength));
    // Code 14 is matched by response type 16; state and role change there, not here.
    Send(std::move(message), 14, true);
}

void BKXPlayerMPLobby::mpSendJoinPredefinedLobby(const char* text1, short text1Length, const char* text2,
                                                 short text2Length, short value,
                                                 const std::map<int, std::string>& parameters) {
    XP_API_LOG("BKXPlayerMPLobby::mpSendJoinPredefinedLobby(){\n");
    if (!RequireLogin()) {
        return;
    }
    // The same parameters are sent twice: first with the text kind forced on each of them, then
    // through the setParameter overload that takes no kind. Both queries are written even for an
    // empty map, and their order is fixed.
    CLobbyParameterAndQuery asText;
    CLobbyParameterAndQuery asConfigured;
    for (const auto& [index, text] : parameters) {
        asText.setParameter(index, CLobbyParameterAndQuery::kKindText, text.c_str());
        asConfigured.setParameter(index, text.c_str());
    }
    auto message = Message(103);
    message->addBlob(text1, text1Length);
    message->addBlob(text2, text2Length);
    message->addShort(value);
    AddQuery(*message, &asText);
    AddQuery(*message, &asConfigured);
    // Arms the time-out. Its own response, type 104, clears the awaited code without comparing it.
    Send(std::move(message), 14, true);
}

void BKXPlayerMPLobby::mpSendLeaveLobby() {
    XP_API_LOG("BKXPlayerMPLobby::mpSendLeaveLobby(){\n");
    if (RequireLogin()) {
        // The state stays at 3 or above until response type 20 confirms the leave, so mpIsInRoom
        // remains true until then.
        Send(Message(19), 3, true);
    }
}

void BKXPlayerMPLobby::mpSendGetLobbyInfo(int lobbyId, int detailed) {
    XP_API_LOG("BKXPlayerMPLobby::mpSendGetLobbyInfo(){\n");
    if (!RequireLogin()) {
        return;
    }
    auto message = Message(22);
    message->addInt(lobbyId);
    // Any non-zero value is sent as 1.
    message->addByte(detailed != 0 ? 1 : 0);
    Send(std::move(message), 13, true);
}

void BKXPlayerMPLobby::mpSendKickOut(const char* playerName) {
    XP_API_LOG("BKXPlayerMPLobby::mpSendKickOut(){\n");
    if (!RequireLogin()) {
        return;
    }
    auto message = Message(24);
    message->addShortLenString(playerName, TextLength(playerName));
    // The master flag is not consulted before sending. Code 6 is matched by response type 25.
    Send(std::move(message), 6, true);
}

void BKXPlayerMPLobby::mpSendSetGameParameter(const char* data, short dataLength,
                                              CLobbyParameterAndQuery* parameters) {
    XP_API_LOG("BKXPlayerMPLobby::mpSendSetGameParameter(){\n");
    if (!RequireLogin()) {
        return;
    }
    auto message = Message(33);
    message->addBlob(data, dataLength);
    // Null leaves the query out altogether, while an object that builds an empty query still adds
    // the zero byte.
    if (parameters != nullptr) {
        AddQuery(*message, parameters);
    }
    Send(std::move(message), 8, true);
}

void BKXPlayerMPLobby::mpSendSetUserParameter(const char* data, short dataLength) {
    XP_API_LOG("BKXPlayerMPLobby::mpSendSetUserParameter(){\n");
    if (!RequireLogin()) {
        return;
    }
    auto message = Message(36);
    message->addBlob(data, dataLength);
    // Code 7 is matched by response type 37.
    Send(std::move(message), 7, true);
}

void BKXPlayerMPLobby::mpSendSetPlayerStatus(unsigned char status) {
    XP_API_LOG("BKXPlayerMPLobby::mpSendSetPlayerStatus(){\n");
    if (!RequireLogin()) {
        return;
    }
    auto message = Message(39);
    message->addByte(status);
    Send(std::move(message), 4, true);
}

void BKXPlayerMPLobby::mpSendLaunchLobbyGame() {
    XP_API_LOG("BKXPlayerMPLobby::mpSendLaunchLobbyGame(){\n");
    if (RequireLogin()) {
        // The state becomes 5 when response type 43 reports success, not at this point.
        Send(Message(42), 9, true);
    }
}

void BKXPlayerMPLobby::mpSendRejoinLobby(int lobbyId) {
    XP_API_LOG("BKXPlayerMPLobby::mpSendRejoinLobby(){\n");
    if (!RequireLogin()) {
        return;
    }
    auto message = Message(45);
    message->addInt(lobbyId);
    Send(std::move(message), 15, true);
}

void BKXPlayerMPLobby::mpSendAutoMatchRequest(const char* text1, short text1Length, const char* text2,
                                              short text2Length, int value1, int value2, short value3) {
    XP_API_LOG("BKXPlayerMPLobby::mpSendAutoMatchRequest(){\n");
    if (!RequireLogin()) {
        return;
    }
    auto message = Message(56);
    message->addBlob(text1, text1Length);
    // Two fixed values between the blobs; they must stay, as the fields behind them are found by
    // position.
    message->addShort(-1);
    message->addShort(-1);
    message->addBlob(text2, text2Length);
    message->addInt(value1);
    message->addInt(value2);
    message->addShort(value3);
    // Opens the gate in Dispatch for types 57 and 76. It stays open until a cancel or a ranked
    // game request, and no time-out is armed, so the search may last longer than 18000 ms.
    m_autoMatchPending = true;
    SendUnawaited(std::move(message));
}

void BKXPlayerMPLobby::mpSendCancelAutoMatchRequest() {
    XP_API_LOG("BKXPlayerMPLobby::mpSendCancelAutoMatchRequest(){\n");
    if (!RequireLogin()) {
        return;
    }
    // Cleared before the server answers, so a match result already on its way is dropped and
    // cannot move the state to 3. The state returns to logged in at once rather than on response
    // type 75.
    m_autoMatchPending = false;
    m_state = 2;
    Send(Message(74), 17, true);
}

void BKXPlayerMPLobby::mpSendJoinRankedGameRequest(const char* text1, short text1Length, const char* text2,
                                                   short text2Length, unsigned short rankedMode) {
    XP_API_LOG("BKXPlayerMPLobby::mpSendJoinRankedGameRequest(){\n");
    if (!RequireLogin()) {
        return;
    }
    // The parameter is unsigned, so a negative argument arrives as a large number and is refused
    // here too: -1 becomes 65535.
    if (rankedMode >= kClosedRankedModes) {
        m_observer->OnMPRequestError("randed mode param only 0 - 4", kErrorRankedMode);
        return;
    }
    auto message = Message(105);
    message->addBlob(text1, text1Length);
    message->addBlob(text2, text2Length);
    message->addShort(static_cast<short>(rankedMode));
    // Ends interest in an earlier auto-match, so its late results are ignored while the ranked
    // game is being joined.
    m_autoMatchPending = false;
    SendUnawaited(std::move(message));
}

void BKXPlayerMPLobby::mpSendGetPlayerCounter() {
    XP_API_LOG("BKXPlayerMPLobby::mpSendGetPlayerCounter(){\n");
    if (RequireLogin()) {
        Send(Message(101), 2, true);
    }
}

void BKXPlayerMPLobby::mpSendCreateTeam(int value, const std::string& clientVersion, const char* text1,
                                        short text1Length, const char* text2, short text2Length) {
    XP_API_LOG("BKXPlayerMPLobby::mpSendCreateTeam(){\n");
    int version = 0;
    if (!RequireLogin() || !VersionNumber(clientVersion, true, version)) {
        return;
    }
    auto message = Message(107);
    message->addBlob(text1, text1Length);
    message->addBlob(text2, text2Length);
    message->addShort(static_cast<short>(value));
    message->addInt(version);
    // Not armed, so mpUpdate sets no limit on this wait. Response type 108 clears the code without
    // comparing it.
    Send(std::move(message), 2, false);
}

void BKXPlayerMPLobby::mpSendJoinTeam(const char* teamName, const char* text, short textLength) {
    XP_API_LOG("BKXPlayerMPLobby::mpSendJoinTeam(){\n");
    if (!RequireLogin()) {
        return;
    }
    // Checked before TextLength reads the name and before a message exists, so an earlier request
    // stays awaited.
    if (teamName == nullptr) {
        m_lastResult = kErrorTeamName;
        m_observer->OnMPRequestError("Join team name can't empty!", kErrorTeamName);
        return;
    }
    auto message = Message(109);
    // The text goes before the team name, the reverse of the parameter order.
    message->addBlob(text, textLength);
    message->addBlob(teamName, TextLength(teamName));
    Send(std::move(message), 2, false);
}

void BKXPlayerMPLobby::mpSendLeaveTeam() {
    XP_API_LOG("BKXPlayerMPLobby::mpSendLeaveTeam(){\n");
    if (RequireLogin()) {
        Send(Message(114), 2, false);
    }
}

// Has three outcomes: without a connection object nothing happens and no callback comes; with one
// that is not connected the client closes and reports OnMPDisconnected at once; otherwise it asks
// the server and waits.
void BKXPlayerMPLobby::mpSendDisconnect() {
    XP_API_LOG("BKXPlayerMPLobby::mpSendDisconnect(){\n");
    if (m_connection == nullptr) {
        return;
    }
    if (!m_connection->isConnected()) {
        mpCloseConnection();
        m_lastResult = 0;
        m_observer->OnMPDisconnected();
        return;
    }
    m_connection->RequestDisconnect();
    m_lastResult = -1;
    // Matched by Accept(16) when response type 4 arrives, and the close and callback happen there.
    // If the server stays silent, the time-out in mpUpdate closes the connection and reports an
    // error instead.
    m_lobbyStatus = 16;
    m_waitingForResponse = true;
    m_connection->setLastLobbyRequestTime(XP_API_GET_TIME_MS());
}
