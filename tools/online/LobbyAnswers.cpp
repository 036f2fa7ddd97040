#include "tools/online/LobbyAnswers.h"

#include "tools/online/LobbyFields.h"

#include <cstdint>
#include <optional>

namespace tools::online {
namespace {

const std::string kSuccess = LobbyInt(0);
const std::string kRefused = LobbyInt(1);
constexpr uint8_t kRoomPlayers = 12;
// Member states: joined, ready.
constexpr int32_t kMemberJoined = 2;
constexpr int32_t kMemberReady = 3;
// A member's team outside team play.
constexpr uint8_t kNoTeam = 255;
// The members' player lines: their experience and evolve count (the host's a level up, the player's a new one).
constexpr const char* kHostPlayerLine = "1200|0";
constexpr const char* kPlayerLine = "0|0";
// Each room's settings line as the game writes it: a deathmatch on the first level, no time limit, one kill wins,
// eight players at most, no flags, no tournament, then the members' levels.
constexpr const char* kRoomSettings = "0|0|0|1|8|0|0|0|0|0|0|1^2";
// The frame body's header: 01 02 and the 32-bit type.
constexpr size_t kHeaderBytes = 6;

constexpr LobbyRequestKind kServed[] = {
    {1, 2, "open"}, {134, 6, "login"}, {128, 129, "list"}, {15, 16, "join"}, {39, 40, "ready"}, {9, 10, "keep-alive"},
};

uint32_t ReadBigEndian(const std::string& bytes, size_t at, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    }
    return value;
}

// The join's room id; nothing when the body is shorter than its fields (the room id, the option byte and the
// password's blob) say.
std::optional<int32_t> ReadJoinedRoom(const std::string& body) {
    const size_t passwordAt = kHeaderBytes + 4 + 1 + 2;
    if (body.size() < passwordAt || body.size() - passwordAt < ReadBigEndian(body, passwordAt - 2, 2)) {
        return std::nullopt;
    }
    return static_cast<int32_t>(ReadBigEndian(body, kHeaderBytes, 4));
}

// A player record: name, second name, the 32-bit state, the player line and the team byte.
std::string Member(const std::string& name, const std::string& secondName, int32_t state, const std::string& line) {
    return LobbyText(name) + LobbyText(secondName) + LobbyInt(state) + LobbyText(line) + LobbyByte(kNoTeam);
}

} // namespace

const LobbyRequestKind* FindLobbyRequest(int type) {
    for (const LobbyRequestKind& kind : kServed) {
        if (kind.type == type) {
            return &kind;
        }
    }
    return nullptr;
}

std::string LobbyLoginAnswer() {
    return kSuccess + LobbyText(kLobbyUserName) + LobbyText("b2");
}

std::string LobbyRoomListAnswer(int roomCount) {
    std::string rooms;
    for (int i = 0; i < roomCount; ++i) {
        rooms += LobbyInt(kLobbyFirstRoomId + i) + LobbyText("room " + std::to_string(i + 1)) +
                 LobbyText("host" + std::to_string(i + 1)) + LobbyByte(kRoomPlayers) + LobbyByte(0) + LobbyByte(1) + LobbyByte(0) + LobbyInt(0) +
                 LobbyInt(0) + LobbyText(kRoomSettings) + LobbyInt(0);
    }
    return kSuccess + LobbyShort(static_cast<uint16_t>(roomCount)) + rooms;
}

std::string LobbyJoinAnswer(const std::string& body, int roomCount, bool& refused) {
    const std::optional<int32_t> room = ReadJoinedRoom(body);
    refused = !room || *room < kLobbyFirstRoomId || *room >= kLobbyFirstRoomId + roomCount;
    if (refused) {
        return kRefused;
    }
    const std::string host = "host" + std::to_string(*room - kLobbyFirstRoomId + 1);
    return kSuccess + LobbyShort(2) + Member(host, "h2", kMemberReady, kHostPlayerLine) +
           Member(kLobbyUserName, "b2", kMemberJoined, kPlayerLine);
}

std::string LobbySuccess() {
    return kSuccess;
}

int LobbyJoinedRoom(const std::string& body) {
    return ReadJoinedRoom(body).value_or(-1);
}

std::string LobbyGameServerAnnouncement(const std::string& address, uint16_t port, int roomId) {
    return LobbyText(address) + LobbyShort(port) + LobbyShort(0) + LobbyInt(roomId);
}

} // namespace tools::online
