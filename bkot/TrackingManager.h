#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace bkot {

// The tracking client: the game's telemetry events are queued on it and, once per frame, grouped into
// packages for the tracking server. One instance per process, set by the constructor and cleared by
// DestroyInstance. So far it keeps the queued events in memory; their texts, the packages, the files
// and the sender come with the tracking client itself.
class TrackingManager {
public:
    static constexpr int kMaxValues = 20;

    // One queued event: its type, its urgent flag and its values (unused ones 0).
    struct Event {
        int32_t type = 0;
        int32_t urgent = 0;
        int32_t values[kMaxValues] = {};
    };

    TrackingManager();
    // Made from the event-parameter descriptions ("eventParameters.xml"), the game's version and a flag.
    TrackingManager(const char* eventParameters, const char* version, int32_t flag);
    TrackingManager(const TrackingManager&) = delete;
    TrackingManager& operator=(const TrackingManager&) = delete;
    virtual ~TrackingManager();

    // Null before construction.
    static TrackingManager* GetInstance() { return s_instance; }
    // Destroys the instance and clears the pointer; only clears it when there is none.
    static void DestroyInstance();

    // Queues an event; values beyond the twentieth are ignored.
    virtual void AddEvent(int32_t eventType, int32_t urgent, std::initializer_list<int32_t> values);
    // One step of the sender, given the frame's elapsed milliseconds.
    virtual void Update(int32_t elapsedMs);
    // Keeps the queues for the next run (the application goes to the background).
    virtual void SaveQueues() {}

    // Set when the application returns to the foreground: pending batches are sent as plain events.
    bool GetFlushBatches() const { return m_flushBatches != 0; }
    void SetFlushBatches(bool flush) { m_flushBatches = flush ? 1 : 0; }

    const std::vector<Event>& GetQueuedEvents() const { return m_events; }
    const std::string& GetEventParameters() const { return m_eventParameters; }
    const std::string& GetVersion() const { return m_version; }
    int64_t GetElapsedMs() const { return m_elapsedMs; }

private:
    static TrackingManager* s_instance;

    std::string m_eventParameters;
    std::string m_version;
    std::vector<Event> m_events;
    int64_t m_elapsedMs = 0;
    uint8_t m_flushBatches = 1;
};

} // namespace bkot
