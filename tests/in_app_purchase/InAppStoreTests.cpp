// The store front over the platform store stand-in: its product file, the list it loads, the purchases it
// ends, and the settings it is created with.
#include "in_app_purchase/source/ios/InAppStore_iOS.h"
#include "platform/store/PaymentQueue.h"
#include "platform/store/ProductList.h"

#include "tests/support/Eventually.h"
#include "tests/support/StoreStandIns.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Three items and one scripted result. The last item has no amount, no price and no locale on
// purpose, so one text covers present and missing fields. Two of the three are credit packs, which
// is the count the look-up tests expect, and the result of -2 makes a purchase of pack.big end as
// a platform failure.
constexpr const char* kProducts =
    "# the store's credit packs and one gold pack\n"
    "item id=pack.small|title=Handful|amount=500|localized_price=0,99 EUR|locale=en|virtual_cash_type=credit\n"
    "item id=pack.gold|title=Gold|amount=20|virtual_cash_type=gold\n"
    "item id=pack.big|title=Sack|virtual_cash_type=credit   # no amount\n"
    "result pack.big -2\n";

TEST(ProductListTest, ReadsItemsInOrderWithTheirFieldsAndResults) {
    iap::ProductList list;
    std::string error;
    ASSERT_TRUE(iap::ParseProductList(kProducts, list, error)) << error;
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_STREQ(list.items[0].GetId(), "pack.small");
    EXPECT_STREQ(list.items[0].GetString("localized_price"), "0,99 EUR");
    EXPECT_EQ(list.items[0].GetInt("amount"), 500);
    // The two getters report absence differently: GetInt falls back to 0, so a caller cannot tell
    // a missing amount from a stored zero, while GetString returns a null pointer that has to be
    // tested before use.
    EXPECT_EQ(list.items[2].GetInt("amount"), 0) << "a missing integer is 0";
    EXPECT_EQ(list.items[2].GetString("locale"), nullptr);
    EXPECT_STREQ(list.items[2].GetString("virtual_cash_type"), "credit") << "the comment is not the value";
    EXPECT_EQ(list.results.at("pack.big"), -2);
    EXPECT_FALSE(list.busy);
}

TEST(ProductListTest, RefusesAMalformedListWholeAndNamesTheLine) {
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"item title=No id\n", "line 1: an item without an id"},
        {"\nitem id=a|=x\n", "line 2: a field is not KEY=VALUE"},
        {"result a lots\n", "line 1: a result is not ID STATUS"},
        {"result a 99999999999\n", "line 1: a result is not ID STATUS"},
        {"sell everything\n", "line 1: unknown entry \"sell\""},
        {"item id=a|" + std::string(iap::ProductList::kMaxLineBytes, 'x') + "\n", "line 1: longer than 1024 bytes"},
    };
    for (const auto& entry : cases) {
        iap::ProductList list;
        // The flag serves as a marker. A successful parse of a text without a busy entry leaves it
        // false, so finding it still true after a refusal shows that the parser did not clear or
        // half fill the caller's list before it met the bad line.
        list.busy = true;
        std::string error;
        EXPECT_FALSE(iap::ParseProductList(entry.text, list, error)) << entry.error;
        EXPECT_EQ(error, entry.error);
        EXPECT_TRUE(list.busy) << "a refused list leaves the old one";
    }
    // The id plus kMaxFields further fields make one field more than the limit, so the smallest
    // excess is what gets refused. The line stays well under 1024 bytes, otherwise the length
    // error would be reported in place of the field count.
    std::string manyFields = "item id=a";
    for (size_t i = 0; i < iap::ProductList::kMaxFields; ++i) {
        manyFields += "|k" + std::to_string(i) + "=v";
    }
    iap::ProductList list;
    std::string error;
    EXPECT_FALSE(iap::ParseProductList(manyFields, list, error));
    EXPECT_EQ(error, "line 1: more than 32 fields");
}

// Steps a store until its list is built or has failed; false when it is still building.
bool BuildList(InAppStore_iOS& store) {
    // The store moves on only when it is stepped, so the condition itself calls Update on each
    // poll. A build that ended in STATE_FAILED also gives true here, which is why callers check
    // the state or the error code afterwards.
    return vesk::testing::eventually([&store] {
        store.Update(33);
        return store.GetState() != InAppStore_iOS::STATE_LOADING;
    });
}

