/*
 * Collects game events, turns them into JSON packages and sends these through a small state
 * machine. AddEvent only stores an event under a lock; Update, once a frame, drains the store,
 * builds the texts and moves the state on, and OnSenderReply takes it out of the two waiting
 * states. A worker thread does the slow work, the reachability check and the queue files. While
 * m_saveAsked is set the queues belong to that worker, so code on the frame thread must call
 * WaitForQueues before it touches them.
 */
#include "bkot/TrackingManager.h"

#include "BKXPlayer/src/Online/XPApi.h"
#include "BKXPlayer/src/Online/slim/XmlNode.h"
#include "bkf/DebugOutput.h"
#include "bkot/TrackingEventText.h"
#include "bkot/TrackingIdentity.h"
#include "bkot/TrackingReply.h"
#include "bkot/TrackingSender.h"
#include "bkot/TrackingSettings.h"
#include "platform/app/RunLoopClock.h"
#include "platform/net/NetworkReachability.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace bkot {

// The parsed definitions and each event type's element.
struct TrackingManager::SEventDefinitions {
    // Owns the elements that byType points to; the pointers are good only as long as this document
    // is neither reloaded nor destroyed.
    slim::XmlNode document;
    std::map<int32_t, const slim::XmlNode*> byType;
};

TrackingManager* TrackingManager::s_instance = nullptr;

namespace {

constexpr const char* kEventParametersFile = "eventParameters.xml";

std::string g_trackingDocumentFolder;
bool (*g_trackingStorageCheck)() = nullptr;

// Replaces the first occurrence of the placeholder.
void ReplaceFirst(std::string& text, std::string_view placeholder, const std::string& replacement) {
    const std::size_t at = text.find(placeholder);
    if (at != std::string::npos) {
        text.replace(at, placeholder.size(), replacement);
    }
}

void ReplaceAll(std::string& text, std::string_view placeholder, const std::string& replacement) {
    // The search goes on behind the inserted text, so a replacement that contained the placeholder
    // could not make the loop run forever.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + replacement.size())) {
        text.replace(at, placeholder.size(), replacement);
    }
}

} // namespace

// Server index -1 stands for no server, and the null definitions make the delegated constructor
// read the bundle's file.
TrackingManager::TrackingManager() : TrackingManager(nullptr, 0, -1, nullptr, 0) {}

TrackingManager::TrackingManager(const char* versionText, int32_t gameId, int32_t serverIndex,
                                 const char* definitionsData, std::size_t definitionsSize)
    : m_version(versionText != nullptr ? versionText : ""), m_gameIdText(std::to_string(gameId)),
      m_serverIndex(serverIndex), m_definitions(std::make_unique<SEventDefinitions>()) {
    const STrackingSettings settings = ReadTrackingSettings();
    // Without the key the server could not read the identity: no server at all.
    const std::string host = settings.hasKey ? settings.Host(serverIndex) : std::string();
    // The identity is only for a server: without one the sandbox's address is not even asked for.
    if (!host.empty()) {
        const std::string mac = GetMacAddress();
        const STrackingIdentity identity = EncipherTrackingIdentity(GetDeviceId(mac), mac, settings.desKey);
        // The arrays carry one terminating zero after the enciphered bytes; size() - 1 leaves it
        // out, so 32 of the 33 bytes are encoded.
        m_encodedDeviceId = UrlEncode(identity.deviceId.data(), identity.deviceId.size() - 1);
        m_encodedMac = UrlEncode(identity.mac.data(), identity.mac.size() - 1);
    }

    if (definitionsData != nullptr && definitionsSize != 0) {
        LoadEventDefinitionsFromBuffer(definitionsData, definitionsSize);
    } else {
        LoadEventDefinitions();
    }
    s_instance = this;
    m_loadedBytes = LoadQueues();
    m_priorityInFlight = false;
    m_sender = std::make_unique<TrackingSender>(&TrackingManager::SenderCallback, this);
    m_sender->SetServer(host);
    // Set before the thread exists, so no lock is needed; the worker finds the request at its
    // first wait and has the answer under way before the first send.
    m_reachabilityAsked = true;
    // Started last, because RunWorker uses the queues and flags at once and they must be ready by
    // then.
    m_worker = std::thread([this] { RunWorker(); });
}

