#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::gamekit {

enum class GKSessionMode : int { Server = 0, Client = 1, Peer = 2 };
enum class GKPeerConnectionState : int { Available = 0, Unavailable = 1, Connected = 2, Disconnected = 3, Connecting = 4 };
enum class GKSendDataMode : int { Reliable = 0, Unreliable = 1 };

class GKSession;

class GKSessionDelegate {
public:
    virtual ~GKSessionDelegate() = default;
    virtual void sessionPeerDidChangeState(GKSession& session, const std::string& peerId,
                                           GKPeerConnectionState state) = 0;
};

// The data receive handler: the session hands it every data datagram from its peer, with the context it was
// given.
class GKDataReceiver {
public:
    virtual ~GKDataReceiver() = default;
    virtual void receiveData(const uint8_t* bytes, size_t length, const std::string& peerId, GKSession& session,
                             void* context) = 0;
};

// A peer-to-peer session with at most one peer. Sessions on this machine meet through rendezvous files
// (PeerRendezvous) while available and talk UDP on 127.0.0.1; a peer id is the peer's port as text. What
// arrives is delivered by deliverPendingData, on the thread that calls it (the game's). Sending is
// unreliable in either mode, as the radio is: the transport above makes its messages reliable.
//
// Datagrams between sessions start with a kind byte: 'H' asks to connect (the sender's display name
// follows), 'A' accepts (the same), 'D' carries data, 'B' says the sender leaves.
class GKSession {
public:
    // The largest data one datagram carries (UDP's limit on IPv4, less the kind byte).
    static constexpr size_t kLargestData = 65506;

    GKSession(std::string sessionId, std::string displayName, GKSessionMode mode);
    ~GKSession();
    GKSession(const GKSession&) = delete;
    GKSession& operator=(const GKSession&) = delete;

    const std::string& sessionID() const { return m_sessionId; }
    const std::string& displayName() const { return m_displayName; }
    GKSessionMode sessionMode() const { return m_mode; }
    // This session's own peer id; empty when it has no socket.
    const std::string& peerID() const { return m_ownPeerId; }

    // An available session is announced (its rendezvous file) and accepts a connection request.
    bool isAvailable() const { return m_available; }
    void setAvailable(bool available);

    void setDelegate(GKSessionDelegate* delegate) { m_delegate = delegate; }
    GKSessionDelegate* delegate() const { return m_delegate; }
    void setDataReceiveHandler(GKDataReceiver* handler, void* context);

    // Available: the other sessions of this id announced now; Connected: the peer.
    std::vector<std::string> peersWithConnectionState(GKPeerConnectionState state);
    // The display name of a connected or listed peer; empty for an unknown id.
    std::string displayNameForPeer(const std::string& peerId) const;

    // Connects to a listed peer (the peer's session accepts while it is available). False for an unknown peer
    // or while connected to another.
    bool connectToPeer(const std::string& peerId);
    // To the connected peer only; false (with the reason in error) when there is none or the data is too long.
    bool sendData(const uint8_t* bytes, size_t length, const std::vector<std::string>& peers, GKSendDataMode mode,
                  std::string* error);
    void disconnectFromAllPeers();

    // Called when an available session accepted a peer that asked to connect.
    void setIncomingConnectionListener(std::function<void(const std::string& peerId)> listener) {
        m_incomingListener = std::move(listener);
    }
    // Reads every datagram that arrived and acts on it: requests, acceptances, data and farewells.
    void deliverPendingData();

private:
    struct KnownPeer {
        std::string id;
        std::string displayName;
        uint16_t port = 0;
    };

    bool SendKind(char kind, uint16_t port, const uint8_t* bytes, size_t length);
    void OnDatagram(const uint8_t* datagram, size_t length, uint16_t fromPort);
    void Withdraw();

    std::string m_sessionId;
    std::string m_displayName;
    GKSessionMode m_mode;
    int m_socket = -1;
    uint16_t m_port = 0;
    std::string m_ownPeerId;
    bool m_available = false;
    std::string m_rendezvousPath;
    GKSessionDelegate* m_delegate = nullptr;
    GKDataReceiver* m_receiver = nullptr;
    void* m_receiverContext = nullptr;
    std::function<void(const std::string&)> m_incomingListener;
    // The peers seen at the last listing, and the one connected (port 0: none).
    std::vector<KnownPeer> m_listed;
    KnownPeer m_peer;
    std::vector<uint8_t> m_buffer;
};

} // namespace platform::gamekit
