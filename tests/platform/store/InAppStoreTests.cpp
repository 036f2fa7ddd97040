// The sandbox's store front: its product file, the list it loads and the purchases it ends.
#include "platform/store/InAppStore_iOS.h"
#include "platform/store/ProductList.h"

#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Three packs and one result line shared by the tests below. Each entry covers a case: the first
// has all the fields, the second lacks a price and locale, and the third has no amount and ends in
// a comment that the parser must strip. The result line gives pack.big a status of -2, which a
// later purchase of it has to report.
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
    EXPECT_EQ(list.items[2].GetInt("amount"), 0) << "a missing integer is 0";
    EXPECT_EQ(list.items[2].GetString("locale"), nullptr);
    EXPECT_STREQ(list.items[2].GetString("virtual_cash_type"), "credit") << "the comment is not the value";
    EXPECT_EQ(list.results.at("pack.big"), -2);
    EXPECT_FALSE(list.busy);
}

// Runs one malformed text per rule and compares the whole message, so both the line number and the
// wording are part of the contract.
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
        // Set beforehand as a marker: a parser that cleared or half filled the list before failing
        // would lose it.
        list.busy = true;
        std::string error;
        EXPECT_FALSE(iap::ParseProductList(entry.text, list, error)) << entry.error;
        EXPECT_EQ(error, entry.error);
        EXPECT_TRUE(list.busy) << "a refused list leaves the old one";
    }
    std::string manyFields = "item id=a";
    // The id counts as a field too, so kMaxFields extra ones make 33, one over the limit.
    for (size_t i = 0; i < iap::ProductList::kMaxFields; ++i) {
        manyFields += "|k" + std::to_string(i) + "=v";
    }
    iap::ProductList list;
    std::string error;
    EXPECT_FALSE(iap::ParseProductList(manyFields, list, error));
    EXPECT_EQ(error, "line 1: more than 32 fields");
}

// Walks the store through its order of calls: Initialize, RequestItems, an Update that loads the
// list, then Purchase and another Update that ends it. Requests only change state at once; their
// outcome appears with the next Update.
TEST(InAppStoreTest, LoadsTheListOnItsNextStepAndEndsAPurchaseOnTheOneAfter) {
    tests::TempSandbox sandbox;
    sandbox.Write(iap::ProductList::kFileName, kProducts);
    InAppStore_iOS store;
    store.Initialize(sandbox.Root().string());
    EXPECT_TRUE(store.GetItemArray("virtual_cash_type", "credit").empty()) << "nothing before the list";
    store.RequestItems();
    EXPECT_EQ(store.GetState(), InAppStore_iOS::STATE_LOADING);
    store.Update(33);
    ASSERT_EQ(store.GetState(), InAppStore_iOS::STATE_READY);
    const auto credits = store.GetItemArray("virtual_cash_type", "credit");
    ASSERT_EQ(credits.size(), 2u);
    EXPECT_STREQ(credits[1]->GetId(), "pack.big");

    // A null id and a count of zero are turned down without starting a purchase, so the valid call
    // after them still succeeds.
    EXPECT_FALSE(store.Purchase(nullptr, 1));
    EXPECT_FALSE(store.Purchase("pack.small", 0));
    ASSERT_TRUE(store.Purchase("pack.small", 1));
    EXPECT_FALSE(store.Purchase("pack.big", 1)) << "one purchase at a time";
    EXPECT_FALSE(store.GetFinishedTransaction().has_value());
    store.Update(33);
    std::optional<iap::StoreTransactionInfo> done = store.GetFinishedTransaction();
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->status, 1);
    EXPECT_EQ(done->item.GetInt("amount"), 500);

    // Accepted now because the first purchase has ended and its transaction was fetched.
    ASSERT_TRUE(store.Purchase("pack.big", 1));
    store.Update(33);
    done = store.GetFinishedTransaction();
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->status, -2) << "the file's result for that product";
}

TEST(InAppStoreTest, AMissingOrUnreadableListFailsAndABusyStoreSaysSo) {
    const struct {
        const char* content;
        int32_t state;
    } cases[] = {
        {nullptr, InAppStore_iOS::STATE_FAILED},
        {"item nonsense\n", InAppStore_iOS::STATE_FAILED},
        {"busy\n", InAppStore_iOS::STATE_BUSY},
    };
    // Each case gets its own sandbox and store, so no file or state carries over; a null content
    // writes no file at all.
    for (const auto& entry : cases) {
        tests::TempSandbox sandbox;
        if (entry.content != nullptr) {
            sandbox.Write(iap::ProductList::kFileName, entry.content);
        }
        InAppStore_iOS store;
        store.Initialize(sandbox.Root().string());
        store.RequestItems();
        store.Update(33);
        EXPECT_EQ(store.GetState(), entry.state) << (entry.content != nullptr ? entry.content : "no file");
        EXPECT_EQ(store.GetItemCount(), 0);
    }
}

} // namespace
