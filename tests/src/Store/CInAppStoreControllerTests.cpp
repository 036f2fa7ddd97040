// The store glue over the sandbox's store front: the packs' order, purchases of credits and their delivery,
// the failures the store reports, the purchase wait and setting the store up again.
#include "tests/src/Store/StoreGlueFixture.h"

#include "Game/GameDelegate.h"
#include "platform/app/UIAlertView.h"
#include "platform/app/UIApplication.h"

namespace storetest {
namespace {

using Glue = CInAppStoreController;

constexpr const char* kPacks = "item id=coins.big|amount=500|virtual_cash_type=gold\n"
                               "item id=credits.small|amount=250|virtual_cash_type=credit\n"
                               "item id=coins.small|amount=100|virtual_cash_type=gold\n"
                               "item id=coins.other|amount=100|virtual_cash_type=gold\n";

std::vector<std::string> Ids(const std::vector<const iap::StoreItem*>& items) {
    std::vector<std::string> ids;
    for (const iap::StoreItem* item : items) {
        ids.emplace_back(item->GetId());
    }
    return ids;
}

TEST_F(StoreGlueTest, ListsThePacksOfACurrencyTheSmallerAmountFirst) {
    Open(kPacks);
    EXPECT_EQ(Ids(glue->GetItems(true)), (std::vector<std::string>{"coins.small", "coins.other", "coins.big"}))
        << "equal amounts keep the store's order";
    EXPECT_EQ(Ids(glue->GetItems(false)), (std::vector<std::string>{"credits.small"}));
    EXPECT_EQ(glue->GetItemCount(), 4);
    EXPECT_EQ(front.GetSettings().bundleId, Glue::kApplicationIdentifier);
    EXPECT_EQ(front.GetSettings().appCode.size(), 4u);
    EXPECT_TRUE(front.GetSettings().secureTransport);
    EXPECT_FALSE(front.GetSettings().testServer);
}

TEST_F(StoreGlueTest, ACreditPurchaseIsDeliveredOnceTheFrameAfterItIsRead) {
    Open(kPacks);
    CWeaponUpgrades::Get()->SetCredits(40);
    EXPECT_FALSE(glue->Buy(1, false)) << "no such row";
    ASSERT_TRUE(glue->Buy(0, false));
    EXPECT_EQ(glue->GetPurchaseTimer(), Glue::kPurchaseTimeoutMs);
    EXPECT_FALSE(glue->Buy(0, true)) << "a purchase runs";

    Frame();
    EXPECT_EQ(glue->GetState(), Glue::STATE_TRANSACTION_ENDED);
    EXPECT_EQ(glue->GetPurchaseTimer(), 0);
    Frame();
    EXPECT_EQ(glue->GetState(), Glue::STATE_DELIVERING);
    EXPECT_EQ(Credits(), 290);
    Frame();
    EXPECT_EQ(glue->GetState(), Glue::STATE_PURCHASE_ENDED);
    EXPECT_EQ(front.GetNextTransaction(), nullptr) << "finished";
    EXPECT_EQ(glue->GetQueue().Size(), 0u);
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
    }
    EXPECT_EQ(Credits(), 290) << "delivered once";
    EXPECT_EQ(glue->GetState(), Glue::STATE_PURCHASE_ENDED) << "until the screens acknowledge";
    glue->ClearResult();
    EXPECT_EQ(glue->GetState(), Glue::STATE_READY);

    const std::vector<RecordingTracker::Added> added = tracker.Events();
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].type, TRACK_STORE_PURCHASE);
    EXPECT_EQ(added[0].item, "credits.small");
    EXPECT_EQ(added[0].values, (std::vector<int32_t>{40, 0}));
    EXPECT_EQ(added[1].type, TRACK_STORE_DELIVERY);
    EXPECT_EQ(added[1].item, "credits.small");
    EXPECT_EQ(added[1].values, (std::vector<int32_t>{40, 250}));
}

TEST_F(StoreGlueTest, FailedPurchasesEndAsTheStatusSays) {
    const struct {
        int32_t status;
        int32_t state;
        int retries;
    } cases[] = {
        {-4, Glue::STATE_READY, 0},               // cancelled by the player
        {-7, Glue::STATE_PURCHASE_FAILED, 0},     // failed
        {-10001, Glue::STATE_PURCHASE_FAILED, 3}, // the check failed: tried again three times
        {-10000, Glue::STATE_PURCHASE_FAILED, 0}, // not below -10000
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.status);
        Open("item id=c|amount=5|virtual_cash_type=credit\nresult c " + std::to_string(entry.status) + "\n");
        CWeaponUpgrades::Get()->SetCredits(0);
        ASSERT_TRUE(glue->Buy(0, false));
        int frames = 0;
        while (frames < 12 && (frames == 0 || glue->GetState() == Glue::STATE_TRANSACTION_ENDED)) {
            Frame();
            ++frames;
        }
        EXPECT_EQ(glue->GetState(), entry.state);
        EXPECT_EQ(glue->GetRetries(), entry.retries);
        EXPECT_EQ(front.GetNextTransaction(), nullptr) << "finished";
        EXPECT_EQ(Credits(), 0);
    }
}

