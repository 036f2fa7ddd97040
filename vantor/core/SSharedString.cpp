#include "vantor/core/SSharedString.h"

#include "bkf/SpinLock.h"
#include "vantor/core/SAllocator.h"
#include "vantor/core/startup.h"

#include <boost/unordered_set.hpp>

#include <cstring>
#include <new>

namespace vantor::core {

namespace {

struct EntryHash {
    std::size_t operator()(const SharedStringEntry* entry) const { return SSharedString::hash(entry->text()); }
    std::size_t operator()(const char* text) const { return SSharedString::hash(text); }
};

struct EntryEqual {
    bool operator()(const SharedStringEntry* a, const SharedStringEntry* b) const {
        return std::strcmp(a->text(), b->text()) == 0;
    }
    bool operator()(const char* text, const SharedStringEntry* entry) const {
        return std::strcmp(text, entry->text()) == 0;
    }
};

using Pool = boost::unordered_set<SharedStringEntry*, EntryHash, EntryEqual, SAllocator<SharedStringEntry*>>;
constexpr std::size_t kInitialBuckets = 11;

// The pool and its lock. Loaders intern from their own threads, so every lookup and every change of the
// set holds the lock; counts change atomically outside it.
// A spin lock: constant-initialised and never destroyed, so releases during the program's exit still work.
bkf::SpinLock g_poolLock;
Pool* g_pool = nullptr;

// The empty text's entry: never pooled, and its count starts at 1 so it never reaches zero.
struct EmptyEntry {
    SharedStringEntry entry{1};
    char text[4] = {};
} g_emptyEntry;

SharedStringEntry* makeEntry(const char* text) {
    const std::size_t length = std::strlen(text);
    const std::size_t bytes = length + 5 > 8 ? length + 5 : 8;
    char* block = new char[bytes];
    auto* entry = new (block) SharedStringEntry{1};
    std::memcpy(block + sizeof(SharedStringEntry), text, length + 1);
    return entry;
}

void freeEntry(SharedStringEntry* entry) {
    entry->~SharedStringEntry();
    delete[] reinterpret_cast<char*>(entry);
}

// Raises the count unless it already reached zero: a dying entry is never handed out again.
bool tryAddReference(SharedStringEntry* entry) {
    int32_t count = entry->count.load(std::memory_order_relaxed);
    while (count > 0) {
        if (entry->count.compare_exchange_weak(count, count + 1, std::memory_order_relaxed)) {
            return true;
        }
    }
    return false;
}

void poolStartupCallback(bool starting) {
    bkf::ScopedLock<bkf::SpinLock> hold(g_poolLock);
    if (starting) {
        if (g_pool == nullptr) {
            g_pool = new Pool(kInitialBuckets);
        }
        return;
    }
    // Entries still named keep living outside the pool; their last release frees them.
    delete g_pool;
    g_pool = nullptr;
}

const int g_poolCallbackRegistered = registerStartupCallback(poolStartupCallback);

} // namespace

uint32_t SSharedString::hash(const char* text) {
    uint32_t h = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        h ^= c + (h >> 2) + (h << 6) + 0x9e3779b9u;
    }
    return h;
}

SharedStringEntry* SSharedString::intern(const char* text, bool create) {
    if (text == nullptr) {
        return nullptr;
    }
    if (*text == '\0') {
        g_emptyEntry.entry.count.fetch_add(1, std::memory_order_relaxed);
        return &g_emptyEntry.entry;
    }
    bkf::ScopedLock<bkf::SpinLock> hold(g_poolLock);
    if (g_pool == nullptr) {
        return nullptr;
    }
    const auto found = g_pool->find(text, EntryHash{}, EntryEqual{});
    if (found != g_pool->end()) {
        SharedStringEntry* entry = *found;
        if (tryAddReference(entry)) {
            return entry;
        }
        // Its last holder is freeing it right now; forget it here and treat the text as not pooled.
        g_pool->erase(found);
    }
    if (!create) {
        return nullptr;
    }
    SharedStringEntry* entry = makeEntry(text);
    g_pool->insert(entry);
    return entry;
}

void SSharedString::release(SharedStringEntry* entry) {
    if (entry == nullptr || entry->count.fetch_sub(1, std::memory_order_acq_rel) != 1) {
        return;
    }
    if (entry == &g_emptyEntry.entry) {
        return;
    }
    {
        bkf::ScopedLock<bkf::SpinLock> hold(g_poolLock);
        if (g_pool != nullptr) {
            // The pool may hold a newer entry of the same text, or none: remove only this one.
            const auto found = g_pool->find(entry->text(), EntryHash{}, EntryEqual{});
            if (found != g_pool->end() && *found == entry) {
                g_pool->erase(found);
            }
        }
    }
    freeEntry(entry);
}

bool operator<(const SSharedString& a, const SSharedString& b) {
    if (a.m_entry == nullptr || b.m_entry == nullptr) {
        return a.m_entry == nullptr && b.m_entry != nullptr;
    }
    return std::strcmp(a.m_entry->text(), b.m_entry->text()) < 0;
}

std::size_t SSharedString::getPoolSize() {
    bkf::ScopedLock<bkf::SpinLock> hold(g_poolLock);
    return g_pool != nullptr ? g_pool->size() : 0;
}

std::size_t SSharedString::getPoolBucketCount() {
    bkf::ScopedLock<bkf::SpinLock> hold(g_poolLock);
    return g_pool != nullptr ? g_pool->bucket_count() : 0;
}

} // namespace vantor::core
