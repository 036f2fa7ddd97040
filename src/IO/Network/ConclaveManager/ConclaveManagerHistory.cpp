/*
 * Queues reads of stored matches and of other players' cards and statistics, then lets the caller
 * poll for the outcome. A request returns at once; the storage works through its queue and keeps
 * the last answer. For a match the order is RequestMatchHistory, then IsMatchHistoryReplied until
 * it turns true, then IsMatchHistoryError, and only then GetMatchHistoryRecord. Every path copes
 * with a missing storage object.
 */
#include "IO/Network/ConclaveManager/CQuorra.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"

#include <algorithm>

namespace {

bool StorageCanRead(const CQuorra* storage) {
    return storage != nullptr && storage->GetComponent() != nullptr;
}

} // namespace

int32_t ConclaveManager::GetMatchHistoryCount() const {
    const CQuorra* storage = GetStorage();
    return storage != nullptr ? std::max(storage->GetOwnCard().matchesPlayed, 0) : 0;
}

void ConclaveManager::RequestMatchHistory(int32_t index) {
    // Kept even when no read can be queued, so that IsMatchHistoryReplied gets past its index
    // check and reports the request as answered.
    m_historyIndex = index;
    if (CQuorra* storage = GetStorage(); StorageCanRead(storage)) {
        storage->QueueReadMatch(index);
    }
}

bool ConclaveManager::IsMatchHistoryReplied() const {
    if (m_historyIndex < 0) {
        return false;
    }
    const CQuorra* storage = GetStorage();
    // Without a signed-in storage the read could not go out: it counts as answered, with an error.
    if (!StorageCanRead(storage)) {
        return true;
    }
    const auto& queue = storage->GetQueue();
    const bool queued = std::any_of(queue.begin(), queue.end(), [](const CQuorra::Request& request) {
        return request.type == CQuorra::kReadMatch;
    });
    // An empty queue is not enough: the read may have left it and still be running, or the storage
    // may have gone on to another kind of request.
    return !queued && storage->IsIdle() && storage->GetCurrentRequest() == CQuorra::kReadMatch;
}

bool ConclaveManager::IsMatchHistoryError() const {
    const CQuorra* storage = GetStorage();
    return !StorageCanRead(storage) || storage->IsLastFailed();
}

const MH_Match& ConclaveManager::GetMatchHistoryRecord() const {
    static const MH_Match kNoMatch;
    const CQuorra* storage = GetStorage();
    // Both branches return a reference, so the fallback has to be a static object.
    return storage != nullptr ? storage->GetLastMatch() : kNoMatch;
}

void ConclaveManager::RequestPlayerHistory(const std::string& name) {
    if (CQuorra* storage = GetStorage(); StorageCanRead(storage) && !name.empty()) {
        storage->QueueReadCard(name.c_str());
    }
}

void ConclaveManager::RequestPlayerStatistics(const std::string& name) {
    if (CQuorra* storage = GetStorage(); StorageCanRead(storage) && !name.empty()) {
        storage->QueueReadStatistics(name.c_str());
    }
}

const std::string& ConclaveManager::GetPlayerStatisticsText() const {
    static const std::string kNone;
    const CQuorra* storage = GetStorage();
    return storage != nullptr ? storage->GetOtherStatisticsText() : kNone;
}
