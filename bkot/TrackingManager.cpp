#include "bkot/TrackingManager.h"

#include "BKXPlayer/src/Online/slim/XmlNode.h"
#include "bkot/TrackingEventText.h"
#include "platform/app/RunLoopClock.h"
#include "platform/net/NetworkReachability.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>

namespace bkot {

// The parsed definitions and each event type's element.
struct TrackingManager::SEventDefinitions {
    slim::XmlNode document;
    std::map<int32_t, const slim::XmlNode*> byType;
};

TrackingManager* TrackingManager::s_instance = nullptr;

namespace {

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
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + replacement.size())) {
        text.replace(at, placeholder.size(), replacement);
    }
}

} // namespace

TrackingManager::TrackingManager() : TrackingManager(nullptr, nullptr, 1) {}

TrackingManager::TrackingManager(const char* eventParameters, const char* version, int32_t /*flag*/)
    : m_eventParameters(eventParameters != nullptr ? eventParameters : ""),
      m_version(version != nullptr ? version : ""), m_definitions(std::make_unique<SEventDefinitions>()) {
    // Every child of the root element with an "id" names the definition of that event type; definitions
    // that do not parse leave the map empty, and every event is then dropped.
    if (!m_eventParameters.empty() &&
        m_definitions->document.loadFromMemory(m_eventParameters.data(), m_eventParameters.size()) != 0) {
        for (const auto& root : m_definitions->document.children()) {
            if (root->type() != slim::XmlNode::kElement) {
                continue;
            }
            for (const auto& element : root->children()) {
                if (const slim::XmlAttribute* id = element->findAttribute("id")) {
                    m_definitions->byType[std::atoi(id->value.c_str())] = element.get();
                }
            }
            break;
        }
    }
    s_instance = this;
    m_loadedBytes = LoadQueues();
    m_reachabilityAsked = true;
    m_worker = std::thread([this] { RunWorker(); });
}

TrackingManager::~TrackingManager() {
    SaveQueues();
    {
        std::lock_guard<std::mutex> hold(m_workLock);
        m_stopWorker = true;
    }
    m_workChanged.notify_all();
    m_worker.join();
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void TrackingManager::DestroyInstance() {
    TrackingManager* instance = s_instance;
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
        m_workChanged.wait(hold, [this] { return m_stopWorker || m_saveAsked || m_reachabilityAsked; });
        if (m_reachabilityAsked) {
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
        if (m_stopWorker && !m_saveAsked && !m_reachabilityAsked) {
            return;
        }
    }
}

void TrackingManager::SaveQueuesOnWorker() {
    std::unique_lock<std::mutex> hold(m_workLock);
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
    m_workChanged.wait(hold, [this] { return m_reachabilityKnown; });
    const bool reachable = m_reachable;
    m_reachabilityKnown = false;
    m_reachabilityAsked = true;
    m_workChanged.notify_all();
    return reachable;
}

const std::vector<TrackingManager::Message>& TrackingManager::GetNormalMessages() const {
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
        if (index == kMaxValues) {
            break;
        }
        event.values[index++] = value;
    }
    std::lock_guard<std::mutex> hold(m_queueLock);
    m_collected.push_back(event);
}

void TrackingManager::ProcessCollectedEvents() {
    // The collected events trade places with the emptied list of the last call, whose storage is kept: a
    // frame with nothing to send takes nothing from the heap.
    std::deque<Event>& collected = m_processing;
    collected.clear();
    {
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
            BuildTrackingEventText(*definition->second, event.type, m_version, std::span(event.values), event.urgent);
        switch (text.kind) {
        case ETrackingEventKind::Normal:
            AddToMessage(std::move(text.text), false);
            break;
        case ETrackingEventKind::Priority:
            AddToMessage(std::move(text.text), true);
            break;
        case ETrackingEventKind::Batchable:
            AddToBatch(text.text, event.type);
            break;
        }
    }
}

void TrackingManager::AddToMessage(std::string text, bool priority) {
    // The calendar clock: under virtual time a fixed date plus the run's time, so the queue's bytes repeat.
    const double now = platform::app::RunLoopClock::calendarNow();
    const auto seconds = static_cast<unsigned long>(now);
    const auto microseconds =
        std::min(999999ul, static_cast<unsigned long>((now - static_cast<double>(seconds)) * 1e6));
    char token[48];
    std::snprintf(token, sizeof token, "%lu.%06lu", seconds, microseconds);
    ReplaceFirst(text, "INSERT_TOKEN_HERE", token);
    ReplaceFirst(text, "INSERT_TS_HERE", std::to_string(seconds));

    std::vector<Message>& messages = priority ? m_priorityMessages : m_normalMessages;
    for (Message& message : messages) {
        if (message.text.size() + text.size() < kMessageTextLimit && message.eventCount < kMaxEventsPerMessage &&
            !message.sent) {
            ReplaceAll(text, "INSERT_EVENT_NR", std::to_string(message.eventCount));
            ++message.eventCount;
            message.text += ',';
            message.text += text;
            return;
        }
    }
    Message message;
    ReplaceAll(text, "INSERT_EVENT_NR", "0");
    message.eventCount = 1;
    message.text = std::move(text);
    if (priority) {
        message.packageId = 0;
        // The next update in Idle starts a send.
        m_sendTimerMs = -1;
    } else {
        message.packageId = m_packageCounter == -1 ? -1 : ++m_packageCounter;
    }
    messages.push_back(std::move(message));
}

