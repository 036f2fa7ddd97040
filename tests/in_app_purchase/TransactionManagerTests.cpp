// Purchases through the transaction manager: the platform store stand-in's payment queue reports them, the
// e-commerce stand-in validates their receipts over HTTPS with the test CA, the game's hand-back confirms
// consumables and finishes them with the platform.
#include "in_app_purchase/source/ios/InAppStore_iOS.h"
#include "in_app_purchase/source/ios/TransactionManager_iOS.h"
#include "platform/store/PaymentQueue.h"
#include "platform/store/Receipt.h"

#include "bkwebtools/source/BkWebTools.h"
#include "bkwebtools/source/Codecs.h"
#include "bkwebtools/source/Log.h"
#include "bkwebtools/source/UrlConnectionSettings.h"
#include "tests/support/Eventually.h"
#include "tests/support/StoreStandIns.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using Info = iap::StoreTransactionInfo;
using Record = TransactionManager_iOS::Record;
using Reply = vesk::testing::LocalHttpServer::Reply;
using vesk::testing::eventually;

constexpr const char* kPacks = "item id=pack.small|amount=500|virtual_cash_type=credit\n"
                               "item id=pack.big|amount=2000|virtual_cash_type=credit\n"
                               "item id=sword|virtual_cash_type=credit|validation_type=non_consumable\n"
                               "outcome pack.big failed 2\n";

// Encodes raw receipt bytes so that a test can compare them with the posted "rdata" field, which
// carries the receipt as base64.
std::string Base64(const std::string& bytes) {
    std::string text;
    bkwt::EncodeBase64(bytes.data(), bytes.size(), text);
    return text;
}

// Runs one manager against a local store and server. A test calls Make, buys with Buy, steps the
// manager through Collect or Drain, and then checks what reached the server (Posts) and the
// platform (Finished). Updates happen on the test's own thread, so nothing here moves the manager
// forward unless a helper or the test calls Update.
class TransactionManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reference taken here is given back by TearDown's Release. It is taken before the
        // assertion below because gtest still runs TearDown after a fatal failure in SetUp, and
        // TearDown dereferences tools.
        tools = bkwt::BkWebTools::GetInstance();
        tools->AddRef();
        if (!bkwt::BkWebTools::IsInitialized()) {
            tools->Initialize(bkwt::BkWebToolsSettings());
        }
        ASSERT_TRUE(standIns.IsRunning());
        standIns.Serve(kPacks, sandbox.Root());
        queue.SetFolder(sandbox.Root().string());
        settings.ecommerceUrl = "https://" + standIns.Server().Host() + "/partners/igcontents/";
        settings.udid = "device-1";
        // With "0" in bkid, fid and prx, none of the three appears in the posted form. The exact
        // field list in the first test depends on these values.
        settings.bkid = "0";
        settings.fid = "0";
        settings.prx = "0";
    }
    void TearDown() override {
        // Uncollected records go first, then the manager, and the library last, so that neither
        // records nor the manager outlive the web tools they may hold connections from.
        finished.clear();
        manager.reset();
        tools->Release();
        bkwt::BkWebTools::DestroyInstance();
    }
    // Settings must be changed before this call. The new manager is constructed before the old one
    // is destroyed, so a test that replaces a manager resets it first to keep two from observing
    // the queue together.
    void Make() { manager = std::make_unique<TransactionManager_iOS>(settings, queue); }
    // Buys on the platform and waits until its report has reached the observer.
    void Buy(const char* product) {
        queue.AddPayment(product, 1);
        queue.WaitUntilDelivered();
    }
    // Steps the manager until a finished record can be collected; null when none comes.
    Record Collect() {
        // The poll's own result is ignored, because the emptiness check after it tells success
        // from time-out. Records left from an earlier call are returned before the manager is
        // stepped again: one collection may deliver several, and they are handed out oldest first.
        eventually([&] {
            if (!finished.empty()) {
                return true;
            }
            manager->Update();
            manager->CollectFinishedTransactions(&finished);
            return !finished.empty();
        });
        if (finished.empty()) {
            return nullptr;
        }
        Record record = std::move(finished.front());
        finished.pop_front();
        return record;
    }
    // Steps the manager until its queue is empty.
    bool Drain() {
        // Gives false on time-out, so callers assert on it before they count what was finished or
        // posted.
        return eventually([&] {
            manager->Update();
            return manager->GetQueueSize() == 0;
        });
    }
    // This is a running total for the queue, so tests take a baseline first and compare against
    // baseline + 1 rather than a fixed number.
    size_t Finished() const { return queue.FinishedTransactions().size(); }
    // Picks the server's received requests by their "action" field: "transaction" is a validation,
    // "end_transaction" a delivery confirmation. Requests without the field are skipped, and the
    // result is a copy that later traffic doesn't change.
    std::vector<vesk::testing::LocalHttpServer::Exchange> Posts(const std::string& action) {
        std::vector<vesk::testing::LocalHttpServer::Exchange> found;
        for (const auto& exchange : standIns.Server().Requests()) {
            const auto named = exchange.parameters.find("action");
            if (named != exchange.parameters.end() && named->second == action) {
                found.push_back(exchange);
            }
        }
        return found;
    }

    // Declared before standIns, whose initializer uses its Temp folder. Members are destroyed in
    // reverse order, so the folder also outlives the server, the queue and the manager.
    tests::TempSandbox sandbox;
    vesk::testing::StoreStandIns standIns{sandbox.Temp() / "certificates"};
    bkwt::BkWebTools* tools = nullptr;
    iap::PaymentQueue queue;
    TransactionManagerSettings settings;
    std::unique_ptr<TransactionManager_iOS> manager;
    // Collected, not yet taken by the test.
    std::deque<Record> finished;
};

