/*
 * Plays the platform's payment queue. A call settles its result under m_lock, which covers the
 * folder, the kept file and the finished ids, then posts a report; one thread delivers the reports
 * to the observers in posted order. m_reportLock covers the reports, their counts, the observers
 * and the stop flag, and m_deliveryLock is held while a report runs. Neither m_lock nor
 * m_reportLock is held during a callback, so an observer may finish a transaction from inside one.
 */
#include "platform/store/PaymentQueue.h"

#include "platform/app/NSBundle.h"
#include "platform/app/WriteFileAtomically.h"
#include "platform/store/ProductsRequest.h"
#include "platform/store/Receipt.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace iap {

namespace {

// The kept transactions are small; a larger file is refused before it is read.
constexpr std::streamoff kMaxKeptBytes = 2 * 1024 * 1024;
// Signs the receipts of the "forged" outcome.
constexpr const char* kForgeryKey = "a key that is not the sandbox's";

} // namespace

PaymentQueue& PaymentQueue::DefaultQueue() {
    static PaymentQueue queue;
    return queue;
}

// The thread starts during construction, and members are initialised in the order of their
// declaration, so whatever Run uses must be declared before m_thread.
PaymentQueue::PaymentQueue() : m_thread([this] { Run(); }) {}

PaymentQueue::~PaymentQueue() {
    {
        std::lock_guard<std::mutex> hold(m_reportLock);
        // Set under the lock, so Run cannot miss it between testing its condition and falling
        // asleep. Reports already queued are still delivered before join() returns.
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void PaymentQueue::SetFolder(const std::string& folder) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_folder = folder;
}

// Reads m_folder without locking; the caller holds m_lock.
std::string PaymentQueue::FolderPath(const char* fileName) const {
    return (m_folder.empty() ? platform::app::NSHomeDirectory() : m_folder) + "/" + fileName;
}

bool PaymentQueue::CanMakePayments() const {
    std::string folder;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        folder = m_folder;
        // Without a list there is nothing to refuse; asked at every start, so a missing list is not logged.
        if (!std::ifstream(FolderPath(ProductList::kFileName))) {
            return true;
        }
    }
    ProductList list;
    // Payments are refused only by a list that can be read and says so; an unreadable one allows
    // them.
    return !ReadProductList(folder, list) || list.paymentsAllowed;
}

// The caller holds m_lock. A missing or unreadable file gives a default object, and each call
// builds new transaction objects, so those of two loads compare by identifier, not by pointer.
KeptTransactions PaymentQueue::LoadKept() const {
    KeptTransactions kept;
    const std::string path = FolderPath(KeptTransactions::kFileName);
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        return kept;
    }
    const std::streamoff size = file.tellg();
    // Serves when the size test fails; a failed parse replaces it with its own message.
    std::string error = "larger than " + std::to_string(kMaxKeptBytes) + " bytes";
    if (size >= 0 && size <= kMaxKeptBytes) {
        file.seekg(0);
        std::ostringstream text;
        text << file.rdbuf();
        if (ParseKeptTransactions(text.str(), kept, error)) {
            return kept;
        }
    }
    // Left in place for a look: the next save replaces it.
    std::fprintf(stderr, "[store] kept transactions %s unreadable: %s\n", path.c_str(), error.c_str());
    return KeptTransactions{};
}

bool PaymentQueue::SaveKept(const KeptTransactions& kept) const {
    const std::string path = FolderPath(KeptTransactions::kFileName);
    if (!platform::app::WriteFileAtomically(path, FormatKeptTransactions(kept), path + ".tmp")) {
        std::fprintf(stderr, "[store] could not write %s\n", path.c_str());
        return false;
    }
    return true;
}

// The pointer is kept as it is, so it must not be null and must be removed before the observer
// dies.
void PaymentQueue::AddTransactionObserver(PaymentTransactionObserver* observer) {
    std::vector<PaymentTransactionPtr> unfinished;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        unfinished = LoadKept().transactions;
    }
    {
        std::lock_guard<std::mutex> hold(m_reportLock);
        m_observers.push_back(observer);
    }
    if (!unfinished.empty()) {
        // Reports go to every observer, so this one compares addresses to reach only the newcomer.
        // The observer was registered first, so the thread finds it when the report runs.
        Post([observer, unfinished](PaymentTransactionObserver& heard) {
            if (&heard == observer) {
                heard.UpdatedTransactions(unfinished);
            }
        });
    }
}

