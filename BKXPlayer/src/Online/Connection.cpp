/*
 * Moves lobby messages over one stream without blocking, driven by repeated calls from its owner.
 * updateConnect steps the tunnel until it is up, then queues the opening messages and tries a
 * first read. The packet at the head of the outgoing queue is turned into a frame that sendData
 * writes, over several calls if need be; receiveDataLen gathers one frame the same way and queues
 * the finished packet as incoming. Closing deletes the tunnel, so a null tunnel tells the other
 * methods that the stream is over.
 */
#include "BKXPlayer/src/Online/Connection.h"

#include "BKXPlayer/src/Online/XPApi.h"

#include <cstring>

Connection::Connection(const char* host, int port)
    : m_tunnel(std::make_unique<BKXProxy>(host, port, nullptr, false)), m_host(host == nullptr ? "" : host),
      m_port(port) {}

Connection::~Connection() {
    closeConnection();
}

int Connection::updateConnect() {
    if (m_connectStep == kStepIdle) {
        if (m_host.empty() || m_port == 0 || m_tunnel == nullptr) {
            m_connectStep = kStepFailed;
            return 0;
        }
        m_tunnel->Start();
        m_connectStep = kStepConnecting;
    }
    // A connection started just above goes on to its first step in the same call; a connected or
    // failed one stops here.
    if (m_connectStep != kStepConnecting || m_tunnel == nullptr) {
        return 0;
    }
    if (m_tunnel->ConnectStep(m_host.c_str(), 0) == 0) {
        // Zero without an error means the set-up is still under way, so the step stays and the
        // next call tries again.
        if (m_tunnel->HasError()) {
            m_connectStep = kStepFailed;
        }
        return 0;
    }
    // Has to be set before EstablishConnection, because addOutgoingPacket drops packets while it
    // is false.
    m_connected = true;
    EstablishConnection();
    // If sending the opening messages closed the connection, the tunnel is gone and this read
    // answers -1, which fails the attempt.
    if (receiveDataLen() < 0) {
        m_connectStep = kStepFailed;
        return 0;
    }
    m_lastSendTime = XP_API_GET_TIME_MS();
    m_connectStep = kStepConnected;
    if (m_tunnel != nullptr) {
        m_tunnel->SetConnectPhase(BKXPlayerSocket::kPhaseNone);
    }
    return 1;
}

void Connection::addOutgoingPacket(std::unique_ptr<DataPacket> packet) {
    if (packet == nullptr || !m_connected) {
        return;
    }
    m_outgoing.push_back(std::move(packet));
    // Only a packet that finds the queue empty is written at once. Behind a waiting head it just
    // queues, which keeps the order, and leaves in a later sendData.
    if (m_outgoing.size() == 1) {
        sendData();
    }
}

void Connection::addIncomingPacket(std::unique_ptr<DataPacket> packet) {
    if (packet != nullptr) {
        m_incoming.push_back(std::move(packet));
    }
}

std::unique_ptr<DataPacket> Connection::getIncomingPacket() {
    if (m_incoming.empty()) {
        return nullptr;
    }
    std::unique_ptr<DataPacket> packet = std::move(m_incoming.front());
    m_incoming.pop_front();
    return packet;
}

// May run repeatedly, as the destructor calls it again after an earlier close. It empties the
// queues, so a caller inside a loop over them must return straight afterwards.
void Connection::closeConnection() {
    m_connected = false;
    if (m_tunnel != nullptr) {
        m_tunnel->Close();
        m_tunnel.reset();
    }
    m_outgoing.clear();
    m_incoming.clear();
    m_pendingFrame.clear();
    m_pendingSent = 0;
    std::memset(m_receiveBuffer, 0, sizeof m_receiveBuffer);
    m_lastSendTime = 0;
}

// The 6-byte packet 's', 'w' and an int becomes a 7-byte frame whose first byte is 6.
std::string Connection::FrameOf(const DataPacket& packet) const {
    // One length byte, then the bytes: plain messages stay within 255 bytes.
    std::string frame(1, static_cast<char>(packet.getLength() % 256));
    frame.append(packet.getBuffer(), static_cast<size_t>(packet.getLength()));
    return frame;
}

void Connection::sendData() {
    while (!m_outgoing.empty()) {
        if (!m_connected || m_tunnel == nullptr) {
            XP_API_LOG("sendData: PPP not open, disconnect.");
            closeConnection();
            return;
        }
        if (m_tunnel->Select(1) < 0) {
            XP_API_LOG("sendData: select error.");
            return;
        }
        // The frame is built once per packet and kept across calls, so a resumed write continues
        // the same bytes.
        if (m_pendingFrame.empty()) {
            m_pendingFrame = FrameOf(*m_outgoing.front());
            m_pendingSent = 0;
        }
        const int sent = m_tunnel->Send(m_pendingFrame.data() + m_pendingSent,
                                        static_cast<int>(m_pendingFrame.size() - m_pendingSent));
        if (sent < 0) {
            // A failed send is fatal only if the socket had polled writable or the tunnel reports
            // an error.
            if (m_tunnel->socket()->IsSelected() || m_tunnel->HasError()) {
                closeConnection();
            }
            // Not writable yet: the frame waits for the next update.
            return;
        }
        m_lastSendTime = XP_API_GET_TIME_MS();
        m_pendingSent += static_cast<size_t>(sent);
        // If 5 bytes of a 12-byte frame go out, the offset becomes 5 and the next call sends the
        // remaining 7. The packet leaves the queue only when its whole frame is written.
        if (m_pendingSent < m_pendingFrame.size()) {
            return;
        }
        m_pendingFrame.clear();
        m_pendingSent = 0;
        m_outgoing.pop_front();
    }
}

