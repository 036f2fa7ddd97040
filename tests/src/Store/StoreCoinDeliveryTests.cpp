// Coin packs: written into the player's profile on the back end (its stand-in) before they count; without a
// signed-in player the purchase stays open in the store.
#include "tests/src/Store/StoreGlueFixture.h"

#include "IO/Network/ConclaveManager/CQuorra.h"
#include "IO/Network/ConclaveManager/CYsolde.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "tests/support/BackEndServicesFixture.h"

#include "bkf/DebugOutput.h"
#include "platform/app/RunLoopClock.h"

#include <chrono>

namespace storetest {
namespace {

using Glue = CInAppStoreController;
using vesk::testing::eventually;

constexpr const char* kCoinPack = "item id=coins.small|amount=100|virtual_cash_type=gold\n";

TEST_F(StoreGlueTest, CoinsWithoutASignedInPlayerStayOpenInTheStore) {
    Open(kCoinPack);
    GetGameIfCreated()->SetCoinsCount(7);
    ASSERT_TRUE(glue->Buy(0, true));
    ASSERT_TRUE(FramesUntil([this] { return glue->GetState() == Glue::STATE_TRANSACTION_ENDED; }));
    Frame(); // queued: no back end
    Frame(); // the delivery ends undelivered
    EXPECT_EQ(glue->GetState(), Glue::STATE_READY) << "result 3";
    EXPECT_EQ(Coins(), 7);
    const iap::StoreTransactionInfo* open = front.GetNextTransaction();
    ASSERT_NE(open, nullptr) << "left for later";
    EXPECT_STREQ(open->GetId(), "coins.small");
    const std::vector<RecordingTracker::Added> added = tracker.Events();
    ASSERT_EQ(added.size(), 1u) << "the purchase only";
    EXPECT_EQ(added[0].item, "coins.small");
    EXPECT_EQ(added[0].values, (std::vector<int32_t>{7, 0}));
}

// The glue in a game whose player signs in to the back-end stand-in.
class StoreCoinsTest : public vesk::testing::BackEndServicesTest {
protected:
    void SetUp() override {
        // The library's log is made before the services that log while the process ends.
        BKBaseLib::Log::SetLogLevel(3);
        BackEndServicesTest::SetUp();
        manager = std::make_unique<ConclaveManager>("bob", "s3cret-pass");
        ASSERT_TRUE(eventually([&] {
            if (manager->GetConfiguration() == nullptr) {
                manager->CreateConfiguration().Initialize();
            }
            manager->Update();
            return BKonlineLib::ServerConfig::Instance().GetMerrowUrl().size() > 0;
        }));
        CQuorra& storage = *manager->GetStorage();
        storage.Initialize();
        ASSERT_TRUE(eventually([&] {
            manager->Update();
            return storage.IsStorageReady() && storage.IsIdle() && storage.GetQueue().empty();
        }));
        standIns = std::make_unique<vesk::testing::StoreStandIns>(*s_certificates);
        standIns->Serve(kCoinPack, sandbox.Root());
        front.SetProductFolder(sandbox.Root().string());
        glue = std::make_unique<CInAppStoreController>(front);
        ASSERT_TRUE(eventually([this] {
            glue->Update(33);
            return glue->GetState() == Glue::STATE_READY || front.GetState() == InAppStore_iOS::STATE_FAILED;
        }));
        ASSERT_EQ(glue->GetState(), Glue::STATE_READY);
        GetGameIfCreated()->SetCoinsCount(50);
    }
    void TearDown() override {
        glue.reset();
        standIns.reset();
        manager.reset();
        BackEndServicesTest::TearDown();
    }
    // Buys the pack and steps the back end and the glue until a result shows.
    int32_t BuyAndWait() {
        if (!glue->Buy(0, true)) {
            return -100;
        }
        const bool ended = eventually([&] {
            manager->Update();
            glue->Update(33);
            glue->ProcessDeliveries();
            return glue->GetState() == Glue::STATE_PURCHASE_ENDED || glue->GetState() == Glue::STATE_PURCHASE_FAILED;
        });
        return ended ? glue->GetState() : -200;
    }

    tests::TempSandbox sandbox;
    // The delivery journal is saved there.
    SandboxFolders folders{sandbox};
    // Over the back end's test CA, which the back end's configuration makes the program's trust.
    std::unique_ptr<vesk::testing::StoreStandIns> standIns;
    ScreensTestGame game;
    SandboxSaves saves{game};
    RecordingTracker tracker;
    std::unique_ptr<ConclaveManager> manager;
    InAppStore_iOS front;
    std::unique_ptr<CInAppStoreController> glue;
};

TEST_F(StoreCoinsTest, CoinsCountOnceTheProfileHoldsThem) {
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    ::testing::internal::CaptureStdout();
    const int32_t result = BuyAndWait();
    const std::string output = ::testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasEnabled);
    ASSERT_EQ(result, Glue::STATE_PURCHASE_ENDED);
    EXPECT_NE(output.find("[store] delivered coins coins.small 100\n"), std::string::npos) << output;
    EXPECT_EQ(GetGameIfCreated()->GetCoinsCount(), 150);
    const std::unique_ptr<std::string> profile = m_standIn->stored("kelvo:bob", "key2_01");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->substr(0, profile->find('|')), "150") << "the balance with the pack, written first";
    EXPECT_EQ(front.GetNextTransaction(), nullptr) << "finished";
    for (int frame = 0; frame < 3; ++frame) {
        manager->Update();
        glue->Update(33);
        glue->ProcessDeliveries();
    }
    EXPECT_EQ(GetGameIfCreated()->GetCoinsCount(), 150) << "delivered once";
    const std::vector<RecordingTracker::Added> added = tracker.Events();
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].type, TRACK_STORE_PURCHASE);
    EXPECT_EQ(added[0].values, (std::vector<int32_t>{50, 0}));
    EXPECT_EQ(added[1].type, TRACK_STORE_DELIVERY);
    EXPECT_EQ(added[1].item, "coins.small");
    EXPECT_EQ(added[1].values, (std::vector<int32_t>{50, 100}));
}

