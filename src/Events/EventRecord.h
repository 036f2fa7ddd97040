#pragma once

#include <cstdint>
#include <type_traits>

// The common head of every game event (the Ev... records): the record's size in bytes, then the event
// id. A receiver reads the id and then reads the payload of the class that id belongs to.
//
// Event records are trivially copyable: posting one copies its first GetSize() bytes into a fixed
// slot of kEventSlotSize bytes, so no event may be larger than a slot.
struct EventRecord {
    static constexpr uint32_t kEventSlotSize = 128;

    uint32_t size;
    int32_t id;

    constexpr EventRecord(uint32_t recordSize, int32_t eventId) : size(recordSize), id(eventId) {}

    constexpr uint32_t GetSize() const { return size; }
    constexpr int32_t GetId() const { return id; }
};

// True for a type that can travel through the event managers: a trivially copyable record that
// starts with the event head and fits a posted-event slot.
template <class T>
constexpr bool IsPostableEvent = std::is_trivially_copyable_v<T>&& std::is_base_of_v<EventRecord, T> &&
                                 sizeof(T) <= EventRecord::kEventSlotSize;
