// The catalogue request and the two answers of the e-commerce side, and the merge with the platform's
// products and its prices.
#include "in_app_purchase/source/ios/CatalogueAnswer.h"
#include "in_app_purchase/source/ios/CatalogueMerge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Items = std::vector<std::shared_ptr<iap::StoreItem>>;

// Joins the keys with commas in the map's own order, so that one comparison catches a missing key,
// a surplus key and a wrong order. An empty map gives an empty text.
std::string Keys(const bkwt::ParameterMap& pairs) {
    std::string keys;
    for (const auto& [key, value] : pairs) {
        keys += (keys.empty() ? "" : ",") + key;
    }
    return keys;
}

// The live request has six keys. The second one adds beta, delay and noblob, so these must be
// absent from a live request and not sent as "0". The number 7 travels as the text "7".
TEST(CatalogueRequestTest, LiveAndTestSettingsSendTheirKeysSorted) {
    CreationSettings live(false, true);
    live.appCode = "VSKP";
    live.bundleId = "com.example.game";
    const bkwt::ParameterMap pairs = iap::MakeCatalogueRequest(live);
    EXPECT_EQ(Keys(pairs), "action,app,filter,inc_promos,udid,v");
    EXPECT_EQ(pairs.at("action"), "contentlist");
    EXPECT_EQ(pairs.at("v"), "2.0");
    EXPECT_EQ(pairs.at("app"), "VSKP");
    EXPECT_EQ(pairs.at("filter"), "com.example.game");
    EXPECT_EQ(pairs.at("inc_promos"), "1");

    CreationSettings test(true, false);
    test.noBlob = true;
    test.delay = 7;
    const bkwt::ParameterMap testPairs = iap::MakeCatalogueRequest(test);
    EXPECT_EQ(Keys(testPairs), "action,app,beta,delay,filter,inc_promos,noblob,udid,v");
    EXPECT_EQ(testPairs.at("delay"), "7");
    EXPECT_EQ(testPairs.at("noblob"), "1");
    EXPECT_EQ(testPairs.at("beta"), "1");
}

// A positive code is a count that the array limits: 2147483647 with two items gives 2, while 1
// with two items takes only the first. A negative code is returned as it is.
TEST(ItemListAnswerTest, TheCountIsCappedByTheItemsAndNegativeCodesLeaveTheCatalogue) {
    const struct {
        const char* text;
        int32_t result;
        size_t items;
    } cases[] = {
        {R"({"code":3,"items":[{"id":"a"},{"id":"b"},{"id":"c"}]})", 3, 3},
        {R"({"code":-2,"items":[{"id":"a"}]})", -2, 1},
        {R"({"code":2147483647,"items":[{"id":"a"},{"id":"b"}]})", 2, 2},
        {R"({"code":1,"items":[{"id":"a"},{"id":"b"}]})", 1, 1},
        {R"({"code":2,"items":"none"})", 0, 0},
        {R"({"items":[{"id":"a"}]})", 0, 0},
        {"not json", 0, 1},
    };
    for (const auto& entry : cases) {
        // The list starts with one item, which tells an emptied list from an untouched one: a
        // missing code or an "items" of the wrong type leaves 0, whereas text that is not JSON
        // leaves the 1.
        Items items{std::make_shared<iap::StoreItem>()};
        EXPECT_EQ(iap::ParseItemList(entry.text, items), entry.result) << entry.text;
        EXPECT_EQ(items.size(), entry.items) << entry.text;
    }
}

// The way a number is written decides where it is stored: 100 is an integer, while 100.0 and 1e2
// are numbers that GetInt does not see. The object price_promo is flattened into one entry per
// currency, such as price_promo_USD, and there a whole 4 counts as a number too.
TEST(ItemListAnswerTest, MembersAreStoredByTheirJsonType) {
    Items items;
    ASSERT_EQ(iap::ParseItemList(R"({"code":2,"items":[
        {"id":"coins","amount":100,"big":3000000000,"flag":true,"list":[1],"price_promo":{"USD":4.99,"EUR":4,"X":"1"}},
        {"amount":100.0,"scale":1e2}]})",
                                 items),
              2);
    const iap::StoreItem& first = *items[0];
    EXPECT_STREQ(first.GetId(), "coins");
    EXPECT_EQ(first.GetInt("amount"), 100);
    double number = 0;
    ASSERT_TRUE(first.GetNumber("price_promo_USD", number));
    EXPECT_DOUBLE_EQ(number, 4.99);
    ASSERT_TRUE(first.GetNumber("price_promo_EUR", number));
    EXPECT_DOUBLE_EQ(number, 4.0);
    EXPECT_FALSE(first.GetNumber("price_promo_X", number)) << "a text is not a price";
    // 3000000000 is above 2147483647, the largest 32-bit signed value. The member is dropped,
    // neither cut down to 32 bits nor kept as a number.
    EXPECT_EQ(first.GetInt("big"), 0) << "beyond 32 bits: not stored";
    EXPECT_FALSE(first.GetNumber("big", number));
    EXPECT_EQ(first.GetString("flag"), nullptr);
    EXPECT_EQ(first.GetString("list"), nullptr);

    const iap::StoreItem& second = *items[1];
    EXPECT_EQ(second.GetInt("amount"), 0) << "100.0 is a number";
    ASSERT_TRUE(second.GetNumber("amount", number));
    EXPECT_DOUBLE_EQ(number, 100.0);
    ASSERT_TRUE(second.GetNumber("scale", number));
    // The second item has no "id" member. It still counts as an item, and its id reads as null.
    EXPECT_EQ(second.GetId(), nullptr);
}