void Connection::ResetReceive() {
    m_received = 0;
    m_needed = 0;
    m_receiveStep = 0;
}

// Step 0 collects the length field and step 1 the body, with at most one Recv per call, so a frame
// takes at least two calls. For the lobby, length bytes 01 2C make step 1 wait for 300 bytes.
int Connection::receiveDataLen() {
    if (m_tunnel == nullptr) {
        return -1;
    }
    if (m_receiveStep != 0 && m_receiveStep != 1) {
        return -5;
    }
    const int lengthBytes = LengthBytes();
    if (m_receiveStep == 0) {
        m_needed = lengthBytes;
        // Cleared only at the start of a frame: with one of two length bytes already in, the
        // buffer must keep it.
        if (m_received == 0) {
            std::memset(m_receiveBuffer, 0, sizeof m_receiveBuffer);
        }
    }
    const int ready = m_tunnel->Select(0);
    if (ready < 0) {
        XP_API_LOG("Connection::receiveDataLen-- error, select error\n");
        return -1;
    }
    if (!m_tunnel->IsSelected()) {
        return ready;
    }
    const int got = m_tunnel->Recv(m_receiveBuffer + m_received, m_needed - m_received);
    if (got < 0) {
        XP_API_LOG("Connection::receiveDataLen-- error, receive error\n");
        return -2;
    }
    // An empty read counts as the end of the stream. Only a two-byte length field being read gives
    // -6; elsewhere the answer is 0.
    if (got == 0) {
        closeConnection();
        XP_API_LOG("Connection::receiveDataLen-- error, receive empty\n");
        return m_receiveStep == 0 && lengthBytes == 2 ? -6 : 0;
    }
    m_received += got;
    if (m_received > m_needed) {
        closeConnection();
        return -4;
    }
    if (m_received < m_needed) {
        return got;
    }
    if (m_receiveStep == 0) {
        int frame = 0;
        for (int i = 0; i < lengthBytes; ++i) {
            frame = frame << 8 | static_cast<uint8_t>(m_receiveBuffer[i]);
        }
        // Checked before any body byte is read, so an accepted lobby frame of up to 4096 bytes
        // fits the 4097-byte buffer.
        if (MaxFrame() > 0 && frame > MaxFrame()) {
            closeConnection();
            return -3;
        }
        m_needed = frame;
        // The body is stored from offset 0 over the length bytes, so the packet is made without
        // them.
        m_received = 0;
        m_receiveStep = 1;
        return got;
    }
    std::unique_ptr<DataPacket> packet = MakePacket();
    packet->setData(m_receiveBuffer, m_needed);
    addIncomingPacket(std::move(packet));
    std::memset(m_receiveBuffer, 0, 128);
    ResetReceive();
    return got;
}

void Connection::EstablishConnection() {
    const int random = XP_API_RAND(m_seedText.c_str());
    XP_API_LOG("EstablishConnection random = %d\n", random);
    // Both messages carry the same random number, which is why it is drawn once before the loop.
    for (const char second : {'w', 'r'}) {
        auto packet = std::make_unique<DefaultDataPacket>();
        packet->addByte('s');
        packet->addByte(second);
        packet->addInt(random);
        addOutgoingPacket(std::move(packet));
    }
}

void Connection::RequestDisconnect() {
    auto packet = std::make_unique<DefaultDataPacket>();
    packet->addByte('s');
    packet->addByte('x');
    addOutgoingPacket(std::move(packet));
}

std::string ConnectionLobby::FrameOf(const DataPacket& packet) const {
    // The packet carries its own length header (finalize).
    return std::string(packet.getBuffer(), static_cast<size_t>(packet.getLength()));
}

// finalize has to come after the last field, since it sets the length that FrameOf copies. The
// open message takes 2 header bytes, 01 02, a 4-byte type and a 4-byte random number: 12 bytes in
// all.
void ConnectionLobby::QueueMessage(int type, bool withRandom) {
    auto packet = std::make_unique<DataPacketLobby>();
    packet->InitMessage(type);
    if (withRandom) {
        packet->addInt(XP_API_RAND(""));
    }
    packet->finalize();
    addOutgoingPacket(std::move(packet));
}

void ConnectionLobby::EstablishConnection() {
    ResetReceive();
    QueueMessage(kMessageOpen, true);
    m_lastLobbyRequestTime = XP_API_GET_TIME_MS();
}

void ConnectionLobby::RequestDisconnect() {
    QueueMessage(kMessageClose, true);
}

int ConnectionLobby::sendKeepAlive() {
    // m_lastSendTime moves with every successful write, so ordinary traffic postpones the
    // keep-alive. After 10000 ms nothing is queued; after 10001 ms it is.
    if (XP_API_GET_TIME_MS() - m_lastSendTime < kKeepAliveIdleMs) {
        return 0;
    }
    QueueMessage(kMessageKeepAlive, false);
    return 1;
}
