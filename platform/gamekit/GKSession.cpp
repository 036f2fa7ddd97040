/*
 * Runs a one-peer session over a loopback UDP socket whose port serves as its identity.
 * Availability publishes that port through PeerRendezvous, a listing fills m_listed, and
 * connecting looks the peer up there, records it in m_peer and sends a request. Incoming datagrams
 * wait in the socket until deliverPendingData passes them to OnDatagram, which checks the sending
 * port against m_peer and calls the listener, receiver or delegate on the caller's thread. Without
 * a socket the object still exists, but connecting and sending fail.
 */
#include "platform/gamekit/GKSession.h"

#include "platform/gamekit/PeerRendezvous.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace platform::gamekit {

namespace {

sockaddr_in LoopbackAddress(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

} // namespace

GKSession::GKSession(std::string sessionId, std::string displayName, GKSessionMode mode)
    : m_sessionId(std::move(sessionId)), m_displayName(std::move(displayName)), m_mode(mode),
      m_buffer(kLargestData + 2) {
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Binding to port 0 lets the system pick a free port; getsockname then writes the chosen one
    // back into address, from which m_port and the peer id are taken.
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (m_socket < 0 || bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::fprintf(stderr, "[gamekit] session \"%s\" has no socket\n", m_displayName.c_str());
        if (m_socket >= 0) {
            close(m_socket);
            m_socket = -1;
        }
        return;
    }
    m_port = ntohs(address.sin_port);
    m_ownPeerId = std::to_string(m_port);
}

GKSession::~GKSession() {
    // The farewell has to go out while the socket is still open, so closing comes last.
    disconnectFromAllPeers();
    Withdraw();
    if (m_socket >= 0) {
        close(m_socket);
    }
}

void GKSession::setAvailable(bool available) {
    if (available == m_available) {
        return;
    }
    m_available = available;
    if (!available) {
        Withdraw();
        return;
    }
    if (m_socket < 0 || !PeerRendezvous::Announce(m_port, m_sessionId, m_displayName, m_rendezvousPath)) {
        std::fprintf(stderr, "[gamekit] session \"%s\" cannot be announced in %s\n", m_displayName.c_str(),
                     PeerRendezvous::Directory().c_str());
    }
}

void GKSession::Withdraw() {
    PeerRendezvous::Withdraw(m_rendezvousPath);
    // With the path emptied, a second call, such as the destructor's after setAvailable(false),
    // removes nothing.
    m_rendezvousPath.clear();
}

void GKSession::setDataReceiveHandler(GKDataReceiver* handler, void* context) {
    m_receiver = handler;
    m_receiverContext = context;
}

std::vector<std::string> GKSession::peersWithConnectionState(GKPeerConnectionState state) {
    std::vector<std::string> ids;
    if (state == GKPeerConnectionState::Connected) {
        if (m_peer.port != 0) {
            ids.push_back(m_peer.id);
        }
        return ids;
    }
    if (state != GKPeerConnectionState::Available) {
        return ids;
    }
    // Each listing replaces the former one. displayNameForPeer and connectToPeer search this list,
    // so an id from an earlier listing is unknown once its session has gone.
    m_listed.clear();
    for (const PeerAnnouncement& announcement : PeerRendezvous::List(m_sessionId, m_port)) {
        KnownPeer peer{std::to_string(announcement.port), announcement.displayName, announcement.port};
        ids.push_back(peer.id);
        m_listed.push_back(std::move(peer));
    }
    return ids;
}

std::string GKSession::displayNameForPeer(const std::string& peerId) const {
    // The connected peer is asked first, since it may be missing from m_listed: one that connected
    // from its side need not have been listed here.
    if (m_peer.port != 0 && m_peer.id == peerId) {
        return m_peer.displayName;
    }
    for (const KnownPeer& peer : m_listed) {
        if (peer.id == peerId) {
            return peer.displayName;
        }
    }
    return std::string();
}

bool GKSession::connectToPeer(const std::string& peerId) {
    if (m_socket < 0 || (m_peer.port != 0 && m_peer.id != peerId)) {
        return false;
    }
    for (const KnownPeer& peer : m_listed) {
        if (peer.id != peerId) {
            continue;
        }
        // Recorded before any answer, so that the acceptance coming back passes OnDatagram's test
        // for the peer's port. The result says only that the request was sent, not that it was
        // accepted.
        m_peer = peer;
        const auto* name = reinterpret_cast<const uint8_t*>(m_displayName.data());
        return SendKind('H', m_peer.port, name, m_displayName.size());
    }
    return false;
}

bool GKSession::sendData(const uint8_t* bytes, size_t length, const std::vector<std::string>& peers,
                         GKSendDataMode /*mode*/, std::string* error) {
    const auto fail = [error](const char* reason) {
        if (error != nullptr) {
            *error = reason;
        }
        return false;
    };
    if (m_peer.port == 0) {
        return fail("not connected");
    }
    if (length > kLargestData) {
        return fail("data too long");
    }
    // The list must contain the connected peer's id. Other ids in it are ignored, and the data is
    // sent once however many there are.
    bool named = false;
    for (const std::string& peer : peers) {
        named = named || peer == m_peer.id;
    }
    if (!named) {
        return fail("no connected peer named");
    }
    return SendKind('D', m_peer.port, bytes, length) || fail("send failed");
}

void GKSession::disconnectFromAllPeers() {
    if (m_peer.port != 0) {
        SendKind('B', m_peer.port, nullptr, 0);
    }
    // Forgotten whether or not the farewell was sent. The delegate is not told, as it hears only
    // of a peer's own departure.
    m_peer = KnownPeer{};
}

// Builds the datagram in m_buffer as the kind byte followed by the payload, and succeeds only if
// the whole of it was taken: 5 bytes of data must give a sendto result of 6. With length 0, bytes
// may be null.
bool GKSession::SendKind(char kind, uint16_t port, const uint8_t* bytes, size_t length) {
    if (m_socket < 0 || length > kLargestData) {
        return false;
    }
    m_buffer[0] = static_cast<uint8_t>(kind);
    if (length > 0) {
        std::memcpy(m_buffer.data() + 1, bytes, length);
    }
    const sockaddr_in to = LoopbackAddress(port);
    return sendto(m_socket, m_buffer.data(), length + 1, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
                  sizeof to) == static_cast<ssize_t>(length + 1);
}

void GKSession::deliverPendingData() {
    // Each datagram is copied out before it is acted on: a handler may send, which reuses the buffer.
    std::vector<uint8_t> datagram(m_buffer.size());
    while (m_socket >= 0) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t received = recvfrom(m_socket, datagram.data(), datagram.size(), MSG_DONTWAIT,
                                          reinterpret_cast<sockaddr*>(&from), &fromLength);
        // An empty socket gives -1 here and ends the loop. What goes on to OnDatagram has at least
        // one byte, so reading its kind byte and computing length - 1 are valid.
        if (received <= 0) {
            return;
        }
        if (fromLength != sizeof from || from.sin_addr.s_addr != htonl(INADDR_LOOPBACK)) {
            continue;
        }
        OnDatagram(datagram.data(), static_cast<size_t>(received), ntohs(from.sin_port));
    }
}

