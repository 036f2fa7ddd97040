// The store glue over the sandbox's store front: the packs' order, purchases of credits and their delivery,
// the failures the store reports, the purchase wait and setting the store up again.
#include "tests/src/Store/StoreGlueFixture.h"

#include <algorithm>

#include "Game/GameDelegate.h"
#include "platform/app/UIAlertView.h"
#include "platform/app/UIApplication.h"
#include "Save/SaveFileContainer.h"

namespace storetest {
namespace {

using Glue = CInAppStoreController;

// The largest gold pack is listed first, so ascending order can only come from sorting, and two
// gold packs share the amount 100 to show how ties fall. The single credit pack makes row 0 the
// only valid credit row.
constexpr const char* kPacks = "item id=coins.big|amount=500|virtual_cash_type=gold\n"
                               "item id=credits.small|amount=250|virtual_cash_type=credit\n"
                               "item id=coins.small|amount=100|virtual_cash_type=gold\n"
                               "item id=coins.other|amount=100|virtual_cash_type=gold\n";

// Keeps the order of the list, so a comparison checks sorting as well as content.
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
    // The flag picks the currency, true for gold and false for credits, while GetItemCount below
    // counts both together: three and one.
    EXPECT_EQ(Ids(glue->GetItems(false)), (std::vector<std::string>{"credits.small"}));
    EXPECT_EQ(glue->GetItemCount(), 4);
    EXPECT_EQ(front.GetSettings().bundleId, Glue::kApplicationIdentifier);
    EXPECT_EQ(front.GetSettings().appCode.size(), 4u);
    EXPECT_TRUE(front.GetSettings().secureTransport);
    EXPECT_FALSE(front.GetSettings().testServer);
}

TEST_F(StoreGlueTest, ACreditPurchaseIsValidatedDeliveredFinishedAndConfirmedInThatOrder) {
    Open(kPacks);
    // A balance that is not zero shows that the pack is added to it: 40 + 250 = 290.
    CWeaponUpgrades::Get()->SetCredits(40);
    const size_t finishedBefore = Finished();
    EXPECT_FALSE(glue->Buy(1, false)) << "no such row";
    // Rows count within the list of the chosen currency, so row 0 with false is "credits.small",
    // though it stands second in the store's text. An accepted purchase starts the countdown, and
    // until it ends even a valid gold row is refused.
    ASSERT_TRUE(glue->Buy(0, false));
    EXPECT_EQ(glue->GetPurchaseTimer(), Glue::kPurchaseTimeoutMs);
    EXPECT_FALSE(glue->Buy(0, true)) << "a purchase runs";

    // The countdown stops as soon as the store's result is in, before anything is credited, so a
    // slow delivery cannot raise the time-out alert.
    ASSERT_TRUE(FramesUntil([this] { return glue->GetState() == Glue::STATE_TRANSACTION_ENDED; }));
    EXPECT_EQ(glue->GetPurchaseTimer(), 0);
    const std::vector<std::string> validated = standIns.Server().Actions();
    ASSERT_FALSE(validated.empty());
    EXPECT_EQ(validated.back(), "transaction") << "validated before it is handed over";
    // From here one frame is one step, and the checks between the frames depend on it. This frame
    // credits the player and leaves the payment open; the next one finishes the transaction and
    // empties the queue. In the reverse order, a stop between the two could lose a paid pack.
    Frame();
    EXPECT_EQ(glue->GetState(), Glue::STATE_DELIVERING);
    EXPECT_EQ(Credits(), 290) << "the amount the e-commerce server validated";
    EXPECT_EQ(Finished(), finishedBefore) << "credited before the platform finish";
    Frame();
    EXPECT_EQ(glue->GetState(), Glue::STATE_PURCHASE_ENDED);
    EXPECT_EQ(front.GetNextTransaction(), nullptr) << "finished";
    EXPECT_EQ(glue->GetQueue().Size(), 0u);

    // The consumable's delivery is confirmed, and the payment finished with the platform, once.
    ASSERT_TRUE(FramesUntil([&] {
        // The confirmation and the platform's finish come some frames after the state has ended,
        // so both are awaited together. The list of actions already holds "transaction", so back()
        // has an element to return.
        const std::vector<std::string> actions = standIns.Server().Actions();
        return Finished() == finishedBefore + 1 && actions.back() == "end_transaction";
    }));
    // Extra frames give a second delivery or a second finish the chance to show up in the counts
    // below.
    for (int frame = 0; frame < 5; ++frame) {
        Frame();
    }
    EXPECT_EQ(Credits(), 290) << "delivered once";
    EXPECT_EQ(Finished(), finishedBefore + 1) << "finished once";
    const std::vector<std::string> actions = standIns.Server().Actions();
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "transaction"), 1);
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "end_transaction"), 1);
    EXPECT_EQ(glue->GetState(), Glue::STATE_PURCHASE_ENDED) << "until the screens acknowledge";
    glue->ClearResult();
    EXPECT_EQ(glue->GetState(), Glue::STATE_READY);

    // Both events carry 40, the balance before the pack was credited, not 290. The second value is
    // the amount handed over: 0 at the purchase, 250 at the delivery.
    const std::vector<RecordingTracker::Added> added = tracker.Events();
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].type, TRACK_STORE_PURCHASE);
    EXPECT_EQ(added[0].item, "credits.small");
    EXPECT_EQ(added[0].values, (std::vector<int32_t>{40, 0}));
    EXPECT_EQ(added[1].type, TRACK_STORE_DELIVERY);
    EXPECT_EQ(added[1].item, "credits.small");
    EXPECT_EQ(added[1].values, (std::vector<int32_t>{40, 250}));
}

