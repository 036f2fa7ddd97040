/*
 * Runs an ICMP echo prober as a small state machine: resolve the host, send, wait, pause, send
 * again. Init opens the socket and arms the machine, and RunStep then advances it by one Step at a
 * time. The outcome of a probe goes into the atomic m_result, which is how the game thread sees
 * it. The echo carries its own send time, so the round trip is worked out from the reply alone.
 */
#include "BKXPlayer/src/Online/BKXPlayerPing.h"

#include "BKXPlayer/src/Online/XPApi.h"
#include "platform/net/SocketCore.h"


#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Sequence numbers run on across every prober of the process.
std::atomic<uint16_t> g_nextSequence{1};

void PutLittleEndian16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t GetLittleEndian16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

} // namespace

BKXPlayerPing::BKXPlayerPing(const char* host, int port)
    : BKXPlayerPing(host, port, std::make_unique<CIPhoneSocket>(host, port, nullptr)) {}

// A null host is recorded as port -1, which makes Init refuse to start.
BKXPlayerPing::BKXPlayerPing(const char* host, int port, std::unique_ptr<CIPhoneSocket> socket)
    : m_host(host == nullptr ? "" : host), m_port(port), m_socket(std::move(socket)) {
    if (host == nullptr) {
        m_port = -1;
    }
}

// The thread is stopped here, while the members and overrides its steps use still exist; the base
// destructor would run after they are gone.
BKXPlayerPing::~BKXPlayerPing() {
    Stop();
}

// Adds the bytes up as little-endian 16-bit words, an odd last byte counting as a low half, folds
// the carries back in and inverts. Bytes FF FF 01 00 give 0xFFFF + 0x0001 = 0x10000, folded to
// 0x0001, inverted to 0xFFFE. The result must be stored low byte first, as Send does.
uint16_t BKXPlayerPing::InternetChecksum(const uint8_t* bytes, size_t count) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < count; i += 2) {
        sum += static_cast<uint32_t>(bytes[i] | bytes[i + 1] << 8);
    }
    if (count % 2 == 1) {
        sum += bytes[count - 1];
    }
    while ((sum >> 16) != 0) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<uint16_t>(~sum);
}

int BKXPlayerPing::Init() {
    if (m_port < 0 || m_socket == nullptr) {
        return -1;
    }
    m_datagram = m_socket->CreateICMPSocket() == 1;
    if (!m_datagram && m_socket->CreateRawICMPSocket() != 1) {
        XP_API_LOG("BKXPlayerPing: neither a datagram nor a raw ICMP socket is allowed\n");
        return -1;
    }
    m_probeState = kResolving;
    return 0;
}

int BKXPlayerPing::OnStop() {
    m_probeState = kIdle;
    return 0;
}

