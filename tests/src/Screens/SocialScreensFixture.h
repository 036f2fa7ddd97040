#pragma once

// The other players' screens (social panel, match history, scoreboard, statistics) over the menu-command
// fixture: the match web services on loopback answer the profile request, a scripted account answers the user
// and avatar requests, and a scripted back end holds the match history and the other player's records.
#include "BKXPlayer/src/Online/Base64.h"
#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "BKXPlayer/src/Online/String2Blob.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Menu/CMenuProgressBar.h"
#include "Menu/CMenuTable.h"
#include "Menu/CMenuTexturePreview.h"
#include "Multiplayer/CKelvo.h"
#include "Multiplayer/CMatchServices.h"
#include "Objects/Records/CComponentMPLevelXPTable.h"
#include "tests/src/Screens/MenuCommandsFixture.h"
#include "tests/support/Eventually.h"
#include "tests/support/WebServiceStandIn.h"
#include "tools/vantor/PngFileWriter.h"

#include "vantor/video/CTextureManager.h"
#include "vantor/video/IVideoDriver.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace socialscreenstest {

// The account's user exchanges: each request is recorded and, unless the test holds them, answered on the next
// frame with the avatar reply.
class ScriptedAccount : public CKelvo {
public:
    bool RequestUserByName(const std::string& name) override {
        asked.push_back("user " + name);
        return true;
    }
    bool RequestUserAvatar(int32_t userId) override {
        asked.push_back("avatar " + std::to_string(userId));
        return true;
    }
    int32_t lastUserRecordId() const override { return 40 + static_cast<int32_t>(asked.size()); }
    std::string lastAvatarReply() const override { return reply; }
    void Answer() {
        if (!holdReplies && (state() == kStateUserRecordSent || state() == kStateAvatarSent)) {
            SetState(state() + 1, nextState());
        }
    }

    std::vector<std::string> asked;
    std::string reply;
    bool holdReplies = false;
};

// The back end's history and other-player records as a test sets them; every request is recorded.
class ScriptedBackEnd : public ConclaveManager {
public:
    int32_t GetMatchHistoryCount() const override { return static_cast<int32_t>(matches.size()); }
    void RequestMatchHistory(int32_t index) override {
        requested.push_back(index);
        replied = false;
    }
    bool IsMatchHistoryReplied() const override { return replied; }
    bool IsMatchHistoryError() const override { return failAt >= 0 && requested.back() == failAt; }
    const MH_Match& GetMatchHistoryRecord() const override { return matches[static_cast<size_t>(requested.back())]; }
    void RequestPlayerHistory(const std::string& name) override { others.push_back("history " + name); }
    void RequestPlayerStatistics(const std::string& name) override { others.push_back("statistics " + name); }
    const std::string& GetPlayerStatisticsText() const override { return statisticsText; }
    // The request sent last is answered.
    void Answer() { replied = !requested.empty(); }

    std::vector<MH_Match> matches;
    std::vector<int32_t> requested;
    bool replied = false;
    int32_t failAt = -1;
    std::vector<std::string> others;
    std::string statisticsText;
};

// A match of that level whose record number is also its best player's name ("best<n>").
inline MH_Match HistoryMatch(int32_t number) {
    MH_Match match;
    match.levelIndex = 0;
    match.gameMode = 1;
    match.result = number % 2;
    match.firstTeamScore = number;
    match.secondTeamScore = 2 * number;
    match.bestPlayerName = "best" + std::to_string(number);
    return match;
}

class SocialScreensTest : public menucommandstest::MenuCommandsTest {
protected:
    // The profile the web services give every player: XP 150, evolve count 2, counters 7, 8, 9.
    static constexpr const char* kProfileReply = "g|114|r|s|150|2|7|8|9|10|11|12|13|";

    void SetUp() override {
        MenuCommandsTest::SetUp();
        ServerConfigStore::Instance().Clear();
        m_service = std::make_unique<vesk::testing::WebServiceStandIn>(
            std::string(kDefaultBlobAlphabet), [](const std::string& record) -> std::string {
                const std::string function = vesk::testing::WebServiceStandIn::Field(record, 1);
                return function == "114" ? std::string(kProfileReply) : "g|" + function + "|r|e|3|";
            });
        ServerConfigStore::Instance().SetValue("XplayerURL", m_service->serviceUrl());
        ServerConfigStore::Instance().SetValue("XPPHPVerNo", "3");
        ServerConfigStore::Instance().setGameId(18154);
        hub.CreateMatchServices(false).matchWeb().SetUser("me");
        hub.LoadLoginInfo("Me", "");
        levels.levels = {{100}, {200}, {400}};
        session.LoadLevelXpTable(&levels);
    }
    void TearDown() override {
        game->GetStateStack().Clear();
        m_service.reset();
        ASSERT_TRUE(vesk::testing::eventually([] { return !SockUtility::IsLookupRunning(); }));
        ServerConfigStore::Instance().Clear();
        MenuCommandsTest::TearDown();
    }

    static CTemplateMenuTexturePreview Picture(int32_t id) {
        CTemplateMenuTexturePreview record;
        record.id = id;
        record.parentId = kScreenId;
        return record;
    }
    // A table of that many text columns.
    static CTemplateMenuTable TableRecord(int32_t id, int columns) {
        CTemplateMenuTable record;
        record.fonts.fonts = {{0}, {1}};
        record.columns.columns.resize(static_cast<size_t>(columns));
        record.id = id;
        record.parentId = kScreenId;
        return record;
    }

    // One frame of the top state, then the services' replies of what it sent.
    void Frame() {
        hub.Update();
        game->GetStateStack().UpdateTop();
        account.Answer();
    }
    // Frames until the web request is answered and the top state had a frame with it.
    bool SettleWeb() {
        CMatchWebComponent& web = hub.GetMatchServices()->matchWeb();
        const bool answered = vesk::testing::eventually([&] {
            Frame();
            return !web.IsInFlight();
        });
        Frame();
        return answered;
    }
    void Command(const char* command) {
        game->GetStateStack().GetTop()->OnCommand(command);
        Frame();
    }
    int32_t TopScreen() const {
        menus->Update(0);
        const CMenuScreen* screen = menus->GetTopScreen();
        return screen != nullptr ? screen->GetId() : -1;
    }
    template <class State> State* Top() { return dynamic_cast<State*>(game->GetStateStack().GetTop()); }
    vantor::video::CTextureManager& Textures() { return *device->getVideoDriver()->getTextureManager(); }
    // The Base64 avatar reply of a 2 x 2 picture of one colour.
    static std::string AvatarReply(uint8_t r, uint8_t g, uint8_t b) {
        const tools::PngFileWriter png(2, 2, 2, 8, {r, g, b, r, g, b, r, g, b, r, g, b});
        return "|" + Base64Encode(png.write());
    }

    ScriptedAccount account;
    CComponentMPLevelXPTable levels;

private:
    std::unique_ptr<vesk::testing::WebServiceStandIn> m_service;
};

} // namespace socialscreenstest