TEST_F(StoreGlueTest, APackOfAnUnknownCurrencyFailsInsteadOfHoldingTheStore) {
    Open("item id=g|amount=5|virtual_cash_type=gems\nitem id=c|amount=5|virtual_cash_type=credit\n");
    ASSERT_EQ(front.GetItemArray("virtual_cash_type", "gems")->GetCount(), 1u);
    ASSERT_TRUE(front.BuyItem("g", 1));
    Frame();
    Frame();
    EXPECT_EQ(glue->GetState(), Glue::STATE_PURCHASE_FAILED);
    EXPECT_EQ(front.GetNextTransaction(), nullptr);
    EXPECT_EQ(glue->GetQueue().Size(), 0u);
    glue->ClearResult();
    ASSERT_TRUE(glue->Buy(0, false)) << "the store takes the next purchase";
    EXPECT_EQ(FramesToResult(), 3);
    EXPECT_EQ(glue->GetState(), Glue::STATE_PURCHASE_ENDED);
}

TEST_F(StoreGlueTest, APurchaseWithoutAnAnswerShowsTheWaitingThenTheTimeOutAlert) {
    // The application's delegate shows the alerts; only its instance is set up.
    auto made = std::make_unique<GameDelegate>();
    GameDelegate* delegate = made.get();
    platform::app::UIApplication application(std::move(made), platform::app::RunSettings{});
    delegate->bkf::AppDelegate::applicationDidFinishLaunchingWithOptions(application, {});
    platform::app::UIAlertView::dismissAll();
    Open("item id=c|amount=5|virtual_cash_type=credit\nresult c 0\n");
    ASSERT_TRUE(glue->Buy(0, false));
    Frame();
    ASSERT_EQ(platform::app::UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(platform::app::UIAlertView::visibleAlerts()[0]->buttonTitleAtIndex(0), "") << "the waiting alert";
    Frame(Glue::kPurchaseTimeoutMs - 34);
    EXPECT_EQ(glue->GetPurchaseTimer(), 1);
    Frame(1);
    EXPECT_EQ(glue->GetPurchaseTimer(), 0);
    ASSERT_EQ(platform::app::UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(platform::app::UIAlertView::visibleAlerts()[0]->buttonTitleAtIndex(0), "OK") << "the time-out alert";
    EXPECT_EQ(glue->GetState(), Glue::STATE_READY) << "still waiting for the store";
    platform::app::UIAlertView::dismissAll();
}

TEST_F(StoreGlueTest, AFailedOrBusyStoreIsMadeAnewAndAWorkingOneRefreshes) {
    Serve("busy\n");
    front.SetProductFolder(sandbox.Root().string());
    glue = std::make_unique<CInAppStoreController>(front);
    ASSERT_TRUE(FramesUntilSettled());
    EXPECT_TRUE(glue->IsBusy());
    EXPECT_EQ(front.GetState(), InAppStore_iOS::STATE_FAILED);
    EXPECT_EQ(glue->GetItemCount(), 0);

    Serve(kPacks);
    glue->InitStore();
    EXPECT_EQ(glue->GetState(), Glue::STATE_CHECKING_PAYMENTS);
    EXPECT_EQ(front.GetState(), InAppStore_iOS::STATE_INITIALISED) << "set up again";
    ASSERT_TRUE(FramesUntilSettled());
    EXPECT_FALSE(glue->IsBusy());
    ASSERT_EQ(glue->GetState(), Glue::STATE_READY);

    Serve("item id=only|amount=1|virtual_cash_type=gold\n");
    glue->InitStore();
    EXPECT_EQ(front.GetState(), InAppStore_iOS::STATE_READY) << "a working store stays";
    Frame();
    EXPECT_EQ(glue->GetState(), Glue::STATE_REQUESTING);
    ASSERT_TRUE(FramesUntilSettled());
    EXPECT_EQ(glue->GetState(), Glue::STATE_READY);
    EXPECT_EQ(glue->GetItemCount(), 1);
}

TEST(InAppPurchaseQueueTest, RemoveCommandTakesTheFirstOfThatItemAndKeepsTheOrder) {
    InAppPurchaseQueue queue;
    const struct {
        const char* id;
        int32_t result;
    } commands[] = {{"a", 6}, {"b", 7}, {"a", 3}, {"c", 6}};
    for (const auto& command : commands) {
        InAppPurchaseCommand added;
        added.itemId = command.id;
        added.result = command.result;
        queue.Add(added);
    }
    EXPECT_EQ(queue.RemoveCommand("a"), 6);
    EXPECT_EQ(queue.RemoveCommand("x"), -1);
    EXPECT_EQ(queue.RemoveCommand("a"), 3);
    std::vector<std::string> left;
    queue.WithCommands([&left](std::vector<InAppPurchaseCommand>& all) {
        for (const InAppPurchaseCommand& command : all) {
            left.push_back(command.itemId);
        }
    });
    EXPECT_EQ(left, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(queue.FindDeliveryState("b"), InAppPurchaseCommand::DELIVERY_TO_DO);
    EXPECT_FALSE(queue.FindDeliveryState("a").has_value());
}

} // namespace
} // namespace storetest
