#pragma once

#include <cstdint>

class IComponent;

// A fixed set of at most ten components, at most one per component type id, with a 256-bit set of
// the ids present. Adding and removing never allocates.
class CListenerSet {
public:
    static constexpr int kCapacity = 10;

    // Ignored for a null component, a type id outside 0 to 255, a type already present or an
    // eleventh listener.
    void Add(IComponent* component);
    // Moves the last listener into the removed one's place; ignored when the component is absent.
    void Remove(IComponent* component);

    // Sends the message to each listener that is still in the set and enabled, once, in the set's order;
    // listeners may leave the set (themselves or others) from their handler.
    void Tell(int message, void* parameter) const;

    bool HasType(int32_t typeId) const;
    int GetCount() const { return m_count; }
    IComponent* Get(int index) const { return m_listeners[index]; }

private:
    IComponent* m_listeners[kCapacity] = {};
    uint32_t m_typeBits[8] = {};
    int m_count = 0;
};