void TrackingManager::LoadEventDefinitionsFromBuffer(const char* data, std::size_t size) {
    // The raw text is kept for GetEventParameters even when it does not parse; the loading from
    // the bundle's file does not fill it.
    m_eventParameters.assign(data, size);
    if (m_definitions->document.loadFromMemory(data, size) != 0) {
        IndexEventDefinitions();
    }
}

void TrackingManager::LoadEventDefinitions() {
    const std::string path = XP_API_RESOURCE_PATH(kEventParametersFile);
    if (m_definitions->document.loadFromFile(path.c_str()) != 0) {
        IndexEventDefinitions();
    }
}

void TrackingManager::IndexEventDefinitions() {
    // Every child of the root element with an "id" names the definition of that event type; definitions
    // that do not parse leave the map empty, and every event is then dropped.
    for (const auto& root : m_definitions->document.children()) {
        if (root->type() != slim::XmlNode::kElement) {
            continue;
        }
        for (const auto& element : root->children()) {
            if (const slim::XmlAttribute* id = element->findAttribute("id")) {
                // Of two elements with the same id the later one wins. An id that does not start
                // with a number is read by atoi as 0.
                m_definitions->byType[std::atoi(id->value.c_str())] = element.get();
            }
        }
        // Leaves after the first element at the top level; nodes of other kinds before it, such as
        // a declaration or a comment, were skipped above.
        return;
    }
}

std::size_t TrackingManager::GetDefinitionCount() const {
    return m_definitions->byType.size();
}

TrackingManager::~TrackingManager() {
    SaveQueues();
    {
        std::lock_guard<std::mutex> hold(m_workLock);
        // Set under the lock so that the worker cannot miss it between testing its condition and
        // going to sleep. The worker still finishes a save already asked for, and the join below
        // waits for that.
        m_stopWorker = true;
    }
    m_workChanged.notify_all();
    m_worker.join();
    // After DestroyInstance the pointer is already null, and another tracker may have taken it
    // since; only this instance's own entry is cleared.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void TrackingManager::DestroyInstance() {
    TrackingManager* instance = s_instance;
    // Cleared before the delete, so GetInstance answers null while the destructor is still saving
    // and joining.
    s_instance = nullptr;
    delete instance;
}

void TrackingManager::SetDocumentFolder(const std::string& folder) {
    g_trackingDocumentFolder = folder;
}

void TrackingManager::SetStorageCheck(bool (*storageAllowed)()) {
    g_trackingStorageCheck = storageAllowed;
}

std::string TrackingManager::QueueFilePath(const char* name) {
    return g_trackingDocumentFolder.empty() ? std::string() : g_trackingDocumentFolder + "/" + name;
}

bool TrackingManager::IsStorageAllowed() {
    return g_trackingStorageCheck == nullptr || g_trackingStorageCheck();
}

// --- The worker -------------------------------------------------------------------------------------------

void TrackingManager::RunWorker() {
    std::unique_lock<std::mutex> hold(m_workLock);
    for (;;) {
        // The lock is held whenever the flags are read or changed and given up only while waiting
        // or during the slow work below.
        m_workChanged.wait(hold, [this] { return m_stopWorker || m_saveAsked || m_reachabilityAsked; });
        if (m_reachabilityAsked) {
            // The check may take time; without the unlock, a frame that only wants to look at
            // m_saveAsked would have to wait for it.
            hold.unlock();
            const bool reachable = platform::net::IsAnyRouteReachable();
            hold.lock();
            m_reachable = reachable;
            m_reachabilityKnown = true;
            m_reachabilityAsked = false;
            m_workChanged.notify_all();
        }
        if (m_saveAsked) {
            // The game thread leaves the queues alone until m_saveAsked is cleared.
            hold.unlock();
            WriteAndReloadQueues();
            hold.lock();
            m_saveAsked = false;
            m_workChanged.notify_all();
        }
        // Both requests are tested again because either can have been set while the lock was
        // released; a stop must not leave one unanswered.
        if (m_stopWorker && !m_saveAsked && !m_reachabilityAsked) {
            return;
        }
    }
}

void TrackingManager::SaveQueuesOnWorker() {
    std::unique_lock<std::mutex> hold(m_workLock);
    // A save still running is waited for first, so at most one is outstanding. The call then
    // returns before the files are written, and from here on the queues are the worker's.
    m_workChanged.wait(hold, [this] { return !m_saveAsked; });
    m_saveAsked = true;
    m_workChanged.notify_all();
}

