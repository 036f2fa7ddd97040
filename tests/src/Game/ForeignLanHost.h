#pragma once

// A host of another game on the local network, for the whole-program LAN runs: a UDP socket of the test on
// 127.0.0.1 that answers every discovery it gets with the game details of a game whose id is not ours. A client
// must never list it. It keeps the datagrams it got, so that the test can see the client did ask it.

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

class ForeignLanHost {
public:
    // The discovery a client of our game sends: the all-zero 13-byte header, then message 1 with the game id
    // 179460136 (0x0AB25828) big-endian.
    static std::vector<uint8_t> OurDiscovery() {
        std::vector<uint8_t> datagram(13, 0);
        datagram.insert(datagram.end(), {0x01, 0x0A, 0xB2, 0x58, 0x28});
        return datagram;
    }

    // The answer: the zero header, then message 2 (variable size, 32 bytes with its type and length) with the game
    // id 179460137, the four bytes of game details a host of ours would send (map 0, 1 player of 2, mode 0) and
    // the host name "Foreign" in 20 bytes.
    static std::vector<uint8_t> ForeignGameDetails() {
        std::vector<uint8_t> datagram(13, 0);
        datagram.insert(datagram.end(), {0x02, 0x00, 0x20, 0x0A, 0xB2, 0x58, 0x29, 0x04, 0x00, 0x01, 0x02, 0x00});
        const char name[20] = "Foreign";
        datagram.insert(datagram.end(), name, name + sizeof name);
        return datagram;
    }

    ForeignLanHost() {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket >= 0 && bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            m_port = ntohs(address.sin_port);
        }
        m_answering = std::thread([this] { Answer(); });
    }

    ~ForeignLanHost() {
        m_stop = true;
        m_answering.join();
        if (m_socket >= 0) {
            close(m_socket);
        }
    }

    ForeignLanHost(const ForeignLanHost&) = delete;
    ForeignLanHost& operator=(const ForeignLanHost&) = delete;

    // 0 when the socket could not be made.
    uint16_t Port() const { return m_port; }

    std::vector<std::vector<uint8_t>> Received() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

private:
    void Answer() {
        const std::vector<uint8_t> answer = ForeignGameDetails();
        while (!m_stop && m_port != 0) {
            pollfd readable{m_socket, POLLIN, 0};
            if (poll(&readable, 1, 50) <= 0) {
                continue;
            }
            uint8_t buffer[2048];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t size =
                recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (size <= 0) {
                continue;
            }
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_received.emplace_back(buffer, buffer + size);
            }
            if (size > 13 && buffer[13] == 0x01) {
                sendto(m_socket, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&from), length);
            }
        }
    }

    int m_socket = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::vector<uint8_t>> m_received;
    std::thread m_answering;
};

} // namespace gametest
