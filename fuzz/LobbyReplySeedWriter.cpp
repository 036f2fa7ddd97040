// Writes the seeds of the lobby reply fuzz target: a request byte, then frames of a room list, a login
// reply, a join reply with players, push messages and one with a count far past its bytes.
#include "WriteSeed.h"

#include <cstdint>

namespace {

// Appends wire fields to one byte string, high byte first. Each call returns the object itself, so
// a frame's fields chain in the order they are sent.
class LobbySeedBytes {
public:
    LobbySeedBytes& Int(int32_t value) {
        // Shifts of 24, 16, 8 and 0 put the high byte first: 16433 becomes 00 00 40 31.
        for (int shift = 24; shift >= 0; shift -= 8) {
            m_bytes += static_cast<char>(static_cast<uint32_t>(value) >> shift);
        }
        return *this;
    }
    // Keeps only the low 16 bits, so 65535 is written as FF FF.
    LobbySeedBytes& Short(int value) {
        m_bytes += static_cast<char>(value >> 8);
        m_bytes += static_cast<char>(value);
        return *this;
    }
    LobbySeedBytes& Byte(int value) {
        m_bytes += static_cast<char>(value);
        return *this;
    }
    // A 16-bit length, then the bytes with no terminator: "ann" gives 00 03 and three letters. The
    // length is right only up to 65535 bytes.
    LobbySeedBytes& Text(const std::string& text) {
        Short(static_cast<int>(text.size()));
        m_bytes += text;
        return *this;
    }
    // The record grows with the list kind: 30 bytes for kind 0, 35 with the text of kind 1, 39
    // with the further number of kind 2.
    LobbySeedBytes& Room(int32_t id, int listKind) {
        Int(id).Text("room").Text("master").Byte(8).Byte(0).Byte(1).Byte(2).Int(10).Int(20);
        if (listKind >= 1) {
            Text("1|2");
        }
        if (listKind >= 2) {
            Int(3);
        }
        return *this;
    }
    const std::string& str() const { return m_bytes; }

private:
    std::string m_bytes;
};

// One frame: its 16-bit length, 01 02, the type and the fields.
std::string LobbySeedFrame(int type, const LobbySeedBytes& fields) {
    // The length counts 01 02 and the type but not itself: the login seed's 13 field bytes make a
    // body of 19.
    const std::string body = std::string("\x01\x02", 2) + LobbySeedBytes().Int(type).str() + fields.str();
    return LobbySeedBytes().Short(static_cast<int>(body.size())).str() + body;
}

} // namespace

bool WriteLobbyReplySeeds(const std::filesystem::path& folder) {
    // The leading byte is an index into the fuzz target's request table, so reordering that table
    // changes what these seeds reach. It is built by count because a plain "\0" literal would
    // convert to an empty string. In the two oversized seeds the frame length stays true and only
    // the inner number lies: 65535 rooms announced with one present, and a text of 60000 bytes
    // with none following.
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"login.bin", std::string(1, '\0') + LobbySeedFrame(6, LobbySeedBytes().Int(0).Text("ann").Text("a2"))},
        {"room-list.bin", std::string(1, '\1') +
                              LobbySeedFrame(14, LobbySeedBytes().Int(0).Short(2).Room(1, 0).Room(2, 0))},
        {"room-list-kind-2.bin", std::string(1, '\2') + LobbySeedFrame(129, LobbySeedBytes().Int(0).Short(1).Room(1, 2))},
        {"join.bin", std::string(1, '\4') +
                         LobbySeedFrame(16, LobbySeedBytes().Int(0).Short(1).Text("ann").Text("a2").Int(2).Text("7|0").Byte(255))},
        {"launch.bin", std::string(1, '\6') + LobbySeedFrame(43, LobbySeedBytes().Int(0)) +
                           LobbySeedFrame(50, LobbySeedBytes().Text("127.0.0.1").Short(4000).Short(4001).Int(5))},
        {"auto-match.bin", std::string(1, '\7') + LobbySeedFrame(57, LobbySeedBytes().Int(16433)) +
                               LobbySeedFrame(76, LobbySeedBytes().Room(5, 1))},
        {"count-past-the-frame.bin", std::string(1, '\1') +
                                         LobbySeedFrame(14, LobbySeedBytes().Int(0).Short(65535).Room(1, 0))},
        {"long-text.bin", std::string(1, '\0') + LobbySeedFrame(6, LobbySeedBytes().Int(0).Short(60000))},
        {"teams-and-pushes.bin", std::string(1, '\5') + LobbySeedFrame(108, LobbySeedBytes().Text("reds")) +
                                     LobbySeedFrame(17, LobbySeedBytes().Text("bob").Text("b").Int(4).Text("").Byte(0)) +
                                     LobbySeedFrame(200, LobbySeedBytes().Int(1))},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
