/*
 * Keeps a player's card, matches, statistics and profile in an online key-value store, one request
 * at a time. The Queue methods go through Start, which sends at once when idle and queues
 * otherwise; Update runs the component and sends the next waiting request. Send builds the key and
 * text and notes the request type, by which HandleResponse decides where the answer belongs. A
 * stored write goes on to OnWritten, which may send a follow-up ahead of the queue. All of them
 * rely on m_idle: 0 while a request is out, 1 when the next may go.
 */
#include "IO/Network/ConclaveManager/CQuorra.h"

#include "IO/Network/ConclaveManager/CYsolde.h"
#include "IO/Network/ConclaveManager/CardDisplay.h"
#include "IO/Network/ConclaveManager/MatchFromGame.h"
#include "IO/Network/ConclaveManager/ProfileRecord.h"

#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BKOnline/BKBaseLib/src/BaseLib/SafePoint.h"
#include "BKOnline/BKonlineLib/src/APIBaseEvent.h"
#include "BKOnline/BKonlineLib/src/QuorraComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CLevelCatalogue.h"
#include "Progress/CPlayerStats.h"
#include "bkf/DebugOutput.h"

#include <ctime>

using BKBaseLib::Log;
using BKonlineLib::APIBaseEvent;

CQuorra::CQuorra() : CQuorra(BKonlineLib::AuthorizeParam()) {}

CQuorra::CQuorra(const BKonlineLib::AuthorizeParam& parameters)
    : m_parameters(parameters), m_component(BKonlineLib::CreateQuorra()) {
    BKonlineLib::ListenToEveryType(*m_component, this, &CQuorra::HandleResponse);
    // Until a stored card has been read, the current time stands as both first and last play time.
    m_ownCard.firstPlayTime = std::time(nullptr);
    m_ownCard.lastPlayTime = m_ownCard.firstPlayTime;
}

CQuorra::~CQuorra() {
    BKBaseLib::SafePoint::DeleteLater(std::move(m_component));
}

void CQuorra::Initialize() {
    if (m_component != nullptr) {
        m_component->Initialize(m_parameters, kServiceIdleSeconds);
    }
}

// Must be called regularly, because it empties the queue: at most one request per call, and only
// when no answer is outstanding. The request is popped before it is sent, so one that the client
// refuses is not tried again from here.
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

// Credential type "abc" and name "Sam" give "abc:Sam"; without a name the handler's own username
// is used. Reads and writes share the cut at kOwnerLimit bytes, so a long name leads to the same
// key both ways.
std::string CQuorra::Owner(const std::optional<std::string>& name) const {
    std::string owner = m_parameters.credentialType + ":" + (name ? *name : m_parameters.username);
    if (owner.size() > kOwnerLimit) {
        owner.resize(kOwnerLimit);
    }
    return owner;
}