// A ready store over the e-commerce stand-in and the platform store's product file.
class InAppStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(standIns.IsRunning()); }
    // Brings the store to the point where a list can be requested. A null argument serves nothing
    // and leaves in force what the test has set up beforehand. The product folder is set before
    // Initialize, and the single Update afterwards is what takes the store from initialised to
    // ready.
    void Open(const char* products) {
        if (products != nullptr) {
            standIns.Serve(products, sandbox.Root());
        }
        store.SetProductFolder(sandbox.Root().string());
        store.Initialize(CreationSettings(false, true));
        store.Update(33);
    }
    // False covers three cases: the refresh was refused, the build did not end in the time
    // allowed, or it ended in failure. A test that needs to know which one has to drive the steps
    // itself.
    bool Load(const char* products) {
        Open(products);
        if (!store.RefreshItemList() || !BuildList(store)) {
            return false;
        }
        return store.GetState() == InAppStore_iOS::STATE_READY;
    }
    // Buys and steps the store until a purchase has finished (validated or failed); that record, left in
    // the store.
    static iap::StoreTransactionInfo* Bought(InAppStore_iOS& front, const char* id) {
        // A refused purchase gives the same null as one that never finished in time, so a test on
        // the result alone does not tell the two apart.
        if (!front.BuyItem(id, 1)) {
            return nullptr;
        }
        return Next(front);
    }
    // Steps the store until its oldest finished record shows. If an earlier record has not been
    // finished yet, that same record comes back after the first step, whatever was bought later.
    // The record stays the store's, so the caller must not delete it, and null means that the time
    // ran out.
    static iap::StoreTransactionInfo* Next(InAppStore_iOS& front) {
        iap::StoreTransactionInfo* done = nullptr;
        vesk::testing::eventually([&] {
            front.Update(33);
            done = front.GetNextTransaction();
            return done != nullptr;
        });
        return done;
    }

    tests::TempSandbox sandbox;
    vesk::testing::StoreStandIns standIns{sandbox.Temp() / "certificates"};
    InAppStore_iOS store;
};

TEST_F(InAppStoreTest, BecomesReadyAfterInitialisingAndLoadsTheListOnRefresh) {
    EXPECT_EQ(store.GetState(), InAppStore_iOS::STATE_NONE);
    EXPECT_FALSE(store.RefreshItemList()) << "not initialised";
    standIns.Serve(kProducts, sandbox.Root());
    store.SetProductFolder(sandbox.Root().string());
    CreationSettings settings(false, true);
    settings.bundleId = "com.example.game";
    EXPECT_EQ(store.Initialize(settings), 1);
    EXPECT_EQ(store.GetState(), InAppStore_iOS::STATE_INITIALISED);
    EXPECT_EQ(store.GetSettings().bundleId, "com.example.game");
    EXPECT_TRUE(store.GetSettings().secureTransport);
    EXPECT_FALSE(store.GetSettings().testServer);
    EXPECT_EQ(store.GetSettings().connectTimeout, 120);
    // Initialize alone does not make the store ready; the change from STATE_INITIALISED to
    // STATE_READY happens in the first step after it.
    store.Update(33);
    ASSERT_EQ(store.GetState(), InAppStore_iOS::STATE_READY);
    EXPECT_EQ(store.GetItemCount(nullptr, nullptr), 0u) << "nothing before the list";

    ASSERT_TRUE(store.RefreshItemList());
    EXPECT_EQ(store.GetState(), InAppStore_iOS::STATE_LOADING);
    EXPECT_FALSE(store.RefreshItemList()) << "already loading";
    // While the list is loading the store still hands out an array object, an empty one, so
    // callers can read it without a null check.
    EXPECT_TRUE(store.GetItemArray("virtual_cash_type", "credit")->GetItems().empty());
    ASSERT_TRUE(BuildList(store));
    ASSERT_EQ(store.GetState(), InAppStore_iOS::STATE_READY);
    // The two arguments narrow the count step by step: a null key takes all three items, a key
    // with a null value takes the items that have that key at all, and a key with a value takes
    // the exact matches, here two for credit.
    EXPECT_EQ(store.GetItemCount(nullptr, nullptr), 3u);
    EXPECT_EQ(store.GetItemCount("locale", nullptr), 3u) << "the platform describes every product";
    EXPECT_EQ(store.GetItemCount("localized_price", "0,99 EUR"), 1u) << "the product's own price text";
    EXPECT_EQ(store.GetItemCount("virtual_cash_type", "credit"), 2u);
    EXPECT_EQ(store.GetItemArray(nullptr, nullptr)->GetCount(), 3u);
    const auto credits = store.GetItemArray("virtual_cash_type", "credit");
    ASSERT_EQ(credits->GetCount(), 2u);
    EXPECT_STREQ(credits->GetItems()[1]->GetId(), "pack.big");
    EXPECT_TRUE(store.GetItemArray("nothing", nullptr)->GetItems().empty());

    // A reset empties the store but keeps its settings and its ready state, so a new refresh may
    // follow without another Initialize.
    ASSERT_TRUE(store.ResetStore());
    EXPECT_EQ(store.GetItemCount(nullptr, nullptr), 0u) << "a reset drops the items";
    EXPECT_EQ(store.GetState(), InAppStore_iOS::STATE_READY);
}

