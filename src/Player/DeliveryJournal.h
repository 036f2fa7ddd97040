#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CDataStream;

// A coin purchase on its way to the back end: the balance the player's profile there must reach is fixed
// before the write goes out, so a write sent again after a kill or a failure sets the same value and can never
// count the purchase twice. What the validation said of it is kept too: a purchase the platform hands back
// after a restart is delivered from here without a second validation.
struct PendingCoinDelivery {
    std::string transactionId;
    std::string itemId;
    int32_t amount = 0;
    // The coin balance the profile's write sets.
    int32_t balance = 0;
    std::string validationType;

    bool operator==(const PendingCoinDelivery&) const = default;
};

// The platform transactions whose purchase was delivered, kept in the same save as the balance they raised,
// so that a purchase the program could not finish before it ended is never credited a second time, and the
// coin purchases whose back-end write has not been answered yet. The newest kMaxEntries of each are kept: the
// platform hands back an unfinished purchase at the next start, long before that many others were bought.
// Read by the store's step and written by the game's frame: every access locks.
class DeliveryJournal {
public:
    static constexpr size_t kMaxEntries = 32;

    bool Holds(const std::string& transactionId) const;
    // Adds the id (once), dropping the oldest beyond kMaxEntries.
    void Add(const std::string& transactionId);
    void Remove(const std::string& transactionId);
    std::vector<std::string> Entries() const;
    void Replace(std::vector<std::string> entries);

    // --- Coin purchases waiting for the back end ---
    std::optional<PendingCoinDelivery> FindPending(const std::string& transactionId) const;
    // Adds or replaces the entry of its transaction, dropping the oldest beyond kMaxEntries.
    void AddPending(PendingCoinDelivery entry);
    void RemovePending(const std::string& transactionId);
    // The back end holds the purchase: it leaves the pending entries and is journalled as delivered.
    void MarkDelivered(const std::string& transactionId);
    std::vector<PendingCoinDelivery> Pending() const;
    void ReplacePending(std::vector<PendingCoinDelivery> entries);

    // The journal's part of a dictionary stream: a count, then the ids as dictionary strings; then, when there
    // are pending coin purchases, their count and per entry its transaction, item, amount, balance and
    // validation type. Written only when there is an entry, so a file without purchases keeps its former bytes.
    static void Write(CDataStream& stream, const std::vector<std::string>& delivered,
                      const std::vector<PendingCoinDelivery>& pending);
    // Reads that part when the stream's data goes on past the position (files without one end there). Counts
    // are checked against the bytes left; empty ids are dropped.
    static void Read(CDataStream& stream, std::vector<std::string>& delivered,
                     std::vector<PendingCoinDelivery>& pending);

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_entries;
    std::vector<PendingCoinDelivery> m_pending;
};
