// The store's list of coin packs over the sandbox's store front: a row per pack in the glue's order with its
// title, amount and price in its locale's font, the empty-store screen, and one alert per purchase outcome,
// shown after the glue was told.
#include "Screens/CStoreState.h"

#include "HUD/CSpriteManager.h"
#include "IO/Network/WLan/Reachability.h"
#include "Menu/CMenuList.h"
#include "Menu/CMenuSlide.h"
#include "Store/CInAppStoreController.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/src/Screens/MenuCommandsFixture.h"
#include "tests/support/Eventually.h"
#include "tests/support/StoreStandIns.h"
#include "tools/fonts/TestFonts.h"
#include "tools/menus/MenuRowLists.h"

#include "in_app_purchase/source/ios/InAppStore_iOS.h"
#include "platform/net/NetworkReachability.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The glue's state when each alert showed, with its text.
struct SShownAlert {
    int32_t textId;
    int32_t glueState;
};

// Overriding the alert hook puts a record in place of a real alert. The glue's state has to be
// read at that moment, since by the time a test looks at it the glue may have moved on.
class RecordingStoreState : public CStoreState {
public:
    explicit RecordingStoreState(std::vector<SShownAlert>& alerts) : m_alerts(alerts) {}

protected:
    void ShowOutcomeAlert(int32_t textId) override {
        m_alerts.push_back({textId, GetGameIfCreated()->GetStoreGlue()->GetState()});
    }

private:
    std::vector<SShownAlert>& m_alerts;
};

// The script lists the larger gold pack first, so file order cannot pass for the glue's order.
// Both gold packs belong in the list and the credits do not. The last line makes the purchase of
// credits.bad end with -3.
constexpr const char* kPacks =
    "item id=coins.big|title=Sack|amount=500|localized_price=4,99|locale=xx_XX|virtual_cash_type=gold\n"
    "item id=credits.one|title=Few|amount=50|localized_price=0,49|virtual_cash_type=credit\n"
    "item id=credits.bad|title=Bad|amount=60|localized_price=0,59|virtual_cash_type=credit\n"
    "item id=coins.small|title=Handful|amount=100|localized_price=0,99|locale=en_US@currency=USD|"
    "virtual_cash_type=gold\n"
    "result credits.bad -3\n";

class CStoreStateTest : public menucommandstest::MenuCommandsTest {
protected:
    void SetUp() override {
        MenuCommandsTest::SetUp();
        Reachability::resetSharedReachability();
        // Scripted flags keep the reachability answer independent of the machine's network. They
        // are set after the shared object has been reset, and TearDown undoes both.
        platform::net::ScriptReachabilityFlags("169.254.0.0", platform::net::kReachabilityFlagReachable |
                                                                  platform::net::kReachabilityFlagIsDirect);
        CMenusWriter writer;
        writer.AddScreen(kScreenId);
        tools::AddRowList(writer, CStoreState::kListWidget, kScreenId);
        // A pack's row needs two texts, the title with the amount and the price; the separator has
        // none.
        tools::AddRowTemplate(writer, CStoreState::kItemRowTemplate, CStoreState::kListWidget, 2);
        tools::AddRowTemplate(writer, CStoreState::kSeparatorRowTemplate, CStoreState::kListWidget, 0);
        writer.AddScreen(CStoreState::kEmptyStoreScreen);
        LoadMenus(writer);
        List().PostLoad();
    }
    // The states go before the glue, so that no store state is left on the stack once the game has
    // no glue. The base fixture comes last because the game used here belongs to it.
    void TearDown() override {
        game->GetStateStack().Clear();
        game->SetStoreGlue(nullptr);
        platform::net::ClearReachabilityScript();
        Reachability::resetSharedReachability();
        MenuCommandsTest::TearDown();
    }

    // The products must be served and the folder set before the controller is built over the
    // front. The game then owns the controller and the stack owns the state, so glue and state are
    // plain pointers that end with them. The state of kind 2 lies below the store, to be found
    // again when the store closes.
    void Open(const char* products) {
        standIns.Serve(products, storeFolder.Root());
        front.SetProductFolder(storeFolder.Root().string());
        auto made = std::make_unique<CInAppStoreController>(front);
        glue = made.get();
        game->SetStoreGlue(std::move(made));
        game->GetStateStack().PushState(new CountingState(nullptr, 2));
        state = new RecordingStoreState(alerts);
        game->GetStateStack().PushState(state);
    }
    // The glue runs before the state, so the state's update sees what this frame delivered.
    void Frame() {
        glue->Update(33);
        glue->ProcessDeliveries();
        game->GetStateStack().UpdateTop();
    }
    // The condition is tested after a frame, so at least one frame runs even if it already holds.
    bool FramesUntil(const std::function<bool()>& condition) {
        return vesk::testing::eventually([&] {
            Frame();
            return condition();
        });
    }
    CMenuList& List() { return Get<CMenuList>(CStoreState::kListWidget); }
    int32_t TopScreen() const {
        menus->Update(0);
        const CMenuScreen* screen = menus->GetTopScreen();
        return screen != nullptr ? screen->GetId() : -1;
    }

