/*
 * Decodes lobby records from a frame through a cursor that moves forward as fields are read. The
 * field readers go through Take, which does the bounds check, and the record readers chain them
 * with && in wire order, so the first missing field stops the rest. List readers check the count,
 * then read record by record. RecordsAreWhole runs the same readers on throwaway objects to test a
 * response in advance. The reader keeps a pointer to the bytes, not a copy, so the buffer must
 * outlive it.
 */
#include "BKXPlayer/src/Online/LobbyReplyReader.h"

#include "BKXPlayer/src/Online/DataPacket.h"

namespace {

// The smallest bytes a record can take, so that a count is checked against the frame before any
// record is read or any room is reserved.
constexpr int kSmallestRoomBytes = 4 + 2 + 2 + 1 + 1 + 1 + 1 + 4 + 4;
// An empty text still takes its 2 length bytes, which makes 11 here and 20 for a room. A field
// added to a record must be added to its sum too.
constexpr int kSmallestPlayerBytes = 2 + 2 + 4 + 2 + 1;

uint32_t BigEndian(const char* at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        // The cast stops a char of 0x80 or above from being sign-extended over the bytes already
        // gathered. Bytes 01 02 give 258.
        value = value << 8 | static_cast<uint8_t>(at[i]);
    }
    return value;
}

} // namespace

// Clamping keeps 0 <= m_position <= m_size, so remaining() is never negative. A position past the
// end leaves a reader with nothing to read.
LobbyReplyReader::LobbyReplyReader(const char* bytes, int size, int position)
    : m_bytes(bytes), m_size(size < 0 ? 0 : size), m_position(position < 0 ? 0 : position) {
    if (m_position > m_size) {
        m_position = m_size;
    }
}

LobbyReplyReader::LobbyReplyReader(const DataPacketLobby& response)
    : LobbyReplyReader(response.getBuffer(), response.getLength(), response.position()) {}

bool LobbyReplyReader::Take(int count, const char*& at) {
    // Comparing with remaining() avoids a sum that could overflow. On failure neither the cursor
    // nor the output pointer changes.
    if (count < 0 || remaining() < count) {
        return false;
    }
    at = m_bytes + m_position;
    m_position += count;
    return true;
}

bool LobbyReplyReader::ReadInt(int32_t& out) {
    const char* at = nullptr;
    if (!Take(4, at)) {
        return false;
    }
    out = static_cast<int32_t>(BigEndian(at, 4));
    return true;
}

bool LobbyReplyReader::ReadShort(uint16_t& out) {
    const char* at = nullptr;
    if (!Take(2, at)) {
        return false;
    }
    out = static_cast<uint16_t>(BigEndian(at, 2));
    return true;
}

bool LobbyReplyReader::ReadByte(uint8_t& out) {
    const char* at = nullptr;
    if (!Take(1, at)) {
        return false;
    }
    out = static_cast<uint8_t>(*at);
    return true;
}

bool LobbyReplyReader::ReadText(std::string& out) {
    const int start = m_position;
    uint16_t length = 0;
    const char* at = nullptr;
    if (!ReadShort(length) || !Take(length, at)) {
        // The length may already have been taken when its bytes prove missing, so the cursor goes
        // back and a failed text consumes nothing. The record readers do not rewind: after a
        // failure they leave the cursor, and the fields read so far, where they stopped.
        m_position = start;
        return false;
    }
    out.assign(at, length);
    return true;
}

bool LobbyReplyReader::ReadRoom(LobbyRoom& out, int listKind) {
    uint8_t inGame = 0;
    bool whole = ReadInt(out.id) && ReadText(out.name) && ReadText(out.master) && ReadByte(out.maxPlayers) &&
                 ReadByte(inGame) && ReadByte(out.option1) && ReadByte(out.option2) && ReadInt(out.value1) &&
                 ReadInt(out.value2);
    // The kinds build on each other: kind 2 reads the parameters and then the extra value. For
    // kind 0 both members keep what they held before.
    if (whole && listKind >= 1) {
        whole = ReadText(out.parameters);
    }
    if (whole && listKind >= 2) {
        whole = ReadInt(out.extra);
    }
    out.inGame = inGame != 0;
    return whole;
}

