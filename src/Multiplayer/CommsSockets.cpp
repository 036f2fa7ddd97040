// The transport's socket: set-up for a host, a local client and an online client, the receive loop and
// discovery.

#include "Multiplayer/Comms.h"

#include "GameThread/GameTime.h"
#include "Multiplayer/BluetoothGlue.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/MessageSizeTable.h"
#include "Multiplayer/MpManager.h"
#include "Multiplayer/PacketBuffer.h"
#include "Multiplayer/SendThread.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Has to run before a host's OpenSocket, which binds to m_portText. A local match takes the port
// from the LAN settings; an online one asks the lobby, and when that has no game server the values
// already held stay in place.
void Comms::InitServerAdress() {
    MpDebugLog(nullptr, MpLog::kInformation, "Comms: InitServerAdress\n");
    if (IsLocalConnection()) {
        m_lanConfig = LoadLanConfig();
        m_portText = m_lanConfig.port;
        return;
    }
    // Online: the game server of the match the online lobby launched, when it has one.
    if (COnlineHub* hub = COnlineHub::Get()) {
        std::string address;
        std::string port;
        if (hub->GetLobby().GetGameServer(address, port)) {
            SetDedicatedServer(address, port);
        }
    }
    if (!m_serverAddress.empty() && !m_portText.empty()) {
        MpDebugLog(nullptr, MpLog::kInformation, "Dedicated server ip %s, port %s\n", m_serverAddress.c_str(),
                   m_portText.c_str());
    }
}

// Opens the IPv4 datagram socket. A null host with AI_PASSIVE yields the wildcard address, so only
// the service matters: it gives the port, and "0" lets the system choose one. Each failure records
// its error and runs Cleanup before returning false.
bool Comms::OpenSocket(const char* service, bool bindIt, bool broadcast) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (getaddrinfo(nullptr, service, &hints, &found) != 0 || found == nullptr) {
        RecordError(kErrorAddressLookup, 0);
        Cleanup();
        return false;
    }
    sockaddr_in address{};
    // The AF_INET hint makes this a sockaddr_in; copying it lets the list be freed before the
    // later exits.
    std::memcpy(&address, found->ai_addr, sizeof address);
    freeaddrinfo(found);
    m_socket = socket(AF_INET, SOCK_DGRAM, 0);
    if (m_socket < 0) {
        RecordError(kErrorSocket, 0);
        Cleanup();
        return false;
    }
    BeginWallPacing();
    const int on = 1;
    if (broadcast && setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        RecordError(kErrorBroadcast, 0);
        Cleanup();
        return false;
    }
    // An unbound socket gets its local port from the system at the first send, which is enough for
    // a client.
    if (!bindIt) {
        return true;
    }
    if (bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        RecordError(kErrorBind, 0);
        Cleanup();
        return false;
    }
    // Listed as known, not connected, so ordinary messages to every device pass over it.
    AddDevice(GetLocalDeviceName(), address, kDeviceKnown);
    return true;
}

bool Comms::InitCommunication_WiFi(bool host) {
    if (m_connectionType == kConnectionInvalid) {
        RecordError(kErrorConnectionType, 0);
        Cleanup();
        return false;
    }
    InitServerAdress();
    if (host) {
        return OpenSocket(m_portText.c_str(), true, false);
    }
    // A local client may send its discovery to a broadcast address, which needs the socket option;
    // an online client asks one resolved server.
    return OpenSocket(kClientService, false, IsLocalConnection());
}

bool Comms::InitDedicatedServerCommunication() {
    if (!OpenSocket("0", true, false)) {
        MpDebugLog(nullptr, MpLog::kError, "Comms: InitDedicatedServerCommunication failed\n");
        return false;
    }
    // The socket was bound to port 0, so the real port can be read only after the bind.
    m_portText = std::to_string(GetBoundPort());
    return ConnectToLobbyServer();
}

// Opens the stream connection to the lobby server. No address, which is also the case without an
// owner, counts as success, so the server can run without a lobby. That early return also
// guarantees a non-null m_owner for the port lookup.
bool Comms::ConnectToLobbyServer() {
    const std::string address = m_owner != nullptr ? m_owner->GetLobbyServerAddress() : std::string();
    if (address.empty()) {
        MpDebugLog(nullptr, MpLog::kInformation, "Lobby IP address is NULL - skipping lobby connection!!\n");
        return true;
    }
    const std::string port = std::to_string(m_owner->GetLobbyServerPort());
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
        MpDebugLog(nullptr, MpLog::kError, "Connect Error connect LobbyServer: %d, ip %s, port %s\n", -1,
                   address.c_str(), port.c_str());
        Cleanup();
        return false;
    }
    m_lobbySocket = socket(AF_INET, SOCK_STREAM, 0);
    const int result = m_lobbySocket < 0 ? -1 : connect(m_lobbySocket, found->ai_addr, found->ai_addrlen);
    // Freed before the result is tested, so success and failure both release it.
    freeaddrinfo(found);
    if (result != 0) {
        MpDebugLog(nullptr, MpLog::kError, "Connect Error connect LobbyServer: %d, ip %s, port %s\n", errno,
                   address.c_str(), port.c_str());
        Cleanup();
        return false;
    }
    return true;
}

