/*
 * Keeps two lists in memory, the transactions already delivered and the coin purchases still
 * waiting, and turns them into stream data and back. The member lists are reached under m_lock and
 * handed out as copies, so callers never hold a reference into them. New entries go to the end,
 * and a list that grows too long loses its oldest ones from the front. MarkDelivered moves a
 * purchase from waiting to delivered. Write and Read work only on the lists passed to them; a
 * loaded file's lists enter the journal through Replace and ReplacePending.
 */
#include "Player/DeliveryJournal.h"

#include "Data/CDataStream.h"

#include <algorithm>

namespace {

// Least bytes of one delivered entry (its dictionary index) and of one pending coin purchase (two indexes,
// the amount, the balance and a third index).
constexpr int kDeliveredEntryBytes = 4;
constexpr int kPendingEntryBytes = 20;

// Relies on the order oldest first: one entry over the limit drops just the first. For a member
// list the caller must already hold m_lock.
template <typename Entry> void KeepNewest(std::vector<Entry>& entries) {
    if (entries.size() > DeliveryJournal::kMaxEntries) {
        entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(DeliveryJournal::kMaxEntries));
    }
}

} // namespace

// Also false for a transaction that newer ones have pushed out of the list.
bool DeliveryJournal::Holds(const std::string& transactionId) const {
    const std::lock_guard<std::mutex> hold(m_lock);
    return std::find(m_entries.begin(), m_entries.end(), transactionId) != m_entries.end();
}

void DeliveryJournal::Add(const std::string& transactionId) {
    const std::lock_guard<std::mutex> hold(m_lock);
    // Searches here instead of calling Holds, which would lock the same non-recursive mutex again.
    // A repeated id keeps its old place and does not become the newest.
    if (transactionId.empty() || std::find(m_entries.begin(), m_entries.end(), transactionId) != m_entries.end()) {
        return;
    }
    m_entries.push_back(transactionId);
    KeepNewest(m_entries);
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
    // Needs no lock yet, as the list is still the caller's copy.
    KeepNewest(entries);
    const std::lock_guard<std::mutex> hold(m_lock);
    m_entries = std::move(entries);
}

std::optional<PendingCoinDelivery> DeliveryJournal::FindPending(const std::string& transactionId) const {
    const std::lock_guard<std::mutex> hold(m_lock);
    for (const PendingCoinDelivery& entry : m_pending) {
        if (entry.transactionId == transactionId) {
            return entry;
        }
    }
    return std::nullopt;
}

// An entry with the same transaction is replaced and moves to the end, so it counts as the newest
// again.
void DeliveryJournal::AddPending(PendingCoinDelivery entry) {
    if (entry.transactionId.empty()) {
        return;
    }
    const std::lock_guard<std::mutex> hold(m_lock);
    // Refers into entry, so the search that uses it has to finish before entry is moved into the
    // list.
    const std::string& id = entry.transactionId;
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [&id](const PendingCoinDelivery& kept) { return kept.transactionId == id; }),
                    m_pending.end());
    m_pending.push_back(std::move(entry));
    KeepNewest(m_pending);
}

void DeliveryJournal::RemovePending(const std::string& transactionId) {
    const std::lock_guard<std::mutex> hold(m_lock);
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [&transactionId](const PendingCoinDelivery& kept) {
                                       return kept.transactionId == transactionId;
                                   }),
                    m_pending.end());
}

// Must not hold m_lock itself, because both calls take it. An id that was not waiting is simply
// added.
void DeliveryJournal::MarkDelivered(const std::string& transactionId) {
    RemovePending(transactionId);
    Add(transactionId);
}

std::vector<PendingCoinDelivery> DeliveryJournal::Pending() const {
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_pending;
}

void DeliveryJournal::ReplacePending(std::vector<PendingCoinDelivery> entries) {
    KeepNewest(entries);
    const std::lock_guard<std::mutex> hold(m_lock);
    m_pending = std::move(entries);
}

// Writes as little as the lists need. Both empty: nothing at all. Only delivered ones: no second
// count. Two waiting and none delivered: a count of 0, then a count of 2 and the entries, since
// Read expects the delivered count first.
void DeliveryJournal::Write(CDataStream& stream, const std::vector<std::string>& delivered,
                            const std::vector<PendingCoinDelivery>& pending) {
    if (delivered.empty() && pending.empty()) {
        return;
    }
    stream.WriteCount(static_cast<int>(delivered.size()));
    for (const std::string& entry : delivered) {
        stream.WriteString(entry);
    }
    if (pending.empty()) {
        return;
    }
    stream.WriteCount(static_cast<int>(pending.size()));
    for (const PendingCoinDelivery& entry : pending) {
        stream.WriteString(entry.transactionId);
        stream.WriteString(entry.itemId);
        stream.WriteInt(entry.amount);
        stream.WriteInt(entry.balance);
        stream.WriteString(entry.validationType);
    }
}

// Reports no damage itself; ReadContent looks at the stream's overrun mark afterwards.
void DeliveryJournal::Read(CDataStream& stream, std::vector<std::string>& delivered,
                           std::vector<PendingCoinDelivery>& pending) {
    delivered.clear();
    pending.clear();
    // Asked before each count, because Write leaves out a part that has nothing after it.
    const auto more = [&stream] { return !stream.HasOverrun() && stream.GetPosition() < stream.GetDataEnd(); };
    if (!more()) {
        return;
    }
    const int count = stream.ReadCount(kDeliveredEntryBytes);
    for (int i = 0; i < count && !stream.HasOverrun(); ++i) {
        std::string entry = stream.GetDictString().c_str();
        // Empty ids are dropped, as Add refuses them too, so the list can end up shorter than its
        // count.
        if (!entry.empty()) {
            delivered.push_back(std::move(entry));
        }
    }
    if (!more()) {
        return;
    }
    const int pendingCount = stream.ReadCount(kPendingEntryBytes);
    for (int i = 0; i < pendingCount && !stream.HasOverrun(); ++i) {
        PendingCoinDelivery entry;
        entry.transactionId = stream.GetDictString().c_str();
        entry.itemId = stream.GetDictString().c_str();
        entry.amount = stream.ReadInt();
        entry.balance = stream.ReadInt();
        entry.validationType = stream.GetDictString().c_str();
        // The overrun is tested after the entry's last field, so one cut off halfway is not kept.
        if (!entry.transactionId.empty() && !stream.HasOverrun()) {
            pending.push_back(std::move(entry));
        }
    }
}
