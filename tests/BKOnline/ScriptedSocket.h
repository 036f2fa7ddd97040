/*
 * Stands in for a real socket, so that tests decide how many bytes a send takes and what a read
 * returns. Both scripts are queues consumed from the front, one entry per call, and the accepted
 * bytes collect in "sent" for the test to compare. A failing call returns -1 and leaves its reason
 * in GetLastError, which is not cleared by a later success.
 */
#pragma once

#include "BKOnline/BKBaseLib/src/BaseLib/BKXSockImp.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <string>

namespace bkonline_tests {

// A socket that connects at once, is always ready, takes its sends in the scripted counts (-1: would
// block; -2: fails with EPIPE; none left: everything) and answers each read with the next scripted
// bytes (none left: would block).
class ScriptedSendSocket : public BKBaseLib::BKXSockImp {
public:
    explicit ScriptedSendSocket(std::deque<int> sends = {}, std::deque<std::string> reads = {})
        : m_sends(std::move(sends)), m_reads(std::move(reads)) {}
    bool CreateSocket(int32_t) override {
        m_descriptor = 99;
        return true;
    }
    bool ConnectByName(const char*, uint16_t) override {
        m_state = kConnected;
        return true;
    }
    bool Close() override {
        m_descriptor = -1;
        return true;
    }
    // Mode 1 reports ready at any time. Another mode does so only while a scripted read is left,
    // so a caller that selects first does not run into the empty script.
    int Select(int mode) override { return mode == 1 || !m_reads.empty() ? 1 : 0; }
    int Send(const char* data, int length) override {
        const int count = m_sends.empty() ? length : m_sends.front();
        if (!m_sends.empty()) {
            m_sends.pop_front();
        }
        if (count < 0) {
            m_error = count == -1 ? EAGAIN : EPIPE;
            return -1;
        }
        // A scripted count larger than the data is cut to it: 10 for a 4-byte send records and
        // returns 4.
        sent.append(data, static_cast<size_t>(std::min(count, length)));
        return std::min(count, length);
    }
    int Recv(char* buffer, int length, int) override {
        if (m_reads.empty()) {
            m_error = EAGAIN;
            return -1;
        }
        const std::string bytes = m_reads.front();
        // The whole entry goes, even if the buffer was too short for it: 300 bytes read into 100
        // would lose 200. Scripted entries must therefore fit the caller's buffer.
        m_reads.pop_front();
        const size_t count = std::min(bytes.size(), static_cast<size_t>(length));
        std::memcpy(buffer, bytes.data(), count);
        return static_cast<int>(count);
    }
    int Bind(const char*, int) override { return 0; }
    int SendTo(const char*, int, const char*, int) override { return 0; }
    int RecvFrom(char*, int, std::string&, int&) override { return 0; }
    int GetLastError() const override { return m_error; }
    int32_t GetConnectState() const override { return m_state; }
    void ResetConnectState() override { m_state = kNotStarted; }
    void MarkConnectFailed() override { m_state = kFailed; }
    int descriptor() const override { return m_descriptor; }

    std::string sent;

private:
    std::deque<int> m_sends;
    std::deque<std::string> m_reads;
    int m_error = 0;
    // It starts out connected, so a socket swapped into a running connection needs no connect
    // call.
    int32_t m_state = kConnected;
    int m_descriptor = -1;
};

} // namespace bkonline_tests