// False does not always mean failure: a request made while another is out is queued and also
// returns false.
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
    // The type is remembered because HandleResponse routes the answer by m_currentRequest, so it
    // must not change while a request is out.
    m_idle = 0;
    m_lastFailed = 0;
    m_currentRequest = type;
    bool sent = false;
    switch (type) {
    case kReadOwnCard:
    case kReadOtherCard:
        if (type == kReadOtherCard) {
            // Emptied first, so that a failed read does not leave the previous player's card in
            // place.
            m_otherCard = PlayerCard{};
        }
        sent = m_component->SendQuorraGetData(kCardKey, Owner(name));
        break;
    case kReadMatch:
        sent = m_component->SendQuorraGetData("match_" + std::to_string(value), kOwnRecordsOwner);
        break;
    case kWriteCard:
        sent = m_component->SendQuorraPutData(kCardKey, WriteCard(value), Owner(std::nullopt), true);
        break;
    case kWriteMatch:
        // With 7 matches played the key is "match_7". The count moves on only after the match is
        // stored, so a new attempt after a failure uses the same key.
        sent = m_component->SendQuorraPutData("match_" + std::to_string(m_ownCard.matchesPlayed), WriteMatch(value),
                                              kOwnRecordsOwner, false);
        break;
    case kReadOwnStatistics:
    case kReadOtherStatistics:
        sent = m_component->SendQuorraGetData(kStatisticsKey, Owner(name));
        break;
    case kWriteStatistics:
        m_pendingCoins = value;
        // Without a statistics object the text last read or written is sent again.
        if (const CPlayerStats* stats = GetRecordContext().stats) {
            // The statistics as they stand now, in the text form the statistics object writes.
            m_statisticsText = stats->ToText();
        }
        sent = m_component->SendQuorraPutData(kStatisticsKey, m_statisticsText, Owner(std::nullopt), true);
        break;
    case kReadProfile:
        sent = m_component->SendQuorraGetData(kProfileKey, kOwnRecordsOwner);
        break;
    case kWriteProfile:
        // The device keeps the profile it stores on the back end ("a7.dat").
        if (GameMpManager* manager = GetRecordContext().manager) {
            manager->SaveMpProfile();
        }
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

// A null or empty name means the own statistics. The two request types fill different members, so
// looking up another player does not overwrite the own text.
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

void CQuorra::QueueReadCard(const char* playerName) {
    if (playerName == nullptr || playerName[0] == '\0') {
        Start(kReadOwnCard, -1, std::nullopt);
    } else {
        Start(kReadOtherCard, -1, std::string(playerName));
    }
}

void CQuorra::QueueReadMatch(int32_t matchNumber) {
    Start(kReadMatch, matchNumber, std::nullopt);
}

void CQuorra::QueueWriteCard(int32_t counterIncrement) {
    Start(kWriteCard, counterIncrement, std::nullopt);
}

void CQuorra::QueueWriteMatch(int32_t result) {
    Start(kWriteMatch, result, std::nullopt);
}

card_record::CardSizes CQuorra::CardSizes(const RecordContext& context) const {
    card_record::CardSizes sizes;
    // The count is raised to at least 0 before the cast, since a negative one such as -1 would
    // turn into a huge size_t.
    sizes.levels = context.levels != nullptr ? static_cast<size_t>(std::max(0, context.levels->GetLevelCount())) : 0;
    sizes.weapons = context.weaponNameIds.size();
    return sizes;
}

std::string CQuorra::WriteCard(int32_t counterIncrement) {
    const RecordContext context = GetRecordContext();
    card_record::CardUpdate update;
    update.now = std::time(nullptr);
    update.counterIncrement = counterIncrement;
    // Without a manager, level and mode keep the defaults of CardUpdate.
    if (context.manager != nullptr) {
        update.currentLevel = context.manager->GetCurrentMap();
        update.currentMode = context.manager->GetGameMode();
    }
    update.matchWeaponTotals = context.matchWeaponTotals;
    update.matchPerkTotals = context.matchPerkTotals;
    return card_record::Write(m_ownCard, update);
}

std::string CQuorra::WriteMatch(int32_t result) {
    const RecordContext context = GetRecordContext();
    return match_record::Write(BuildMatchRecord(context.manager, result, m_matchReward, context.Coins()));
}

void CQuorra::QueueReadProfile() {
    Start(kReadProfile, -1, std::nullopt);
}

void CQuorra::QueueWriteProfile(int32_t coins) {
    Start(kWriteProfile, coins, std::nullopt);
}

// Cards, matches and statistics are kept in members, while a profile is handed to the record
// context. A type not listed here changes nothing.
void CQuorra::ParseRecord(int32_t type, const std::string& text) {
    if (type == kReadOwnCard) {
        m_ownCard = card_record::Read(text, CardSizes(GetRecordContext()));
    } else if (type == kReadOtherCard) {
        m_otherCard = card_record::Read(text, CardSizes(GetRecordContext()));
    } else if (type == kReadMatch) {
        m_lastMatch = match_record::Read(text);
    } else if (type == kReadProfile) {
        profile_record::Read(GetRecordContext(), text);
    } else if (type == kReadOwnStatistics) {
        m_statisticsText = text;
    } else if (type == kReadOtherStatistics) {
        m_otherStatisticsText = text;
    }
}

void CQuorra::HandleResponse(BKBaseLib::EventDispatcher&, BKBaseLib::BKXEvent& event) {
    const auto& result = static_cast<const APIBaseEvent&>(event);
    // A failure needs both a type other than EventSuccess and a nonzero code. This branch returns
    // before OnWritten, so a failed write ends its chain there, while requests already queued stay
    // for later Update calls.
    if (event.GetType() != APIBaseEvent::EventSuccess && result.GetErrorCode() != 0) {
        if (result.GetOpCode() == APIBaseEvent::OpStorageReady || result.GetOpCode() < APIBaseEvent::OpPutData) {
            // The sign-in failed: the client (the sender) goes once the dispatch is over.
            BKBaseLib::SafePoint::DeleteLater(std::move(m_component));
        }
        if (result.GetOpCode() == APIBaseEvent::OpGetData && m_currentRequest == kReadOwnCard) {
            // Nothing stored yet (or unreadable): the first match of a new account starts from zero.
            card_record::MakeEmpty(m_ownCard, CardSizes(GetRecordContext()));
        }
        m_lastError = result.GetErrorCode();
        m_idle = 1;
        m_lastFailed = 1;
        return;
    }
    switch (result.GetOpCode()) {
    case APIBaseEvent::OpStorageReady:
        // Signed in: the own card is read first, which keeps the handler busy.
        m_storageReady = 1;
        m_idle = 1;
        // Calls Send and not Start, so the card read goes ahead of requests already waiting.
        Send(kReadOwnCard, -1, std::nullopt);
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
    // The writes of a finished match chain: match, card, statistics, then the profile with the coin value
    // kept.
    m_idle = 1;
    if (m_currentRequest == kWriteMatch) {
        bkf::Printf("[backend] match %d stored", static_cast<int>(m_ownCard.matchesPlayed));
        // Has to run between the two writes: the match key was built from the count before this
        // call, and the card is written from the record after it.
        card_record::CountMatch(m_ownCard);
        Send(kWriteCard, 0, std::nullopt);
        return;
    }
    if (m_currentRequest == kWriteCard) {
        Send(kWriteStatistics, -1, std::nullopt);
        return;
    }
    if (m_currentRequest == kWriteStatistics) {
        // The value is copied and the member reset before the next send. QueueScoreRequest(250)
        // holds 250 in m_pendingCoins while the statistics are written, then the profile write
        // gets 250 and the member is back at -1. In the chain after a match, -1 is passed through
        // instead.
        const int32_t coins = m_pendingCoins;
        m_pendingCoins = -1;
        Send(kWriteProfile, coins, std::nullopt);
    }
}

const char* CQuorra::FormatDate(time_t time) const {
    return card_display::FormatDate(time);
}