// Credits that cannot be saved are not the player's: they are taken back and the purchase stays open with the
// platform; once a save goes through, the purchase is credited and finished, once.
TEST_F(StoreGlueTest, ACreditPurchaseWhoseBalanceCannotBeSavedStaysOpenUntilItIs) {
    // The flag outlives the test, and a failed ASSERT returns early. The destructor restores it on
    // either way out, so later tests can save again.
    struct SavesBack {
        ~SavesBack() { SetLowDiskCheckDone(true); }
    } savesBack;
    Open(kPacks);
    CWeaponUpgrades::Get()->SetCredits(40);
    const size_t finishedBefore = Finished();
    // Saves write nothing while the low-disk alert is up.
    SetLowDiskCheckDone(false);
    ASSERT_TRUE(glue->Buy(0, false));
    // Waits for the store to hand over the paid transaction, then runs twelve frames in which the
    // delivery cannot complete. The balance has to read 40 afterwards, not 290.
    ASSERT_TRUE(FramesUntil([this] { return front.GetNextTransaction() != nullptr; }));
    for (int frame = 0; frame < 12; ++frame) {
        Frame();
    }
    EXPECT_EQ(Credits(), 40);
    EXPECT_EQ(Finished(), finishedBefore);
    EXPECT_NE(front.GetNextTransaction(), nullptr) << "still open";

    // Nothing is bought again: the transaction left open is picked up once saving works, and ends
    // with the same 290 as an undisturbed purchase.
    SetLowDiskCheckDone(true);
    ASSERT_TRUE(FramesUntil([&] {
        const std::vector<std::string> actions = standIns.Server().Actions();
        return Finished() == finishedBefore + 1 && actions.back() == "end_transaction";
    }));
    for (int frame = 0; frame < 5; ++frame) {
        Frame();
    }
    EXPECT_EQ(Credits(), 290);
    EXPECT_EQ(Finished(), finishedBefore + 1);
    // The journal has to know the payment that was finished with the platform. LastFinished is
    // asked only when there is one.
    EXPECT_TRUE(CWeaponUpgrades::Get()->GetDeliveryJournal().Holds(Finished() > 0 ? LastFinished() : ""));
    const std::vector<std::string> actions = standIns.Server().Actions();
    // The failed saves did not send the purchase through validation again: one validation and one
    // confirmation cover the whole wait.
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "transaction"), 1);
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "end_transaction"), 1);
}

