#include "IO/Network/ConclaveManager/CQuorra.h"

#include "IO/Network/ConclaveManager/CYsolde.h"
#include "IO/Network/ConclaveManager/ProfileRecord.h"

#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BKOnline/BKBaseLib/src/BaseLib/SafePoint.h"
#include "BKOnline/BKonlineLib/src/APIBaseEvent.h"
#include "BKOnline/BKonlineLib/src/QuorraComponent.h"

using BKBaseLib::Log;
using BKonlineLib::APIBaseEvent;

CQuorra::CQuorra() : CQuorra(BKonlineLib::AuthorizeParam()) {}

CQuorra::CQuorra(const BKonlineLib::AuthorizeParam& parameters)
    : m_parameters(parameters), m_component(BKonlineLib::CreateQuorra()) {
    BKonlineLib::ListenToEveryType(*m_component, this, &CQuorra::HandleResponse);
}

CQuorra::~CQuorra() {
    BKBaseLib::SafePoint::DeleteLater(std::move(m_component));
}

void CQuorra::Initialize() {
    if (m_component != nullptr) {
        m_component->Initialize(m_parameters, kServiceIdleSeconds);
    }
}

void CQuorra::Update() {
    if (m_component != nullptr) {
        m_component->Update();
    }
    if (m_idle == 0 || m_queue.empty()) {
        return;
    }
    const Request next = std::move(m_queue.front());
    m_queue.pop_front();
    if (next.type >= kReadOwnCard && next.type <= kWriteStatistics) {
        Send(next.type, next.value, next.name);
    }
}

std::string CQuorra::Owner(const std::optional<std::string>& name) const {
    std::string owner = m_parameters.credentialType + ":" + (name ? *name : m_parameters.username);
    if (owner.size() > kOwnerLimit) {
        owner.resize(kOwnerLimit);
    }
    return owner;
}

bool CQuorra::Start(int32_t type, int32_t value, const std::optional<std::string>& name) {
    if (m_idle == 0) {
        m_queue.push_back({type, value, name});
        return false;
    }
    return Send(type, value, name);
}

bool CQuorra::Send(int32_t type, int32_t value, const std::optional<std::string>& name) {
    if (m_component == nullptr) {
        // The storage set-up failed: nothing can be sent until a new handler signs in.
        m_lastFailed = 1;
        return false;
    }
    m_idle = 0;
    m_lastFailed = 0;
    m_currentRequest = type;
    bool sent = false;
    switch (type) {
    case kReadOwnStatistics:
    case kReadOtherStatistics:
        sent = m_component->SendQuorraGetData(kStatisticsKey, Owner(name));
        break;
    case kWriteStatistics:
        m_pendingCoins = value;
        sent = m_component->SendQuorraPutData(kStatisticsKey, m_statisticsText, Owner(std::nullopt), true);
        break;
    case kReadProfile:
        sent = m_component->SendQuorraGetData(kProfileKey, kOwnRecordsOwner);
        break;
    case kWriteProfile:
        sent = m_component->SendQuorraPutData(kProfileKey, profile_record::Write(GetRecordContext(), value),
                                              kOwnRecordsOwner, false);
        break;
    default:
        break;
    }
    if (!sent) {
        // The client refused (not signed in, or busy): idle and failed, so the next request can run.
        m_idle = 1;
        m_lastFailed = 1;
    }
    return sent;
}

void CQuorra::QueueReadStatistics(const char* playerName) {
    if (playerName == nullptr || playerName[0] == '\0') {
        Start(kReadOwnStatistics, -1, std::nullopt);
    } else {
        Start(kReadOtherStatistics, -1, std::string(playerName));
    }
}

void CQuorra::QueueScoreRequest(int32_t coins) {
    Start(kWriteStatistics, coins, std::nullopt);
}

void CQuorra::QueueReadProfile() {
    Start(kReadProfile, -1, std::nullopt);
}

void CQuorra::QueueWriteProfile(int32_t coins) {
    Start(kWriteProfile, coins, std::nullopt);
}

void CQuorra::ParseRecord(int32_t type, const std::string& text) {
    if (type == kReadProfile) {
        profile_record::Read(GetRecordContext(), text);
    } else if (type == kReadOwnStatistics) {
        m_statisticsText = text;
    } else if (type == kReadOtherStatistics) {
        m_otherStatisticsText = text;
    }
}

void CQuorra::HandleResponse(BKBaseLib::EventDispatcher&, BKBaseLib::BKXEvent& event) {
    const auto& result = static_cast<const APIBaseEvent&>(event);
    if (event.GetType() != APIBaseEvent::EventSuccess && result.GetErrorCode() != 0) {
        if (result.GetOpCode() == APIBaseEvent::OpStorageReady || result.GetOpCode() < APIBaseEvent::OpPutData) {
            // The sign-in failed: the client (the sender) goes once the dispatch is over.
            BKBaseLib::SafePoint::DeleteLater(std::move(m_component));
        }
        m_lastError = result.GetErrorCode();
        m_idle = 1;
        m_lastFailed = 1;
        return;
    }
    switch (result.GetOpCode()) {
    case APIBaseEvent::OpStorageReady:
        m_storageReady = 1;
        m_idle = 1;
        break;
    case APIBaseEvent::OpGetData:
        ParseRecord(m_currentRequest, static_cast<const BKonlineLib::QuorraGetDataEvent&>(event).GetData());
        m_idle = 1;
        break;
    case APIBaseEvent::OpPutData:
        OnWritten();
        break;
    default:
        m_idle = 1;
        break;
    }
}

void CQuorra::OnWritten() {
    // The writes of a finished match chain: statistics, then the profile with the coin value kept.
    if (m_currentRequest == kWriteStatistics) {
        const int32_t coins = m_pendingCoins;
        m_pendingCoins = -1;
        m_idle = 1;
        Send(kWriteProfile, coins, std::nullopt);
        return;
    }
    m_idle = 1;
}