    tests::TempSandbox storeFolder;
    vesk::testing::StoreStandIns standIns{storeFolder.Temp() / "certificates"};
    InAppStore_iOS front;
    CSpriteManager sprites;
    CInAppStoreController* glue = nullptr;
    RecordingStoreState* state = nullptr;
    std::vector<SShownAlert> alerts;
};

TEST_F(CStoreStateTest, TwoPacksShowTheirTitlesAmountsAndPricesInTheGluesOrder) {
    const std::string face = tools::ReadDejaVuSans();
    ASSERT_FALSE(face.empty());
    sandbox.Write("Vesk3.app/neuropol.ttf", face);
    ASSERT_EQ(sprites.LoadFontKind(1, 0, false), 1);
    // This leftover row gives the check after Open something to detect: without it the list would
    // be empty anyway.
    List().AddRowFromTemplate(CStoreState::kItemRowTemplate);
    Open(kPacks);
    EXPECT_EQ(List().GetRowCount(), 0) << "entering empties the list";
    ASSERT_TRUE(FramesUntil([&] { return state->IsFilled(); }));
    // The smaller pack first, a separator between the two.
    ASSERT_EQ(List().GetRowCount(), 3);
    const CMenuSlide* first = List().GetRow(0);
    const CMenuSlide* second = List().GetRow(2);
    EXPECT_EQ(List().GetRow(1)->GetTemplateId(), CStoreState::kSeparatorRowTemplate);
    // The title and the amount are joined by " - ", so Handful with 100 becomes "Handful - 100".
    // The price is shown exactly as the store gave it.
    EXPECT_EQ(first->GetTextCustom(0), "Handful - 100");
    EXPECT_EQ(first->GetTextCustom(1), "0,99");
    EXPECT_EQ(second->GetTextCustom(0), "Sack - 500");
    EXPECT_EQ(second->GetTextCustom(1), "4,99");
    // English prices in the game's English medium font; a locale without a font keeps the row's own.
    EXPECT_EQ(first->GetFontOverride(), sprites.GetFont(1));
    // If the font had not loaded, both sides of the comparison above could be null and still be
    // equal.
    EXPECT_NE(first->GetFontOverride(), nullptr);
    EXPECT_EQ(second->GetFontOverride(), nullptr);
    EXPECT_NE(TopScreen(), CStoreState::kEmptyStoreScreen);
}

// The only product is a credit pack, which this list does not show. The state still counts as
// filled, so an empty result ends the wait like any other.
TEST_F(CStoreStateTest, AStoreWithoutCoinPacksShowsItsEmptyScreenAndNoRows) {
    Open("item id=credits.one|title=Few|amount=50|virtual_cash_type=credit\n");
    ASSERT_TRUE(FramesUntil([&] { return state->IsFilled(); }));
    EXPECT_EQ(List().GetRowCount(), 0);
    EXPECT_EQ(TopScreen(), CStoreState::kEmptyStoreScreen);
}

TEST_F(CStoreStateTest, EachPurchaseOutcomeShowsOneAlertAfterTheGlueWasReset) {
    Open(kPacks);
    ASSERT_TRUE(FramesUntil([&] { return state->IsFilled(); }));
    // Index 0 reaches credits.one, which has no scripted result, and index 1 reaches credits.bad
    // with its -3. The second purchase waits for the first alert, so the two outcomes stay in a
    // known order.
    ASSERT_TRUE(glue->Buy(0, false)) << "the credits that go through";
    ASSERT_TRUE(FramesUntil([&] { return !alerts.empty(); }));
    ASSERT_TRUE(glue->Buy(1, false)) << "the credits that fail";
    ASSERT_TRUE(FramesUntil([&] { return alerts.size() == 2; }));
    // Extra frames give a repeated alert the chance to appear, which would raise the count above
    // 2.
    for (int frame = 0; frame < 5; ++frame) {
        Frame();
    }
    ASSERT_EQ(alerts.size(), 2u) << "each outcome once";
    EXPECT_EQ(alerts[0].textId, CStoreState::kPurchaseEndedText);
    EXPECT_EQ(alerts[1].textId, CStoreState::kPurchaseFailedText);
    for (const SShownAlert& alert : alerts) {
        // This is the state recorded when the alert was raised, so it shows that the glue was
        // ready again before the alert and not just by the end of the test.
        EXPECT_EQ(alert.glueState, CInAppStoreController::STATE_READY) << alert.textId;
    }
    // Popping removes the store state, so the fixture's state pointer must not be used after this.
    game->GetStateStack().GetTop()->OnCommand("PopState");
    Frame();
    EXPECT_TRUE(game->GetStateStack().GetTop()->IsType(2));
}

} // namespace