TEST_F(StoreGlueTest, FailedPurchasesEndAsTheirStateSays) {
    // Four refusals use up the first try and its three retries, so the purchase fails. One refusal
    // leaves the second try to succeed.
    const struct {
        const char* line;
        int refusals; // answers of 403 to the validation
        int32_t state;
        int retries;
    } cases[] = {
        {"result c -4", 0, Glue::STATE_READY, 0}, // cancelled by the player
        {"outcome c failed 3", 0, Glue::STATE_PURCHASE_FAILED, 0},
        {"outcome c purchased", 4, Glue::STATE_PURCHASE_FAILED, 3}, // not validated: tried again three times
        {"outcome c purchased", 1, Glue::STATE_PURCHASE_ENDED, 1},  // validated on the second try
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.line + std::string(" refused ") + std::to_string(entry.refusals));
        Open("item id=c|amount=5|virtual_cash_type=credit\n" + std::string(entry.line) + "\n");
        // One answer is queued for each refusal. When they are used up the server validates as
        // usual, which is how the last case gets through.
        for (int refusal = 0; refusal < entry.refusals; ++refusal) {
            standIns.Server().ScriptAnswer("transaction",
                                           vesk::testing::LocalHttpServer::Reply{403, "{}", {}, false, false});
        }
        CWeaponUpgrades::Get()->SetCredits(0);
        const size_t finishedBefore = Finished();
        ASSERT_TRUE(glue->Buy(0, false));
        // A cancelled or failed payment has to be finished with the platform as well, so this wait
        // holds for all four cases.
        ASSERT_TRUE(FramesUntil([&] { return Finished() == finishedBefore + 1; }));
        EXPECT_EQ(glue->GetState(), entry.state);
        // Success sets the counter back to 0, so the table's number is compared only for the other
        // outcomes.
        EXPECT_EQ(glue->GetRetries(), entry.state == Glue::STATE_PURCHASE_ENDED ? 0 : entry.retries);
        EXPECT_EQ(front.GetNextTransaction(), nullptr) << "finished";
        EXPECT_EQ(Credits(), entry.state == Glue::STATE_PURCHASE_ENDED ? 5 : 0);
    }
}

TEST_F(StoreGlueTest, WithoutPaymentsAllowedTheGlueFailsAndBuysNothing) {
    // The served text still offers a pack, so only the payments setting can explain the refusal.
    // One frame is enough to reach STATE_FAILED, and no validation request may reach the server.
    Serve("item id=c|amount=5|virtual_cash_type=credit\npayments off\n");
    front.SetProductFolder(sandbox.Root().string());
    glue = std::make_unique<CInAppStoreController>(front);
    Frame();
    EXPECT_EQ(glue->GetState(), Glue::STATE_FAILED);
    EXPECT_FALSE(glue->Buy(0, false));
    const std::vector<std::string> actions = standIns.Server().Actions();
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "transaction"), 0);
}

TEST_F(StoreGlueTest, APackOfAnUnknownCurrencyFailsInsteadOfHoldingTheStore) {
    Open("item id=g|amount=5|virtual_cash_type=gems\nitem id=c|amount=5|virtual_cash_type=credit\n");
    ASSERT_EQ(front.GetItemArray("virtual_cash_type", "gems")->GetCount(), 1u);
    // The glue's Buy can name only gold or credits, so the purchase goes straight to the store
    // front and reaches the glue as a transaction it has no balance for. It has to be finished and
    // leave the queue all the same, or it would stand in the way of later purchases.
    ASSERT_TRUE(front.BuyItem("g", 1));
    ASSERT_TRUE(FramesToResult());
    EXPECT_EQ(glue->GetState(), Glue::STATE_PURCHASE_FAILED);
    EXPECT_EQ(front.GetNextTransaction(), nullptr);
    EXPECT_EQ(glue->GetQueue().Size(), 0u);
    glue->ClearResult();
    // The gems pack is not in the credit list, so row 0 is "c".
    ASSERT_TRUE(glue->Buy(0, false)) << "the store takes the next purchase";
    ASSERT_TRUE(FramesToResult());
    EXPECT_EQ(glue->GetState(), Glue::STATE_PURCHASE_ENDED);
}

