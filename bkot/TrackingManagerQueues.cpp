// The tracker's files in the Documents folder, numbers little-endian:
//   "tracking_data1.dat" / "tracking_data2.dat"  the current data file (the other is the next one): the last
//                          acknowledged package id and the package counter, then normal message records
//   "prio_tracking_data.dat"       priority message records
//   "batched_tracked_events.dat"   batch records: key length n, n + 1 bytes of key, count
// A message record: package id, sent flag (1 byte), event count, text length n, n + 1 bytes of text.
// Every length is checked against the bytes the file holds before anything is allocated for it: a damaged
// file ends its reading at the damage, with a log line, and keeps what precedes it. The records carry no
// mark to find the next one by, so what follows the damage is dropped at the next save rather than kept
// in front of new records, which would then never be read. The files are saved together through a journal
// (TrackingQueueJournal), so a crash in the middle of a save leaves the files of the last one or the new one.
#include "bkot/TrackingManager.h"

#include "bkf/DebugOutput.h"
#include "bkot/TrackingQueueJournal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace bkot {

namespace {

constexpr const char* kDataFiles[2] = {"tracking_data1.dat", "tracking_data2.dat"};
constexpr const char* kPriorityFile = "prio_tracking_data.dat";
constexpr const char* kBatchFile = "batched_tracked_events.dat";
constexpr const char* kJournalFile = "tracking_queues.journal";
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
    std::string data;
    PutTrackingInt(data, m_lastAcknowledgedId);
    PutTrackingInt(data, m_packageCounter);
    // The records read from the front of the old file, then the whole ones never read, then the new ones.
    std::size_t written = 0;
    for (; written < m_normalMessages.size() && m_normalMessages[written].fromFile; ++written) {
        WriteMessageRecord(data, m_normalMessages[written]);
    }
    if (TrackingFile old = OpenTrackingFile(oldPath, "rb")) {
        if (m_wholeDataBytes > m_loadedBytes && std::fseek(old.get(), m_loadedBytes, SEEK_SET) == 0) {
            const std::unique_ptr<char[]> chunk(new char[kCopyChunk]);
            for (int64_t left = m_wholeDataBytes - m_loadedBytes; left > 0;) {
                const std::size_t got =
                    std::fread(chunk.get(), 1, static_cast<std::size_t>(std::min<int64_t>(left, kCopyChunk)), old.get());
                if (got == 0) {
                    break;
                }
                data.append(chunk.get(), got);
                left -= static_cast<int64_t>(got);
            }
        }
    }
    for (; written < m_normalMessages.size(); ++written) {
        WriteMessageRecord(data, m_normalMessages[written]);
    }
    std::string priority;
    for (const Message& message : m_priorityMessages) {
        WriteMessageRecord(priority, message);
    }
    std::string batches;
    for (const auto& [key, count] : m_batches) {
        PutTrackingInt(batches, static_cast<int32_t>(key.size()));
        batches.append(key.c_str(), key.size() + 1);
        PutTrackingInt(batches, count);
    }
    if (!TrackingQueueJournal::Save(QueuePaths(), 1 - current, data, priority, batches)) {
        return; // memory and files stay as they were
    }
    m_dataFileToggle = -m_dataFileToggle;
    m_loadedBytes = LoadQueues();
}

TrackingQueueJournal::SPaths TrackingManager::QueuePaths() {
    TrackingQueueJournal::SPaths paths;
    paths.data[0] = QueueFilePath(kDataFiles[0]);
    paths.data[1] = QueueFilePath(kDataFiles[1]);
    paths.priority = QueueFilePath(kPriorityFile);
    paths.batches = QueueFilePath(kBatchFile);
    paths.journal = QueueFilePath(kJournalFile);
    return paths;
}

int32_t TrackingManager::LoadQueues() {
    m_normalMessages.clear();
    m_priorityMessages.clear();
    m_wholeDataBytes = 0;
    if (!QueueFilePath(kJournalFile).empty()) {
        TrackingQueueJournal::Recover(QueuePaths());
    }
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
        // The records past the ones read stay in the file for a later run, as far as they are whole.
        m_wholeDataBytes = loaded;
        if (static_cast<int>(m_normalMessages.size()) == kMessagesLoaded) {
            for (int32_t bytes = 0; ReadMessageRecord(data.get(), message, bytes);) {
                m_wholeDataBytes += bytes;
            }
        }
        if (RemainingTrackingBytes(data.get()) > 0 || std::ftell(data.get()) != m_wholeDataBytes) {
            bkf::Printf("tracking: the queue file is damaged at byte %lld: the records after it are dropped",
                        static_cast<long long>(m_wholeDataBytes));
        }
    } else {
        bkf::Printf("tracking: the queue file is shorter than its header: its records are dropped");
        m_lastAcknowledgedId = -1;
        m_packageCounter = -1;
    }
    data.reset();

    if (TrackingFile priority = OpenTrackingFile(QueueFilePath(kPriorityFile), "rb")) {
        Message message;
        int64_t whole = 0;
        for (int32_t bytes = 0; ReadMessageRecord(priority.get(), message, bytes);) {
            m_priorityMessages.push_back(std::move(message));
            whole += bytes;
        }
        if (std::ftell(priority.get()) != whole) {
            bkf::Printf("tracking: the priority queue file is damaged: the records after the damage are dropped");
        }
    }
    m_batches.clear();
    if (TrackingFile batches = OpenTrackingFile(QueueFilePath(kBatchFile), "rb")) {
        for (unsigned char length[4]; std::fread(length, 1, 4, batches.get()) == 4;) {
            const int32_t keyLength = TrackingIntAt(length);
            if (keyLength < 0 || int64_t{keyLength} + 1 + 4 > RemainingTrackingBytes(batches.get())) {
                bkf::Printf("tracking: the batch file is damaged: the batches after the damage are dropped");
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