TEST_F(TransactionManagerTest, AConsumableIsValidatedConfirmedFinishedOnceAndFreed) {
    Make();
    Buy("pack.small");
    Record record = Collect();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetState(), Info::STATE_PURCHASED);
    EXPECT_EQ(record->GetInt("amount"), 500);
    EXPECT_STREQ(record->GetString("id"), "pack.small");
    EXPECT_STREQ(record->GetString("validation_type"), "consumable");
    EXPECT_EQ(record->GetInt("code"), 0);

    const auto validations = Posts("transaction");
    ASSERT_EQ(validations.size(), 1u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : validations[0].parameters) {
        keys.push_back(key);
    }
    // The comparison is exact and ordered, so an added, missing or renamed field fails it. The
    // expected names are in alphabetical order, the order in which the parameters are iterated.
    EXPECT_EQ(keys, (std::vector<std::string>{"action", "content", "json", "offline", "rdata", "udid", "v"}));
    EXPECT_EQ(validations[0].parameters.at("offline"), "1");
    EXPECT_EQ(validations[0].parameters.at("udid"), "device-1");
    EXPECT_EQ(validations[0].parameters.at("rdata"), Base64(record->GetTransaction()->receipt));
    EXPECT_EQ(validations[0].headers.at("content-type"), "application/x-www-form-urlencoded");

    // Taken after validation and before the hand-back, so the difference below counts only the
    // finish caused by RegisterForCompletion.
    const size_t finishedBefore = Finished();
    // The record moves into the manager here, so everything the test needs from it has to be read
    // earlier.
    EXPECT_EQ(manager->RegisterForCompletion(std::move(record)), 1);
    ASSERT_TRUE(Drain()) << "freed";
    EXPECT_EQ(Finished(), finishedBefore + 1) << "finished once";
    const auto confirmations = Posts("end_transaction");
    ASSERT_EQ(confirmations.size(), 1u);
    EXPECT_EQ(confirmations[0].parameters.at("content"), "pack.small");
    EXPECT_EQ(confirmations[0].parameters.at("v"), "2.0");
    // The confirmation repeats the receipt that was validated, which ties both requests to the
    // same purchase.
    EXPECT_EQ(confirmations[0].parameters.at("rdata"), validations[0].parameters.at("rdata"));
    // Further updates on the emptied queue must not finish the purchase a second time.
    for (int step = 0; step < 3; ++step) {
        manager->Update();
    }
    EXPECT_EQ(Finished(), finishedBefore + 1);
}