// The id is not in this reply, so out.id keeps the value the caller gave it.
bool LobbyReplyReader::ReadRoomInformation(LobbyRoom& out) {
    uint8_t inGame = 0;
    const bool whole = ReadText(out.name) && ReadText(out.parameters) && ReadByte(out.option1) &&
                       ReadByte(out.option2) && ReadInt(out.value1) && ReadInt(out.value2) && ReadText(out.master) &&
                       ReadByte(out.maxPlayers) && ReadByte(inGame) && ReadInt(out.extra);
    out.inGame = inGame != 0;
    return whole;
}

bool LobbyReplyReader::ReadRoomList(std::vector<LobbyRoom>& out, int listKind) {
    out.clear();
    uint16_t count = 0;
    // Dividing gives the most records that could fit: with 50 bytes left, 50 / 20 = 2, so a count
    // of 3 is refused before resize allocates for it. Optional fields are not in the minimum, so
    // ReadRoom can still fail later.
    if (!ReadShort(count) || remaining() / kSmallestRoomBytes < count) {
        return false;
    }
    out.resize(count);
    for (LobbyRoom& room : out) {
        if (!ReadRoom(room, listKind)) {
            out.clear();
            return false;
        }
    }
    return true;
}

bool LobbyReplyReader::ReadPlayer(LobbyPlayer& out) {
    return ReadText(out.name) && ReadText(out.secondName) && ReadInt(out.status) && ReadText(out.parameters) &&
           ReadByte(out.team);
}

bool LobbyReplyReader::ReadPlayerList(std::vector<LobbyPlayer>& out) {
    out.clear();
    uint16_t count = 0;
    if (!ReadShort(count) || remaining() / kSmallestPlayerBytes < count) {
        return false;
    }
    out.resize(count);
    for (LobbyPlayer& player : out) {
        // One broken record empties the whole list, so a caller never sees a partial one. A count
        // of 0 succeeds with an empty list.
        if (!ReadPlayer(player)) {
            out.clear();
            return false;
        }
    }
    return true;
}

bool LobbyReplyReader::ReadLoginNames(std::string& userName, std::string& secondName) {
    return ReadText(userName) && ReadText(secondName);
}

bool LobbyReplyReader::ReadGameServer(LobbyGameServer& out) {
    int32_t roomId = 0;
    const bool whole =
        ReadText(out.address) && ReadShort(out.port1) && ReadShort(out.port2) && ReadInt(roomId);
    // The local starts at 0, so a failed read sets the room id to 0 and does not keep an old one.
    out.roomId = roomId;
    return whole;
}

bool LobbyReplyReader::RecordsAreWhole(int type, int listKind, const DataPacketLobby& response) {
    // Bytes left over after the records do not fail the check.
    LobbyReplyReader reader(response);
    switch (type) {
    case 6: {
        std::string userName;
        std::string secondName;
        return reader.ReadLoginNames(userName, secondName);
    }
    case 14: case 97: case 129: case 137:
    case 53: case 98: case 131: case 139:
    case 55: case 100: case 133: case 141: {
        std::vector<LobbyRoom> rooms;
        return reader.ReadRoomList(rooms, listKind);
    }
    case 16: {
        std::vector<LobbyPlayer> players;
        return reader.ReadPlayerList(players);
    }
    case 17: case 18: case 47: {
        LobbyPlayer player;
        return reader.ReadPlayer(player);
    }
    case 50: {
        LobbyGameServer server;
        return reader.ReadGameServer(server);
    }
    case 76: {
        LobbyRoom room;
        // A pushed room always has the layout of list kind 1, with the parameter text but no extra
        // value, whatever listKind says.
        return reader.ReadRoom(room, 1);
    }
    default:
        return true;
    }
}
