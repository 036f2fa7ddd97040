#pragma once

#include "Objects/CGameObject.h"
#include "Objects/CHandleTable.h"
#include "vantor/memory/SProcessBufferAllocator.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// An empty value for registries that are plain sets.
struct SNoValue {};

// A registry of game objects kept as handles, each with a value, in registration order. An object that
// went back to its pool or was destroyed without leaving finds nothing through its handle: walks and
// lookups skip such stale entries, so nothing here touches a dead object. The key pointer is only
// compared (it lets the removal paths that run while an object is pooled still find its entry).
template <class Value = SNoValue> class TObjectRegistry {
public:
    struct SEntry {
        CGameObject* key = nullptr;
        ObjectHandle handle;
        Value value{};

        // The object while its handle is live, else null.
        CGameObject* Get() const {
            CGameObject* object = handle.Get();
            return object == key ? object : nullptr;
        }
    };

    // Appends the object unless a live entry holds it; false when it was already registered (the value
    // is then left alone) or the object has no handle.
    bool Insert(CGameObject* object, const Value& value = Value{}) {
        if (object == nullptr || Find(object) != nullptr) {
            return false;
        }
        const ObjectHandle handle = object->GetHandle();
        if (handle.IsNone()) {
            return false;
        }
        EraseKey(object);
        m_entries.push_back(SEntry{object, handle, value});
        return true;
    }
    // Removes every entry of the object, live or stale; true when a live one was among them.
    bool Erase(const CGameObject* object) {
        if (object == nullptr) {
            return false;
        }
        const bool live = Find(object) != nullptr;
        EraseKey(object);
        return live;
    }
    // The value of the object's live entry, or null.
    Value* Find(const CGameObject* object) {
        for (SEntry& entry : m_entries) {
            if (entry.key == object && entry.Get() != nullptr) {
                return &entry.value;
            }
        }
        return nullptr;
    }
    const Value* Find(const CGameObject* object) const { return const_cast<TObjectRegistry*>(this)->Find(object); }
    bool Contains(const CGameObject* object) const { return object != nullptr && Find(object) != nullptr; }

    // Live entries.
    size_t Count() const {
        return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                                 [](const SEntry& entry) { return entry.Get() != nullptr; }));
    }
    bool Empty() const { return Count() == 0; }
    // A list of objects for the work at hand, in the calling thread's scratch heap: walks of the registry run
    // every frame and take nothing from the heap.
    using ObjectList = std::vector<CGameObject*, vantor::core::SProcessBufferAllocator<CGameObject*>>;

    // The live objects in registration order.
    ObjectList Objects() const {
        ObjectList objects;
        objects.reserve(m_entries.size());
        for (const SEntry& entry : m_entries) {
            if (CGameObject* object = entry.Get()) {
                objects.push_back(object);
            }
        }
        return objects;
    }
    // Every entry, stale ones included; callers test SEntry::Get.
    std::vector<SEntry>& Entries() { return m_entries; }
    const std::vector<SEntry>& Entries() const { return m_entries; }
    // Forgets the entries whose objects are gone.
    void Prune() {
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                       [](const SEntry& entry) { return entry.Get() == nullptr; }),
                        m_entries.end());
    }
    void Clear() { m_entries.clear(); }

private:
    void EraseKey(const CGameObject* object) {
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                       [object](const SEntry& entry) { return entry.key == object; }),
                        m_entries.end());
    }

    std::vector<SEntry> m_entries;
};