TEST_F(StoreCoinsTest, AFailedProfileWriteLeavesTheCoinsAndKeepsThePurchaseOpen) {
    m_standIn->failPathsStartingWith("/data/me/key2_01");
    ASSERT_EQ(BuyAndWait(), Glue::STATE_PURCHASE_FAILED);
    EXPECT_EQ(GetGameIfCreated()->GetCoinsCount(), 50);
    ASSERT_NE(front.GetNextTransaction(), nullptr) << "the paid purchase is not dropped";
    const std::vector<RecordingTracker::Added> added = tracker.Events();
    ASSERT_EQ(added.size(), 1u);

    // Once the back end takes the write, the same purchase is delivered.
    m_standIn->clearFailedPaths();
    glue->ClearResult();
    const bool ended = eventually([&] {
        manager->Update();
        glue->Update(33);
        glue->ProcessDeliveries();
        return glue->GetState() == Glue::STATE_PURCHASE_ENDED;
    });
    ASSERT_TRUE(ended);
    EXPECT_EQ(GetGameIfCreated()->GetCoinsCount(), 150);
    EXPECT_EQ(front.GetNextTransaction(), nullptr);
}

// A write whose answer was lost may have been stored: once the game has read the profile back (as a restart's
// sign-in does), the purchase's next try writes the balance journalled before the first write, not one more pack
// on top of the one the profile already holds; it is journalled as delivered and finished.
TEST_F(StoreCoinsTest, AWriteTriedAgainAfterItsAnswerWasLostSetsTheJournalledBalance) {
    m_standIn->failPathsStartingWith("/data/me/key2_01");
    ASSERT_EQ(BuyAndWait(), Glue::STATE_PURCHASE_FAILED);
    const iap::StoreTransactionInfo* open = front.GetNextTransaction();
    ASSERT_NE(open, nullptr);
    const std::string transaction = open->GetTransactionId();
    const DeliveryJournal& journal = CWeaponUpgrades::Get()->GetDeliveryJournal();
    ASSERT_TRUE(journal.FindPending(transaction).has_value()) << "journalled before the write";
    EXPECT_EQ(journal.FindPending(transaction)->balance, 150);

    // The write went through after all; the profile is read back.
    m_standIn->clearFailedPaths();
    m_standIn->store("kelvo:bob", "key2_01", "150");
    CQuorra& storage = *manager->GetStorage();
    storage.QueueReadProfile();
    ASSERT_TRUE(eventually([&] {
        manager->Update();
        return storage.IsIdle() && storage.GetQueue().empty();
    }));
    ASSERT_EQ(GetGameIfCreated()->GetCoinsCount(), 150);

    glue->ClearResult();
    ASSERT_TRUE(eventually([&] {
        manager->Update();
        glue->Update(33);
        glue->ProcessDeliveries();
        return glue->GetState() == Glue::STATE_PURCHASE_ENDED;
    }));
    EXPECT_EQ(GetGameIfCreated()->GetCoinsCount(), 150) << "one pack";
    const std::unique_ptr<std::string> profile = m_standIn->stored("kelvo:bob", "key2_01");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->substr(0, profile->find('|')), "150");
    EXPECT_TRUE(journal.Holds(transaction));
    EXPECT_FALSE(journal.FindPending(transaction).has_value());
    EXPECT_EQ(front.GetNextTransaction(), nullptr) << "finished";
}

// A back end that takes the profile write and never answers: the request times out on the clock, the coins
// stay as they were, the store shows the failure and the paid purchase stays open.
TEST_F(StoreCoinsTest, ASilentBackEndDuringThePurchaseLeavesTheCoinsAndFailsThePurchase) {
    m_standIn->setNeverAnswer(true);
    const size_t mark = m_standIn->requests().size();
    platform::app::RunLoopClock::useVirtualTime(platform::app::RunLoopClock::now());
    ASSERT_TRUE(glue->Buy(0, true));
    // The clock moves only once the stand-in holds the request: on a loaded machine the request could
    // otherwise time out before it left.
    const bool ended = eventually(
        [&] {
            if (m_standIn->requests().size() > mark) {
                platform::app::RunLoopClock::advance(1.0);
            }
            manager->Update();
            glue->Update(33);
            glue->ProcessDeliveries();
            return glue->GetState() == Glue::STATE_PURCHASE_ENDED || glue->GetState() == Glue::STATE_PURCHASE_FAILED;
        },
        std::chrono::seconds(30));
    platform::app::RunLoopClock::useSystemTime();
    const std::vector<std::string> requests = m_standIn->requests();
    m_standIn->setNeverAnswer(false);
    ASSERT_TRUE(ended);
    EXPECT_GT(requests.size(), mark) << "the delivery's storage request was held";
    EXPECT_EQ(glue->GetState(), Glue::STATE_PURCHASE_FAILED);
    EXPECT_EQ(GetGameIfCreated()->GetCoinsCount(), 50);
    EXPECT_NE(front.GetNextTransaction(), nullptr) << "the paid purchase is not dropped";
}

} // namespace
} // namespace storetest
