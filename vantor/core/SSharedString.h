#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace vantor::core {

// One pooled text: a count of the SSharedString values naming it, followed in the same block by the
// characters and a terminating zero.
struct SharedStringEntry {
    std::atomic<int32_t> count;

    const char* text() const { return reinterpret_cast<const char*>(this + 1); }
};
static_assert(sizeof(SharedStringEntry) == 4, "the text follows the count directly");

// An interned, counted text. Equal texts share one entry of a process-wide pool, so copying a name costs
// one atomic increment and two names are equal exactly when they hold the same entry. The pool exists
// between the engine's start and stop (vantor::core::startup); the empty text has a static entry of its
// own that is never pooled. Interning and releasing are safe from any thread.
class SSharedString {
public:
    SSharedString() = default;
    // Interns the text; without create, only a text already in the pool is found (else the value is null).
    explicit SSharedString(const char* text, bool create = true) : m_entry(intern(text, create)) {}
    SSharedString(const SSharedString& other) : m_entry(other.m_entry) {
        if (m_entry != nullptr) {
            m_entry->count.fetch_add(1, std::memory_order_relaxed);
        }
    }
    SSharedString(SSharedString&& other) noexcept : m_entry(std::exchange(other.m_entry, nullptr)) {}
    SSharedString& operator=(SSharedString other) noexcept {
        std::swap(m_entry, other.m_entry);
        return *this;
    }
    ~SSharedString() { release(m_entry); }

    // The text; null when the value names no entry.
    const char* c_str() const { return m_entry != nullptr ? m_entry->text() : nullptr; }
    bool isNull() const { return m_entry == nullptr; }
    const SharedStringEntry* getEntry() const { return m_entry; }

    friend bool operator==(const SSharedString& a, const SSharedString& b) { return a.m_entry == b.m_entry; }
    // Byte order of the texts (strcmp); a null value comes first.
    friend bool operator<(const SSharedString& a, const SSharedString& b);

    // The pooled entry of the text with its count raised by one. Null for a null text, when the text is
    // not pooled and create is false, or when the pool does not exist (the engine is not started).
    static SharedStringEntry* intern(const char* text, bool create);
    // Drops one count; the release that takes it to zero removes the entry from the pool and frees it.
    static void release(SharedStringEntry* entry);

    // The pool's hash of a text, each byte taken as a signed value.
    static uint32_t hash(const char* text);
    // Entries in the pool and its bucket count; 0 when the pool does not exist.
    static std::size_t getPoolSize();
    static std::size_t getPoolBucketCount();

private:
    SharedStringEntry* m_entry = nullptr;
};

} // namespace vantor::core