void TrackingManager::WaitForQueues() const {
    std::unique_lock<std::mutex> hold(m_workLock);
    m_workChanged.wait(hold, [this] { return !m_saveAsked; });
}

bool TrackingManager::TakeReachability() {
    std::unique_lock<std::mutex> hold(m_workLock);
    // Blocks only when the worker's check is still out. The answer is used up and a new check
    // asked for at once, so the next send attempt finds its answer ready, though it may then be as
    // old as the pause between the two attempts.
    m_workChanged.wait(hold, [this] { return m_reachabilityKnown; });
    const bool reachable = m_reachable;
    m_reachabilityKnown = false;
    m_reachabilityAsked = true;
    m_workChanged.notify_all();
    return reachable;
}

const std::vector<TrackingManager::Message>& TrackingManager::GetNormalMessages() const {
    // The wait covers the moment of the call only: the reference must not be read any more once a
    // later save has handed the vector to the worker.
    WaitForQueues();
    return m_normalMessages;
}

const std::vector<TrackingManager::Message>& TrackingManager::GetPriorityMessages() const {
    WaitForQueues();
    return m_priorityMessages;
}

const std::map<std::string, int32_t>& TrackingManager::GetBatches() const {
    WaitForQueues();
    return m_batches;
}

int32_t TrackingManager::GetPackageCounter() const {
    WaitForQueues();
    return m_packageCounter;
}

// --- Queuing --------------------------------------------------------------------------------------------

void TrackingManager::AddEvent(int32_t eventType, int32_t urgent, std::initializer_list<int32_t> values) {
    Event event;
    event.type = eventType;
    event.urgent = urgent;
    int index = 0;
    for (const int32_t value : values) {
        // Keeps the index inside the fixed array; further values are dropped and the event is
        // still queued.
        if (index == kMaxValues) {
            break;
        }
        event.values[index++] = value;
    }
    QueueEvent(std::move(event));
}

void TrackingManager::AddEvent(int32_t eventType, int32_t urgent, std::initializer_list<TrackingValue> values) {
    Event event;
    event.type = eventType;
    event.urgent = urgent;
    int index = 0;
    for (const TrackingValue& value : values) {
        event.Set(index++, value);
    }
    QueueEvent(std::move(event));
}

void TrackingManager::QueueEvent(Event&& event) {
    std::lock_guard<std::mutex> hold(m_queueLock);
    m_collected.push_back(std::move(event));
}

void TrackingManager::ProcessCollectedEvents() {
    // The collected events trade places with the emptied list of the last call, whose storage is kept: a
    // frame with nothing to send takes nothing from the heap.
    std::deque<Event>& collected = m_processing;
    collected.clear();
    {
        // Held for the swap alone, so threads calling AddEvent are not held up while the texts are
        // built below.
        std::lock_guard<std::mutex> hold(m_queueLock);
        collected.swap(m_collected);
    }
    for (const Event& event : collected) {
        // An event type without a definition is not sent.
        const auto definition = m_definitions->byType.find(event.type);
        if (definition == m_definitions->byType.end()) {
            continue;
        }
        STrackingEventText text =
            BuildTrackingEventText(*definition->second, event.type, m_version, event, event.urgent);
        switch (text.kind) {
        case ETrackingEventKind::Normal:
            AddToMessage(std::move(text.text), false);
            break;
        case ETrackingEventKind::Priority:
            AddToMessage(std::move(text.text), true);
            break;
        case ETrackingEventKind::Batchable:
            // The text still has its token and time placeholders here, so equal events give equal
            // texts and are counted under the same key.
            AddToBatch(text.text, event.type);
            break;
        }
    }
}