// The 1 ms sleep keeps the thread from spinning, since a step may find nothing to do.
int BKXPlayerPing::RunStep() {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

// The tests are separate ifs, not else branches, so one call can resolve, send and poll for the
// reply. A failed lookup leaves the state at resolving, and the next step tries again.
void BKXPlayerPing::Step() {
    if (m_probeState == kResolving) {
        const std::shared_ptr<const HostEntry> entry = m_socket->GetHostByName(m_host.c_str());
        if (entry == nullptr) {
            return;
        }
        char text[16] = {};
        platform::net::FormatDottedAddress(entry->address, text);
        m_addressText = text;
        m_probeState = kSending;
    }
    if (m_probeState == kSending) {
        Send();
    }
    if (m_probeState == kWaiting) {
        Wait();
    }
    if (m_probeState == kPausing && XP_API_GET_TIME_MS() - m_pauseStart >= kPauseMs) {
        m_probeState = kSending;
    }
}

void BKXPlayerPing::Pause() {
    m_pauseStart = XP_API_GET_TIME_MS();
    m_probeState = kPausing;
}

void BKXPlayerPing::Send() {
    // Clearing the buffer also zeroes bytes 2 and 3, which must be zero while the checksum is
    // computed; it is written there last, once all other bytes are in place.
    std::memset(m_echo, 0, sizeof m_echo);
    m_echo[0] = 8;
    PutLittleEndian16(m_echo + 4, kIdentifier);
    m_sequence = g_nextSequence.fetch_add(1);
    PutLittleEndian16(m_echo + 6, m_sequence);
    // Only the low 32 bits of the clock travel, in bytes 12 to 15, low byte first. Receive reads
    // them back in the same order.
    const uint32_t now = static_cast<uint32_t>(XP_API_GET_TIME_MS());
    for (int i = 0; i < 4; ++i) {
        m_echo[12 + i] = static_cast<uint8_t>(now >> (8 * i));
    }
    for (int i = 0; i < 32; ++i) {
        m_echo[16 + i] = static_cast<uint8_t>(0x20 + i);
    }
    const uint16_t checksum = InternetChecksum(m_echo, sizeof m_echo);
    PutLittleEndian16(m_echo + 2, checksum);
    if (m_socket->SendTo(reinterpret_cast<const char*>(m_echo), sizeof m_echo, m_addressText.c_str(), m_port) < 0) {
        m_result.store(kNoResult, std::memory_order_release);
        Pause();
        return;
    }
    m_probeState = kWaiting;
    m_replyStart = XP_API_GET_TIME_MS();
}

void BKXPlayerPing::Wait() {
    const int ready = m_socket->Select(0);
    if (ready < 0) {
        m_result.store(kNoResult, std::memory_order_release);
        Pause();
        return;
    }
    if (ready == 0) {
        // After a time-out the next step sends at once, with no pause, as the wait itself has
        // already taken 5000 ms.
        if (XP_API_GET_TIME_MS() - m_replyStart >= kReplyTimeoutMs) {
            XP_API_LOG("TimeOut\n");
            m_result.store(kTimedOut, std::memory_order_release);
            m_pauseStart = XP_API_GET_TIME_MS();
            m_probeState = kSending;
        }
        return;
    }
    Receive();
}

void BKXPlayerPing::Receive() {
    const int got = m_socket->RecvFrom(reinterpret_cast<char*>(m_reply), sizeof m_reply);
    if (got < 0) {
        // Nothing after all (the datagram the poll saw was dropped): the wait goes on.
        if (m_socket->GetLastError() != EAGAIN && m_socket->GetLastError() != EWOULDBLOCK) {
            m_result.store(kNoResult, std::memory_order_release);
        }
        return;
    }
    // A raw socket hands over the IPv4 header too; a datagram socket the ICMP message alone.
    int offset = 0;
    int ttl = -1;
    if (!m_datagram) {
        if (got < 20 || (m_reply[0] >> 4) != 4) {
            return;
        }
        // The low four bits count the header's length in 32-bit words: a first byte of 0x45 gives
        // 5 * 4 = 20 bytes.
        offset = (m_reply[0] & 0x0F) * 4;
        ttl = m_reply[8];
    }
    // Sixteen bytes reach just past the send time, the last field read below.
    if (got < offset + 16) {
        return;
    }
    const uint8_t* icmp = m_reply + offset;
    const uint16_t identifier = GetLittleEndian16(icmp + 4);
    const uint16_t sequence = GetLittleEndian16(icmp + 6);
    // An unrelated packet leaves both the state and m_replyStart alone, so the time-out still runs
    // from the moment of sending.
    const bool ours = icmp[0] == 0 && (m_datagram ? sequence == m_sequence : identifier == kIdentifier);
    if (!ours) {
        XP_API_LOG("recv icmp packet from %s type=%d code=%d\n", m_addressText.c_str(), icmp[0], icmp[1]);
        return;
    }
    uint32_t sent = 0;
    for (int i = 0; i < 4; ++i) {
        sent |= static_cast<uint32_t>(icmp[12 + i]) << (8 * i);
    }
    // The unsigned subtraction stays right when the 32-bit clock wraps: sent 0xFFFFFFF0 and now
    // 0x10 give 32 ms.
    const int32_t roundTrip = static_cast<int32_t>(static_cast<uint32_t>(XP_API_GET_TIME_MS()) - sent);
    m_result.store(roundTrip, std::memory_order_release);
    if (roundTrip < 1) {
        XP_API_LOG("\nReply from: %s: bytes=%d seq:%d time<1ms\n", m_addressText.c_str(), got - offset, sequence);
    } else {
        XP_API_LOG("\nReply from: %s: bytes=%d seq:%d TTL=%d time=%dms\n", m_addressText.c_str(), got - offset,
                   sequence, ttl, roundTrip);
    }
    Pause();
}
