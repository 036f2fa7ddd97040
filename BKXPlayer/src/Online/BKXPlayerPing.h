#pragma once

#include "BKXPlayer/src/Online/CIPhoneSocket.h"
#include "BKXPlayer/src/Online/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// Measures the round trip to the lobby's host with ICMP echo requests on a thread of its own: one echo,
// its reply or a 5000 ms time-out, then a 5000 ms pause. It sends through an unprivileged datagram ICMP
// socket, else a raw one; on a datagram socket the kernel sets the echo's identifier itself, so replies
// are matched by their sequence number there, by the identifier 123 on a raw one. result is read by the
// game thread.
class BKXPlayerPing : public Thread {
public:
    enum : int32_t { kIdle = 1, kResolving = 2, kSending = 3, kWaiting = 4, kPausing = 5 };
    static constexpr int32_t kNoResult = -1;
    static constexpr int32_t kTimedOut = -2;
    static constexpr int64_t kReplyTimeoutMs = 5000;
    static constexpr int64_t kPauseMs = 5000;
    static constexpr int kEchoBytes = 48;
    static constexpr int kReplyBytes = 324;
    static constexpr uint16_t kIdentifier = 123;

    BKXPlayerPing(const char* host, int port);
    // With a socket of the caller's (tests).
    BKXPlayerPing(const char* host, int port, std::unique_ptr<CIPhoneSocket> socket);
    ~BKXPlayerPing() override;

    int Init() override;
    int RunStep() override;
    int OnStop() override;

    int32_t result() const { return m_result.load(std::memory_order_acquire); }
    int32_t probeState() const { return m_probeState; }
    bool usesDatagramSocket() const { return m_datagram; }
    // The last echo request built.
    const uint8_t* echo() const { return m_echo; }

    // The Internet checksum (RFC 1071) of the bytes.
    static uint16_t InternetChecksum(const uint8_t* bytes, size_t count);

private:
    void Step();
    void Send();
    void Wait();
    void Receive();
    void Pause();

    std::string m_host;
    std::string m_addressText;
    int m_port = 0;
    std::unique_ptr<CIPhoneSocket> m_socket;
    std::atomic<int32_t> m_result{kNoResult};
    int32_t m_probeState = kIdle;
    int64_t m_replyStart = 0;
    int64_t m_pauseStart = 0;
    uint16_t m_sequence = 0;
    bool m_datagram = true;
    uint8_t m_echo[kEchoBytes] = {};
    uint8_t m_reply[kReplyBytes] = {};
};