TEST_F(InAppStoreTest, AnArrayTakenBeforeARefreshStaysReadableAndLookUpsAddNothing) {
    ASSERT_TRUE(Load(kProducts));
    // The array is held across a refresh and a reset, both of which empty the store's own list.
    // Reading it afterwards works only if the array shares ownership of its items and does not
    // merely point into the store.
    const iap::StoreItemArrayRef credits = store.GetItemArray("virtual_cash_type", "credit");
    ASSERT_EQ(credits->GetCount(), 2u);
    ASSERT_TRUE(store.RefreshItemList());
    // The old items go when the refresh starts, not when the new list is complete, so the store
    // shows no items during the load.
    EXPECT_EQ(store.GetItemCount(nullptr, nullptr), 0u) << "the refresh dropped the store's items";
    ASSERT_TRUE(BuildList(store));
    ASSERT_TRUE(store.ResetStore());
    // The items the store dropped are still the caller's to read.
    EXPECT_STREQ(credits->GetItems()[0]->GetId(), "pack.small");
    EXPECT_EQ(credits->GetItems()[0]->GetInt("amount"), 500);

    ASSERT_TRUE(store.RefreshItemList());
    ASSERT_TRUE(BuildList(store));
    const iap::StoreItemArrayRef all = store.GetItemArray(nullptr, nullptr);
    ASSERT_EQ(all->GetCount(), 3u);
    // The reference points at an item kept alive through the array, so the array has to stay in
    // scope for as long as the reference is read.
    const iap::StoreItem& item = *all->GetItems()[2];
    EXPECT_EQ(item.GetString("no such"), nullptr);
    EXPECT_EQ(item.GetInt("no such"), 0);
    EXPECT_EQ(item.GetInt(nullptr), 0);
    // Guards against a look-up that inserts what it does not find. Had either getter above created
    // an entry for the unknown key, this count would be 1.
    EXPECT_EQ(store.GetItemCount("no such", nullptr), 0u) << "a look-up added nothing";
}