// 0 stands for no socket or a failed query.
uint16_t Comms::GetBoundPort() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (m_socket < 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

// Drains the socket without waiting: poll has a timeout of 0 and recvfrom is told not to block.
// The sender's address decides the path: a listed device goes to ReceiveDatagram, while a stranger
// is a possible newcomer to a host and a possible discovery reply to a client.
void Comms::UpdateInGameCommunication() {
    if (m_connectionType == kConnectionBluetooth && m_state != kStateIdle) {
        BluetoothReceivePending();
        return;
    }
    if (m_state == kStateIdle || m_socket < 0) {
        return;
    }
    for (;;) {
        pollfd readable{m_socket, POLLIN, 0};
        if (poll(&readable, 1, 0) <= 0 || (readable.revents & POLLIN) == 0) {
            return;
        }
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // MSG_TRUNC makes the result the datagram's whole length, so one larger than the buffer shows.
        const ssize_t received = recvfrom(m_socket, m_receiveBuffer.data(), m_receiveBuffer.size(),
                                          MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (received < 0 || fromLength != sizeof from) {
            // Saved first, because the calls below may change errno.
            const int error = errno;
            RecordError(kErrorReceive, error);
            MpDebugLog(nullptr, MpLog::kError,
                       "Comms: UpdateInGameCommunication recvfrom failed iResult %d err %d, client %d\n",
                       static_cast<int>(received), error, received < 0 ? -1 : FindDevice(from));
            return;
        }
        const size_t length = static_cast<size_t>(received);
        // A datagram socket can deliver an empty datagram; it does not mean that the connection
        // closed.
        if (length == 0) {
            continue;
        }
        if (length > kReceiveBufferSize) {
            MpDebugLog(nullptr, MpLog::kWarning, "Comms: datagram of %d bytes dropped\n", static_cast<int>(length));
            continue;
        }
        const int32_t device = FindDevice(from);
        if (device >= 0) {
            ReceiveDatagram(m_receiveBuffer.data(), length, device);
        } else if (m_hosting != 0) {
            OnNewConnection(m_receiveBuffer.data(), length, from);
        } else {
            CheckServerResponse(m_receiveBuffer.data(), length, from);
        }
        // Handling a datagram may have ended the session or closed the socket, so both are tested
        // again before the next poll.
        if (m_state == kStateIdle || m_socket < 0) {
            return;
        }
        // Datagrams left unread stay in the socket's own buffer until the next call.
        if (m_owner != nullptr && m_owner->GetQueueCapacity() != MpManager::kMessageQueueCapacity) {
            MpDebugLog(nullptr, MpLog::kWarning, "Comms: Stop reading from socket - game queue is full!\n");
            return;
        }
    }
}

// The list is filled once and reused. An empty LAN list still succeeds, and DiscoverServers then
// sends nothing.
bool Comms::ResolveDiscoveryDestinations() {
    if (!m_discoveryDestinations.empty()) {
        return true;
    }
    if (IsLocalConnection()) {
        m_discoveryDestinations = m_lanConfig.discovery;
        return true;
    }
    // The dedicated server is resolved once per session, not at every discovery.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (m_serverAddress.empty() || getaddrinfo(m_serverAddress.c_str(), m_portText.c_str(), &hints, &found) != 0 ||
        found == nullptr) {
        RecordError(kErrorDiscoveryLookup, 0);
        return false;
    }
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, sizeof address);
    freeaddrinfo(found);
    m_discoveryDestinations.push_back(address);
    return true;
}

// Sends directly rather than through SendData, which needs a device slot that an undiscovered
// server does not have yet. One failed send runs Cleanup and leaves the remaining destinations
// unasked.
bool Comms::DiscoverServers() {
    if (!ResolveDiscoveryDestinations()) {
        Cleanup();
        return false;
    }
    uint8_t datagram[kHeaderSize + 5] = {};
    UDPPacket packet(datagram, static_cast<int32_t>(sizeof datagram - kHeaderSize));
    packet.AddMessageHeader(kMessageDiscover);
    packet.WriteInt(m_gameId);
    packet.EndMessage();
    for (const sockaddr_in& destination : m_discoveryDestinations) {
        if (sendto(m_socket, datagram, sizeof datagram, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&destination),
                   sizeof destination) < 0) {
            const int error = errno;
            RecordError(kErrorDiscoverySend, 0);
            MpDebugLog(nullptr, MpLog::kError, "Comms: Broadcast sendto failed err %d\n", error);
            Cleanup();
            return false;
        }
    }
    return true;
}

// Returns true when nothing is due and false only after DiscoverServers has failed and cleaned up.
// Local play spends one of m_discoveriesLeft per request; online play has no such count and spaces
// its requests by time.
bool Comms::UpdateDiscovery() {
    const int32_t now = Now();
    switch (m_connectionType) {
    case kConnectionWiFi:
        if (m_discoveriesLeft > 0 && now >= m_nextDiscoveryTime) {
            // At most one request goes out per clock value: after one at 5000 the next is due at
            // 5001.
            m_nextDiscoveryTime = now + 1;
            --m_discoveriesLeft;
            return DiscoverServers();
        }
        return true;
    case kConnectionOnline:
        // One server is asked, at a bounded rate rather than every frame.
        if (now >= m_nextDiscoveryTime) {
            m_nextDiscoveryTime = now + kOnlineDiscoveryPeriodMs;
            return DiscoverServers();
        }
        return true;
    default:
        return true;
    }
}
