#pragma once

#include "platform/store/PaymentTransaction.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace iap {

// The platform store stand-in's payment queue. A payment ends as the sandbox's product list scripts it
// (ProductList's outcome lines; purchased when none): purchased and restored payments carry a receipt
// signed with the sandbox's key. Observers hear of it on the queue's own thread. Every reported
// transaction but a purchasing one is kept in the sandbox (KeptTransactions, written whole to a temporary
// file and renamed) until it is finished, and each observer added later hears of the kept ones again, as a
// restarted program does from the platform's queue. One process-wide queue (DefaultQueue).
class PaymentQueue {
public:
    static PaymentQueue& DefaultQueue();

    PaymentQueue();
    ~PaymentQueue();
    PaymentQueue(const PaymentQueue&) = delete;
    PaymentQueue& operator=(const PaymentQueue&) = delete;

    // The sandbox folder of the product list, the receipt key and the kept transactions; empty: the
    // sandbox root.
    void SetFolder(const std::string& folder);
    // The product list allows payments (it has no "payments off" line; an unreadable list allows them).
    bool CanMakePayments() const;

    // The observer hears of the kept unfinished transactions at once. Not owned.
    void AddTransactionObserver(PaymentTransactionObserver* observer);
    // No call reaches the observer once this returns.
    void RemoveTransactionObserver(PaymentTransactionObserver* observer);

    void AddPayment(const std::string& productId, int32_t quantity);
    // The transaction leaves the kept ones and the finish is recorded.
    void FinishTransaction(const PaymentTransactionPtr& transaction);
    // Reports every kept purchased transaction again as restored, then the end of the restore.
    void RestoreCompletedTransactions();

    // The identifiers of the finished transactions, in the order of the calls.
    std::vector<std::string> FinishedTransactions() const;
    // Waits until every report made so far has reached the observers.
    void WaitUntilDelivered();

private:
    using Report = std::function<void(PaymentTransactionObserver&)>;
    void Post(Report report);
    void Run();
    std::string FolderPath(const char* fileName) const;
    // Under m_lock.
    KeptTransactions LoadKept() const;
    bool SaveKept(const KeptTransactions& kept) const;

    mutable std::mutex m_lock;
    std::string m_folder;
    std::vector<std::string> m_finished;

    // Reports waiting for the thread, and the observers they go to; m_deliveryLock is held while one runs.
    std::mutex m_deliveryLock;
    std::mutex m_reportLock;
    std::condition_variable m_wake;
    std::deque<Report> m_reports;
    std::vector<PaymentTransactionObserver*> m_observers;
    size_t m_posted = 0;
    size_t m_delivered = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace iap