// Two purchases lead to one validation and no confirmation: the sword is validated but is not a
// consumable, and the pack.big payment fails on the platform. Both must still be finished there.
TEST_F(TransactionManagerTest, ANonConsumableAndAFailedPaymentAreFinishedWithoutAConfirmation) {
    Make();
    Buy("sword");
    Buy("pack.big");
    Record sword = Collect();
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->GetState(), Info::STATE_PURCHASED);
    Record cancelled = Collect();
    ASSERT_NE(cancelled, nullptr);
    EXPECT_EQ(cancelled->GetState(), Info::STATE_CANCELLED);
    EXPECT_EQ(Posts("transaction").size(), 1u) << "a failed payment is never validated";

    const size_t finishedBefore = Finished();
    manager->RegisterForCompletion(std::move(sword));
    manager->RegisterForCompletion(std::move(cancelled));
    // Each Update here finishes one of the registered records, so the total rises by 1 and then by
    // 2, and the queue is empty after the second.
    manager->Update();
    EXPECT_EQ(Finished(), finishedBefore + 1) << "finished by the next Update";
    manager->Update();
    EXPECT_EQ(Finished(), finishedBefore + 2);
    EXPECT_EQ(manager->GetQueueSize(), 0u);
    EXPECT_TRUE(Posts("end_transaction").empty());
}

TEST_F(TransactionManagerTest, AnUnvalidatedPurchaseIsNotValidatedUntilRetriedThenFromTheStart) {
    // Only the "server error" row's reply is used. The other rows fail by the receipt key, the
    // address or a held answer, set up in the branches below.
    const struct {
        const char* name;
        Reply reply;
    } cases[] = {
        {"forged receipt", Reply{}},
        {"server error", Reply{500, "{}", {}, false, false}},
        {"dead server", Reply{}},
        {"stall", Reply{}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const std::string name = entry.name;
        // A stalled transfer ends with the connect time-out.
        settings.connectTimeout = name == "stall" ? 2 : 120;
        // Built after the time-out is set, since the manager receives its settings at
        // construction.
        Make();
        if (name == "forged receipt") {
            // The platform signs with another key than the server's.
            iap::WriteReceiptKey(sandbox.Root().string(), "not the server's key");
        } else if (name == "server error") {
            // The scripted reply serves a single request, so the retry further down gets the
            // server's normal answer.
            standIns.Server().ScriptAnswer("transaction", entry.reply);
        } else if (name == "stall") {
            // The server takes the request and never answers.
            standIns.Server().HoldAnswers("transaction");
        } else {
            // Port 1 on the local machine is expected to have no listener, so the connection fails
            // without involving the test server.
            manager->SetUrl("https://localhost:1/partners/igcontents/");
        }
        Buy("pack.small");
        Record record = Collect();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetState(), Info::STATE_NOT_VALIDATED);
        EXPECT_EQ(record->GetString("id"), nullptr) << "nothing of a refusal is taken";

        // Key, held answers and address are all put back whichever case ran, so that the retry and
        // the next round meet a working server.
        iap::WriteReceiptKey(sandbox.Root().string(), standIns.ReceiptKey());
        standIns.Server().ReleaseHeld();
        manager->SetUrl(settings.ecommerceUrl);
        // The retry takes the record back and validates it again, after which it comes out of
        // Collect a second time with a new state.
        EXPECT_EQ(manager->RetryTransaction(std::move(record)), 0);
        if (name == "forged receipt") {
            // The receipt is the forged one still: it is refused again.
            Record again = Collect();
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(again->GetState(), Info::STATE_NOT_VALIDATED);
            manager->RegisterForCompletion(std::move(again));
        } else {
            Record again = Collect();
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(again->GetState(), Info::STATE_PURCHASED) << "validated again from 2";
            manager->RegisterForCompletion(std::move(again));
        }
        ASSERT_TRUE(Drain());
        // Dropped here so that the next round's Make doesn't construct its manager while this one
        // still exists.
        manager.reset();
    }
}

// The library's MAJOR log lines while a test runs.
std::mutex s_majorLock;
// Filled by KeepMajorLine and emptied by TakeMajorLines, both under s_majorLock. It lives at file
// level because the log observer is a plain function that can't capture a test's state.
std::vector<std::string> s_majorLines;

// Lines of other levels are dropped, so a count of the kept lines isn't disturbed by ordinary
// logging.
void KeepMajorLine(unsigned level, const char* line) {
    if (level == bkwt::LOG_MAJOR) {
        const std::lock_guard<std::mutex> hold(s_majorLock);
        s_majorLines.emplace_back(line);
    }
}

// Reads and empties the list under one lock, so a line arriving meanwhile lands either in this
// result or in the next one, never in both.
std::vector<std::string> TakeMajorLines() {
    const std::lock_guard<std::mutex> hold(s_majorLock);
    return std::exchange(s_majorLines, {});
}