// Fills in the placeholders, then adds the event to the first unsent message with room, or opens a
// new message at the end of the queue.
void TrackingManager::AddToMessage(std::string text, bool priority) {
    // The calendar clock: under virtual time a fixed date plus the run's time, so the queue's bytes repeat.
    const double now = platform::app::RunLoopClock::calendarNow();
    const auto seconds = static_cast<unsigned long>(now);
    // A time of 1000.25 gives 1000 and 250000, thus the token "1000.250000". The upper bound keeps
    // the fraction at six digits.
    const auto microseconds =
        std::min(999999ul, static_cast<unsigned long>((now - static_cast<double>(seconds)) * 1e6));
    char token[48];
    std::snprintf(token, sizeof token, "%lu.%06lu", seconds, microseconds);
    ReplaceFirst(text, "INSERT_TOKEN_HERE", token);
    ReplaceFirst(text, "INSERT_TS_HERE", std::to_string(seconds));

    std::vector<Message>& messages = priority ? m_priorityMessages : m_normalMessages;
    // With 4000 characters in the message, a text of 999 still fits and one of 1000 does not, as
    // the sum must stay below 5000. A message marked sent is closed, so its contents stay the same
    // if it has to be sent again.
    for (Message& message : messages) {
        if (message.text.size() + text.size() < kMessageTextLimit && message.eventCount < kMaxEventsPerMessage &&
            !message.sent) {
            // The number is the event's place in its message, counted from 0: the third event
            // finds eventCount at 2 and gets 2.
            ReplaceAll(text, "INSERT_EVENT_NR", std::to_string(message.eventCount));
            ++message.eventCount;
            message.text += ',';
            message.text += text;
            return;
        }
    }
    Message message;
    ReplaceAll(text, "INSERT_EVENT_NR", "0");
    // The size limit is not applied to a first event, so a text over the limit still travels,
    // alone in its message.
    message.eventCount = 1;
    message.text = std::move(text);
    if (priority) {
        message.packageId = 0;
        // The next update in Idle starts a send.
        m_sendTimerMs = -1;
    } else {
        // Until the server has named its last package no number can be given out; -1 marks the
        // message for AcknowledgePackages to number later.
        message.packageId = m_packageCounter == -1 ? -1 : NextPackageId();
    }
    messages.push_back(std::move(message));
}

void TrackingManager::AddToBatch(const std::string& text, int32_t type) {
    // at() cannot fail here, because ProcessCollectedEvents has already found the type in the map.
    const slim::XmlAttribute* size = m_definitions->byType.at(type)->findAttribute("batch_size");
    const std::string sizeText = size != nullptr ? size->value : std::string();
    // A new text starts at 0 and becomes 1. With a batch size of 5 the first four events only
    // raise the count, and the fifth sends one event for all of them.
    const int32_t count = ++m_batches[text];
    if (count < std::atoi(sizeText.c_str())) {
        return;
    }
    // The count member's value (the 0 after `count" : `) becomes the batch size.
    std::string batched = text;
    // The word and the four characters after it make nine, so at + 9 is the value itself: with
    // size 20, `count" : 0` becomes `count" : 20`. Just one character is replaced, so the
    // definition's value must be a single digit.
    const std::size_t at = batched.find("count");
    if (at != std::string::npos && at + 9 < batched.size()) {
        batched.replace(at + 9, 1, sizeText);
    }
    // Forgetting the full batch makes the next equal event start again at 1.
    m_batches.erase(text);
    AddToMessage(std::move(batched), false);
}

// --- Sending ----------------------------------------------------------------------------------------------

