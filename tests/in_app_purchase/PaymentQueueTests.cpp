// The platform store stand-in's payment queue and the observer that turns its reports into purchase
// records; the signed receipts and the unfinished transactions kept in the sandbox.
#include "in_app_purchase/source/ios/InAppStore_iOS.h"
#include "in_app_purchase/source/ios/TransactionManagerObserver.h"
#include "platform/store/PaymentQueue.h"
#include "platform/store/Receipt.h"

#include "tests/support/Eventually.h"
#include "tests/support/StoreStandIns.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Info = iap::StoreTransactionInfo;

// Builds a report that looks the same in everything but its state and error code. All of them
// share the identifier "t", so a test that needs to tell transactions apart has to set its own.
std::shared_ptr<iap::PaymentTransaction> Transaction(iap::PaymentTransaction::State state, int32_t errorCode = 0) {
    auto transaction = std::make_shared<iap::PaymentTransaction>();
    transaction->identifier = "t";
    transaction->productId = "p";
    transaction->state = state;
    transaction->errorCode = errorCode;
    return transaction;
}

// Reduces the records to their states in queue order, so that one comparison checks count, order
// and outcome together.
std::vector<int32_t> States(const std::deque<TransactionManagerObserver::Record>& records) {
    std::vector<int32_t> states;
    for (const auto& record : records) {
        states.push_back(record->GetState());
    }
    return states;
}

// An observer that, once armed, holds the queue's delivery thread in the next report of transactions until released.
class DeliveryHold : public iap::PaymentTransactionObserver {
public:
    // Until this is called, reports pass straight through. That lets the queue be drained after
    // the observer is added, before the hold takes effect.
    void Arm() { m_armed = true; }
    void Release() {
        {
            // The flag is set under the lock so that the change cannot slip in between the
            // waiter's check of the flag and its going to sleep, where the wake-up would be lost.
            // The inner scope frees the lock before the notification, so the woken thread does not
            // run into it at once.
            std::lock_guard<std::mutex> lock(m_lock);
            m_released = true;
        }
        m_wake.notify_all();
    }
    void UpdatedTransactions(const std::vector<iap::PaymentTransactionPtr>&) override {
        if (m_armed) {
            std::unique_lock<std::mutex> lock(m_lock);
            // The condition covers a release that came before the wait as well as spurious
            // wake-ups. The flag is not set back, so after one release all later reports pass.
            m_wake.wait(lock, [this] { return m_released; });
        }
    }
    void RemovedTransactions(const std::vector<iap::PaymentTransactionPtr>&) override {}
    void RestoreCompletedTransactionsFinished() override {}
    void RestoreCompletedTransactionsFailed(int32_t) override {}

private:
    // Atomic because the test's thread sets it while the queue's delivery thread reads it without
    // taking the lock.
    std::atomic<bool> m_armed{false};
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_released = false;
};

TEST(TransactionManagerObserverTest, ReportsBecomeRecordsInOrderAndAPurchasingOneWaits) {
    const tests::TempSandbox sandbox;
    iap::PaymentQueue queue;
    queue.SetFolder(sandbox.Root().string());
    TransactionManagerObserver observer(queue);
    std::deque<TransactionManagerObserver::Record> records;
    EXPECT_TRUE(observer.addNewTransaction(records)) << "nothing queued";
    EXPECT_TRUE(records.empty());

    using T = iap::PaymentTransaction;
    // The reports are handed to the observer directly and not through the queue, so no delivery
    // thread is involved and the records can be read right after the call. One call then turns all
    // three waiting reports into records.
    observer.UpdatedTransactions({Transaction(T::kPurchased), Transaction(T::kPurchased), Transaction(T::kFailed, 2)});
    EXPECT_TRUE(observer.addNewTransaction(records));
    EXPECT_EQ(States(records), (std::vector<int32_t>{2, 2, Info::STATE_CANCELLED}));
    EXPECT_NE(records[0]->GetTransaction(), nullptr) << "the platform transaction goes with the record";

    const struct {
        int32_t code;
        int32_t state;
    } failures[] = {{0, -7}, {1, -3}, {2, -4}, {3, -5}, {4, -6}, {7, -7}};
    for (const auto& failure : failures) {
        observer.UpdatedTransactions({Transaction(T::kFailed, failure.code)});
        // Emptied first so that the comparison sees just the record of the latest report.
        records.clear();
        EXPECT_TRUE(observer.addNewTransaction(records));
        EXPECT_EQ(States(records), (std::vector<int32_t>{failure.state})) << failure.code;
    }

    observer.UpdatedTransactions({Transaction(T::kPurchasing)});
    records.clear();
    EXPECT_TRUE(observer.addNewTransaction(records)) << "a purchasing report is not kept";
    auto waiting = Transaction(T::kPurchased);
    // A purchased transaction without a payment cannot become a record. The observer finishes it
    // with the queue right away, while the other one, still unfinished, turns into the single
    // record.
    auto withoutPayment = Transaction(T::kPurchased);
    withoutPayment->hasPayment = false;
    withoutPayment->identifier = "no payment";
    observer.UpdatedTransactions({waiting, withoutPayment});
    EXPECT_TRUE(observer.addNewTransaction(records));
    EXPECT_EQ(records.size(), 1u);
    const std::vector<std::string> finished = queue.FinishedTransactions();
    EXPECT_EQ(finished, (std::vector<std::string>{"no payment"})) << "finished at once, never a record";

    // The queue's thread is held inside a payment's report, so the restore is still running at the second ask.
    DeliveryHold hold;
    queue.AddTransactionObserver(&hold);
    // Adding an observer may set off a delivery of its own. Draining the queue before arming makes
    // sure that the thread is caught in the report of the payment added below and not in an
    // earlier one.
    queue.WaitUntilDelivered();
    hold.Arm();
    queue.AddPayment("p", 1);
    EXPECT_TRUE(observer.restoreTransactions());
    EXPECT_FALSE(observer.restoreTransactions()) << "one restore at a time";
    hold.Release();
    // The restore is completed on the queue's thread some time after the release, so the state is
    // polled. A further restore is accepted once the observer is ready again.
    ASSERT_TRUE(
        vesk::testing::eventually([&] { return observer.getState() == TransactionManagerObserver::STATE_READY; }));
    EXPECT_TRUE(observer.restoreTransactions());
    // The queue outlives the hold, which is destroyed first at the end of the test, so the hold
    // has to be taken out while it still exists.
    queue.RemoveTransactionObserver(&hold);
}