// Only an answer describing the purchase bought validates it: anything else is refused with one line, takes
// nothing into the record, and the purchase handed back is finished without a delivery confirmation.
TEST_F(TransactionManagerTest, AnAnswerThatDoesNotDescribeThePurchaseIsAFailedValidation) {
    // What the server answers for transaction 1 of pack.small, whose catalogue amount is 500.
    const std::string good = R"({"amount":500,"code":0,"id":"pack.small","transaction_id":"1",)"
                             R"("validation_type":"consumable","virtual_cash_type":"credit"})";
    const struct {
        const char* name;
        Reply reply;
    } cases[] = {
        {"not JSON", Reply{200, "OK", {}, false, false}},
        {"not an object", Reply{200, "[1,2]", {}, false, false}},
        {"cut JSON", Reply{200, good.substr(0, 30), {}, false, false}},
        {"no code", Reply{200, R"({"amount":500,"id":"pack.small"})", {}, false, false}},
        {"code below 0", Reply{200, R"({"amount":500,"code":-3,"id":"pack.small"})", {}, false, false}},
        {"another product", Reply{200, R"({"amount":2000,"code":0,"id":"pack.big"})", {}, false, false}},
        {"no product", Reply{200, R"({"amount":500,"code":0})", {}, false, false}},
        {"another transaction",
         Reply{200, R"({"amount":500,"code":0,"id":"pack.small","transaction_id":"7"})", {}, false, false}},
        {"a larger amount", Reply{200, R"({"amount":5000,"code":0,"id":"pack.small"})", {}, false, false}},
        {"transfer cut", Reply{200, good, {}, false, false, true}},
        {"server error", Reply{500, good, {}, false, false}},
    };
    bkwt::SetLogObserver(KeepMajorLine);
    Make();
    // Supplies the amount an answer is checked against. For pack.small it gives 500, so the "a
    // larger amount" row, which answers 5000, is refused.
    manager->SetCatalogueLookup([](const std::string& productId, int32_t& amount) {
        amount = productId == "pack.small" ? 500 : 2000;
        return iap::CatalogueListing::Listed;
    });
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Discards lines from Make or from the previous round, so the count of one below belongs
        // to this purchase alone.
        TakeMajorLines();
        standIns.Server().ScriptAnswer("transaction", entry.reply);
        Buy("pack.small");
        Record record = Collect();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetState(), Info::STATE_NOT_VALIDATED);
        EXPECT_EQ(record->GetString("id"), nullptr) << "nothing of a refusal is taken";
        // GetInt gives 0 for a key that isn't there, so this shows the answer's 500, 2000 or 5000
        // was not stored.
        EXPECT_EQ(record->GetInt("amount"), 0);
        EXPECT_EQ(TakeMajorLines().size(), 1u) << "one line says why";
        const size_t finishedBefore = Finished();
        manager->RegisterForCompletion(std::move(record));
        ASSERT_TRUE(Drain());
        EXPECT_EQ(Finished(), finishedBefore + 1);
    }
    bkwt::SetLogObserver(nullptr);
    EXPECT_TRUE(Posts("end_transaction").empty()) << "none is confirmed as delivered";

    // The stand-in's own answer for the next purchase validates it.
    Buy("pack.small");
    Record record = Collect();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetState(), Info::STATE_PURCHASED);
    EXPECT_EQ(record->GetInt("amount"), 500);
    EXPECT_STREQ(record->GetString("transaction_id"), record->GetTransactionId());
}

// A purchase the game delivered before the program ended comes back unfinished from the platform: it is
// confirmed and finished, never validated (so never handed over to be credited) again.
TEST_F(TransactionManagerTest, APurchaseTheGameHoldsAsDeliveredIsFinishedWithoutAValidation) {
    Make();
    std::vector<std::string> asked;
    // Installed before the purchase so that it is in place when the platform's report is
    // processed. Answering true for every id makes the manager treat whatever arrives as already
    // delivered.
    manager->SetDeliveredCheck([&asked](const std::string& transactionId) {
        asked.push_back(transactionId);
        return true;
    });
    const size_t finishedBefore = Finished();
    Buy("pack.small");
    // Collect can't be used because no record is expected to come out. The loop waits for the
    // platform finish and an empty queue instead, while still collecting so that a wrongly handed
    // over record would show up in finished.
    ASSERT_TRUE(eventually([&] {
        manager->Update();
        manager->CollectFinishedTransactions(&finished);
        return Finished() == finishedBefore + 1 && manager->GetQueueSize() == 0;
    }));
    EXPECT_TRUE(finished.empty()) << "nothing handed to the game";
    EXPECT_TRUE(Posts("transaction").empty());
    EXPECT_EQ(Posts("end_transaction").size(), 1u);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], queue.FinishedTransactions().back());
}