void GKSession::OnDatagram(const uint8_t* datagram, size_t length, uint16_t fromPort) {
    const char kind = static_cast<char>(datagram[0]);
    const std::string text(reinterpret_cast<const char*>(datagram + 1), length - 1);
    // A peer is recognised by its sending port alone. With port 0 meaning no peer, data,
    // acceptances and farewells are dropped while unconnected.
    const bool fromPeer = m_peer.port != 0 && fromPort == m_peer.port;
    switch (kind) {
    case 'H':
        // One peer at a time, and only while available.
        if (!m_available || (m_peer.port != 0 && !fromPeer) || text.empty()) {
            return;
        }
        // A request from the current peer is accepted again, so two sessions that ask each other
        // at the same moment both end up connected. A third session's request gets no answer.
        m_peer = KnownPeer{std::to_string(fromPort), text, fromPort};
        SendKind('A', fromPort, reinterpret_cast<const uint8_t*>(m_displayName.data()), m_displayName.size());
        if (m_incomingListener) {
            m_incomingListener(m_peer.id);
        }
        return;
    case 'A':
        // The connection already stands on this side; the answer only refreshes the name taken
        // from the listing.
        if (fromPeer && !text.empty()) {
            m_peer.displayName = text;
        }
        return;
    case 'D':
        if (fromPeer && m_receiver != nullptr) {
            m_receiver->receiveData(datagram + 1, length - 1, m_peer.id, *this, m_receiverContext);
        }
        return;
    case 'B':
        if (fromPeer) {
            // The id is copied out because the peer is cleared before the delegate runs. The
            // delegate thus sees an unconnected session and may connect to another peer from
            // within the call.
            const std::string peer = m_peer.id;
            m_peer = KnownPeer{};
            if (m_delegate != nullptr) {
                m_delegate->sessionPeerDidChangeState(*this, peer, GKPeerConnectionState::Disconnected);
            }
        }
        return;
    default:
        return;
    }
}

} // namespace platform::gamekit