TEST(ReceiptTest, ASignedReceiptVerifiesOnlyWithItsKeyAndUnchanged) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    const std::string receipt = iap::MakeReceipt("pack.small", "12", 1700000000, key);
    iap::Receipt read;
    ASSERT_TRUE(iap::VerifyReceipt(receipt, key, read));
    EXPECT_EQ(read.product, "pack.small");
    EXPECT_EQ(read.transaction, "12");
    EXPECT_EQ(read.time, 1700000000);
    EXPECT_EQ(read.signature.size(), 64u);
    EXPECT_FALSE(iap::VerifyReceipt(receipt, "another key", read));
    std::string forged = receipt;
    // The replacement has the same length and leaves a well-formed text, so parsing still succeeds
    // and only the comparison of the signature can reveal the change.
    forged.replace(forged.find("small"), 5, "large");
    EXPECT_FALSE(iap::VerifyReceipt(forged, key, read)) << "another product";
    // Receipt and check use the same empty key, so the signatures would agree. The refusal has to
    // come from the rule that an empty key does not verify anything.
    EXPECT_FALSE(iap::VerifyReceipt(iap::MakeReceipt("p", "1", 1, ""), "", read)) << "unsigned";
    // The texts are empty, cut short, in the wrong field order, and with a time that is not a
    // number. The third one has all four fields, which shows that their order is fixed.
    for (const char* malformed : {"", "product=p\n", "transaction=1\nproduct=p\ntime=1\nsignature=00",
                                  "product=p\ntransaction=1\ntime=x\nsignature=00"}) {
        EXPECT_FALSE(iap::ParseReceipt(malformed, read)) << malformed;
    }
    EXPECT_FALSE(iap::ParseReceipt(std::string(iap::Receipt::kMaxTextBytes + 1, 'x'), read));
}

TEST(KeptTransactionsTest, RoundTripsAndRefusesAMalformedFileWhole) {
    iap::KeptTransactions kept;
    kept.next = 9;
    auto bought = std::make_shared<iap::PaymentTransaction>();
    bought->identifier = "7";
    bought->productId = "pack with space&more";
    bought->state = iap::PaymentTransaction::kPurchased;
    // The length is given explicitly because the literal starts with a zero byte and would
    // otherwise end up as an empty string. Zero, newline and 0xff are bytes that would break a
    // line-based text file if they were written as they are.
    bought->receipt = std::string("\0\n\xff", 3);
    auto failed = std::make_shared<iap::PaymentTransaction>();
    failed->identifier = "8";
    failed->productId = "p";
    failed->state = iap::PaymentTransaction::kFailed;
    failed->errorCode = 2;
    kept.transactions = {bought, failed};
    const std::string text = iap::FormatKeptTransactions(kept);
    // Product id and receipt are written in hexadecimal, so spaces in an id cannot be taken for
    // separators: "p" becomes 70, and the three receipt bytes become 000aff. An empty receipt is
    // written as a dash, which keeps the number of fields on a line constant.
    EXPECT_EQ(text, "next 9\ntransaction 7 1 0 1 7061636b2077697468207370616365266d6f7265 000aff\n"
                    "transaction 8 2 2 1 70 -\n");
    iap::KeptTransactions read;
    std::string error;
    ASSERT_TRUE(iap::ParseKeptTransactions(text, read, error)) << error;
    ASSERT_EQ(read.transactions.size(), 2u);
    EXPECT_EQ(read.next, 9u);
    EXPECT_EQ(read.transactions[0]->productId, bought->productId);
    EXPECT_EQ(read.transactions[0]->receipt, bought->receipt);
    EXPECT_EQ(read.transactions[1]->errorCode, 2);

    // In order: an empty text, a missing first line, a next number of 0, a state of 0, a 0 in the
    // fourth number, half a hexadecimal pair, a word too many and a line that is too long. Several
    // have a valid first line, so the empty list afterwards shows that nothing is kept from a
    // partly good file.
    for (const std::string& malformed :
         {std::string(), std::string("transaction 1 1 0 1 70 -\n"), std::string("next 0\n"),
          std::string("next 2\ntransaction 1 0 0 1 70 -\n"), std::string("next 2\ntransaction 1 1 0 0 70 -\n"),
          std::string("next 2\ntransaction 1 1 0 1 7 -\n"), std::string("next 2\ntransaction 1 1 0 1 70 - extra\n"),
          "next 2\ntransaction 1 1 0 1 70 " + std::string(iap::KeptTransactions::kMaxLineBytes, 'a') + "\n"}) {
        iap::KeptTransactions refused;
        EXPECT_FALSE(iap::ParseKeptTransactions(malformed, refused, error)) << malformed.substr(0, 40);
        EXPECT_TRUE(refused.transactions.empty());
    }
}

