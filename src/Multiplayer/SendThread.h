#pragma once

#include "bkf/Thread.h"

#include <netinet/in.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

class Comms;

// Sends the transport's datagrams off the game thread: the game thread copies each into a fixed queue and
// this thread sends the queue every 16 ms, so the game never blocks on a socket. With the device profile's
// keep-alive flag it also sends an empty datagram to every connected device it sent nothing for 31 ms, to
// keep the peers' radios awake. One per transport: two in-process peers never share a socket.
class SendThread : private bkf::Thread {
public:
    static constexpr int kQueueEntries = 100;
    static constexpr size_t kEntryBytes = 2048;
    static constexpr int kDevices = 32;
    static constexpr int kPeriodMs = 16;
    static constexpr int kKeepAliveMs = 31;
    static constexpr int kWritableTimeoutMs = 1000;
    static constexpr int kSlowSendMs = 3;

    SendThread();
    // Stops and joins.
    ~SendThread() override;
    SendThread(const SendThread&) = delete;
    SendThread& operator=(const SendThread&) = delete;

    // Starts sending on the transport's socket, with the keep-alive flag of the device profile.
    bool Start(Comms& transport);
    // The same on a given socket (what Start(transport) runs).
    bool StartOnSocket(int socket, bool keepAlive);
    // Sends what is still queued, then ends and joins the thread.
    void Stop();
    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
    bool KeepsAlive() const { return m_keepAlive; }
    // Set when the socket was not writable within a second or waiting for it failed; the transport ends the
    // session at its next update.
    bool HasFailed() const { return m_failed.load(std::memory_order_acquire); }

    // Game thread: copies the datagram and its destination into the first free entry; false, with a line on
    // the standard output, when all are in use or the datagram is larger than an entry.
    bool QueueDatagram(const uint8_t* bytes, size_t length, const sockaddr_in& address, int32_t device);
    // Game thread: the connected devices that keep-alives go to (null address: the device left).
    void SetKeepAliveDevice(int32_t device, const sockaddr_in* address);
    // The number of queue entries in use (tests).
    int QueuedCount() const;

private:
    struct Entry {
        std::array<uint8_t, kEntryBytes> data{};
        uint32_t length = 0;
        // The destination is copied: the device's record may be freed before the entry leaves.
        sockaddr_in address{};
        uint32_t device = 0;
        // Written last by the game thread (release) and cleared by the send thread once sent.
        std::atomic<bool> used{false};
    };

    void Run() override;
    void SendQueue();
    void SendKeepAlives();
    bool Senddata(const uint8_t* bytes, size_t length, const sockaddr_in& address, uint32_t device);

    std::atomic<bool> m_running{false};
    bool m_keepAlive = false;
    int m_socket = -1;
    std::atomic<bool> m_failed{false};
    std::array<std::atomic<int32_t>, kDevices> m_lastSent{};
    std::array<Entry, kQueueEntries> m_queue;
    std::mutex m_keepAliveMutex;
    std::array<bool, kDevices> m_keepAliveConnected{};
    std::array<sockaddr_in, kDevices> m_keepAliveAddress{};
};
