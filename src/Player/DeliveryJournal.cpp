#include "Player/DeliveryJournal.h"

#include "Data/CDataStream.h"

#include <algorithm>

namespace {

// Least bytes of one entry: its dictionary index.
constexpr int kEntryBytes = 4;

} // namespace

bool DeliveryJournal::Holds(const std::string& transactionId) const {
    const std::lock_guard<std::mutex> hold(m_lock);
    return std::find(m_entries.begin(), m_entries.end(), transactionId) != m_entries.end();
}

void DeliveryJournal::Add(const std::string& transactionId) {
    const std::lock_guard<std::mutex> hold(m_lock);
    if (transactionId.empty() || std::find(m_entries.begin(), m_entries.end(), transactionId) != m_entries.end()) {
        return;
    }
    m_entries.push_back(transactionId);
    if (m_entries.size() > kMaxEntries) {
        m_entries.erase(m_entries.begin(), m_entries.end() - static_cast<std::ptrdiff_t>(kMaxEntries));
    }
}

void DeliveryJournal::Remove(const std::string& transactionId) {
    const std::lock_guard<std::mutex> hold(m_lock);
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), transactionId), m_entries.end());
}

std::vector<std::string> DeliveryJournal::Entries() const {
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_entries;
}

void DeliveryJournal::Replace(std::vector<std::string> entries) {
    if (entries.size() > kMaxEntries) {
        entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(kMaxEntries));
    }
    const std::lock_guard<std::mutex> hold(m_lock);
    m_entries = std::move(entries);
}

void DeliveryJournal::Write(CDataStream& stream, const std::vector<std::string>& entries) {
    if (entries.empty()) {
        return;
    }
    stream.WriteCount(static_cast<int>(entries.size()));
    for (const std::string& entry : entries) {
        stream.WriteString(entry);
    }
}

std::vector<std::string> DeliveryJournal::Read(CDataStream& stream) {
    std::vector<std::string> entries;
    if (stream.HasOverrun() || stream.GetPosition() >= stream.GetDataEnd()) {
        return entries;
    }
    const int count = stream.ReadCount(kEntryBytes);
    for (int i = 0; i < count && !stream.HasOverrun(); ++i) {
        std::string entry = stream.GetDictString().c_str();
        if (!entry.empty()) {
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}
