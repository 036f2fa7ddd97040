// The tracker's files in the Documents folder, numbers little-endian:
//   "tracking_data1.dat" / "tracking_data2.dat"  the current data file (the other is the next one): the last
//                          acknowledged package id and the package counter, then normal message records
//   "prio_tracking_data.dat"       priority message records
//   "batched_tracked_events.dat"   batch records: key length n, n + 1 bytes of key, count
// A message record: package id, sent flag (1 byte), event count, text length n, n + 1 bytes of text.
// Every length is checked against the bytes the file holds before anything is allocated for it: a damaged
// file ends its reading at the damage. Every file is replaced whole (a temporary file, synced, renamed over
// it), so a crash in the middle of a save leaves the files of the last one.
#include "bkot/TrackingManager.h"

#include "platform/app/WriteFileAtomically.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace bkot {

namespace {

constexpr const char* kDataFiles[2] = {"tracking_data1.dat", "tracking_data2.dat"};
constexpr const char* kPriorityFile = "prio_tracking_data.dat";
constexpr const char* kBatchFile = "batched_tracked_events.dat";
constexpr std::size_t kCopyChunk = 102400;
constexpr int32_t kDataHeaderBytes = 8;
constexpr int32_t kRecordHeaderBytes = 13;

struct SFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TrackingFile = std::unique_ptr<std::FILE, SFileCloser>;

TrackingFile OpenTrackingFile(const std::string& path, const char* mode) {
    return TrackingFile(path.empty() ? nullptr : std::fopen(path.c_str(), mode));
}

void PutTrackingInt(std::string& out, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    const char bytes[4] = {static_cast<char>(bits), static_cast<char>(bits >> 8), static_cast<char>(bits >> 16),
                           static_cast<char>(bits >> 24)};
    out.append(bytes, 4);
}

bool ReplaceTrackingFile(const std::string& path, const std::string& contents) {
    return platform::app::WriteFileAtomically(path, contents, path + ".tmp");
}

int32_t TrackingIntAt(const unsigned char* bytes) {
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

// The bytes of the file from its position to its end.
int64_t RemainingTrackingBytes(std::FILE* file) {
    const long position = std::ftell(file);
    if (position < 0 || std::fseek(file, 0, SEEK_END) != 0) {
        return 0;
    }
    const long end = std::ftell(file);
    std::fseek(file, position, SEEK_SET);
    return end > position ? end - position : 0;
}

void WriteMessageRecord(std::string& out, const TrackingManager::Message& message) {
    PutTrackingInt(out, message.packageId);
    out.push_back(message.sent ? 1 : 0);
    PutTrackingInt(out, message.eventCount);
    PutTrackingInt(out, static_cast<int32_t>(message.text.size()));
    out.append(message.text.c_str(), message.text.size() + 1);
}

// One record, or false at the end of the file or where it is damaged (a length the file cannot hold).
bool ReadMessageRecord(std::FILE* file, TrackingManager::Message& message, int32_t& bytesRead) {
    unsigned char head[kRecordHeaderBytes];
    if (std::fread(head, 1, sizeof head, file) != sizeof head) {
        return false;
    }
    const int32_t length = TrackingIntAt(head + 9);
    if (length < 0 || length >= RemainingTrackingBytes(file)) {
        return false;
    }
    message.packageId = TrackingIntAt(head);
    message.sent = head[4] != 0;
    message.eventCount = TrackingIntAt(head + 5);
    message.fromFile = true;
    message.text.resize(static_cast<std::size_t>(length) + 1);
    if (std::fread(message.text.data(), 1, message.text.size(), file) != message.text.size()) {
        return false;
    }
    message.text.resize(std::strlen(message.text.c_str()));
    bytesRead = kRecordHeaderBytes + length + 1;
    return true;
}

} // namespace

void TrackingManager::SaveQueues() {
    WaitForQueues();
    WriteAndReloadQueues();
}

void TrackingManager::WriteAndReloadQueues() {
    if (!IsStorageAllowed() || QueueFilePath(kPriorityFile).empty()) {
        return;
    }
    const int current = m_dataFileToggle == 1 ? 0 : 1;
    const std::string oldPath = QueueFilePath(kDataFiles[current]);
    const std::string newPath = QueueFilePath(kDataFiles[1 - current]);
    std::string data;
    PutTrackingInt(data, m_lastAcknowledgedId);
    PutTrackingInt(data, m_packageCounter);
    // The records read from the front of the old file, then the ones never read, then the new ones.
    std::size_t written = 0;
    for (; written < m_normalMessages.size() && m_normalMessages[written].fromFile; ++written) {
        WriteMessageRecord(data, m_normalMessages[written]);
    }
    if (TrackingFile old = OpenTrackingFile(oldPath, "rb")) {
        if (std::fseek(old.get(), m_loadedBytes, SEEK_SET) == 0) {
            const std::unique_ptr<char[]> chunk(new char[kCopyChunk]);
            for (std::size_t got; (got = std::fread(chunk.get(), 1, kCopyChunk, old.get())) > 0;) {
                data.append(chunk.get(), got);
            }
        }
    }
    for (; written < m_normalMessages.size(); ++written) {
        WriteMessageRecord(data, m_normalMessages[written]);
    }
    if (!ReplaceTrackingFile(newPath, data)) {
        return; // memory and files stay as they were
    }
    std::remove(oldPath.c_str());
    m_dataFileToggle = -m_dataFileToggle;

    std::string priority;
    for (const Message& message : m_priorityMessages) {
        WriteMessageRecord(priority, message);
    }
    ReplaceTrackingFile(QueueFilePath(kPriorityFile), priority);
    std::string batches;
    for (const auto& [key, count] : m_batches) {
        PutTrackingInt(batches, static_cast<int32_t>(key.size()));
        batches.append(key.c_str(), key.size() + 1);
        PutTrackingInt(batches, count);
    }
    ReplaceTrackingFile(QueueFilePath(kBatchFile), batches);
    m_loadedBytes = LoadQueues();
}

int32_t TrackingManager::LoadQueues() {
    m_normalMessages.clear();
    m_priorityMessages.clear();
    TrackingFile data = OpenTrackingFile(QueueFilePath(kDataFiles[1]), "rb");
    m_dataFileToggle = data != nullptr ? -1 : 1;
    if (data == nullptr) {
        data = OpenTrackingFile(QueueFilePath(kDataFiles[0]), "rb");
    }
    if (data == nullptr) {
        m_lastAcknowledgedId = -1;
        m_packageCounter = -1;
        return 0;
    }
    int32_t loaded = 0;
    unsigned char header[kDataHeaderBytes];
    if (std::fread(header, 1, sizeof header, data.get()) == sizeof header) {
        m_lastAcknowledgedId = TrackingIntAt(header);
        m_packageCounter = TrackingIntAt(header + 4);
        loaded = kDataHeaderBytes;
        Message message;
        for (int32_t bytes = 0; static_cast<int>(m_normalMessages.size()) < kMessagesLoaded &&
                                ReadMessageRecord(data.get(), message, bytes);) {
            m_normalMessages.push_back(std::move(message));
            loaded += bytes;
        }
    }
    data.reset();

    if (TrackingFile priority = OpenTrackingFile(QueueFilePath(kPriorityFile), "rb")) {
        Message message;
        for (int32_t bytes = 0; ReadMessageRecord(priority.get(), message, bytes);) {
            m_priorityMessages.push_back(std::move(message));
        }
    }
    m_batches.clear();
    if (TrackingFile batches = OpenTrackingFile(QueueFilePath(kBatchFile), "rb")) {
        for (unsigned char length[4]; std::fread(length, 1, 4, batches.get()) == 4;) {
            const int32_t keyLength = TrackingIntAt(length);
            if (keyLength < 0 || int64_t{keyLength} + 1 + 4 > RemainingTrackingBytes(batches.get())) {
                break;
            }
            std::string key(static_cast<std::size_t>(keyLength) + 1, '\0');
            unsigned char count[4];
            if (std::fread(key.data(), 1, key.size(), batches.get()) != key.size() ||
                std::fread(count, 1, 4, batches.get()) != 4) {
                break;
            }
            key.resize(std::strlen(key.c_str()));
            m_batches[key] = TrackingIntAt(count);
        }
    }
    // Pending batches become plain events with their count, once after the application came back.
    if (m_flushBatches != 0) {
        std::map<std::string, int32_t> batches;
        batches.swap(m_batches);
        for (const auto& [key, count] : batches) {
            const std::size_t at = key.find("\"count\"");
            if (at == std::string::npos || at + 10 >= key.size()) {
                continue;
            }
            std::string text = key;
            text.replace(at + 10, 1, std::to_string(count));
            AddToMessage(std::move(text), false);
        }
        m_flushBatches = 0;
    }
    return loaded;
}

} // namespace bkot