// A purchase whose delivery was under way when the program ended comes back from the platform: the game's kept
// validation hands it over as validated, with the kept values, and nothing is sent for it until its completion.
TEST_F(TransactionManagerTest, APurchaseWithAKeptValidationIsHandedOverWithoutAValidation) {
    Make();
    std::vector<std::string> asked;
    // The kept values differ from the catalogue on purpose: pack.kept, 300 and gold against
    // pack.small, 500 and credit. The record can therefore only have them from this lookup, not
    // from a server answer.
    manager->SetKeptValidationLookup([&asked](const std::string& transactionId, iap::KeptValidation& kept) {
        asked.push_back(transactionId);
        kept.itemId = "pack.kept";
        kept.amount = 300;
        kept.cashType = "gold";
        kept.validationType = "consumable";
        return true;
    });
    Buy("pack.small");
    Record record = Collect();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetState(), Info::STATE_PURCHASED);
    EXPECT_STREQ(record->GetString("id"), "pack.kept");
    EXPECT_EQ(record->GetInt("amount"), 300);
    EXPECT_STREQ(record->GetString("virtual_cash_type"), "gold");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], record->GetTransactionId());
    EXPECT_TRUE(Posts("transaction").empty()) << "no second validation";

    // Its completion confirms the consumable's delivery and finishes it, once.
    const size_t finishedBefore = Finished();
    manager->RegisterForCompletion(std::move(record));
    ASSERT_TRUE(Drain());
    EXPECT_EQ(Finished(), finishedBefore + 1);
    EXPECT_EQ(Posts("end_transaction").size(), 1u);
}

TEST_F(TransactionManagerTest, TheSecondRecordWaitsWhileTheFirstHasNoAnswer) {
    Make();
    standIns.Server().HoldAnswers("transaction");
    Buy("pack.small");
    Buy("sword");
    // Waits until the first validation is really held by the server. Without this the checks below
    // could run before any request was sent.
    ASSERT_TRUE(eventually([&] {
        manager->Update();
        return standIns.Server().HeldCount() == 1;
    }));
    // These steps give the manager several chances to start the sword's validation. The count must
    // stay at one request, with both records still queued.
    for (int step = 0; step < 5; ++step) {
        manager->Update();
    }
    manager->CollectFinishedTransactions(&finished);
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(manager->GetQueueSize(), 2u);
    EXPECT_EQ(Posts("transaction").size(), 1u) << "one request in flight";
    standIns.Server().ReleaseHeld();
    Record first = Collect();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetId(), "pack.small");
    Record second = Collect();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetId(), "sword");
}

TEST_F(TransactionManagerTest, ShuttingDownMidValidationCancelsTheRequestAndKeepsThePurchase) {
    Make();
    standIns.Server().HoldAnswers("transaction");
    Buy("pack.small");
    // The manager has to be destroyed while its request is open, so the test first waits for the
    // server to hold it.
    ASSERT_TRUE(eventually([&] {
        manager->Update();
        return standIns.Server().HeldCount() == 1;
    }));
    const size_t finishedBefore = Finished();
    manager.reset();
    // Released only after the manager is gone, so the answer has no manager left to act on it.
    // Later requests are answered normally again, which the second manager needs.
    standIns.Server().ReleaseHeld();
    EXPECT_EQ(Finished(), finishedBefore) << "not finished with the platform";

    // The next manager gets it back from the platform, validates it once and finishes it once.
    Make();
    Record record = Collect();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetState(), Info::STATE_PURCHASED);
    manager->RegisterForCompletion(std::move(record));
    ASSERT_TRUE(Drain());
    EXPECT_EQ(Finished(), finishedBefore + 1);
}