void TrackingManager::Update(int32_t elapsedMs) {
    // The queues a save of the last frame handed to the worker come back first.
    WaitForQueues();
    // A normal package goes through QueryLastId, WaitLastId, SendPackage and WaitPackage and back
    // to QueryLastId, round after round until both queues are empty and the state returns to Idle.
    // Events are drained in Idle only; those added meanwhile stay in m_collected.
    switch (m_state) {
    case State::Idle:
        // Counted down before the draining: a new priority message sets the timer to -1, and the
        // test below then starts the send in this same call.
        m_sendTimerMs -= elapsedMs;
        ProcessCollectedEvents();
        // The 201st message triggers the save, which bounds what is held in memory.
        if (m_normalMessages.size() > kMessagesBeforeSave) {
            SaveQueuesOnWorker();
        }
        if (m_sendTimerMs >= 0) {
            return;
        }
        // Without a route the packages are put on disk, and the next attempt comes a full send
        // interval later.
        if (!TakeReachability()) {
            SaveQueuesOnWorker();
            m_sendTimerMs = kSendIntervalMs;
            return;
        }
        // The save asked for above because of too many messages may still be running, and it can
        // change both queues; they must not be looked at before it is done.
        WaitForQueues();
        if (!m_priorityMessages.empty()) {
            // Priority messages carry the fixed id 0 and need no numbering, so they skip the
            // identity request that normal ones must wait for.
            m_state = State::SendPackage;
        } else if (!m_normalMessages.empty()) {
            m_state = State::QueryLastId;
        }
        m_sendTimerMs = kSendIntervalMs;
        return;
    case State::QueryLastId:
        if (m_normalMessages.empty() && m_priorityMessages.empty()) {
            SaveQueuesOnWorker();
            m_state = State::Idle;
            return;
        }
        // Waiting before the request: a sender that answers at once finds the state it answers.
        m_state = State::WaitLastId;
        SendLastPackageIdRequest();
        return;
    case State::SendPackage:
        if (m_priorityMessages.empty() && m_normalMessages.empty()) {
            // With nothing left to send, QueryLastId is the state that saves the emptied queues
            // and returns to Idle.
            m_state = State::QueryLastId;
            return;
        }
        m_state = State::WaitPackage;
        SendPackage();
        return;
    case State::WaitLastId:
    case State::WaitPackage:
        // The reply comes through OnSenderReply.
        if (m_sender != nullptr) {
            m_sender->Poll(elapsedMs);
        }
        return;
    }
}

void TrackingManager::SendLastPackageIdRequest() {
    SendRequest(true);
}

void TrackingManager::SendPackage() {
    // Fixes which queue the request belongs to. RequestBody and OnSenderReply go by this flag and
    // not by the queues, so it has to stay unchanged until the reply is handled.
    m_priorityInFlight = !m_priorityMessages.empty();
    Message& message = m_priorityInFlight ? m_priorityMessages.front() : m_normalMessages.front();
    message.sent = true;
    SendRequest(false);
}

std::string TrackingManager::RequestBody(bool identityRequest) const {
    if (identityRequest) {
        return "{\"bkdid\":\"" + m_encodedDeviceId + "\",\"prxid\":\"" + m_gameIdText + "\",\"mac\":\"" + m_encodedMac +
               "\",\"proto_ver\":\"" + m_protocolVersion + "\"}";
    }
    // Takes the front message, so the queue in flight must not be empty; Update makes sure of that
    // before it calls SendPackage.
    const Message& message = m_priorityInFlight ? m_priorityMessages.front() : m_normalMessages.front();
    // This is the time of sending; each event has its own time from when it was put into the
    // message.
    const auto seconds = static_cast<unsigned long>(platform::app::RunLoopClock::calendarNow());
    std::string body = "{\"pkg_id\":\"" + std::to_string(message.packageId) + "\",\"prxid\":\"" + m_gameIdText +
                       "\",\"bkdid\":\"" + m_encodedDeviceId + "\",\"ts\":\"" + std::to_string(seconds) +
                       "\",\"mac\":\"" + m_encodedMac + "\",\"proto_ver\":\"" + m_protocolVersion + "\",\"events\":[";
    body += message.text;
    body += "]}";
    return body;
}

void TrackingManager::SendRequest(bool identityRequest) {
    // Without a server the request fails at once; no body is made (the frame allocates nothing for it).
    if (!m_sender->HasServer()) {
        // The reply arrives inside the call, which is why Update sets the waiting state first: in
        // another state OnSenderReply would ignore it and the machine would then wait for good.
        OnSenderReply(nullptr, false);
        return;
    }
    m_sender->Send(identityRequest, RequestBody(identityRequest));
}

void TrackingManager::SenderCallback(const char* reply, bool ok, int32_t httpStatus, void* context) {
    // The context is the tracker itself, handed over when the constructor made the sender.
    static_cast<TrackingManager*>(context)->OnSenderReply(reply, ok, httpStatus);
}

