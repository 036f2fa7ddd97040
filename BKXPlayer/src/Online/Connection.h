#pragma once

#include "BKXPlayer/src/Online/BKXProxy.h"
#include "BKXPlayer/src/Online/DataPacket.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

// One TCP stream of lobby packets through a BKXProxy (direct or tunnelled): an outgoing and an incoming
// queue, the framing of messages on the stream and the connection-level messages. It never blocks: every
// read and write first polls readiness with a zero wait. The plain Connection frames a message with one
// length byte; ConnectionLobby with two (a frame of at most 4096 bytes) and speaks the lobby's open,
// close and keep-alive messages. A write the socket takes only in part resumes at its offset.
class Connection {
public:
    enum : int32_t { kStepIdle = 0, kStepConnecting = 1, kStepConnected = 2, kStepFailed = 3 };
    static constexpr int kBufferBytes = 4097;

    Connection(const char* host, int port);
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isConnected() const { return m_connected; }
    int32_t connectStep() const { return m_connectStep; }
    // Back to idle once the owner has taken the outcome of a connect.
    void resetConnectStep() { m_connectStep = kStepIdle; }
    // Whether the stream can still be opened or used (closeConnection ends it for good).
    bool hasTunnel() const { return m_tunnel != nullptr; }
    // One step of the set-up; 1 in the step that completes it.
    int updateConnect();
    // Queued packets are owned by the queue; while not connected a packet is dropped at once.
    void addOutgoingPacket(std::unique_ptr<DataPacket> packet);
    void addIncomingPacket(std::unique_ptr<DataPacket> packet);
    // The oldest received packet, or null.
    std::unique_ptr<DataPacket> getIncomingPacket();
    // Ends the stream for good (the tunnel is deleted) and drops every queued packet.
    void closeConnection();
    void setSeedText(const char* text) { m_seedText = text == nullptr ? "" : text; }
    int64_t lastSendTime() const { return m_lastSendTime; }
    size_t outgoingCount() const { return m_outgoing.size(); }

    virtual void sendData();
    // One read: the bytes read, 0, or a negative code (-1 poll error, -2 read error, -3 frame too long,
    // -4 overrun, -5 bad step, -6 the peer closed).
    virtual int receiveDataLen();
    virtual void EstablishConnection();
    virtual void RequestDisconnect();

protected:
    // Bytes of the frame's length field, and the longest frame accepted (0: no check).
    virtual int LengthBytes() const { return 1; }
    virtual int MaxFrame() const { return 0; }
    virtual std::unique_ptr<DataPacket> MakePacket() const { return std::make_unique<DefaultDataPacket>(); }
    // The bytes that carry a packet on the stream.
    virtual std::string FrameOf(const DataPacket& packet) const;
    void ResetReceive();

    int32_t m_connectStep = kStepIdle;
    bool m_connected = false;
    char m_receiveBuffer[kBufferBytes] = {};
    std::unique_ptr<BKXProxy> m_tunnel;
    std::string m_host;
    int32_t m_port = 0;
    std::deque<std::unique_ptr<DataPacket>> m_outgoing;
    std::deque<std::unique_ptr<DataPacket>> m_incoming;
    // The head packet's frame while it is being written, and how much of it went out.
    std::string m_pendingFrame;
    size_t m_pendingSent = 0;
    int64_t m_lastSendTime = 0;
    std::string m_seedText;
    int32_t m_received = 0;
    int32_t m_needed = 0;
    int32_t m_receiveStep = 0;
};

class ConnectionLobby : public Connection {
public:
    static constexpr int kMaxFrameBytes = 4096;
    static constexpr int64_t kKeepAliveIdleMs = 10001;
    enum : int { kMessageOpen = 1, kMessageClose = 3, kMessageKeepAlive = 9 };

    ConnectionLobby(const char* host, int port) : Connection(host, port) {}

    void EstablishConnection() override;
    void RequestDisconnect() override;
    // Queues a keep-alive when nothing was sent for 10001 ms; 1 then.
    int sendKeepAlive();
    int64_t lastLobbyRequestTime() const { return m_lastLobbyRequestTime; }
    void setLastLobbyRequestTime(int64_t time) { m_lastLobbyRequestTime = time; }

protected:
    int LengthBytes() const override { return 2; }
    int MaxFrame() const override { return kMaxFrameBytes; }
    std::unique_ptr<DataPacket> MakePacket() const override { return std::make_unique<DataPacketLobby>(); }
    std::string FrameOf(const DataPacket& packet) const override;

private:
    void QueueMessage(int type, bool withRandom);

    int64_t m_lastLobbyRequestTime = 0;
};
