#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DataPacketLobby;

// The records the lobby server sends after a response's status word, read without moving the response's
// own cursor. Every count and every length is checked against the bytes the frame holds before anything
// is taken, so a hostile frame fails the read instead of reading past its end. Numbers are big-endian;
// a text is a 16-bit length and its bytes.
//
// Room: int32 id, text name, text master, byte maximum players, byte in-game flag, two option bytes,
// two int32 values; then for list kind 1 and above the parameter text, for kind 2 and above an int32.
// Room information (reply 23) has its own order and no id: text name, text parameters, the two option bytes,
// two int32 values, text master, byte maximum players, byte in-game flag, int32 extra.
// Player: text name, text second name, int32 status, text parameters, byte team (255 outside team play).
// Lists: an unsigned 16-bit count, then the records. The login reply holds two texts (user name and
// second name), the join reply the room's player list, push messages 17, 18 and 47 a player, 76 a room,
// 50 the game server.
struct LobbyRoom {
    int32_t id = 0;
    std::string name;
    std::string master;
    uint8_t maxPlayers = 0;
    bool inGame = false;
    uint8_t option1 = 0;
    uint8_t option2 = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
    std::string parameters;
    int32_t extra = 0;
};

struct LobbyPlayer {
    std::string name;
    std::string secondName;
    int32_t status = 0;
    std::string parameters;
    uint8_t team = 255;
};

// The game server of a launched lobby game (push message 50).
struct LobbyGameServer {
    std::string address;
    uint16_t port1 = 0;
    uint16_t port2 = 0;
    int32_t roomId = 0;
};

class LobbyReplyReader {
public:
    LobbyReplyReader(const char* bytes, int size, int position);
    // From the response's current read position.
    explicit LobbyReplyReader(const DataPacketLobby& response);

    bool ReadInt(int32_t& out);
    bool ReadShort(uint16_t& out);
    bool ReadByte(uint8_t& out);
    bool ReadText(std::string& out);

    bool ReadRoom(LobbyRoom& out, int listKind);
    bool ReadRoomList(std::vector<LobbyRoom>& out, int listKind);
    bool ReadRoomInformation(LobbyRoom& out);
    bool ReadPlayer(LobbyPlayer& out);
    bool ReadPlayerList(std::vector<LobbyPlayer>& out);
    // The login reply's user name and second name.
    bool ReadLoginNames(std::string& userName, std::string& secondName);
    bool ReadGameServer(LobbyGameServer& out);

    int position() const { return m_position; }
    int remaining() const { return m_size - m_position; }

    // Whether what follows the status word of a response of this type has its records whole (types
    // whose records the client does not know pass). listKind is the list kind of a list response.
    static bool RecordsAreWhole(int type, int listKind, const DataPacketLobby& response);

private:
    bool Take(int count, const char*& at);

    const char* m_bytes = nullptr;
    int m_size = 0;
    int m_position = 0;
};
