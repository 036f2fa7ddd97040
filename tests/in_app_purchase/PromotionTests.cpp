// The store's promotions: the "get_promos" request, its answer's records, and the two steps that end a
// catalogue build with them when the settings ask for them.
#include "bkwebtools/source/Log.h"
#include "in_app_purchase/source/ios/InAppStore_iOS.h"
#include "in_app_purchase/source/ios/PromotionAnswer.h"

#include "tests/support/Eventually.h"
#include "tests/support/StoreStandIns.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

using Promotions = std::vector<StorePromotion>;

// The first record carries all members and one empty description; the second leaves out its dates
// and items and has a negative percentage. Together they cover stored, dropped and missing values
// in one answer.
constexpr const char* kTwoPromotions = R"({"promo_tags":[
    {"promo_id":12,"promo_start":"2026-12-01 00:00","promo_end":"2026-12-24","reduction_percentage":30,
     "items_list":["pack.small","pack.big"],"promo_descriptions":{"en":"Winter sale","fr":""}},
    {"promo_id":13,"reduction_percentage":-5,"promo_descriptions":{"de":"Aktion"}}]})";

TEST(PromotionRequestTest, SendsActionAppUdidAndVersionInKeyOrder) {
    CreationSettings settings(false, true);
    settings.appCode = "VSKP";
    settings.udid = "3126";
    std::string form;
    // The comparison is with the whole form text, so an extra parameter or a changed order would
    // fail as well as a wrong value.
    ASSERT_TRUE(bkwt::BuildFormData(iap::MakePromotionsRequest(settings), form));
    EXPECT_EQ(form, "action=get_promos&app=VSKP&udid=3126&v=2.0");
}

TEST(PromotionAnswerTest, ReadsEveryRecordInOrderWithItsMembers) {
    Promotions promotions;
    // The last argument is the most records to keep. Ten is above the two in the answer, so the
    // limit plays no part here.
    ASSERT_TRUE(iap::ParsePromotions(kTwoPromotions, promotions, 10));
    ASSERT_EQ(promotions.size(), 2u);
    EXPECT_EQ(promotions[0].id, 12u);
    EXPECT_EQ(promotions[0].start, "2026-12-01 00:00") << "the server's text, unchanged";
    EXPECT_EQ(promotions[0].end, "2026-12-24");
    EXPECT_EQ(promotions[0].reductionPercentage, 30);
    EXPECT_EQ(promotions[0].itemIds, (std::vector<std::string>{"pack.small", "pack.big"}));
    EXPECT_EQ(promotions[0].descriptions, (std::map<std::string, std::string>{{"en", "Winter sale"}}))
        << "an empty description is not stored";
    EXPECT_EQ(promotions[1].id, 13u);
    EXPECT_TRUE(promotions[1].itemIds.empty()) << "no items_list";
    EXPECT_TRUE(promotions[1].start.empty());
    EXPECT_EQ(promotions[1].reductionPercentage, -5);
    EXPECT_EQ(promotions[1].descriptions.at("de"), "Aktion");
}