TEST_F(StoreGlueTest, APurchaseWithoutAnAnswerShowsTheWaitingThenTheTimeOutAlert) {
    // The application's delegate shows the alerts; only its instance is set up.
    auto made = std::make_unique<GameDelegate>();
    // The pointer is taken before the move, because the application owns the delegate from the
    // next line on.
    GameDelegate* delegate = made.get();
    platform::app::UIApplication application(std::move(made), platform::app::RunSettings{});
    // The qualified name bypasses virtual dispatch: only the base class's launch code runs, not an
    // override in GameDelegate.
    delegate->bkf::AppDelegate::applicationDidFinishLaunchingWithOptions(application, {});
    platform::app::UIAlertView::dismissAll();
    Open("item id=c|amount=5|virtual_cash_type=credit\noutcome c purchasing\n");
    ASSERT_TRUE(glue->Buy(0, false));
    Frame();
    ASSERT_EQ(platform::app::UIAlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(platform::app::UIAlertView::visibleAlerts()[0]->buttonTitleAtIndex(0), "") << "the waiting alert";
    // The plain frame before this one took 33 ms off the countdown. With T as the time-out, T - 33
    // - (T - 34) leaves 1 ms, so the next frame of 1 ms lands exactly on zero.
    Frame(Glue::kPurchaseTimeoutMs - 34);
    EXPECT_EQ(glue->GetPurchaseTimer(), 1);
    Frame(1);
    EXPECT_EQ(glue->GetPurchaseTimer(), 0);
    // Still one alert: the time-out alert replaces the waiting one and does not stack on it.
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
    // The front has failed, so InitStore sets it up from the start and the glue begins again with
    // the payments check. The new text is served first, as the requests that follow read it.
    glue->InitStore();
    EXPECT_EQ(glue->GetState(), Glue::STATE_CHECKING_PAYMENTS);
    EXPECT_EQ(front.GetState(), InAppStore_iOS::STATE_INITIALISED) << "set up again";
    ASSERT_TRUE(FramesUntilSettled());
    EXPECT_FALSE(glue->IsBusy());
    ASSERT_EQ(glue->GetState(), Glue::STATE_READY);

    // With the front ready, InitStore only asks for the list again. The count falling from four to
    // one proves that the new list replaced the old.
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
    // The two "a" entries carry different results, 6 and 3, so the value returned tells which of
    // them was removed.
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
    // An item that is not queued gives -1 and leaves the queue as it was.
    EXPECT_EQ(queue.RemoveCommand("x"), -1);
    EXPECT_EQ(queue.RemoveCommand("a"), 3);
    std::vector<std::string> left;
    // The callback gets the queue's own vector by reference, so the ids are copied out of it for
    // the comparison.
    queue.WithCommands([&left](std::vector<InAppPurchaseCommand>& all) {
        for (const InAppPurchaseCommand& command : all) {
            left.push_back(command.itemId);
        }
    });
    EXPECT_EQ(left, (std::vector<std::string>{"b", "c"}));
    // The state was not set above, so DELIVERY_TO_DO is what a new command starts with. An item
    // with no command left has no state at all.
    EXPECT_EQ(queue.FindDeliveryState("b"), InAppPurchaseCommand::DELIVERY_TO_DO);
    EXPECT_FALSE(queue.FindDeliveryState("a").has_value());
}

} // namespace
} // namespace storetest
