#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

class CDataStream;

// The platform transactions whose purchase was delivered, kept in the same save as the balance they raised,
// so that a purchase the program could not finish before it ended is never credited a second time. The
// newest kMaxEntries are kept: the platform hands back an unfinished purchase at the next start, long before
// that many others were bought. Read by the store's step and written by the game's frame: every access locks.
class DeliveryJournal {
public:
    static constexpr size_t kMaxEntries = 32;

    bool Holds(const std::string& transactionId) const;
    // Adds the id (once), dropping the oldest beyond kMaxEntries.
    void Add(const std::string& transactionId);
    void Remove(const std::string& transactionId);
    std::vector<std::string> Entries() const;
    void Replace(std::vector<std::string> entries);

    // The journal's part of a dictionary stream: a count, then the ids as dictionary strings. Written only
    // when there is an entry, so a file without purchases keeps its former bytes.
    static void Write(CDataStream& stream, const std::vector<std::string>& entries);
    // Reads that part when the stream's data goes on past the position (files without one end there). The
    // count is checked against the bytes left; empty ids are dropped.
    static std::vector<std::string> Read(CDataStream& stream);

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_entries;
};
