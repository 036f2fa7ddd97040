// Another player's statistics screen: nothing is filled while the back end's statistics record is missing, even
// once the profile has arrived; with both it is filled, the top level without a next threshold; "PopState" leaves.
#include "Screens/CPlayerStatisticsState.h"

#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "BKXPlayer/src/Online/String2Blob.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Objects/Records/CComponentMPLevelXPTable.h"
#include "tests/src/Screens/MenuCommandsFixture.h"
#include "tests/support/Eventually.h"
#include "tests/support/WebServiceStandIn.h"

#include <gtest/gtest.h>

namespace statisticstest {
namespace {

using vesk::testing::WebServiceStandIn;

class CPlayerStatisticsStateTest : public menucommandstest::MenuCommandsTest {
protected:
    void SetUp() override {
        MenuCommandsTest::SetUp();
        // The store is one shared instance, so it is emptied before and after each test to keep
        // the values of one out of the next.
        ServerConfigStore::Instance().Clear();
        // The same reply goes to every request, whatever it asks. The fifth field, 4000, is the XP
        // that the second test relies on.
        m_service = std::make_unique<WebServiceStandIn>(std::string(kDefaultBlobAlphabet), [](const std::string&) {
            return std::string("g|114|r|s|4000|2|7|8|9|10|11|12|13|");
        });
        ServerConfigStore::Instance().SetValue("XplayerURL", m_service->serviceUrl());
        ServerConfigStore::Instance().SetValue("XPPHPVerNo", "3");
        ServerConfigStore::Instance().setGameId(18154);
        hub.CreateMatchServices(false).matchWeb().SetUser("me");
        CMenusWriter writer;
        writer.AddScreen(kScreenId);
        writer.AddWidget(CMenuText::kKind, TextWidget(CPlayerStatisticsState::kNameId));
        writer.AddWidget(CMenuText::kKind, TextWidget(CPlayerStatisticsState::kXpToGoTextId));
        LoadMenus(writer);
    }
    void TearDown() override {
        // The states go first, then the service. The wait lets a lookup still running finish
        // before the settings are cleared.
        game->GetStateStack().Clear();
        m_service.reset();
        ASSERT_TRUE(vesk::testing::eventually([] { return !SockUtility::IsLookupRunning(); }));
        ServerConfigStore::Instance().Clear();
        MenuCommandsTest::TearDown();
    }

    std::unique_ptr<WebServiceStandIn> m_service;
};

TEST_F(CPlayerStatisticsStateTest, NothingIsFilledWithoutTheStatisticsRecord) {
    ConclaveManager backEnd;
    // A marker: if the state filled the name, this text would be gone.
    Get<CMenuText>(CPlayerStatisticsState::kNameId).SetText("before");
    game->GetStateStack().PushState(new CPlayerStatisticsState);
    game->GetStateStack().UpdateTop();
    CMatchWebComponent& web = hub.GetMatchServices()->matchWeb();
    ASSERT_TRUE(web.RequestUserStats("ann", 0));
    // Each try lets the hub take in the reply and then updates the state, so the state also runs
    // while the request is under way.
    ASSERT_TRUE(vesk::testing::eventually([&] {
        hub.Update();
        game->GetStateStack().UpdateTop();
        return web.GetRequestState() == CMatchWebComponent::kStateUserStatsReceived;
    }));
    game->GetStateStack().UpdateTop();
    EXPECT_EQ(Get<CMenuText>(CPlayerStatisticsState::kNameId).GetCustomText(), "before")
        << "the profile alone fills nothing";
    game->GetStateStack().GetTop()->OnCommand("PopState");
    // The command is followed by an update before the check that the statistics state is no longer
    // on top.
    game->GetStateStack().UpdateTop();
    EXPECT_EQ(dynamic_cast<CPlayerStatisticsState*>(game->GetStateStack().GetTop()), nullptr);
}

// A back end that holds the other player's statistics record.
class RecordedBackEnd : public ConclaveManager {
public:
    const std::string& GetPlayerStatisticsText() const override { return text; }
    std::string text = "1|2|3|";
};

TEST_F(CPlayerStatisticsStateTest, TheProfileAndTheRecordFillTheScreenAndTheTopLevelShowsADash) {
    CComponentMPLevelXPTable levels;
    // 4000 XP lies above the last threshold of 400, so there is no next level to count towards and
    // the text must be a dash.
    levels.levels = {{100}, {200}, {400}};
    session.LoadLevelXpTable(&levels);
    RecordedBackEnd backEnd;
    Get<CMenuText>(CPlayerStatisticsState::kNameId).SetText("before");
    game->GetStateStack().PushState(new CPlayerStatisticsState);
    CMatchWebComponent& web = hub.GetMatchServices()->matchWeb();
    ASSERT_TRUE(web.RequestUserStats("ann", 0));
    // The hub has not been updated since the request, so the record is there but the profile is
    // not.
    game->GetStateStack().UpdateTop();
    EXPECT_EQ(Get<CMenuText>(CPlayerStatisticsState::kNameId).GetCustomText(), "before") << "state 4: not yet";
    // Unlike in the first test, only the hub is updated here. The single UpdateTop that follows
    // must therefore do the whole filling.
    ASSERT_TRUE(vesk::testing::eventually([&] {
        hub.Update();
        return web.GetRequestState() == CMatchWebComponent::kStateUserStatsReceived;
    }));
    game->GetStateStack().UpdateTop();
    // The reply holds no such name, so it has to come from the request.
    EXPECT_EQ(Get<CMenuText>(CPlayerStatisticsState::kNameId).GetCustomText(), "ann");
    EXPECT_EQ(Get<CMenuText>(CPlayerStatisticsState::kXpToGoTextId).GetCustomText(), "-") << "4000 XP: the top level";
}

} // namespace
} // namespace statisticstest
