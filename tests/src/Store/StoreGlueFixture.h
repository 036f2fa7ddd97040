#pragma once

#include "Game/CGame.h"
#include "Player/CWeaponUpgrades.h"
#include "Store/CInAppStoreController.h"
#include "Store/StoreTracking.h"
#include "bkot/TrackingManager.h"
#include "tests/src/Screens/ScreensSandboxSaves.h"
#include "tests/src/Screens/ScreensTestGame.h"

#include "in_app_purchase/source/ios/InAppStore_iOS.h"
#include "platform/store/PaymentQueue.h"
#include "platform/store/ProductList.h"
#include "tests/support/Eventually.h"
#include "tests/support/StoreStandIns.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace storetest {

// The tracker, reading back the events the glue queues: the item id (a text, the first value) and the two
// numbers after it (0 where the event has none).
class RecordingTracker : public bkot::TrackingManager {
public:
    struct Added {
        int32_t type = 0;
        std::string item;
        std::vector<int32_t> values;
    };
    std::vector<Added> Events() const {
        std::vector<Added> events;
        for (const Event& event : GetQueuedEvents()) {
            EXPECT_TRUE(event.IsText(0)) << "the item id leads";
            events.push_back({event.type, event.Text(0), {event.values[1], event.values[2]}});
        }
        return events;
    }
};

// The glue over a store front reading the test's product list, in a game with coins and credits.
class StoreGlueTest : public ::testing::Test {
protected:
    // Makes the glue and steps it until the list is loaded.
    void Open(const std::string& products) {
        Serve(products);
        front.SetProductFolder(sandbox.Root().string());
        glue = std::make_unique<CInAppStoreController>(front);
        ASSERT_TRUE(FramesUntilSettled());
        ASSERT_EQ(glue->GetState(), CInAppStoreController::STATE_READY);
    }
    // The e-commerce side serves the list's items; the platform's product file describes them.
    void Serve(const std::string& products) { standIns.Serve(products, sandbox.Root()); }
    // Frames until the store has built its list or failed (its transfers run on their own threads).
    bool FramesUntilSettled() {
        return vesk::testing::eventually([this] {
            Frame();
            const int32_t state = front.GetState();
            return state == InAppStore_iOS::STATE_FAILED ||
                   (state == InAppStore_iOS::STATE_READY &&
                    glue->GetState() != CInAppStoreController::STATE_REQUESTING &&
                    glue->GetState() != CInAppStoreController::STATE_CHECKING_PAYMENTS &&
                    glue->GetState() != CInAppStoreController::STATE_LIST_NEEDED);
        });
    }
    // The view's tick, then the game's frame.
    void Frame(int elapsedMs = 33) {
        glue->Update(elapsedMs);
        glue->ProcessDeliveries();
    }
    // Frames until the condition holds (the purchase's validation runs on other threads); false when it
    // never does.
    template <typename Condition> bool FramesUntil(Condition condition) {
        return vesk::testing::eventually([&] {
            Frame();
            return condition();
        });
    }
    // Frames until the glue shows a result; false when it never does.
    bool FramesToResult() {
        return FramesUntil([this] {
            const int32_t state = glue->GetState();
            return state == CInAppStoreController::STATE_PURCHASE_ENDED ||
                   state == CInAppStoreController::STATE_PURCHASE_FAILED;
        });
    }
    // The platform store has finished this many transactions.
    static size_t Finished() { return iap::PaymentQueue::DefaultQueue().FinishedTransactions().size(); }
    static std::string LastFinished() { return iap::PaymentQueue::DefaultQueue().FinishedTransactions().back(); }
    int32_t Coins() const { return GetGameIfCreated()->GetCoinsCount(); }
    int32_t Credits() const { return CWeaponUpgrades::Get()->GetCredits(); }

    tests::TempSandbox sandbox;
    vesk::testing::StoreStandIns standIns{sandbox.Temp() / "certificates"};
    SandboxFolders folders{sandbox};
    ScreensTestGame game;
    SandboxSaves saves{game};
    RecordingTracker tracker;
    InAppStore_iOS front;
    std::unique_ptr<CInAppStoreController> glue;
};

} // namespace storetest
