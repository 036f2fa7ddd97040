#pragma once

#include "bkwebtools/source/Collectable.h"
#include "bkwebtools/source/Memory.h"
#include "bkwebtools/source/Mutex.h"

#include <algorithm>
#include <vector>

namespace bkwt {

// The holders' side of a shared array.
class SharedObject {
public:
    virtual ~SharedObject() = default;
    // Lowers the count; at 0 the object is handed to the collector, which deletes it in a later pass of
    // the library thread. Once at 0 it must not be taken or released again.
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual bool IsUnreferenced() = 0;
};

// The counted, collectable base of ObjectArray<T>. Made in a block of the library's allocator (the
// collector frees that block), through ObjectArray<T>::Create.
class ObjectArrayBase : public SharedObject, public Collectable {
public:
    ObjectArrayBase();
    ~ObjectArrayBase() override = default;
    ObjectArrayBase(const ObjectArrayBase&) = delete;
    ObjectArrayBase& operator=(const ObjectArrayBase&) = delete;

    void Release() override;
    void AddRef() override;
    bool IsUnreferenced() override;
    bool CanBeCollected() override { return IsUnreferenced(); }

    int GetRefCount();

protected:
    using Collectable::SetObjectStart;

private:
    int m_count = 0;
    Mutex m_lock;
};

// A shared array of items, reached through ObjectArrayRef<T> handles.
template <typename T> class ObjectArray : public ObjectArrayBase {
public:
    using Items = std::vector<T, SAllocator<T>>;

    // A new, unreferenced array; none when no memory is left.
    static ObjectArray* Create(SourcePosition where = SourcePosition::Here()) {
        ObjectArray* array = New<ObjectArray>("ObjectArray", where);
        if (array != nullptr) {
            array->SetObjectStart(array);
        }
        return array;
    }

    Items& GetItems() { return m_items; }
    const Items& GetItems() const { return m_items; }
    std::size_t GetCount() const { return m_items.size(); }

    template <typename Less> void Sort(Less less) { std::stable_sort(m_items.begin(), m_items.end(), less); }

private:
    template <typename U, typename... Args> friend U* New(const char*, SourcePosition, Args&&...);
    ObjectArray() = default;

    Items m_items;
};

// The non-template base of a handle: it holds one reference on its array while it lives.
class ObjectArrayRefBase {
public:
    explicit ObjectArrayRefBase(ObjectArrayBase* object = nullptr);
    ObjectArrayRefBase(const ObjectArrayRefBase& other);
    ObjectArrayRefBase& operator=(const ObjectArrayRefBase& other);
    virtual ~ObjectArrayRefBase();

    bool IsEmpty() const { return m_object == nullptr; }

protected:
    ObjectArrayBase* m_object = nullptr;
};

template <typename T> class ObjectArrayRef : public ObjectArrayRefBase {
public:
    explicit ObjectArrayRef(ObjectArray<T>* array = nullptr) : ObjectArrayRefBase(array) {}

    ObjectArray<T>* Get() const { return static_cast<ObjectArray<T>*>(m_object); }
    ObjectArray<T>* operator->() const { return Get(); }
};

} // namespace bkwt
