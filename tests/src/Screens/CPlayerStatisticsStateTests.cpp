// Another player's statistics screen: nothing is filled while the back end's statistics record is missing, even
// once the profile has arrived; "PopState" leaves.
#include "Screens/CPlayerStatisticsState.h"

#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "BKXPlayer/src/Online/String2Blob.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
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
        ServerConfigStore::Instance().Clear();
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
    Get<CMenuText>(CPlayerStatisticsState::kNameId).SetText("before");
    game->GetStateStack().PushState(new CPlayerStatisticsState);
    game->GetStateStack().UpdateTop();
    CMatchWebComponent& web = hub.GetMatchServices()->matchWeb();
    ASSERT_TRUE(web.RequestUserStats("ann", 0));
    ASSERT_TRUE(vesk::testing::eventually([&] {
        hub.Update();
        game->GetStateStack().UpdateTop();
        return web.GetRequestState() == CMatchWebComponent::kStateUserStatsReceived;
    }));
    game->GetStateStack().UpdateTop();
    EXPECT_EQ(Get<CMenuText>(CPlayerStatisticsState::kNameId).GetCustomText(), "before")
        << "the profile alone fills nothing";
    game->GetStateStack().GetTop()->OnCommand("PopState");
    game->GetStateStack().UpdateTop();
    EXPECT_EQ(dynamic_cast<CPlayerStatisticsState*>(game->GetStateStack().GetTop()), nullptr);
}

} // namespace
} // namespace statisticstest