void TrackingManager::AddToBatch(const std::string& text, int32_t type) {
    const slim::XmlAttribute* size = m_definitions->byType.at(type)->findAttribute("batch_size");
    const std::string sizeText = size != nullptr ? size->value : std::string();
    const int32_t count = ++m_batches[text];
    if (count < std::atoi(sizeText.c_str())) {
        return;
    }
    // The count member's value (the 0 after `count" : `) becomes the batch size.
    std::string batched = text;
    const std::size_t at = batched.find("count");
    if (at != std::string::npos && at + 9 < batched.size()) {
        batched.replace(at + 9, 1, sizeText);
    }
    m_batches.erase(text);
    AddToMessage(std::move(batched), false);
}

// --- Sending ----------------------------------------------------------------------------------------------

void TrackingManager::Update(int32_t elapsedMs) {
    // The queues a save of the last frame handed to the worker come back first.
    WaitForQueues();
    switch (m_state) {
    case State::Idle:
        m_sendTimerMs -= elapsedMs;
        ProcessCollectedEvents();
        if (m_normalMessages.size() > kMessagesBeforeSave) {
            SaveQueuesOnWorker();
        }
        if (m_sendTimerMs >= 0) {
            return;
        }
        if (!TakeReachability()) {
            SaveQueuesOnWorker();
            m_sendTimerMs = kSendIntervalMs;
            return;
        }
        WaitForQueues();
        if (!m_priorityMessages.empty()) {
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
        SendRequest(true);
        return;
    case State::SendPackage: {
        std::vector<Message>& messages = !m_priorityMessages.empty() ? m_priorityMessages : m_normalMessages;
        if (messages.empty()) {
            m_state = State::QueryLastId;
            return;
        }
        m_priorityInFlight = !m_priorityMessages.empty();
        messages.front().sent = true;
        m_state = State::WaitPackage;
        SendRequest(false);
        return;
    }
    case State::WaitLastId:
    case State::WaitPackage:
        // The reply comes through OnSenderReply.
        return;
    }
}

void TrackingManager::SendRequest(bool /*identityRequest*/) {
    // There is no HTTP client: the sender reports a failure at once.
    OnSenderReply(nullptr, false);
}

void TrackingManager::OnSenderReply(const char* reply, bool ok) {
    WaitForQueues();
    if (m_state == State::WaitLastId) {
        if (!ok || reply == nullptr) {
            if (++m_failureCount > 2) {
                m_failureCount = 0;
                SaveQueuesOnWorker();
                m_state = State::Idle;
            } else {
                m_state = State::QueryLastId;
            }
            return;
        }
        if (const char* bar = std::strchr(reply, '|')) {
            const std::string number(bar + 1, strnlen(bar + 1, 128));
            const auto lastId = static_cast<int32_t>(std::atoi(number.c_str()));
            m_lastAcknowledgedId = lastId;
            m_packageCounter = std::max(m_packageCounter, lastId);
            AcknowledgePackages(lastId);
        }
        if (m_normalMessages.empty() && m_priorityMessages.empty()) {
            SaveQueuesOnWorker();
            m_state = State::Idle;
        } else {
            m_state = State::SendPackage;
        }
        return;
    }
    if (m_state != State::WaitPackage) {
        return;
    }
    if (ok && reply != nullptr) {
        if (m_priorityInFlight && !m_priorityMessages.empty()) {
            m_priorityMessages.erase(m_priorityMessages.begin());
        }
        m_priorityInFlight = false;
        // A sent normal message stays until the server acknowledges it through the identity request.
        m_state = State::QueryLastId;
        return;
    }
    if (++m_failureCount <= 2) {
        m_priorityInFlight = false;
        m_state = State::QueryLastId;
        return;
    }
    m_failureCount = 0;
    if (reply != nullptr && std::atoi(reply) == 409) {
        DropRejectedPackage();
    }
    m_priorityInFlight = false;
    SaveQueuesOnWorker();
    m_state = State::Idle;
}

void TrackingManager::AcknowledgePackages(int32_t lastId) {
    for (std::size_t index = 0; index < m_normalMessages.size();) {
        Message& message = m_normalMessages[index];
        if (message.packageId == -1) {
            message.packageId = ++m_packageCounter;
            continue; // examined again with its number
        }
        if (message.packageId >= 0 && message.packageId <= lastId) {
            m_normalMessages.erase(m_normalMessages.begin() + static_cast<std::ptrdiff_t>(index));
            index = 0;
            continue;
        }
        ++index;
    }
}

void TrackingManager::DropRejectedPackage() {
    std::vector<Message>& messages = m_priorityInFlight ? m_priorityMessages : m_normalMessages;
    if (!messages.empty()) {
        messages.erase(messages.begin());
    }
}

} // namespace bkot
