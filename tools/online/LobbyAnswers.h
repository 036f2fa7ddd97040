#pragma once

#include <cstdint>
#include <string>

namespace tools::online {

// The lobby requests the stand-in serves: each request's type, its answer's type and its name in the log.
struct LobbyRequestKind {
    int type;
    int answerType;
    const char* name;
};
// Null for a request the stand-in does not serve.
const LobbyRequestKind* FindLobbyRequest(int type);

// The lobby's answers (frame payloads, the status first). The rooms have the ids 42 onwards, each hosted by
// "host" and its number, and the lobby signs every player in as "bob".
inline constexpr int kLobbyFirstRoomId = 42;
inline constexpr const char* kLobbyUserName = "bob";
std::string LobbyLoginAnswer();
std::string LobbyRoomListAnswer(int roomCount);
// The answer to a join (its frame body: 01 02, the type, the room id, an option byte and the password's blob): the
// room's members, its host ready and the player joined. A body that does not hold those fields, or a room the list
// does not have, is refused (a status of 1); refused tells which.
std::string LobbyJoinAnswer(const std::string& body, int roomCount, bool& refused);
// The plain success of the keep-alive and of the player's ready.
std::string LobbySuccess();
// The room id a join's frame body names; -1 when the body is shorter than its fields.
int LobbyJoinedRoom(const std::string& body);
// The game server's announcement of a launched match (its payload): the server's address, its port and a second
// port of 0, and the room id.
std::string LobbyGameServerAnnouncement(const std::string& address, uint16_t port, int roomId);

} // namespace tools::online