TEST_F(InAppStoreTest, APurchaseIsValidatedAndStaysUntilRetriedOrFinished) {
    ASSERT_TRUE(Load(kProducts));
    // Neither a null id nor a second argument of 0 starts a purchase. Both refusals leave the
    // store ready, as the valid call right after them shows.
    EXPECT_FALSE(store.BuyItem(nullptr, 1));
    EXPECT_FALSE(store.BuyItem("pack.small", 0));
    ASSERT_TRUE(store.BuyItem("pack.small", 1));
    EXPECT_EQ(store.GetState(), InAppStore_iOS::STATE_PAYING);
    EXPECT_FALSE(store.BuyItem("pack.big", 1)) << "one purchase at a time";
    EXPECT_FALSE(store.RefreshItemList()) << "paying";
    // No step has run since the purchase was started, so there cannot be a finished record yet.
    EXPECT_EQ(store.GetNextTransaction(), nullptr);
    iap::StoreTransactionInfo* done = Next(store);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->GetState(), iap::StoreTransactionInfo::STATE_PURCHASED);
    EXPECT_STREQ(done->GetId(), "pack.small");
    EXPECT_EQ(done->GetInt("amount"), 500) << "what the e-commerce server answered";
    EXPECT_STREQ(done->GetString("virtual_cash_type"), "credit");
    EXPECT_EQ(store.GetNextTransaction(), done) << "the record stays until taken";
    // A record the store did not create. Both calls must turn it down and leave the waiting record
    // at the head of the list, so a foreign pointer cannot end or repeat somebody else's purchase.
    const StoreTransactionInfoInternal stranger;
    EXPECT_FALSE(store.FinishTransaction(&stranger)) << "not the store's record";
    EXPECT_FALSE(store.RetryTransaction(&stranger));
    EXPECT_EQ(store.GetNextTransaction(), done);

    // A second purchase queues behind the first; only the oldest can be retried or finished.
    ASSERT_TRUE(store.BuyItem("pack.big", 1));
    EXPECT_EQ(Next(store), done);
    iap::StoreTransactionInfo* second = nullptr;
    EXPECT_FALSE(store.FinishTransaction(nullptr));
    EXPECT_FALSE(store.RetryTransaction(nullptr));
    ASSERT_TRUE(store.FinishTransaction(done));
    EXPECT_FALSE(store.FinishTransaction(done)) << "gone from the list";
    // Finishing the first record uncovers the second, but its payment may still be running at this
    // point, so the store is stepped until it shows.
    second = Next(store);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetId(), "pack.big");
    EXPECT_EQ(second->GetState(), iap::StoreTransactionInfo::STATE_PLATFORM_FAILED) << "the file's -2: code 0";

    // Retried, it leaves the list and comes back, failed as before.
    ASSERT_TRUE(store.RetryTransaction(second));
    // Read without a step in between, so the empty result shows that the retry itself took the
    // record off the list. It can come back only through later steps.
    EXPECT_EQ(store.GetNextTransaction(), nullptr);
    iap::StoreTransactionInfo* again = Next(store);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetState(), iap::StoreTransactionInfo::STATE_PLATFORM_FAILED);
    ASSERT_TRUE(store.FinishTransaction(again));
    EXPECT_EQ(store.GetNextTransaction(), nullptr);
}

// Each line scripts how the platform ends a purchase of the same product, and the expected state
// is what the store makes of it. The forged outcome differs from the failures: it ends as not
// validated, not as a platform error. A state of 0 marks outcomes that must not produce a record
// at all.
TEST_F(InAppStoreTest, ScriptedOutcomesEndThePurchaseAsTheFileSays) {
    const struct {
        const char* line;
        int32_t state; // 0: never ends
    } cases[] = {
        {"result p -4", iap::StoreTransactionInfo::STATE_CANCELLED},
        {"outcome p failed 1", iap::StoreTransactionInfo::STATE_CLIENT_INVALID},
        {"outcome p failed 7", iap::StoreTransactionInfo::STATE_PLATFORM_FAILED},
        {"outcome p restored", iap::StoreTransactionInfo::STATE_RESTORED},
        {"outcome p purchasing", 0},
        {"outcome p nopayment", 0},
        {"outcome p forged", iap::StoreTransactionInfo::STATE_NOT_VALIDATED},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.line);
        // A new folder and a new store for each pass keep a purchase that was left open, such as
        // the purchasing one, out of the next case. The folder is declared before the store and so
        // outlives it.
        tests::TempSandbox folder;
        const std::string products = "item id=p|amount=5|virtual_cash_type=gold\n" + std::string(entry.line) + "\n";
        InAppStore_iOS fresh;
        standIns.Serve(products, folder.Root());
        fresh.SetProductFolder(folder.Root().string());
        fresh.Initialize(CreationSettings(false, true));
        fresh.Update(33);
        ASSERT_TRUE(fresh.RefreshItemList());
        ASSERT_TRUE(BuildList(fresh));
        ASSERT_TRUE(fresh.BuyItem("p", 1));
        if (entry.state == 0) {
            // Something that must not happen cannot be polled for. Instead the store is stepped
            // five times, and the queue is drained after each step, so that a wrongly made record
            // would have had time to arrive before the null check.
            for (int step = 0; step < 5; ++step) {
                fresh.Update(33);
                iap::PaymentQueue::DefaultQueue().WaitUntilDelivered();
            }
            EXPECT_EQ(fresh.GetNextTransaction(), nullptr);
        } else {
            const iap::StoreTransactionInfo* done = Next(fresh);
            ASSERT_NE(done, nullptr);
            EXPECT_EQ(done->GetState(), entry.state);
        }
        // A purchase that failed, or one that never ends, belongs to its record and not to the
        // store, which must not be left in STATE_PAYING or STATE_FAILED.
        EXPECT_EQ(fresh.GetState(), InAppStore_iOS::STATE_READY) << "the store itself goes on";
    }
}