// A consumable's confirmation comes before its platform finish. When the confirmation can't start,
// the record returns through Collect as not validated and the platform keeps the purchase open, so
// it can be retried.
TEST_F(TransactionManagerTest, AConsumableWhoseConfirmationCannotStartIsNotFinished) {
    Make();
    Buy("pack.small");
    Record record = Collect();
    ASSERT_NE(record, nullptr);
    const size_t finishedBefore = Finished();
    // Without the web-tools library no connection can be made.
    ASSERT_TRUE(tools->Terminate());
    manager->RegisterForCompletion(std::move(record));
    record = Collect();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetState(), Info::STATE_NOT_VALIDATED);
    EXPECT_EQ(Finished(), finishedBefore) << "the platform finish waits";
    // The library must be running again before the retry, which needs a connection for its new
    // validation.
    tools->Initialize(bkwt::BkWebToolsSettings());
    manager->RetryTransaction(std::move(record));
    record = Collect();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetState(), Info::STATE_PURCHASED) << "validated again from 2";
}

// Needs no server, since MakeValidationFields only builds a map. The bkid decides which identifier
// is sent: "42" sends bkid and no fid, "0" sends fid "7" and no bkid, and an empty string still
// counts as a bkid.
TEST(TransactionRequestsTest, FieldsFollowTheIdentifiersAndTheOnlineConfirmation) {
    StoreTransactionInfoInternal record;
    record.SetId("pack");
    TransactionManagerSettings settings;
    settings.bkid = "42";
    settings.fid = "7";
    settings.prx = "game";
    settings.did = "D";
    settings.macAddress = "M";
    settings.userId = "U";
    // Only the exact text "true" turns offline to "0". In capitals it leaves offline at "1".
    record.GetStringMap()["online_confirm"] = "TRUE";
    bkwt::ParameterMap fields = iap::MakeValidationFields(record, settings);
    EXPECT_EQ(fields.at("bkid"), "42");
    EXPECT_EQ(fields.count("fid"), 0u) << "only bkid";
    EXPECT_EQ(fields.at("offline"), "1") << "the case counts";
    EXPECT_EQ(fields.count("prx"), 0u);
    EXPECT_EQ(fields.at("did"), "D");
    EXPECT_EQ(fields.at("madd"), "M");
    EXPECT_EQ(fields.at("user_id"), "U");
    // Without a transaction the rdata field is still present, with an empty value.
    EXPECT_EQ(fields.at("rdata"), "") << "no receipt";

    record.GetStringMap()["online_confirm"] = "true";
    settings.bkid = "0";
    fields = iap::MakeValidationFields(record, settings);
    EXPECT_EQ(fields.at("fid"), "7");
    EXPECT_EQ(fields.count("bkid"), 0u);
    EXPECT_EQ(fields.at("offline"), "0");
    EXPECT_EQ(fields.at("prx"), "game");

    settings.bkid = "";
    fields = iap::MakeValidationFields(record, settings);
    EXPECT_EQ(fields.at("bkid"), "") << "an empty bkid is sent empty";
}

TEST_F(TransactionManagerTest, AReceiptAndANameArriveByteExact) {
    auto transaction = std::make_shared<iap::PaymentTransaction>();
    transaction->state = iap::PaymentTransaction::kPurchased;
    // Standard base64 "+/+/" followed by "=" padding.
    transaction->receipt = std::string("\xfb\xff\xbf\xfb", 4);
    StoreTransactionInfoInternal record;
    // Unescaped in a form body, this name would break into content "pack" and a separate size
    // field, and its plus sign would be read as a space.
    record.SetId("pack&size=big+1");
    record.SetTransaction(transaction);
    // The bytes fb ff bf give the four characters "+/+/", and the last byte fb gives "+w" with two
    // padding signs. The text thus holds plus, slash and equals signs, which form encoding must
    // escape to arrive unchanged.
    ASSERT_EQ(iap::ReceiptData(record), "+/+/+w==");
    bkwt::UrlConnectionSettings connectionSettings;
    record.SetConnection(tools->CreateUrlConnection(connectionSettings));
    ASSERT_NE(record.GetConnection(), nullptr);
    // Sent directly on the record's connection without a manager, so the test covers the field
    // building and the form encoding alone.
    ASSERT_TRUE(iap::SendTransactionRequest(*record.GetConnection(), settings.ecommerceUrl,
                                            iap::MakeValidationFields(record, settings)));
    ASSERT_TRUE(eventually([&] { return Posts("transaction").size() == 1; }));
    // Copied by value, because the list returned by Posts is a temporary that is gone after this
    // line.
    const auto posted = Posts("transaction")[0];
    EXPECT_EQ(posted.parameters.at("rdata"), "+/+/+w==");
    EXPECT_EQ(posted.parameters.at("content"), "pack&size=big+1");
    EXPECT_EQ(posted.parameters.count("size"), 0u) << "the name's '&' split nothing";
}

