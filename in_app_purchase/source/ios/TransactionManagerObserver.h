#pragma once

#include "bkwebtools/source/Mutex.h"
#include "in_app_purchase/source/ios/StoreTransactionInfoInternal.h"
#include "platform/store/PaymentTransaction.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

namespace iap {
class PaymentQueue;
}

// The payment queue's observer: it gathers the transactions the queue reports (on the queue's thread) and
// turns them into purchase records when the transaction manager asks (on the game's thread); it starts
// restores and finishes transactions with the platform. Registered with the queue while it lives;
// transactions still waiting when it goes are let go unfinished, so the platform reports them again.
class TransactionManagerObserver : public iap::PaymentTransactionObserver {
public:
    using Record = std::unique_ptr<StoreTransactionInfoInternal>;
    enum EState : int32_t { STATE_FAILED = -1, STATE_READY = 1, STATE_RESTORING = 2 };

    explicit TransactionManagerObserver(iap::PaymentQueue& queue);
    ~TransactionManagerObserver() override;
    TransactionManagerObserver(const TransactionManagerObserver&) = delete;
    TransactionManagerObserver& operator=(const TransactionManagerObserver&) = delete;

    int32_t getState() const { return m_state.load(std::memory_order_acquire); }
    // False while a restore runs; else starts one.
    bool restoreTransactions();
    // Appends a record for each waiting transaction, oldest first: state 2 for a purchase or restore, the
    // failure state for a failed one. False, leaving the rest waiting, at a transaction still purchasing.
    bool addNewTransaction(std::deque<Record>& records);
    // Finishes the record's platform transaction and lets it go. False for none.
    bool completeTransaction(StoreTransactionInfoInternal* record);
    // Destroys the record. False for none.
    bool freeTransaction(Record record);

    // The record state of a failed platform payment's error code.
    static int32_t FailureState(int32_t errorCode);

    void UpdatedTransactions(const std::vector<iap::PaymentTransactionPtr>& transactions) override;
    void RemovedTransactions(const std::vector<iap::PaymentTransactionPtr>& transactions) override;
    void RestoreCompletedTransactionsFinished() override;
    void RestoreCompletedTransactionsFailed(int32_t errorCode) override;

private:
    iap::PaymentQueue& m_queue;
    // Written by the queue's restore reports.
    std::atomic<int32_t> m_state{STATE_READY};
    bkwt::Mutex m_mutex;
    std::deque<iap::PaymentTransactionPtr> m_transactions;
};