TEST_F(InAppStoreTest, EachFailureOfTheListGivesItsErrorAndAResetRecovers) {
    using Store = InAppStore_iOS;
    const std::string https = "\"https://" + standIns.Server().Host() + "/partners/igcontents/\"";
    const struct {
        const char* name;
        std::string products; // the platform's product file; empty: none
        std::string catalogue;
        std::string config; // empty: the stand-in's own answer
        int status;
        int32_t errorCode;
    } cases[] = {
        {"no product file", "", R"({"code":1,"items":[{"id":"p"}]})", "", 200, Store::ERROR_PRODUCTS},
        {"unreadable product file", "item nonsense\n", R"({"code":1,"items":[{"id":"p"}]})", "", 200,
         Store::ERROR_PRODUCTS},
        {"platform busy", "busy\n", R"({"code":1,"items":[{"id":"p"}]})", "", 200, Store::ERROR_BUSY},
        {"request failed", "requests fail\n", R"({"code":0})", "", 200, Store::ERROR_PRODUCTS},
        {"negative code", "", R"({"code":-2})", "", 200, Store::ERROR_CATALOGUE},
        {"config without apple_iap", "", R"({"code":0})", R"({"other":1})", 200, Store::ERROR_CONFIG},
        {"plain address with secure transport", "", R"({"code":0})",
         "{\"apple_iap\":\"http://" + standIns.Server().Host() + "/partners/igcontents/\"}", 200, Store::ERROR_CONFIG},
        {"config answers 500", "", R"({"code":0})", "", 500, Store::ERROR_CONFIG},
    };
    // The expected codes also show the order of the build. The cases with a negative code or a bad
    // configuration have no product file either, yet they report the catalogue or the
    // configuration, so those are judged before the platform's products are asked for.
    for (const auto& entry : cases) {
        tests::TempSandbox folder;
        // An empty text means that no file is written at all, which is a different case from a
        // file the parser refuses.
        if (!entry.products.empty()) {
            folder.Write(iap::ProductList::kFileName, entry.products);
        }
        // The server is shared by all passes, so its three answers are set again in each one.
        // Otherwise a configuration or status from an earlier case would still be in force.
        standIns.Server().SetCatalogue(entry.catalogue);
        standIns.Server().SetConfigAnswer(entry.config);
        standIns.Server().SetStatus(entry.status);
        InAppStore_iOS fresh;
        fresh.SetProductFolder(folder.Root().string());
        fresh.Initialize(CreationSettings(false, true));
        fresh.Update(33);
        ASSERT_TRUE(fresh.RefreshItemList());
        ASSERT_TRUE(BuildList(fresh)) << entry.name;
        EXPECT_EQ(fresh.GetState(), Store::STATE_FAILED) << entry.name;
        EXPECT_EQ(fresh.GetErrorCode(), entry.errorCode) << entry.name;
        EXPECT_EQ(fresh.GetItemCount(nullptr, nullptr), 0u);
        EXPECT_FALSE(fresh.BuyItem("p", 1));
        // A reset makes it ready again, empty and without an error.
        ASSERT_TRUE(fresh.ResetStore()) << entry.name;
        EXPECT_EQ(fresh.GetState(), Store::STATE_READY);
        EXPECT_EQ(fresh.GetErrorCode(), Store::ERROR_NONE);
    }
}

TEST_F(InAppStoreTest, AnUnansweredProductRequestTimesOutOnCountedTime) {
    standIns.Serve("requests never\nitem id=p|amount=5|virtual_cash_type=gold\n", sandbox.Root());
    store.SetProductFolder(sandbox.Root().string());
    CreationSettings settings(false, true);
    // Two seconds replace the default of 120, so that the time-out can be reached in a few counted
    // steps.
    settings.connectTimeout = 2;
    store.Initialize(settings);
    store.Update(33);
    ASSERT_TRUE(store.RefreshItemList());
    // Up to the product request, on real time (the transfers run on their own threads).
    ASSERT_TRUE(vesk::testing::eventually([&] {
        store.Update(33);
        return store.GetSubState() == ItemListBuilder::STEP_PRODUCT_WAIT;
    }));
    // Long frames count 100 ms each: 2 s are used up after 21 steps more, not 3.
    int steps = 0;
    // The upper limit on steps ends the loop even if the time-out never comes; the state check
    // below then fails and the test does not hang.
    while (store.GetState() == InAppStore_iOS::STATE_LOADING && steps < 100) {
        store.Update(5000);
        ++steps;
    }
    EXPECT_EQ(store.GetState(), InAppStore_iOS::STATE_FAILED);
    EXPECT_EQ(store.GetErrorCode(), InAppStore_iOS::ERROR_PRODUCTS);
    // Twenty steps of 100 ms make exactly 2000 ms, so the limit is first exceeded in step 21.
    // Counted in full, the first frame of 5000 ms would already have ended the wait. The upper
    // bound leaves some slack and does not pin the exact step.
    EXPECT_GE(steps, 21);
    EXPECT_LE(steps, 40);
}