// Negative codes pass through unchanged. A missing code, one of another type such as "3" or 1.5,
// and text that isn't a JSON object all give 0, so 0 alone doesn't show that the server sent a
// code.
TEST(TransactionRequestsTest, TheConfirmationsCodeIsItsIntegerCodeOrZero) {
    const struct {
        const char* answer;
        int32_t code;
    } cases[] = {
        {R"({"code":2})", 2},
        {R"({"code":-1,"code_str":"no"})", -1},
        {"{}", 0},
        {"x", 0},
        {"[1]", 0},
        {R"({"code":"3"})", 0},
        {R"({"code":1.5})", 0},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(TransactionManager_iOS::HandleDeliveryConfirmation(entry.answer), entry.code) << entry.answer;
    }
}

TEST(TransactionRequestsTest, TheValidationAnswerIsTypedIntoTheRecordOrRefusedWhole) {
    StoreTransactionInfoInternal record;
    ASSERT_TRUE(iap::ReadValidationAnswer(
        R"({"code":0,"amount":500,"rate":1.5,"id":"p","flag":true,"list":[1],"none":null,"big":3000000000})", record));
    EXPECT_EQ(record.GetInt("amount"), 500);
    EXPECT_DOUBLE_EQ(record.GetDouble("rate"), 1.5);
    EXPECT_STREQ(record.GetString("id"), "p");
    // The four entries are code and amount as integers, rate as a double and id as a string. The
    // value 3000000000 is above the 32-bit maximum of 2147483647, so it is left out rather than
    // cut down.
    EXPECT_EQ(record.GetStringMap().size() + record.GetIntMap().size() + record.GetDoubleMap().size(), 4u)
        << "booleans, arrays, nulls and integers past 32 bits are skipped";
    StoreTransactionInfoInternal untouched;
    // Valid JSON is not enough: an array and a bare string are refused just like broken or empty
    // text, because the answer has to be an object.
    for (const char* refused : {"[1]", "x", "", "\"text\""}) {
        EXPECT_FALSE(iap::ReadValidationAnswer(refused, untouched)) << refused;
    }
    EXPECT_TRUE(untouched.GetIntMap().empty());
}

TEST(StoreTransactionInfoTest, LooksUpByExactKeyAndPrintsInKeyOrder) {
    StoreTransactionInfoInternal record;
    EXPECT_EQ(record.FormatLines(), (std::vector<std::string>{"Transaction info for 0 x ", "\tState : 0"}));
    EXPECT_STREQ(record.GetId(), "");
    // Entries under the empty key would be found if a null key were treated as an empty string.
    // The null lookups below must give null and 0 all the same.
    record.GetStringMap()[""] = "empty key";
    record.GetIntMap()[""] = 9;
    EXPECT_EQ(record.GetString(nullptr), nullptr);
    EXPECT_EQ(record.GetInt(nullptr), 0);
    EXPECT_EQ(record.GetDouble(nullptr), 0.0);
    // Removed so that the empty-key entries don't appear in the printed lines at the end.
    record.GetStringMap().clear();
    record.GetIntMap().clear();
    record.SetId("pack");
    record.SetQuantity(2);
    record.SetState(Info::STATE_PURCHASED);
    record.GetStringMap()["id"] = "lower";
    record.GetStringMap()["Id"] = "upper";
    record.GetIntMap()["amount"] = 5;
    record.GetDoubleMap()["rate"] = 0.5;
    EXPECT_STREQ(record.GetString("Id"), "upper");
    EXPECT_STREQ(record.GetString("id"), "lower");
    EXPECT_EQ(record.GetString("ID"), nullptr);
    // Strings are printed first, then integers, then doubles, each group in key order, so amount
    // follows id. Capitals sort before small letters, which puts Id ahead of id. The state prints
    // as its number, 4 for STATE_PURCHASED, and doubles get six decimals.
    EXPECT_EQ(record.FormatLines(),
              (std::vector<std::string>{"Transaction info for 2 x pack", "\tState : 4", "\tId = upper", "\tid = lower",
                                        "\tamount = 5", "\trate = 0.500000"}));
}

} // namespace
