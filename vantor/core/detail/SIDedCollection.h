#pragma once

#include "bkf/SpinLock.h"
#include "vantor/IReferenceCounted.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vantor::core::detail {

// How a collection holds its values: plain values have no other holders.
template <class Value> struct SIDedCollectionValueTraits {
    static bool hasOtherHolders(const Value& /*value*/) { return false; }
};

// Counted values: the collection holds one reference; anyone else holding one keeps the value registered
// unless its removal is forced.
template <class T> struct SIDedCollectionValueTraits<Ptr<T>> {
    static bool hasOtherHolders(const Ptr<T>& value) { return value != nullptr && value->getReferenceCount() != 1; }
};

struct SIDedCollectionNoProperties {};

// A registry of named values under small dense ids: a value is found by id in constant time and by name
// (byte order, case-sensitive) in logarithmic time, and a freed id is reused lowest first, so ids can index
// per-id tables elsewhere. The id Id(-1) (0xFFFF for 16-bit ids) stands for no id.
//
// The spin lock guards registration, removal and reads by id. Lookups by name read the map without it:
// adding, finding and removing by name belong to one thread at a time, other threads reach values by id.
template <class Value, class Id = uint16_t, class Properties = SIDedCollectionNoProperties,
          class ValueTraits = SIDedCollectionValueTraits<Value>>
class SIDedCollection {
public:
    static constexpr Id kInvalidId = static_cast<Id>(-1);

    // A name key. A name the map owns is a copy freed with its node; otherwise it points at characters that
    // live at least as long as the entry (the value's own name). Both are mutable so that a node of an
    // existing name can take ownership of a copy without changing its place in the order.
    struct SName {
        mutable const char* text;
        mutable std::unique_ptr<char[]> ownedCopy;

        bool ownsText() const { return ownedCopy != nullptr; }
        void takeCopy() const {
            const std::size_t length = std::strlen(text) + 1;
            ownedCopy.reset(new char[length]);
            std::memcpy(ownedCopy.get(), text, length);
            text = ownedCopy.get();
        }
    };
    struct SNameLess {
        bool operator()(const SName& a, const SName& b) const { return std::strcmp(a.text, b.text) < 0; }
    };
    struct SIdValue {
        Properties properties{};
        Id id = kInvalidId;
        // Entries registered under this name (more than one only when a name was registered twice).
        uint32_t users = 0;
    };
    using NameMap = std::map<SName, SIdValue, SNameLess>;

    struct SEntry {
        Value value{};
        typename NameMap::iterator node{};
        bool occupied = false;

        const char* getName() const { return occupied ? node->first.text : nullptr; }
    };

    SIDedCollection() = default;
    SIDedCollection(const SIDedCollection&) = delete;
    SIDedCollection& operator=(const SIDedCollection&) = delete;

    // Registers the value under the lowest free id and the name; with ownsName the map keeps its own copy
    // of the name. A name already registered keeps its node (and its properties).
    Id insert(const char* name, const Value& value, bool ownsName) {
        bkf::ScopedLock<bkf::SpinLock> lock(m_lock);
        const Id id = m_nextFreeId;
        ++m_count;
        auto [node, inserted] = m_names.try_emplace(SName{name != nullptr ? name : "", nullptr});
        if (inserted) {
            node->second.id = id;
        }
        ++node->second.users;
        if (ownsName && !node->first.ownsText()) {
            node->first.takeCopy();
        }
        if (id == m_entries.size()) {
            m_entries.emplace_back();
        }
        SEntry& entry = m_entries[id];
        entry.value = value;
        entry.node = node;
        entry.occupied = true;

        std::size_t next = std::size_t{id} + 1;
        while (next < m_entries.size() && m_entries[next].occupied) {
            ++next;
        }
        m_nextFreeId = static_cast<Id>(next);
        return id;
    }

    // False, changing nothing, for an id without a value and for a value someone else still holds unless
    // force is set. With removedValue the value is moved there, so that a counted value is released after
    // the lock (its release may reach the collection again).
    bool remove(Id id, bool force, Value* removedValue = nullptr) {
        bkf::ScopedLock<bkf::SpinLock> lock(m_lock);
        if (id >= m_entries.size() || !m_entries[id].occupied) {
            return false;
        }
        SEntry& entry = m_entries[id];
        if (!force && ValueTraits::hasOtherHolders(entry.value)) {
            return false;
        }
        releaseNode(id);
        if (removedValue != nullptr) {
            *removedValue = std::move(entry.value);
        }
        entry = SEntry{};
        --m_count;
        if (id < m_nextFreeId) {
            m_nextFreeId = id;
        }
        if (m_count != 0) {
            while (!m_entries.empty() && !m_entries.back().occupied) {
                m_entries.pop_back();
            }
        }
        return true;
    }

    // Removes every id in turn; answers how many went.
    std::size_t removeAll(bool force) {
        std::size_t removed = 0;
        for (std::size_t id = m_entries.size(); id-- > 0;) {
            removed += remove(static_cast<Id>(id), force) ? 1 : 0;
        }
        return removed;
    }

    // The entry of the id; an empty entry for a free id and for any id past the end.
    const SEntry& get(Id id) const {
        bkf::ScopedLock<bkf::SpinLock> lock(m_lock);
        return id < m_entries.size() ? m_entries[id] : emptyEntry();
    }
    // A copy of the id's value (a counted value with its own reference); the empty value when free.
    Value getValue(Id id) const {
        bkf::ScopedLock<bkf::SpinLock> lock(m_lock);
        return id < m_entries.size() ? m_entries[id].value : Value{};
    }

    // The node of the name (its properties and id); null when the name is not registered.
    SIdValue* find(const char* name) {
        auto node = m_names.find(SName{name != nullptr ? name : "", nullptr});
        return node != m_names.end() ? &node->second : nullptr;
    }
    const SIdValue* find(const char* name) const { return const_cast<SIDedCollection*>(this)->find(name); }
    Id getId(const char* name) const {
        const SIdValue* found = find(name);
        return found != nullptr ? found->id : kInvalidId;
    }

    // Occupied entries.
    Id getCount() const { return m_count; }
    // Entries including free ones below the last occupied id.
    std::size_t getSize() const { return m_entries.size(); }
    Id getNextFreeId() const { return m_nextFreeId; }

    // Iteration in name order (the map) and in id order (the entries, free ones included).
    const NameMap& byName() const { return m_names; }
    const std::vector<SEntry>& byId() const { return m_entries; }

private:
    static const SEntry& emptyEntry() {
        static const SEntry empty{};
        return empty;
    }

    // Erases the id's name node unless another entry registered under the same name still uses it; then
    // the node answers for one of those entries.
    void releaseNode(Id id) {
        const typename NameMap::iterator node = m_entries[id].node;
        if (--node->second.users == 0) {
            m_names.erase(node);
            return;
        }
        // The name may point into the value that is going: the remaining entries keep a copy.
        if (!node->first.ownsText()) {
            node->first.takeCopy();
        }
        if (node->second.id != id) {
            return;
        }
        for (std::size_t other = 0; other < m_entries.size(); ++other) {
            if (other != id && m_entries[other].occupied && m_entries[other].node == node) {
                node->second.id = static_cast<Id>(other);
                return;
            }
        }
    }

    NameMap m_names;
    std::vector<SEntry> m_entries;
    Id m_nextFreeId = 0;
    Id m_count = 0;
    mutable bkf::SpinLock m_lock;
};

} // namespace vantor::core::detail
