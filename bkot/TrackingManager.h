#pragma once

#include "bkot/TrackingEventText.h"
#include "bkot/TrackingQueueJournal.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace slim {
class XmlNode;
}

namespace bkot {

class TrackingSender;

// The tracking client: the game queues its telemetry events here from any thread; once per frame the
// frame thread drains them into packages ("messages") of at most 99 events and 5000 bytes of JSON text,
// counts batchable events until a batch is full, keeps the packages on disk from one run to the next
// (four files in the application's Documents folder, each replaced whole so a crash never cuts one) and,
// every send interval, posts them to the tracking server: before each package an identity request asks
// which package the server has last, and a package leaves only once the server says it has it. Memory
// stays bounded: more than 200 packages in memory are written out, and at most 100 are read back. One
// instance per process, set by the constructor and cleared by DestroyInstance.
//
// The frame never waits on the network or the disk in the usual case: requests are pumped once a frame
// (each bounded to 30 seconds), and a worker thread checks whether the network is reachable (once at
// start-up, then again after each send attempt has used the answer) and writes and reads back the queue
// files that Update and the server's replies ask for. The queues are the worker's until it is done; the
// next call that reads them (Update, a getter, SaveQueues) waits for that.
class TrackingManager {
public:
    static constexpr int kMaxValues = STrackingEventValues::kMaxValues;
    static constexpr int kMaxEventsPerMessage = 99;
    static constexpr std::size_t kMessageTextLimit = 5000;
    static constexpr std::size_t kMessagesBeforeSave = 200;
    static constexpr int kMessagesLoaded = 100;
    static constexpr int32_t kSendIntervalMs = 300000;
    static constexpr int32_t kFirstSendDelayMs = 3000;

    // One event as the game queued it: its type, its urgent flag and its values (unused ones 0). Its text
    // is made from its definition when the frame drains the queue.
    struct Event : STrackingEventValues {
        int32_t type = 0;
        int32_t urgent = 0;
    };

    // One package of events: their JSON texts joined by ",".
    struct Message {
        int32_t packageId = -1; // 0 for a priority message; -1 until the server's numbering is known
        bool sent = false;
        int32_t eventCount = 0;
        bool fromFile = false; // read back from the front of the data file
        std::string text;
    };

    enum class State : int32_t { Idle = 0, QueryLastId = 1, WaitLastId = 2, SendPackage = 3, WaitPackage = 4 };

    // Without a server: every request fails at once (tests of the game).
    TrackingManager();
    // The game's version text (copied) and id, the server (0 test, 1 live) and the bytes of
    // "eventParameters.xml" when the caller holds them; without them the bundle's file is read. Takes back
    // the packages a previous run kept. A server index other than 0 and 1 leaves the tracker without one.
    TrackingManager(const char* versionText, int32_t gameId, int32_t serverIndex, const char* definitionsData,
                    std::size_t definitionsSize);
    TrackingManager(const TrackingManager&) = delete;
    TrackingManager& operator=(const TrackingManager&) = delete;
    // Saves the queues first.
    virtual ~TrackingManager();

    // Null before construction.
    static TrackingManager* GetInstance() { return s_instance; }
    // Destroys the instance and clears the pointer; only clears it when there is none.
    static void DestroyInstance();

    // The folder of the queue files (the application's Documents folder); empty: nothing is written or
    // read. Set before the tracker is made.
    static void SetDocumentFolder(const std::string& folder);
    // The application's storage flag: while it answers false the queues are not written. Null: always
    // allowed.
    static void SetStorageCheck(bool (*storageAllowed)());

    // Queues an event; values beyond the twentieth are ignored. Safe from any thread.
    virtual void AddEvent(int32_t eventType, int32_t urgent, std::initializer_list<int32_t> values);
    // The same with values that may be texts, e.g. AddEvent(22380, 0, {"pack.small", 500}).
    void AddEvent(int32_t eventType, int32_t urgent, std::initializer_list<TrackingValue> values);
    // An event without values.
    void AddEvent(int32_t eventType, int32_t urgent) { AddEvent(eventType, urgent, std::initializer_list<int32_t>{}); }
    // One step of the sender, given the frame's elapsed milliseconds.
    virtual void Update(int32_t elapsedMs);
    // Writes the four files and reads them back (the application goes to the background), at once.
    virtual void SaveQueues();
    // Waits until the worker has written and read back the queues a send attempt handed it.
    void WaitForQueues() const;

    // Set when the application returns to the foreground: pending batches are sent as plain events.
    bool GetFlushBatches() const {
        WaitForQueues();
        return m_flushBatches != 0;
    }
    void SetFlushBatches(bool flush) {
        WaitForQueues();
        m_flushBatches = flush ? 1 : 0;
    }

