/*
 * Hands datagrams from the game thread to a sending thread through a fixed array of entries, each
 * guarded by its own atomic flag. QueueDatagram fills a free entry and sets the flag; Run wakes
 * periodically, sends the filled entries through Senddata and clears their flags. The time of each
 * send is noted per device, and SendKeepAlives uses it to find the quiet ones. Stop clears the
 * running flag and waits while Run drains the queue a last time.
 */
#include "Multiplayer/SendThread.h"

#include "Device/DeviceOptions.h"
#include "GameThread/GameTime.h"
#include "Multiplayer/Comms.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// The sending loop needs little stack; bkf::Thread never goes below the platform's minimum.
constexpr uint32_t kStackSize = 64 * 1024;

void Print(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// Other errors, such as a full send buffer, are tolerated: Senddata still returns true for them.
bool IsLinkError(int error) {
    return error == EPIPE || error == ECONNRESET || error == EHOSTUNREACH || error == ENETDOWN || error == ENETUNREACH;
}

} // namespace

SendThread::SendThread() : bkf::Thread(kStackSize) {}

SendThread::~SendThread() {
    // The thread uses this object's members, so it must be joined before they are destroyed.
    Stop();
}

bool SendThread::Start(Comms& transport) {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    return StartOnSocket(transport.GetSocket(), options != nullptr && options->smallGpu);
}

bool SendThread::StartOnSocket(int socket, bool keepAlive) {
    // A second start succeeds without effect: the new socket and flag are ignored until Stop was
    // called.
    if (IsRunning()) {
        return true;
    }
    // The socket and the flag are plain members, so they are written before the thread exists.
    m_socket = socket;
    m_keepAlive = keepAlive;
    m_failed.store(false, std::memory_order_release);
    // Set before the thread starts, or Run could find it false and leave its loop at once.
    m_running.store(true, std::memory_order_release);
    if (!bkf::Thread::Start()) {
        m_running.store(false, std::memory_order_release);
        Print("Failed to create the Send Thread\n");
        return false;
    }
    return true;
}

void SendThread::Stop() {
    // The exchange lets just one caller go on to the join; a thread that never started returns
    // here.
    if (!m_running.exchange(false, std::memory_order_acq_rel)) {
        return;
    }
    Join();
    Print("Sending thread STOPED!\n");
}

bool SendThread::QueueDatagram(const uint8_t* bytes, size_t length, const sockaddr_in& address, int32_t device) {
    if (length > kEntryBytes || (bytes == nullptr && length != 0)) {
        return false;
    }
    for (Entry& entry : m_queue) {
        // Testing and setting the flag are separate steps, so only one thread may queue; two could
        // pick the same entry.
        if (entry.used.load(std::memory_order_acquire)) {
            continue;
        }
        if (length != 0) {
            std::memcpy(entry.data.data(), bytes, length);
        }
        entry.length = static_cast<uint32_t>(length);
        entry.address = address;
        entry.device = static_cast<uint32_t>(device);
        // The release makes the data, length and address visible to the sending thread before it
        // sees the entry as used.
        entry.used.store(true, std::memory_order_release);
        return true;
    }
    Print("Sending thread message queue FULL!!!!!!\n");
    return false;
}

void SendThread::SetKeepAliveDevice(int32_t device, const sockaddr_in* address) {
    if (device < 0 || device >= kDevices) {
        return;
    }
    const std::lock_guard<std::mutex> lock(m_keepAliveMutex);
    m_keepAliveConnected[static_cast<size_t>(device)] = address != nullptr;
    if (address != nullptr) {
        m_keepAliveAddress[static_cast<size_t>(device)] = *address;
    }
}

int SendThread::QueuedCount() const {
    int count = 0;
    for (const Entry& entry : m_queue) {
        count += entry.used.load(std::memory_order_acquire) ? 1 : 0;
    }
    return count;
}

void SendThread::Run() {
    while (m_running.load(std::memory_order_acquire)) {
        const auto start = std::chrono::steady_clock::now();
        SendQueue();
        if (m_keepAlive) {
            SendKeepAlives();
        }
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // Sleeps only for the rest of the period: after 5 ms of work 11 ms remain, after 16 or
        // more none.
        if (elapsed < kPeriodMs && m_running.load(std::memory_order_acquire)) {
            SleepMs(static_cast<unsigned int>(kPeriodMs - elapsed));
        }
        Yield();
    }
    SendQueue();
    Print("Sending thread returns!\n");
}

void SendThread::SendQueue() {
    // Filled from the first free entry, drained from the first entry up to the first free one.
    for (Entry& entry : m_queue) {
        if (!entry.used.load(std::memory_order_acquire)) {
            break;
        }
        Senddata(entry.data.data(), entry.length, entry.address, entry.device);
        entry.length = 0;
        // Cleared last, since the game thread may overwrite the entry from this moment on.
        entry.used.store(false, std::memory_order_release);
    }
}

void SendThread::SendKeepAlives() {
    const int32_t now = GetTimeMs();
    for (int device = 0; device < kDevices; ++device) {
        sockaddr_in address{};
        {
            // The address is copied so that the lock is free again before Senddata, which can wait
            // up to a second.
            const std::lock_guard<std::mutex> lock(m_keepAliveMutex);
            if (!m_keepAliveConnected[static_cast<size_t>(device)]) {
                continue;
            }
            address = m_keepAliveAddress[static_cast<size_t>(device)];
        }
        // Ordinary datagrams count too, so a busy device gets no extra ones. After a send at 100,
        // a pass at 116 skips the device and one at 132 sends.
        if (now - m_lastSent[static_cast<size_t>(device)].load(std::memory_order_relaxed) >= kKeepAliveMs) {
            Senddata(nullptr, 0, address, static_cast<uint32_t>(device));
        }
    }
}

bool SendThread::Senddata(const uint8_t* bytes, size_t length, const sockaddr_in& address, uint32_t device) {
    pollfd writable{m_socket, POLLOUT, 0};
    const int ready = poll(&writable, 1, kWritableTimeoutMs);
    if (ready == 0) {
        Print("Comms-SendThread: Senddata no free socket found!!\n");
        m_failed.store(true, std::memory_order_release);
        return false;
    }
    if (ready < 0 || (writable.revents & (POLLERR | POLLNVAL)) != 0) {
        Print("Comms-SendThread: Senddata select failed\n");
        m_failed.store(true, std::memory_order_release);
        return false;
    }
    const auto before = std::chrono::steady_clock::now();
    const ssize_t sent =
        sendto(m_socket, bytes, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Read directly after sendto, before the clock or printing can change it.
    const int error = errno;
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before).count();
    if (took >= kSlowSendMs) {
        std::printf("!!!! SendThread _dbgDeltaTime %d !!!!\n", static_cast<int>(took));
        std::fflush(stdout);
    }
    // The comparison is unsigned, so a device of -1 becomes a huge number and is not recorded. The
    // time is stored even if sendto failed.
    if (device < kDevices) {
        m_lastSent[device].store(GetTimeMs(), std::memory_order_relaxed);
    }
    // Unlike the poll failures above, this does not set m_failed.
    if (sent < 0 && IsLinkError(error)) {
        Print("Comms-SendThread: Senddata sendto failed\n");
        return false;
    }
    return true;
}
