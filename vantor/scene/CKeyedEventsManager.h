#pragma once

#include "vantor/scene/IEventsManager.h"

#include <cstdint>

namespace vantor::scene {

// What a fired event hands its listener: the time since the event's key and the event's name.
struct SKeyedEvent {
    float elapsedMs;
    const char* name;
};

// The named events of one key.
struct SKeyEvents {
    uint32_t count = 0;
    const char* const* names = nullptr;
};

// A clip's events: key times in ascending order, in the width the key type gives, and the events of each key.
struct SKeyedEventTable {
    enum E_KEY_TYPE : uint32_t {
        EKT_FRAME_8 = 1,  // unsigned 8-bit frame numbers
        EKT_FRAME_16 = 3, // unsigned 16-bit frame numbers
        EKT_MS_32 = 4,    // signed 32-bit milliseconds
    };
    // Frame keys run at 30 frames per second.
    static constexpr float kMsPerFrame = 33.333332f;

    uint32_t keyType = EKT_MS_32;
    uint32_t keyCount = 0;
    const void* keyTimes = nullptr;
    const SKeyEvents* keyEvents = nullptr;

    bool hasFrameKeys() const { return keyType == EKT_FRAME_8 || keyType == EKT_FRAME_16; }
    bool hasKnownKeyType() const { return hasFrameKeys() || keyType == EKT_MS_32; }
    // Key k's time in milliseconds (frames converted).
    float getKeyTimeMs(uint32_t key) const;
    // The last key at or before the time: -1 when the first key is later; 0 for an unknown key type.
    int32_t getKeyAtOrBefore(float timeMs) const;
};

// The events manager of one clip: fires the events of the keys that the clip's time crosses, also across a
// loop, through its callback. Without a callback it is silent. The table is not owned.
class CKeyedEventsManager : public IEventsManager {
public:
    using Callback = void (*)(const SKeyedEvent& event, void* userData);

    explicit CKeyedEventsManager(const SKeyedEventTable* table, Callback callback = nullptr, void* userData = nullptr)
        : m_callback(callback), m_userData(userData), m_table(table) {}

    void setCallback(Callback callback, void* userData) {
        m_callback = callback;
        m_userData = userData;
    }

    void fireEventsBetween(float from, float to) override;
    // A key that the previous call fired at its end is not fired again when this call starts there.
    void fireEventsLooped(float from, float to, float loopStart, float loopEnd) override;
    int32_t getEventTime(const char* name) const override;

    // The last key the looped firing reached; -1 before any.
    int32_t getLastFiredKey() const { return m_lastFiredKey; }
    // Hands the events of keys first to last to the callback, each with timeMs minus its key's time.
    void fireKeyRange(int32_t first, int32_t last, float timeMs);

private:
    Callback m_callback;
    void* m_userData;
    int32_t m_lastFiredKey = -1;
    const SKeyedEventTable* m_table;
};

} // namespace vantor::scene