TEST_F(InAppStoreTest, AFailedProductRequestFailsTheStoreInTheStepThatSeesIt) {
    Open("requests fail\nitem id=p|amount=5|virtual_cash_type=gold\n");
    ASSERT_TRUE(store.RefreshItemList());
    ASSERT_TRUE(vesk::testing::eventually([&] {
        store.Update(33);
        return store.GetSubState() == ItemListBuilder::STEP_PRODUCT_WAIT;
    }));
    // One step has to be enough. The settings keep the default connect time-out of 120 s, so a
    // store that only waited for it would still be loading after these 33 ms.
    store.Update(33);
    EXPECT_EQ(store.GetState(), InAppStore_iOS::STATE_FAILED) << "no wait for the connect time-out";
    EXPECT_EQ(store.GetErrorCode(), InAppStore_iOS::ERROR_PRODUCTS);
}

TEST_F(InAppStoreTest, TheStoreAsksTheConfigurationOnceThenPostsTheCatalogueRequest) {
    standIns.Serve("item id=a|amount=1\nitem id=b|amount=2\n", sandbox.Root());
    // The catalogue holds one id more than the platform store knows.
    standIns.Server().SetCatalogue(
        vesk::testing::EcommerceStandIn::CatalogueJson({"id=a|amount=1", "id=gone|amount=5", "id=b|amount=2"}));
    ASSERT_TRUE(Load(nullptr));
    const auto requests = standIns.Server().Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/config/");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, "/partners/igcontents/");
    EXPECT_EQ(requests[1].parameters.at("action"), "contentlist");
    // The beta parameter belongs to the test server alone and must be absent from a normal
    // request, not merely empty.
    EXPECT_EQ(requests[1].parameters.count("beta"), 0u);
    const iap::StoreItemArrayRef all = store.GetItemArray(nullptr, nullptr);
    ASSERT_EQ(all->GetCount(), 2u) << "the item the platform does not know is dropped";
    EXPECT_STREQ(all->GetItems()[0]->GetId(), "a");
    EXPECT_STREQ(all->GetItems()[1]->GetId(), "b");

    ASSERT_TRUE(store.RefreshItemList());
    ASSERT_TRUE(BuildList(store));
    // Two requests from the first load plus one catalogue request from this one make 3; a repeated
    // configuration request would make it 4.
    EXPECT_EQ(standIns.Server().Requests().size(), 3u) << "the address is kept: no second configuration";
}

TEST_F(InAppStoreTest, TheTestServerGetsItsOwnAddressAndAPlainCatalogueWhenAsked) {
    standIns.Serve("item id=a|amount=1\n", sandbox.Root());
    store.SetProductFolder(sandbox.Root().string());
    CreationSettings settings(true, true);
    // Without the configuration service the store has to know the address by itself, so the
    // catalogue request is the first and only one the server sees. The first constructor argument,
    // true here, is what selects the test address and adds the beta parameter.
    settings.useConfigService = false;
    settings.noBlob = true;
    store.Initialize(settings);
    store.Update(33);
    ASSERT_TRUE(store.RefreshItemList());
    ASSERT_TRUE(BuildList(store));
    ASSERT_EQ(store.GetState(), InAppStore_iOS::STATE_READY);
    EXPECT_EQ(store.GetItemCount(nullptr, nullptr), 1u) << "the plain JSON answer is read as it is";
    const auto requests = standIns.Server().Requests();
    ASSERT_EQ(requests.size(), 1u) << "no configuration request";
    EXPECT_EQ(requests[0].target, "/partners/igcontents_test/");
    EXPECT_EQ(requests[0].parameters.at("beta"), "1");
    EXPECT_EQ(requests[0].parameters.at("delay"), "0");
    EXPECT_EQ(requests[0].parameters.at("noblob"), "1");
}

} // namespace
