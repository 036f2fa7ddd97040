#pragma once

#include "BKOnline/BKonlineLib/src/APIBase.h"
#include "IO/Network/ConclaveManager/MatchRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CQuorra;
class CTollan;
class CYsolde;
namespace BKBaseLib {
class EventDispatcher;
class BKXEvent;
} // namespace BKBaseLib

// The game's glue over the back-end services (configuration, authentication, storage): the client
// parameters every service is shown and one handler per service, which the sign-in screens create and
// step through by their flags. Its constructor publishes it through Get(); destroying it clears that
// pointer.
class ConclaveManager {
public:
    // The account the services sign in with: the lobby client's name and password.
    ConclaveManager(const std::string& username = {}, const std::string& password = {});
    ConclaveManager(const ConclaveManager&) = delete;
    ConclaveManager& operator=(const ConclaveManager&) = delete;
    virtual ~ConclaveManager();

    static ConclaveManager* Get() { return s_instance; }
    // The back-end library's log listener: its failures (a refused service, a refused reply) go to the program's
    // log as "[bkonline] MESSAGE", already without secrets; its warnings and tracing go nowhere.
    static void LogSink(BKBaseLib::EventDispatcher& sender, BKBaseLib::BKXEvent& event);

    // (Re)writes the client parameters with the account's name and password.
    void Configure(const std::string& username, const std::string& password);
    // Once per frame: the services' requests advance and their events arrive.
    virtual void Update();

    const BKonlineLib::AuthorizeParam& GetParameters() const { return m_parameters; }
    // The handlers, each replacing the one before (its undelivered events dropped).
    CYsolde& CreateConfiguration();
    CTollan& CreateAuthentication();
    CQuorra& CreateStorage();
    CYsolde* GetConfiguration() const { return m_configuration.get(); }
    CTollan* GetAuthentication() const { return m_authentication.get(); }
    // The storage handler (the player's stored records); one exists from the start so that the
    // statistics object always has its text.
    CQuorra* GetStorage() const { return m_storage.get(); }
    // Leaving the online layer: every handler is destroyed with its requests and what it read, as if the
    // manager were made anew with the same account. A fresh storage handler keeps the player's statistics
    // text, the only thing the offline game reads from it.
    void EndOnlineSession();
    // Queues the upload of the player's first online record, the card, its counter raised by value; it starts
    // when the storage is idle.
    void QueueUploadKey1(int32_t value);

    // The own card as the statistics screen shows it (an empty card before one is read). The texts live
    // in the shared buffers of card_display. Defined in ConclaveManagerProfile.cpp.
    const char* GetFirstDateText() const;
    const char* GetSecondDateText() const;
    const char* GetPlayTimeText() const;
    // Name string of the most played multiplayer level, and of the most played game mode.
    int32_t GetFavouriteMapStringId() const;
    int32_t GetFavouriteModeStringId() const;
    // Icon frame of the weapon with the largest total (251 when none is above 0), and of the two perks
    // with the largest totals (712 for a missing one).
    int32_t GetFavouriteFrame() const;
    void GetFavouriteFrames(int32_t& first, int32_t& second) const;

    // The match history of the screens (ConclaveManagerHistory.cpp). The count is the own card's matches played;
    // a request reads record "match_<index>" through the storage, and the reply flag is set once that read ended
    // (the error flag then tells a failed one). Virtual so that the screens' tests answer them.
    virtual int32_t GetMatchHistoryCount() const;
    virtual void RequestMatchHistory(int32_t index);
    virtual bool IsMatchHistoryReplied() const;
    virtual bool IsMatchHistoryError() const;
    virtual const MH_Match& GetMatchHistoryRecord() const;
    // Another player's card and statistics record, read by name.
    virtual void RequestPlayerHistory(const std::string& name);
    virtual void RequestPlayerStatistics(const std::string& name);
    // The statistics text last read for another player; empty until one came.
    virtual const std::string& GetPlayerStatisticsText() const;
    // The room the looked-up player is in, as the services last told it; empty when not known.
    virtual const std::string& GetPlayerRoomText() const { return m_playerRoomText; }
    void SetPlayerRoomText(std::string text) { m_playerRoomText = std::move(text); }

    // The weight of each multiplayer level (by index) in the quick match's choice of a map; none is 0.
    const std::vector<int32_t>& GetMapWeights() const { return m_mapWeights; }
    void SetMapWeights(std::vector<int32_t> weights) { m_mapWeights = std::move(weights); }
    // The level with the largest weight among those the menus allow for the game mode (the first of equal
    // ones); -1 when the mode allows none (ConclaveManagerMaps.cpp).
    static int32_t PickPreferredMap(const std::vector<int32_t>& weights, int32_t gameMode);

private:
    static ConclaveManager* s_instance;

    BKonlineLib::AuthorizeParam m_parameters;
    std::unique_ptr<CYsolde> m_configuration;
    std::unique_ptr<CTollan> m_authentication;
    std::unique_ptr<CQuorra> m_storage;
    std::vector<int32_t> m_mapWeights;
    std::string m_playerRoomText;
    // The history read asked for last (-1: none).
    int32_t m_historyIndex = -1;
};
