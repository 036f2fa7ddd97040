#pragma once

#include "BKOnline/BKonlineLib/src/APIBase.h"
#include "IO/Network/ConclaveManager/MatchRecord.h"
#include "IO/Network/ConclaveManager/PlayerCard.h"
#include "IO/Network/ConclaveManager/RecordContext.h"

#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace BKonlineLib {
class Quorra;
}

// The storage step of the sign-in and the player's records kept in the storage service. Requests run
// one at a time: one made while another is in flight waits in the queue and starts on the first Update
// after the handler is idle again, in the order made. Writing a match record writes, in this order, the
// match, the own card, the statistics and the profile; a failed step ends the chain.
class CQuorra {
public:
    static constexpr const char* kCardKey = "key1_01";
    static constexpr const char* kProfileKey = "key2_01";
    static constexpr const char* kStatisticsKey = "key3_01";
    static constexpr const char* kOwnRecordsOwner = "me";
    static constexpr size_t kOwnerLimit = 49;

    // Request types.
    enum : int32_t {
        kReadOwnCard = 0,
        kReadOtherCard = 1,
        kReadProfile = 2,
        kReadMatch = 3,
        kReadOwnStatistics = 4,
        kReadOtherStatistics = 5,
        kWriteCard = 6,
        kWriteProfile = 7,
        kWriteMatch = 8,
        kWriteStatistics = 9,
    };
    struct Request {
        int32_t type = 0;
        int32_t value = -1;
        std::optional<std::string> name;
    };

    CQuorra();
    explicit CQuorra(const BKonlineLib::AuthorizeParam& parameters);
    ~CQuorra();
    CQuorra(const CQuorra&) = delete;
    CQuorra& operator=(const CQuorra&) = delete;

    // Signs the storage client in; flag 2 (storage ready) follows.
    void Initialize();
    // Pumps the storage client, then starts the oldest queued request when idle.
    void Update();

    bool IsIdle() const { return m_idle != 0; }
    bool IsStorageReady() const { return m_storageReady != 0; }
    bool IsLastFailed() const { return m_lastFailed != 0; }
    int32_t GetLastError() const { return m_lastError; }
    int32_t GetCurrentRequest() const { return m_currentRequest; }
    const std::deque<Request>& GetQueue() const { return m_queue; }
    BKonlineLib::Quorra* GetComponent() const { return m_component.get(); }

    // Null or empty: the own card (type 0), else that player's (type 1).
    void QueueReadCard(const char* playerName);
    // The match record of that number (type 3).
    void QueueReadMatch(int32_t matchNumber);
    // Writes the own card (type 6), its counter printed with the increment.
    void QueueWriteCard(int32_t counterIncrement);
    // Writes the record of the finished match (type 8) with the result value, then the card, the
    // statistics and the profile.
    void QueueWriteMatch(int32_t result);
    // Null or empty: the own statistics (type 4), else that player's (type 5).
    void QueueReadStatistics(const char* playerName);
    // Writes the own statistics text (type 9); the coin value is kept for the profile written after it.
    void QueueScoreRequest(int32_t coins);
    // Reads the multiplayer profile into the game (type 2).
    void QueueReadProfile();
    // Writes the multiplayer profile (type 7) with the coin value, or the current balance for -1.
    void QueueWriteProfile(int32_t coins);
    void SetMatchReward(int32_t reward) { m_matchReward = reward; }
    int32_t GetMatchReward() const { return m_matchReward; }

    const PlayerCard& GetOwnCard() const { return m_ownCard; }
    // The own card as read elsewhere (a restored session, a test).
    void SetOwnCard(PlayerCard card) { m_ownCard = std::move(card); }
    const PlayerCard& GetOtherCard() const { return m_otherCard; }
    const MH_Match& GetLastMatch() const { return m_lastMatch; }
    // The date of a card's time as the screens show it, in the text card_display::FormatDate shares.
    const char* FormatDate(time_t time) const;

    // The own statistics text: the last one read or handed over by the statistics object.
    const std::string& GetStatisticsText() const { return m_statisticsText; }
    void SetStatisticsText(std::string text) { m_statisticsText = std::move(text); }
    const std::string& GetOtherStatisticsText() const { return m_otherStatisticsText; }

    // The game objects the records are made from; the running game's unless a test set its own.
    void SetRecordContext(RecordContext context) { m_context = std::move(context); }
    RecordContext GetRecordContext() const { return m_context ? *m_context : RecordContext::FromGame(); }

    void HandleResponse(BKBaseLib::EventDispatcher& sender, BKBaseLib::BKXEvent& event);

private:
    // Starts the request at once when idle, else queues it; false when queued or not sent.
    bool Start(int32_t type, int32_t value, const std::optional<std::string>& name);
    bool Send(int32_t type, int32_t value, const std::optional<std::string>& name);
    // "kelvo:NAME", at most 49 characters.
    std::string Owner(const std::optional<std::string>& name) const;
    void ParseRecord(int32_t type, const std::string& text);
    // A write was stored: the next write of the chain starts, or the handler goes idle.
    void OnWritten();
    card_record::CardSizes CardSizes(const RecordContext& context) const;
    std::string WriteCard(int32_t counterIncrement);
    std::string WriteMatch(int32_t result);

    uint8_t m_idle = 0;
    uint8_t m_storageReady = 0;
    uint8_t m_lastFailed = 0;
    int32_t m_lastError = 0;
    int32_t m_currentRequest = -1;
    BKonlineLib::AuthorizeParam m_parameters;
    std::deque<Request> m_queue;
    MH_Match m_lastMatch;
    PlayerCard m_ownCard;
    PlayerCard m_otherCard;
    int32_t m_pendingCoins = -1;
    int32_t m_matchReward = 0;
    std::string m_statisticsText;
    std::string m_otherStatisticsText;
    std::optional<RecordContext> m_context;
    std::unique_ptr<BKonlineLib::Quorra> m_component;
};
