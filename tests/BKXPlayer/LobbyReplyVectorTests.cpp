// The records a lobby server writes after a reply's status word, as fixed bytes worked out by hand, read by the
// client's reply reader; each vector with one byte changed reads as something else (or not at all), so the
// table pins every byte it lists.
#include "BKXPlayer/src/Online/LobbyReplyReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Its own namespace: the suite is built as one unity source.
namespace lobbyreplyvectors {
namespace {

using ReplyBytes = std::vector<uint8_t>;

std::string Describe(const LobbyPlayer& player) {
    std::ostringstream text;
    text << player.name << "/" << player.secondName << " status " << player.status << " '" << player.parameters
         << "' team " << static_cast<int>(player.team);
    return text.str();
}

std::string Describe(const LobbyRoom& room, int listKind) {
    std::ostringstream text;
    text << room.id << " '" << room.name << "' by " << room.master << " max " << static_cast<int>(room.maxPlayers)
         << " in game " << room.inGame << " options " << static_cast<int>(room.option1) << " "
         << static_cast<int>(room.option2) << " values " << room.value1 << " " << room.value2;
    if (listKind >= 1) {
        text << " '" << room.parameters << "'";
    }
    if (listKind >= 2) {
        text << " extra " << room.extra;
    }
    return text.str();
}

// The record read from the bytes as one line; "unread" when the reader refuses it or leaves bytes over.
using Read = std::function<std::string(LobbyReplyReader&)>;

std::string ReadAll(const ReplyBytes& bytes, const Read& read) {
    LobbyReplyReader reader(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0);
    const std::string text = read(reader);
    return reader.remaining() == 0 ? text : "unread";
}

const Read kPlayer = [](LobbyReplyReader& reader) {
    LobbyPlayer player;
    return reader.ReadPlayer(player) ? Describe(player) : "unread";
};
const Read kPlayers = [](LobbyReplyReader& reader) {
    std::vector<LobbyPlayer> players;
    if (!reader.ReadPlayerList(players)) {
        return std::string("unread");
    }
    std::string text;
    for (const LobbyPlayer& player : players) {
        text += Describe(player) + "; ";
    }
    return text;
};
Read Rooms(int listKind) {
    return [listKind](LobbyReplyReader& reader) {
        std::vector<LobbyRoom> rooms;
        if (!reader.ReadRoomList(rooms, listKind)) {
            return std::string("unread");
        }
        std::string text;
        for (const LobbyRoom& room : rooms) {
            text += Describe(room, listKind) + "; ";
        }
        return text;
    };
}
const Read kRoomInformation = [](LobbyReplyReader& reader) {
    LobbyRoom room;
    room.id = -1;
    return reader.ReadRoomInformation(room) ? Describe(room, 2) : "unread";
};
const Read kLoginNames = [](LobbyReplyReader& reader) {
    std::string user;
    std::string second;
    return reader.ReadLoginNames(user, second) ? user + "/" + second : "unread";
};
const Read kGameServer = [](LobbyReplyReader& reader) {
    LobbyGameServer server;
    return reader.ReadGameServer(server) ? server.address + " ports " + std::to_string(server.port1) + " " +
                                               std::to_string(server.port2) + " room " + std::to_string(server.roomId)
                                         : "unread";
};

struct SVector {
    const char* name;
    ReplyBytes bytes;
    Read read;
    std::string expected;
    // The byte the second check changes, and what the record then reads as.
    size_t changedAt;
    uint8_t changedTo;
    std::string expectedChanged;
};

TEST(LobbyReplyVectorTest, EachRecordReadsFromItsBytesAndOneChangedByteShows) {
    const SVector vectors[] = {
        // A player (pushes 17, 18, 47): name "ann" (00 03 61 6E 6E), second name "ann2" (00 04 61 6E 6E 32), status
        // 2 in 32 bits (00 00 00 02), parameters "7|0" (00 03 37 7C 30), team 255 (FF, none).
        {"player record",
         {0x00, 0x03, 0x61, 0x6E, 0x6E, 0x00, 0x04, 0x61, 0x6E, 0x6E, 0x32, 0x00, 0x00, 0x00, 0x02, 0x00, 0x03, 0x37,
          0x7C, 0x30, 0xFF},
         kPlayer, "ann/ann2 status 2 '7|0' team 255", 14, 0x04, "ann/ann2 status 4 '7|0' team 255"},
        // Name "a", no second name, status 3, no parameters, team 1: the status's high byte is part of the number
        // (01 00 00 03 is 16777219).
        {"player status, high byte",
         {0x00, 0x01, 0x61, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x01},
         kPlayer, "a/ status 3 '' team 1", 5, 0x01, "a/ status 16777219 '' team 1"},
        // The join reply's players (16), and the team's members: count 2 in 16 bits (00 02), then "ann" as above
        // with team 0, and "bob"/"b" (00 03 62 6F 62, 00 01 62), status 3, no parameters (00 00), team 1. A count
        // of 3 asks for more than the bytes hold.
        {"player list",
         {0x00, 0x02, 0x00, 0x03, 0x61, 0x6E, 0x6E, 0x00, 0x04, 0x61, 0x6E, 0x6E, 0x32, 0x00, 0x00, 0x00, 0x02, 0x00,
          0x03, 0x37, 0x7C, 0x30, 0x00, 0x00, 0x03, 0x62, 0x6F, 0x62, 0x00, 0x01, 0x62, 0x00, 0x00, 0x00, 0x03, 0x00,
          0x00, 0x01},
         kPlayers, "ann/ann2 status 2 '7|0' team 0; bob/b status 3 '' team 1; ", 1, 0x03, "unread"},
        // A room list of kind 0 (14): count 1 (00 01); id 42 (00 00 00 2A), name "arena" (00 05 61 72 65 6E 61),
        // master "ann" (00 03 61 6E 6E), 12 players at most (0C), not in game (00), options 1 and 0 (01 00),
        // values 7 and 0 (00 00 00 07, 00 00 00 00).
        {"room list, kind 0",
         {0x00, 0x01, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x05, 0x61, 0x72, 0x65, 0x6E, 0x61, 0x00, 0x03, 0x61, 0x6E, 0x6E,
          0x0C, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00},
         Rooms(0), "42 'arena' by ann max 12 in game 0 options 1 0 values 7 0; ", 19, 0x01,
         "42 'arena' by ann max 12 in game 1 options 1 0 values 7 0; "},
        // Kind 2 (129) adds the parameter text "1|2" (00 03 31 7C 32) and the extra value 99 (00 00 00 63).
        {"room list, kind 2",
         {0x00, 0x01, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x05, 0x61, 0x72, 0x65, 0x6E, 0x61, 0x00, 0x03, 0x61, 0x6E, 0x6E,
          0x0C, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x31, 0x7C, 0x32, 0x00,
          0x00, 0x00, 0x63},
         Rooms(2), "42 'arena' by ann max 12 in game 0 options 1 0 values 7 0 '1|2' extra 99; ", 38, 0x64,
         "42 'arena' by ann max 12 in game 0 options 1 0 values 7 0 '1|2' extra 100; "},
        // Room information (23), in its own order and without an id: name "arena", parameters "1|2", options 1
        // and 0, values 7 and 0, master "ann", 12 players at most, in game (01), extra 99.
        {"room information",
         {0x00, 0x05, 0x61, 0x72, 0x65, 0x6E, 0x61, 0x00, 0x03, 0x31, 0x7C, 0x32, 0x01, 0x00, 0x00, 0x00, 0x00, 0x07,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x61, 0x6E, 0x6E, 0x0C, 0x01, 0x00, 0x00, 0x00, 0x63},
         kRoomInformation, "-1 'arena' by ann max 12 in game 1 options 1 0 values 7 0 '1|2' extra 99", 27, 0x08,
         "-1 'arena' by ann max 8 in game 1 options 1 0 values 7 0 '1|2' extra 99"},
        // The login reply (6): user name "ann", second name "a2" (00 02 61 32).
        {"login names", {0x00, 0x03, 0x61, 0x6E, 0x6E, 0x00, 0x02, 0x61, 0x32}, kLoginNames, "ann/a2", 8, 0x33,
         "ann/a3"},
        // The game server (50): address "127.0.0.1" (00 09 ...), ports 4000 and 4001 (0F A0, 0F A1), room 5.
        {"game server",
         {0x00, 0x09, 0x31, 0x32, 0x37, 0x2E, 0x30, 0x2E, 0x30, 0x2E, 0x31, 0x0F, 0xA0, 0x0F, 0xA1, 0x00, 0x00, 0x00,
          0x05},
         kGameServer, "127.0.0.1 ports 4000 4001 room 5", 11, 0x10, "127.0.0.1 ports 4256 4001 room 5"},
    };
    for (const SVector& vector : vectors) {
        SCOPED_TRACE(vector.name);
        EXPECT_EQ(ReadAll(vector.bytes, vector.read), vector.expected);
        ReplyBytes changed = vector.bytes;
        ASSERT_LT(vector.changedAt, changed.size());
        changed[vector.changedAt] = vector.changedTo;
        EXPECT_EQ(ReadAll(changed, vector.read), vector.expectedChanged);
        // Cut by its last byte, no record reads whole.
        const ReplyBytes cut(vector.bytes.begin(), vector.bytes.end() - 1);
        EXPECT_EQ(ReadAll(cut, vector.read), "unread");
    }
}

} // namespace
} // namespace lobbyreplyvectors