// Once this returns, no report is running on the observer and none will reach it. It must not be
// called from a callback: that thread already holds m_deliveryLock, which is not recursive.
void PaymentQueue::RemoveTransactionObserver(PaymentTransactionObserver* observer) {
    // Waits for a report that may be running on the thread.
    std::lock_guard<std::mutex> delivering(m_deliveryLock);
    std::lock_guard<std::mutex> hold(m_reportLock);
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void PaymentQueue::AddPayment(const std::string& productId, int32_t quantity) {
    auto transaction = std::make_shared<PaymentTransaction>();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        ProductList list;
        ReadProductList(m_folder, list);
        const ProductList::Outcome outcome = OutcomeFor(list, productId);
        KeptTransactions kept = LoadKept();
        // With next at 5 the transaction becomes "5" and the file then holds 6.
        transaction->identifier = std::to_string(kept.next++);
        transaction->productId = productId;
        transaction->quantity = quantity;
        // A transaction without a payment still gets a state and a receipt, but it is not kept
        // below, so it is reported once and does not come back after a restart.
        transaction->hasPayment = outcome.kind != ProductList::Outcome::kNoPayment;
        switch (outcome.kind) {
        case ProductList::Outcome::kFailed:
            transaction->state = PaymentTransaction::kFailed;
            transaction->errorCode = outcome.errorCode;
            break;
        case ProductList::Outcome::kRestored:
            transaction->state = PaymentTransaction::kRestored;
            break;
        case ProductList::Outcome::kPurchasing:
            transaction->state = PaymentTransaction::kPurchasing;
            break;
        // The forged outcome and the one without a payment land here too and count as purchased.
        default:
            transaction->state = PaymentTransaction::kPurchased;
            break;
        }
        if (transaction->state == PaymentTransaction::kPurchased ||
            transaction->state == PaymentTransaction::kRestored) {
            // A forged receipt is signed with a key no server holds.
            const std::string key =
                outcome.kind == ProductList::Outcome::kForged ? std::string(kForgeryKey) : ReadReceiptKey(m_folder);
            transaction->receipt =
                MakeReceipt(productId, transaction->identifier, static_cast<int64_t>(std::time(nullptr)), key);
        }
        // Failed transactions are kept as well, and are reported to new observers until finished.
        // One still purchasing is not.
        if (transaction->hasPayment && transaction->state != PaymentTransaction::kPurchasing) {
            kept.transactions.push_back(transaction);
        }
        // Saved even when no transaction was added, because the next number has advanced and would
        // otherwise be given out again.
        SaveKept(kept);
    }
    const std::vector<PaymentTransactionPtr> reported{transaction};
    Post([reported](PaymentTransactionObserver& observer) { observer.UpdatedTransactions(reported); });
}

void PaymentQueue::FinishTransaction(const PaymentTransactionPtr& transaction) {
    if (transaction == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Noted even when the transaction is not in the file, as with one that had no payment.
        m_finished.push_back(transaction->identifier);
        KeptTransactions kept = LoadKept();
        auto& list = kept.transactions;
        const size_t before = list.size();
        // Matched by identifier, because the loaded objects are not the ones the observer was
        // given. This also lets a restored copy finish the purchase it was made from.
        list.erase(std::remove_if(
                       list.begin(), list.end(),
                       [&](const PaymentTransactionPtr& one) { return one->identifier == transaction->identifier; }),
                   list.end());
        if (list.size() != before) {
            SaveKept(kept);
        }
        // What a run's log shows of the platform's side: each finish, once, when a restart can no longer
        // bring the payment back.
        std::fprintf(stderr, "[store] platform finished transaction %s (%s)\n", transaction->identifier.c_str(),
                     transaction->productId.c_str());
    }
    const std::vector<PaymentTransactionPtr> removed{transaction};
    Post([removed](PaymentTransactionObserver& observer) { observer.RemovedTransactions(removed); });
}

// Reports purchased transactions again as restored copies and leaves the file as it is. The
// closing callback comes even when there is nothing to restore, so a caller waiting for it is
// always answered.
void PaymentQueue::RestoreCompletedTransactions() {
    std::vector<PaymentTransactionPtr> restored;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const PaymentTransactionPtr& kept : LoadKept().transactions) {
            if (kept->state == PaymentTransaction::kPurchased) {
                // Copied so that only the state differs: identifier and receipt stay those of the
                // purchase.
                auto again = std::make_shared<PaymentTransaction>(*kept);
                again->state = PaymentTransaction::kRestored;
                restored.push_back(std::move(again));
            }
        }
    }
    Post([restored](PaymentTransactionObserver& observer) {
        if (!restored.empty()) {
            observer.UpdatedTransactions(restored);
        }
        observer.RestoreCompletedTransactionsFinished();
    });
}

std::vector<std::string> PaymentQueue::FinishedTransactions() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_finished;
}

void PaymentQueue::Post(Report report) {
    {
        std::lock_guard<std::mutex> hold(m_reportLock);
        m_reports.push_back(std::move(report));
        ++m_posted;
    }
    // Run and WaitUntilDelivered sleep on the same condition, so waking just one could rouse a
    // waiter and leave the report lying.
    m_wake.notify_all();
}

void PaymentQueue::WaitUntilDelivered() {
    std::unique_lock<std::mutex> hold(m_reportLock);
    // Fixes the goal at the time of the call: with 5 posted and 3 delivered it waits for two more,
    // and later reports do not prolong it. Calling this from a callback would block, since the
    // running report is counted only after it returns.
    const size_t target = m_posted;
    m_wake.wait(hold, [&] { return m_delivered >= target || m_stopping; });
}

void PaymentQueue::Run() {
    for (;;) {
        Report report;
        {
            std::unique_lock<std::mutex> hold(m_reportLock);
            m_wake.wait(hold, [&] { return m_stopping || !m_reports.empty(); });
            // The wait ends on a report or on stopping, so an empty queue here means stopping.
            // Testing the queue rather than the flag lets the remaining reports go out first.
            if (m_reports.empty()) {
                return;
            }
            report = std::move(m_reports.front());
            m_reports.pop_front();
        }
        {
            std::lock_guard<std::mutex> delivering(m_deliveryLock);
            std::vector<PaymentTransactionObserver*> observers;
            {
                std::lock_guard<std::mutex> hold(m_reportLock);
                // A copy, so a callback can add an observer without disturbing the loop; the new
                // one hears from the next report on.
                observers = m_observers;
            }
            for (PaymentTransactionObserver* observer : observers) {
                report(*observer);
            }
        }
        {
            std::lock_guard<std::mutex> hold(m_reportLock);
            // Counted after the observers have returned, and also when there were none, so that a
            // waiter is not left hanging.
            ++m_delivered;
        }
        m_wake.notify_all();
    }
}

} // namespace iap
