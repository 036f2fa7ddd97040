#pragma once

// A relay of the test between one LAN client and its host, for the whole-program LAN runs: the client discovers
// the relay's port as its game (its lan.cfg names only the relay), and every datagram the client sends there goes on
// to the host from a socket of the relay's own, every answer of the host back to the client. It keeps each datagram
// both ways, so that the test can read what the programs sent each other.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace gametest {

class LanRelay {
public:
    explicit LanRelay(uint16_t hostPort) {
        m_host.sin_family = AF_INET;
        m_host.sin_port = htons(hostPort);
        m_host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_clientSide = BoundSocket(m_port);
        uint16_t unused = 0;
        m_hostSide = BoundSocket(unused);
        m_relaying = std::thread([this] { Relay(); });
    }

    ~LanRelay() {
        m_stop = true;
        m_relaying.join();
        for (const int socket : {m_clientSide, m_hostSide}) {
            if (socket >= 0) {
                close(socket);
            }
        }
    }

    LanRelay(const LanRelay&) = delete;
    LanRelay& operator=(const LanRelay&) = delete;

    // The port the client is to discover; 0 when the sockets could not be made.
    uint16_t Port() const { return m_hostSide >= 0 ? m_port : 0; }

    // Every datagram relayed so far, both ways, in the order they came.
    std::vector<std::vector<uint8_t>> Datagrams() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_datagrams;
    }

private:
    static int BoundSocket(uint16_t& port) {
        const int descriptor = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (descriptor < 0 || bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (descriptor >= 0) {
                close(descriptor);
            }
            return -1;
        }
        port = ntohs(address.sin_port);
        return descriptor;
    }

    void Relay() {
        sockaddr_in client{};
        bool clientKnown = false;
        // The transport reads datagrams up to 10240 bytes.
        std::vector<uint8_t> buffer(16384);
        while (!m_stop && m_clientSide >= 0 && m_hostSide >= 0) {
            pollfd readable[2] = {{m_clientSide, POLLIN, 0}, {m_hostSide, POLLIN, 0}};
            if (poll(readable, 2, 50) <= 0) {
                continue;
            }
            for (int side = 0; side < 2; ++side) {
                if ((readable[side].revents & POLLIN) == 0) {
                    continue;
                }
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const ssize_t size = recvfrom(readable[side].fd, buffer.data(), buffer.size(), 0,
                                              reinterpret_cast<sockaddr*>(&from), &length);
                if (size <= 0) {
                    continue;
                }
                {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    m_datagrams.emplace_back(buffer.begin(), buffer.begin() + size);
                }
                if (side == 0) {
                    client = from;
                    clientKnown = true;
                    sendto(m_hostSide, buffer.data(), static_cast<size_t>(size), 0,
                           reinterpret_cast<const sockaddr*>(&m_host), sizeof m_host);
                } else if (clientKnown) {
                    sendto(m_clientSide, buffer.data(), static_cast<size_t>(size), 0,
                           reinterpret_cast<const sockaddr*>(&client), sizeof client);
                }
            }
        }
    }

    sockaddr_in m_host{};
    int m_clientSide = -1;
    int m_hostSide = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::vector<uint8_t>> m_datagrams;
    std::thread m_relaying;
};

} // namespace gametest
