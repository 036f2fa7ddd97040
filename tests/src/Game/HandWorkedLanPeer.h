#pragma once

// A LAN client of the test's own, for the whole-program runs: a UDP socket on 127.0.0.1 that speaks datagrams built
// byte by byte here, not by the game's encoders. It finds a hosting program, joins it, asks for the snapshot and
// acknowledges what the host sends reliably, so that the host keeps a living player for it; the test then sends
// whatever messages it likes in that player's name.
//
// Every datagram starts with the 13-byte header, little-endian: u8 reliable (1 or 0), u32 sequence (a reliable
// message's id, counting from 0; otherwise the next id), u32 ack base (the newest reliable id received from the
// host), u32 ack bits (bit i: id ack base - i received). Game messages follow, big-endian.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace gametest {

class HandWorkedLanPeer {
public:
    using Bytes = std::vector<uint8_t>;

    explicit HandWorkedLanPeer(uint16_t hostPort) : m_hostPort(hostPort) {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_socket >= 0) {
            bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        }
    }
    ~HandWorkedLanPeer() {
        if (m_socket >= 0) {
            close(m_socket);
        }
    }
    HandWorkedLanPeer(const HandWorkedLanPeer&) = delete;
    HandWorkedLanPeer& operator=(const HandWorkedLanPeer&) = delete;

    // Discover (1): the all-zero header, 01 and the game id 179460136 (0A B2 58 28).
    static Bytes Discover() {
        Bytes datagram(13, 0);
        datagram.insert(datagram.end(), {0x01, 0x0A, 0xB2, 0x58, 0x28});
        return datagram;
    }

    // The join request (3), variable: its length 44 (00 2C: type, length, game id, the description's length byte,
    // the 16-byte description, the 20-byte device name), the game id, 16 and the description: team 0, the skin
    // colour FF 00 FF, the ten loadout bytes 0 (no weapon, no perk), kill signature 0, profile option 0; then the
    // name padded with zeros.
    static Bytes JoinRequest(const char* name) {
        Bytes message = {0x03, 0x00, 0x2C, 0x0A, 0xB2, 0x58, 0x28, 16, 0x00, 0xFF, 0x00, 0xFF};
        message.insert(message.end(), 12, 0x00);
        char padded[20] = {};
        std::strncpy(padded, name, sizeof padded - 1);
        message.insert(message.end(), padded, padded + sizeof padded);
        return message;
    }

    // Sends the messages in one datagram; a reliable one takes the next id (the host drops a repeated id).
    void Send(const Bytes& messages, bool reliable) {
        Bytes datagram = {static_cast<uint8_t>(reliable ? 1 : 0)};
        PutLittle(datagram, m_nextReliableId);
        PutLittle(datagram, m_newestReceived);
        PutLittle(datagram, AckBits());
        datagram.insert(datagram.end(), messages.begin(), messages.end());
        if (reliable) {
            ++m_nextReliableId;
        }
        SendRaw(datagram);
    }

    void SendRaw(const Bytes& datagram) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(m_hostPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(m_socket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

    // Reads what has arrived: notes the reliable ids (acknowledged by every later header and, every tenth of a
    // second, by an acknowledge message 15), the player id that the start-loading message (16, in a datagram of its
    // own) gives, the snapshot (56, after the world-state message 125 of 6 bytes at the start of a datagram) and
    // the host's session time from each positions datagram, which starts with the position time 83 {s32 time}.
    void Receive() {
        uint8_t buffer[10240];
        for (ssize_t size; (size = recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0;) {
            if (size < 13) {
                continue;
            }
            const uint32_t sequence = GetLittle(buffer + 1);
            if (buffer[0] == 1) {
                m_received.insert(sequence);
                m_newestReceived = std::max(m_newestReceived, sequence);
                m_unacknowledged = true;
            }
            if (size > 13 && buffer[13] == 0x02) {
                m_answered = true;
            }
            if (size >= 15 && buffer[13] == 16) {
                m_playerId = buffer[14];
            }
            if (size >= 20 && buffer[13] == 125 && buffer[19] == 56) {
                m_snapshotReceived = true;
            }
            if (size >= 18 && buffer[13] == 83) {
                m_hostTime = static_cast<int32_t>(static_cast<uint32_t>(buffer[14]) << 24 |
                                                  static_cast<uint32_t>(buffer[15]) << 16 |
                                                  static_cast<uint32_t>(buffer[16]) << 8 | buffer[17]);
                // The host's player (20 {u8 player, u16 x, y, z, u8 yaw, u8 pitch}) follows.
                if (size >= 28 && buffer[18] == 20 && buffer[19] == 0) {
                    m_hostSteps = {buffer[20], buffer[21], buffer[22], buffer[23], buffer[24], buffer[25]};
                }
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (m_unacknowledged && now - m_lastAcknowledge > std::chrono::milliseconds(100)) {
            Send({15}, false);
            m_unacknowledged = false;
            m_lastAcknowledge = now;
        }
    }

    // Receives, and runs the step, every 10 ms until the condition holds (at most the timeout).
    bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(60),
                   const std::function<void()>& step = {}) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            Receive();
            if (step) {
                step();
            }
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Whether the host has answered a discovery with its game details (2).
    bool Answered() const { return m_answered; }
    // The player id the host gave this peer; -1 before the start-loading message.
    int PlayerId() const { return m_playerId; }
    bool SnapshotReceived() const { return m_snapshotReceived; }
    // The newest session time of the host's positions; -1 before the first.
    int32_t HostTime() const { return m_hostTime; }
    // The host's player's place as its positions carry it: x, y and z quantised, 2 bytes each, big-endian.
    const Bytes& HostSteps() const { return m_hostSteps; }

private:
    static void PutLittle(Bytes& bytes, uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<uint8_t>(value >> shift));
        }
    }
    static uint32_t GetLittle(const uint8_t* bytes) {
        return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    }
    uint32_t AckBits() const {
        uint32_t bits = 0;
        for (uint32_t back = 0; back < 32 && back <= m_newestReceived; ++back) {
            if (m_received.count(m_newestReceived - back) != 0) {
                bits |= 1u << back;
            }
        }
        return bits;
    }

    int m_socket = -1;
    uint16_t m_hostPort;
    uint32_t m_nextReliableId = 0;
    uint32_t m_newestReceived = 0;
    std::set<uint32_t> m_received;
    bool m_unacknowledged = false;
    std::chrono::steady_clock::time_point m_lastAcknowledge;
    bool m_answered = false;
    int m_playerId = -1;
    bool m_snapshotReceived = false;
    int32_t m_hostTime = -1;
    Bytes m_hostSteps;
};

} // namespace gametest