// The address is replaced only when the reader returns true; otherwise it must still be "old". The
// same http address is taken without secure transport and refused with it. A number, a missing
// member, an array and an empty text are refused as well.
TEST(ConfigAnswerTest, OnlyAStringAddressIsTakenAndSecureTransportNeedsHttps) {
    const struct {
        const char* text;
        bool secure;
        bool taken;
        const char* address;
    } cases[] = {
        {R"({"apple_iap":"https://shop.example/partners/"})", true, true, "https://shop.example/partners/"},
        {R"({"apple_iap":"http://shop.example/partners/"})", false, true, "http://shop.example/partners/"},
        {R"({"apple_iap":"http://shop.example/partners/"})", true, false, "old"},
        {R"({"apple_iap":7})", false, false, "old"},
        {R"({"other":"https://x/"})", false, false, "old"},
        {"[]", false, false, "old"},
        {"", false, false, "old"},
    };
    for (const auto& entry : cases) {
        std::string address = "old";
        EXPECT_EQ(iap::ParseConfigResponse(entry.text, entry.secure, address), entry.taken) << entry.text;
        EXPECT_EQ(address, entry.address) << entry.text;
    }
}

// Without a currency the item carries no promo price. With "USD" and 1.99 it gets price_promo_USD,
// the same key the answer reader makes.
std::shared_ptr<iap::StoreItem> Item(const char* id, const char* currency = nullptr, double promo = 0) {
    auto item = std::make_shared<iap::StoreItem>();
    item->SetString("id", id);
    if (currency != nullptr) {
        item->SetNumber(std::string("price_promo_") + currency, promo);
    }
    return item;
}

// An item counts as discounted when its promo figure lies far enough above the product's price: a
// gap of 0.01 or 0.5 gives no regular price, a gap of 1.00 does. The text follows the locale, as
// in "$1.99" or "11,00 kr" with a no-break space. The last case repeats the first one's figures,
// but its locale names no currency and so it gets no regular price.
TEST(CatalogueMergeTest, UnknownItemsDropAndDiscountsGetTheirRegularPrice) {
    const struct {
        const char* locale;
        const char* currency;
        double price;
        double promo;
        const char* regular; // null: not discounted
    } cases[] = {
        {"en_US@currency=USD", "USD", 0.99, 1.99, "$1.99"},
        {"en_US@currency=USD", "USD", 0.99, 1.00, nullptr},
        {"sv_SE@currency=SEK", "SEK", 10.0, 10.5, nullptr},
        {"sv_SE@currency=SEK", "SEK", 10.0, 11.0, "11,00\u00a0kr"},
        {"en_US", "USD", 0.99, 1.99, nullptr},
    };
    for (const auto& entry : cases) {
        // "gone" has no product below and must vanish. "other" has a product but no promo price.
        Items items{Item("gone"), Item("pack", entry.currency, entry.promo), Item("other")};
        iap::AppleItemMap products;
        products["pack"] = {"pack", "Pack", "A pack", "0.99", entry.locale, entry.price};
        products["other"] = {"other", "Other", "", "1.99", entry.locale, 1.99};
        iap::MergeProducts(items, products);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_STREQ(items[0]->GetId(), "pack") << "the unknown item is gone, the order kept";
        EXPECT_STREQ(items[1]->GetId(), "other");
        EXPECT_STREQ(items[0]->GetTitle(), "Pack");
        // The platform's price text is copied and not formatted anew: it stays "0.99" even in the
        // cases whose price is 10.0.
        EXPECT_STREQ(items[0]->GetLocalizedPrice(), "0.99");
        EXPECT_STREQ(items[0]->GetLocale(), entry.locale);
        double price = 0;
        ASSERT_TRUE(items[0]->GetNumber("price", price));
        EXPECT_DOUBLE_EQ(price, entry.price);
        const char* regular = items[0]->GetString("localized_regular_price");
        if (entry.regular == nullptr) {
            EXPECT_EQ(regular, nullptr) << entry.locale << " " << entry.promo;
        } else {
            EXPECT_STREQ(regular, entry.regular) << entry.locale << " " << entry.promo;
        }
    }
    Items none{Item("a"), Item("b")};
    iap::MergeProducts(none, {});
    EXPECT_TRUE(none.empty()) << "a request without products empties the catalogue";
}

} // namespace
