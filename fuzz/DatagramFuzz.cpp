// Received datagrams from arbitrary bytes: a host and a client transport take the bytes as a datagram of a
// connected device (header, duplicates, acknowledgements, the transport's own messages, the game-message
// queue). Each queued message is read field by field, and, by a host and a client of the game's own session
// (whose peer on the host is player 1), dispatched to the game's handler of its type.
#include "FuzzProperty.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MpManager.h"
#include "Multiplayer/PacketBuffer.h"

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Sends nothing: what the transport answers is dropped.
class SilentComms : public Comms {
public:
    explicit SilentComms(bool hosting) : Comms(hosting) {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        AddDevice("peer", peer, kDeviceConnected);
        SetState(kStateInGame);
    }
    int32_t SendData(const uint8_t* /*datagram*/, size_t /*length*/, int32_t /*device*/, bool /*broadcast*/) override {
        return 1;
    }
};

// A session owning its transport, so that the transport's own messages reach it.
class DatagramFuzzSession : public MpManager {
public:
    explicit DatagramFuzzSession(bool hosting) { m_transport = std::make_unique<SilentComms>(hosting); }
    Comms& Transport() { return *m_transport; }
};

// The game's session over the same transport: its queue goes to the game's handlers.
class DatagramFuzzGameSession : public GameMpManager {
public:
    explicit DatagramFuzzGameSession(bool hosting) {
        m_transport = std::make_unique<SilentComms>(hosting);
        if (hosting) {
            const uint8_t details[16] = {};
            m_myPlayerId = 0;
            AddPlayerDetails("peer", 0, 1, details);
        }
    }
    Comms& Transport() { return *m_transport; }
};

void ReadEveryQueuedMessage(MpManager& session) {
    size_t size = 0;
    int32_t device = -1;
    while (const uint8_t* message = session.PopGameMessage(size, device)) {
        GamePacketReader reader(message, static_cast<int32_t>(size));
        reader.ReadMessageType();
        uint8_t text[255];
        int32_t length = 0;
        reader.ReadString(text, length);
        RequireProperty(length >= 0 && length <= 255, "a string read fits its destination");
        while (!reader.HasOverflow()) {
            reader.ReadInt();
        }
        RequireProperty(reader.GetPosition() <= reader.GetSize(), "a reader stays within its message");
    }
}

void ReceiveAs(bool hosting, const uint8_t* data, std::size_t size) {
    DatagramFuzzSession session(hosting);
    Comms& comms = session.Transport();
    // Twice: the second copy of a reliable datagram is a duplicate.
    for (int copy = 0; copy < 2; ++copy) {
        comms.ReceiveDatagram(session, data, size, 0);
        ReadEveryQueuedMessage(session);
    }
    RequireProperty(comms.GetReceivedHistory(0).size() <= Comms::kReceivedHistory, "the history stays bounded");
}

void DispatchAs(bool hosting, const uint8_t* data, std::size_t size) {
    DatagramFuzzGameSession session(hosting);
    Comms& comms = session.Transport();
    for (int copy = 0; copy < 2; ++copy) {
        comms.ReceiveDatagram(session, data, size, 0);
        session.HandleincomingMessages();
    }
}

} // namespace

int FuzzDatagram(const uint8_t* data, std::size_t size) {
    if (size > 4096) {
        return 0;
    }
    ReceiveAs(false, data, size);
    ReceiveAs(true, data, size);
    DispatchAs(false, data, size);
    DispatchAs(true, data, size);
    return 0;
}