void TrackingManager::OnSenderReply(const char* reply, bool ok, int32_t httpStatus) {
    WaitForQueues();
    if (m_state == State::WaitLastId) {
        if (!ok || reply == nullptr) {
            // Failures one and two ask again; the third saves the queues and goes to Idle. The
            // count is shared with failed packages below.
            if (++m_failureCount > 2) {
                m_failureCount = 0;
                SaveQueuesOnWorker();
                m_state = State::Idle;
            } else {
                m_state = State::QueryLastId;
            }
            return;
        }
        // An id that is not a 32-bit number acknowledges nothing: no package is dropped on a guess.
        if (const std::optional<int32_t> lastId = ReadLastPackageId(reply)) {
            m_lastAcknowledgedId = *lastId;
            // The counter does not go back: at 7 with an answer of 5 it stays 7, while from -1 it
            // becomes 5 and the next package gets 6.
            m_packageCounter = std::max(m_packageCounter, *lastId);
            // Must follow the update of the counter. Unnumbered messages get their ids in this
            // call, and counted from -1 they would start at 0 and be dropped as already received.
            AcknowledgePackages(*lastId);
            bkf::Printf("tracking: the server holds the packages up to %d", static_cast<int>(*lastId));
        }
        if (m_normalMessages.empty() && m_priorityMessages.empty()) {
            SaveQueuesOnWorker();
            m_state = State::Idle;
        } else {
            m_state = State::SendPackage;
        }
        return;
    }
    // A reply that comes when none is awaited changes nothing.
    if (m_state != State::WaitPackage) {
        return;
    }
    if (ok && reply != nullptr) {
        const std::vector<Message>& queue = m_priorityInFlight ? m_priorityMessages : m_normalMessages;
        if (!queue.empty()) {
            bkf::Printf("[tracking] package %d acknowledged", static_cast<int>(queue.front().packageId));
        }
        // A priority message leaves on success, since its id 0 gives the identity request nothing
        // to acknowledge it by.
        if (m_priorityInFlight && !m_priorityMessages.empty()) {
            m_priorityMessages.erase(m_priorityMessages.begin());
        }
        m_priorityInFlight = false;
        // A sent normal message stays until the server acknowledges it through the identity request.
        m_state = State::QueryLastId;
        return;
    }
    // A refusal is final: the package leaves at once and the cycle goes on with the next one.
    if (IsRejectedReply(httpStatus, reply)) {
        bkf::Printf("tracking: %s package refused and dropped", m_priorityInFlight ? "priority" : "normal");
        // Chooses the queue by m_priorityInFlight, so the flag may be cleared only afterwards.
        DropRejectedPackage();
        m_priorityInFlight = false;
        m_state = State::QueryLastId;
        return;
    }
    // The retry goes by way of the identity request. If the server did take a normal package and
    // only the reply was lost, that answer removes it before it is sent twice.
    if (++m_failureCount <= 2) {
        m_priorityInFlight = false;
        m_state = State::QueryLastId;
        return;
    }
    m_failureCount = 0;
    m_priorityInFlight = false;
    // After the third failure the packages wait on disk and in memory. The send timer was set to
    // the full interval on leaving Idle and runs only there, so the next attempt comes that much
    // later unless a priority event cuts it short.
    SaveQueuesOnWorker();
    m_state = State::Idle;
}

int32_t TrackingManager::NextPackageId() {
    // A counter from a queue file or a server's answer can stand at the 32-bit limit: the ids stay there rather
    // than run past it.
    if (m_packageCounter < std::numeric_limits<int32_t>::max()) {
        ++m_packageCounter;
    }
    return m_packageCounter;
}

// Numbers the messages that have no id yet and removes those the server already holds. With lastId
// 5, packages 4 and 5 go and 6 stays; a message numbered here gets an id above the counter and so
// normally stays too.
void TrackingManager::AcknowledgePackages(int32_t lastId) {
    for (std::size_t index = 0; index < m_normalMessages.size();) {
        Message& message = m_normalMessages[index];
        if (message.packageId == -1) {
            message.packageId = NextPackageId();
            continue; // examined again with its number
        }
        if (message.packageId >= 0 && message.packageId <= lastId) {
            m_normalMessages.erase(m_normalMessages.begin() + static_cast<std::ptrdiff_t>(index));
            // Starting over after a removal is harmless: the messages already passed have their
            // numbers and are kept again.
            index = 0;
            continue;
        }
        ++index;
    }
}

void TrackingManager::DropRejectedPackage() {
    std::vector<Message>& messages = m_priorityInFlight ? m_priorityMessages : m_normalMessages;
    // The refused package is the front one, the same that SendPackage and RequestBody took; an
    // emptied queue is left as it is.
    if (!messages.empty()) {
        messages.erase(messages.begin());
    }
}

} // namespace bkot