    // The events queued and not yet drained (read them on the queuing thread).
    const std::deque<Event>& GetQueuedEvents() const { return m_collected; }
    // The queues once the worker has written and read them back.
    const std::vector<Message>& GetNormalMessages() const;
    const std::vector<Message>& GetPriorityMessages() const;
    const std::map<std::string, int32_t>& GetBatches() const;
    State GetState() const { return m_state; }
    int32_t GetPackageCounter() const;
    const std::string& GetEventParameters() const { return m_eventParameters; }
    const std::string& GetVersion() const { return m_version; }
    // The event types that have a definition.
    std::size_t GetDefinitionCount() const;
    // The identity fields as sent: percent-encoded, 32 and 24 enciphered bytes.
    const std::string& GetEncodedDeviceId() const { return m_encodedDeviceId; }
    const std::string& GetEncodedMac() const { return m_encodedMac; }
    // The sender; without a server it has no client.
    TrackingSender* GetSender() const { return m_sender.get(); }

protected:
    // Posts a request to the tracking server: the identity request (which answers the last package id the
    // server has) or the package in flight. The reply comes through OnSenderReply. Without a server the reply
    // is a failure, at once.
    virtual void SendRequest(bool identityRequest);
    // The request's JSON body; a package's is that of the package in flight, sent at this second.
    std::string RequestBody(bool identityRequest) const;
    // The server's reply body (null when there is none), whether it was a success (status 200 and a body
    // that reads 200) and the reply's HTTP status (0 when none came).
    void OnSenderReply(const char* reply, bool ok, int32_t httpStatus = 0);

private:
    struct SEventDefinitions;

    static void SenderCallback(const char* reply, bool ok, int32_t httpStatus, void* context);
    void LoadEventDefinitionsFromBuffer(const char* data, std::size_t size);
    void LoadEventDefinitions();
    void IndexEventDefinitions();
    void QueueEvent(Event&& event);
    void SendLastPackageIdRequest();
    void SendPackage();

    // The files (TrackingManagerQueues.cpp): written and read back on the calling thread.
    void WriteAndReloadQueues();
    int32_t LoadQueues();
    // The worker: asks it to write and read back the queues, waits until it has, and the answer of its
    // last reachability check (waiting for it when still out; a new check is asked for after it).
    void SaveQueuesOnWorker();
    bool TakeReachability();
    void RunWorker();
    // The path of a queue file; empty without a Documents folder.
    static std::string QueueFilePath(const char* name);
    static TrackingQueueJournal::SPaths QueuePaths();
    static bool IsStorageAllowed();

    void ProcessCollectedEvents();
    void AddToMessage(std::string text, bool priority);
    void AddToBatch(const std::string& text, int32_t type);
    void AcknowledgePackages(int32_t lastId);
    // The package counter moved on by one, held at the 32-bit limit.
    int32_t NextPackageId();
    void DropRejectedPackage();

    static TrackingManager* s_instance;

    std::string m_eventParameters;
    std::string m_version;
    std::string m_gameIdText;
    std::string m_protocolVersion = "2";
    std::string m_encodedDeviceId;
    std::string m_encodedMac;
    int32_t m_serverIndex = -1;
    std::unique_ptr<SEventDefinitions> m_definitions;
    std::unique_ptr<TrackingSender> m_sender;

    std::mutex m_queueLock; // guards m_collected
    std::deque<Event> m_collected;
    // The events being processed, taken from m_collected (game thread only).
    std::deque<Event> m_processing;
    std::vector<Message> m_normalMessages;   // oldest first
    std::vector<Message> m_priorityMessages; // oldest first
    std::map<std::string, int32_t> m_batches;

    State m_state = State::Idle;
    int32_t m_sendTimerMs = kFirstSendDelayMs;
    uint32_t m_failureCount = 0;
    int32_t m_packageCounter = -1;
    int32_t m_lastAcknowledgedId = -1;
    bool m_priorityInFlight = false;
    int32_t m_loadedBytes = 0;
    int64_t m_wholeDataBytes = 0; // the end of the data file's last whole record
    int32_t m_dataFileToggle = 1; // 1: the current data file is "tracking_data1.dat", -1: "tracking_data2.dat"
    uint8_t m_flushBatches = 1;

    // The worker's requests and answers, guarded by m_workLock.
    mutable std::mutex m_workLock;
    mutable std::condition_variable m_workChanged;
    bool m_saveAsked = false;
    bool m_reachabilityAsked = false;
    bool m_reachabilityKnown = false;
    bool m_reachable = false;
    bool m_stopWorker = false;
    std::thread m_worker;
};

} // namespace bkot