TEST(PromotionAnswerTest, SkipsMembersAndElementsOfOtherTypes) {
    const struct {
        const char* text;
        size_t records;
        const char* why;
    } cases[] = {
        {"[1,2]", 0, "JSON, but not an object"},
        {R"({"promo_tags":{"promo_id":1}})", 0, "promo_tags is not an array"},
        {R"({"promo_tags":[1,"x",null,[],{"promo_id":4}]})", 1, "only objects are records"},
        {R"({"promo_tags":[{"promo_id":-1,"promo_start":5,"reduction_percentage":"30",)"
         R"("items_list":["a",7,{"b":1},"c"],"promo_descriptions":["en"]}]})",
         1, "wrong member types read as absent"},
    };
    for (const auto& entry : cases) {
        Promotions promotions;
        // The result must be true even for the cases with no records, so a caller cannot take an
        // empty list as a sign of a failed parse.
        EXPECT_TRUE(iap::ParsePromotions(entry.text, promotions, 10)) << entry.why;
        EXPECT_EQ(promotions.size(), entry.records) << entry.why;
    }
    Promotions promotions;
    ASSERT_TRUE(iap::ParsePromotions(cases[3].text, promotions, 10));
    EXPECT_EQ(promotions[0].id, 0u) << "a negative id is not an unsigned number";
    EXPECT_TRUE(promotions[0].start.empty());
    EXPECT_EQ(promotions[0].reductionPercentage, 0);
    // The number and the object between the two strings are skipped one by one; they neither end
    // the list nor leave empty places in it.
    EXPECT_EQ(promotions[0].itemIds, (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(promotions[0].descriptions.empty());
}

TEST(PromotionAnswerTest, TextThatIsNotJsonLeavesTheListUntouched) {
    // The list starts with a recognisable record, so a parser that cleared it before finding out
    // that the text is unusable would be caught.
    Promotions promotions(1);
    promotions[0].id = 99;
    EXPECT_FALSE(iap::ParsePromotions("<html>busy</html>", promotions, 10));
    EXPECT_FALSE(iap::ParsePromotions("", promotions, 10));
    ASSERT_EQ(promotions.size(), 1u);
    EXPECT_EQ(promotions[0].id, 99u);
}

TEST(PromotionAnswerTest, AMillionElementsAreCappedWithoutSizingTheList) {
    std::string text = R"({"promo_tags":[)";
    constexpr size_t kElements = 1000000;
    // Three bytes per element, the comma and the two braces, reserve the whole text at once and
    // spare the test repeated copying while it builds it.
    text.reserve(text.size() + kElements * 3);
    for (size_t i = 0; i < kElements; ++i) {
        text += i == 0 ? "{}" : ",{}";
    }
    text += "]}";
    Promotions promotions;
    ASSERT_TRUE(iap::ParsePromotions(text, promotions, 8));
    EXPECT_EQ(promotions.size(), 8u);
    // Eight records added singly need a capacity of 8 when it doubles, or about 9 when it grows by
    // half, so 16 leaves room for either. A list sized to the answer would hold a million.
    EXPECT_LE(promotions.capacity(), 16u) << "the list grew one record at a time, not to the answer's count";
}

// Every log line of the library, for the store's promotion steps.
std::mutex s_linesLock;
// The observer writes here while the test reads, possibly on different threads, so all access is
// made with s_linesLock held.
std::vector<std::string> s_lines;

// The observer is a plain function without an object of its own, hence the lines at file scope.
// The text is copied into a string because the pointer need not stay valid after the call.
void KeepLine(unsigned /*level*/, const char* line) {
    const std::lock_guard<std::mutex> hold(s_linesLock);
    s_lines.emplace_back(line);
}

class StorePromotionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(standIns.IsRunning());
        standIns.Serve("item id=pack.small|amount=500\nitem id=pack.big|amount=2000\n", sandbox.Root());
        // The stand-in's catalogue description carries the promotions it answers.
        standIns.Server().SetCatalogue(R"({"code":2,"items":[{"id":"pack.small","amount":500},)"
                                       R"({"id":"pack.big","amount":2000}],"promo_tags":[{"promo_id":12,)"
                                       R"("items_list":["pack.small"]},{"promo_id":13}]})");
        {
            // The lines outlive a single test, so they are emptied before the observer is
            // installed; otherwise the counts would include what an earlier test logged.
            const std::lock_guard<std::mutex> hold(s_linesLock);
            s_lines.clear();
        }
        bkwt::SetLogObserver(KeepLine);
    }
    void TearDown() override {
        // Both settings are shared by the whole process. If the switch stayed on, later tests
        // would create their stores with promotions wanted and send a request they do not expect.
        bkwt::SetLogObserver(nullptr);
        CreationSettings::PromotionsWanted() = false;
    }
    // Initialises the store with settings made now and builds its list; the state it ends in.
    int32_t Build() {
        store.SetProductFolder(sandbox.Root().string());
        // The settings are built at this point and pick up the promotions switch as it stands, so
        // a test has to turn the switch on before it calls Build. The method may be called again
        // on the same store, which starts over with new settings.
        store.Initialize(CreationSettings(false, true));
        store.Update(33);
        if (!store.RefreshItemList()) {
            // A value that cannot be mistaken for STATE_READY, so a refused refresh fails the
            // caller's comparison. A build that does not end in time returns STATE_LOADING and
            // fails it too.
            return -100;
        }
        vesk::testing::eventually([this] {
            store.Update(33);
            return store.GetState() != InAppStore_iOS::STATE_LOADING;
        });
        return store.GetState();
    }
    static std::vector<std::string> LinesWith(const std::string& part) {
        const std::lock_guard<std::mutex> hold(s_linesLock);
        std::vector<std::string> found;
        for (const std::string& line : s_lines) {
            if (line.find(part) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }
    size_t PromotionRequests() {
        size_t count = 0;
        // The server lists the actions of all requests, the catalogue's among them, so the
        // promotion requests have to be picked out by name.
        for (const std::string& action : standIns.Server().Actions()) {
            count += action == "get_promos" ? 1 : 0;
        }
        return count;
    }

    tests::TempSandbox sandbox;
    vesk::testing::StoreStandIns standIns{sandbox.Temp() / "certificates"};
    InAppStore_iOS store;
};

TEST_F(StorePromotionsTest, OffByDefaultNoRequestIsEverSent) {
    EXPECT_FALSE(CreationSettings(false, true).fetchPromotions);
    ASSERT_EQ(Build(), InAppStore_iOS::STATE_READY);
    // A second build through a plain refresh checks that a request is not sent later either, once
    // the configuration is already known.
    ASSERT_TRUE(store.RefreshItemList());
    ASSERT_TRUE(vesk::testing::eventually([this] {
        store.Update(33);
        return store.GetState() != InAppStore_iOS::STATE_LOADING;
    }));
    EXPECT_EQ(store.GetItemCount(nullptr, nullptr), 2u);
    EXPECT_EQ(PromotionRequests(), 0u);
    EXPECT_TRUE(store.GetPromotions().empty());
}

TEST_F(StorePromotionsTest, TurnedOnTheBuildEndsWithTheServersPromotions) {
    CreationSettings::PromotionsWanted() = true;
    ASSERT_EQ(Build(), InAppStore_iOS::STATE_READY);
    EXPECT_EQ(store.GetItemCount(nullptr, nullptr), 2u) << "the catalogue is whole";
    ASSERT_EQ(PromotionRequests(), 1u);
    const auto requests = standIns.Server().Requests();
    // It is the last request of the build, so the catalogue has been fetched by then. The app
    // value is empty because the settings made in Build carry no code.
    EXPECT_EQ(requests.back().body, "action=get_promos&app=&udid=" + store.GetSettings().udid + "&v=2.0");
    Promotions promotions = store.GetPromotions();
    ASSERT_EQ(promotions.size(), 2u);
    EXPECT_EQ(promotions[0].id, 12u);
    EXPECT_EQ(promotions[0].itemIds, std::vector<std::string>{"pack.small"});
    EXPECT_EQ(promotions[1].id, 13u);
    EXPECT_EQ(LinesWith("Got parsing result : 1").size(), 1u);

    // A refresh builds the list anew, a reset clears it with the catalogue.
    ASSERT_TRUE(store.RefreshItemList());
    // The promotions go as soon as the refresh starts, together with the items. Were they left in
    // place, the next answer's two records could be added to them and give 4.
    EXPECT_TRUE(store.GetPromotions().empty());
    ASSERT_TRUE(vesk::testing::eventually([this] {
        store.Update(33);
        return store.GetState() == InAppStore_iOS::STATE_READY;
    }));
    EXPECT_EQ(store.GetPromotions().size(), 2u) << "not appended to the last build's";
    ASSERT_TRUE(store.ResetStore());
    EXPECT_TRUE(store.GetPromotions().empty());
}

TEST_F(StorePromotionsTest, AFailedFetchIsLoggedAndTheStoreIsReadyWithoutPromotions) {
    CreationSettings::PromotionsWanted() = true;
    // The log tells the kinds of failure apart. Text that is not JSON gives one line, from the
    // parser. A 404 and an empty body each give their own reason first and the general connection
    // line after it, and the order of the two is checked.
    const struct {
        int status;
        const char* body;
        std::vector<std::string> lines;
    } cases[] = {
        {200, "not json", {"Failed to parse request to fetch promotion"}},
        {404, "", {"Failed to fetch promotion (request error = 404)", "Failed to fetch promotion (connection error)"}},
        {200, "", {"Failed to fetch promotion (response data error)", "Failed to fetch promotion (connection error)"}},
    };
    for (const auto& entry : cases) {
        {
            const std::lock_guard<std::mutex> hold(s_linesLock);
            s_lines.clear();
        }
        vesk::testing::LocalHttpServer::Reply reply;
        reply.status = entry.status;
        reply.body = entry.body;
        // The scripted reply applies to the promotion request by its action, so configuration and
        // catalogue are answered as usual and the items still load.
        standIns.Server().ScriptAnswer("get_promos", reply);
        ASSERT_EQ(Build(), InAppStore_iOS::STATE_READY) << entry.status << " " << entry.body;
        EXPECT_EQ(store.GetItemCount(nullptr, nullptr), 2u) << "the catalogue is not spoilt";
        EXPECT_TRUE(store.GetPromotions().empty());
        // The searched text occurs in all the expected messages, so the comparison also catches a
        // failure line that should not be there.
        std::vector<std::string> failures = LinesWith("fetch promotion");
        EXPECT_EQ(failures, entry.lines) << entry.status << " " << entry.body;
    }
}

TEST_F(StorePromotionsTest, TheBuildWaitsForTheAnswerWhileItRuns) {
    CreationSettings::PromotionsWanted() = true;
    // Set before the build starts, so that the promotion request is held however quickly it is
    // sent.
    standIns.Server().HoldAnswers("get_promos");
    store.SetProductFolder(sandbox.Root().string());
    store.Initialize(CreationSettings(false, true));
    store.Update(33);
    ASSERT_TRUE(store.RefreshItemList());
    // The store is stepped until the server has the request in hand. From then on the step and the
    // state are stable, because the answer cannot arrive before it is released.
    ASSERT_TRUE(vesk::testing::eventually([this] {
        store.Update(33);
        return standIns.Server().HeldCount() == 1;
    }));
    EXPECT_EQ(store.GetSubState(), ItemListBuilder::STEP_PROMOTIONS_ANSWER);
    EXPECT_EQ(store.GetState(), InAppStore_iOS::STATE_LOADING) << "waits for the answer";
    // Without the release the store would stay in STATE_LOADING, and the poll below could not
    // succeed before its time was up.
    standIns.Server().ReleaseHeld();
    ASSERT_TRUE(vesk::testing::eventually([this] {
        store.Update(33);
        return store.GetState() != InAppStore_iOS::STATE_LOADING;
    }));
    EXPECT_EQ(store.GetState(), InAppStore_iOS::STATE_READY);
    EXPECT_EQ(store.GetPromotions().size(), 2u);
}

} // namespace