// A purchase made just before the store goes comes back to the next store on the same sandbox, and is
// validated and finished once.
TEST(PaymentQueueTest, AnUnfinishedPurchaseSurvivesTheStoreAndIsFinishedOnce) {
    const tests::TempSandbox sandbox;
    vesk::testing::StoreStandIns standIns{sandbox.Temp() / "certificates"};
    ASSERT_TRUE(standIns.IsRunning());
    standIns.Serve("item id=pack.small|amount=500|virtual_cash_type=credit\n", sandbox.Root());
    iap::PaymentQueue& queue = iap::PaymentQueue::DefaultQueue();
    // A failed assertion inside the lambda leaves only the lambda, not the test. The lambda must
    // return void for these assertions to compile.
    const auto open = [&](InAppStore_iOS& store) {
        store.SetProductFolder(sandbox.Root().string());
        store.Initialize(CreationSettings(false, true));
        store.Update(33);
        ASSERT_TRUE(store.RefreshItemList());
        ASSERT_TRUE(vesk::testing::eventually([&] {
            store.Update(33);
            return store.GetState() != InAppStore_iOS::STATE_LOADING;
        }));
        ASSERT_EQ(store.GetState(), InAppStore_iOS::STATE_READY);
    };
    // The default queue is shared by the whole process and may already have finished transactions
    // of other tests, so the checks compare with this starting count and not with zero.
    const size_t finishedBefore = queue.FinishedTransactions().size();
    {
        // The inner scope destroys the first store while its purchase is unfinished. The one step
        // and the drained queue before that make sure the platform has reported the payment, but
        // the record is never taken.
        InAppStore_iOS store;
        open(store);
        ASSERT_TRUE(store.BuyItem("pack.small", 1));
        store.Update(33);
        queue.WaitUntilDelivered();
    }
    EXPECT_NE(sandbox.Read(iap::KeptTransactions::kFileName).find("transaction "), std::string::npos)
        << "kept in the sandbox";
    InAppStore_iOS store;
    open(store);
    const iap::StoreTransactionInfo* back = nullptr;
    // The second store buys nothing, so a record appearing here can only be the purchase that was
    // kept.
    ASSERT_TRUE(vesk::testing::eventually([&] {
        store.Update(33);
        back = store.GetNextTransaction();
        return back != nullptr;
    }));
    EXPECT_EQ(back->GetState(), Info::STATE_PURCHASED);
    EXPECT_EQ(back->GetInt("amount"), 500);
    ASSERT_TRUE(store.FinishTransaction(back));
    // FinishTransaction accepts the record at once, but the platform transaction may be finished
    // in a later step, so the store is stepped until the queue's count has gone up by one.
    ASSERT_TRUE(vesk::testing::eventually([&] {
        store.Update(33);
        return queue.FinishedTransactions().size() == finishedBefore + 1;
    }));
    // A second finish or a repeated record would also need steps to show, so a few more are run
    // before the counts are read for good.
    for (int step = 0; step < 5; ++step) {
        store.Update(33);
    }
    EXPECT_EQ(queue.FinishedTransactions().size(), finishedBefore + 1) << "finished once";
    EXPECT_EQ(store.GetNextTransaction(), nullptr);
    const std::vector<std::string> actions = standIns.Server().Actions();
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "transaction"), 1) << "validated once";
    EXPECT_EQ(sandbox.Read(iap::KeptTransactions::kFileName).find("transaction "), std::string::npos);
}

TEST(PaymentQueueTest, AListWithPaymentsOffAllowsNone) {
    const tests::TempSandbox sandbox;
    iap::PaymentQueue queue;
    queue.SetFolder(sandbox.Root().string());
    EXPECT_TRUE(queue.CanMakePayments()) << "no list";
    // The same queue object gives a different answer right after the file is written, so the list
    // has to be read again for the question and not once when the folder is set.
    sandbox.Write(iap::ProductList::kFileName, "payments off\n");
    EXPECT_FALSE(queue.CanMakePayments());
}

} // namespace
