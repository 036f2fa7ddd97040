/*
 * Receives the payment queue's reports and turns settled payments into purchase records.
 * UpdatedTransactions stores purchased, failed and restored transactions in m_transactions, and
 * addNewTransaction later drains that list into the caller's deque; m_mutex guards the list
 * because the two run on different threads. A record holds its platform transaction until
 * completeTransaction finishes and releases it. The restore state is a separate atomic, which the
 * queue's restore reports write without the lock.
 */
#include "in_app_purchase/source/ios/TransactionManagerObserver.h"

#include "bkwebtools/source/Log.h"
#include "platform/store/PaymentQueue.h"

TransactionManagerObserver::TransactionManagerObserver(iap::PaymentQueue& queue) : m_queue(queue) {
    // Registering comes last: the mutex, the list and the state are already built, so a report may
    // arrive at once.
    m_queue.AddTransactionObserver(this);
}

TransactionManagerObserver::~TransactionManagerObserver() {
    // No report arrives once this returns; the waiting transactions stay unfinished with the platform.
    m_queue.RemoveTransactionObserver(this);
}

int32_t TransactionManagerObserver::FailureState(int32_t errorCode) {
    // Every result is negative, so the record counts as finished and reaches the game without a
    // validation request. Code 2 gives -4, for example, while 0 or 99 gives -7.
    switch (errorCode) {
    case 1:
        return iap::StoreTransactionInfo::STATE_CLIENT_INVALID;
    case 2:
        return iap::StoreTransactionInfo::STATE_CANCELLED;
    case 3:
        return iap::StoreTransactionInfo::STATE_PAYMENT_INVALID;
    case 4:
        return iap::StoreTransactionInfo::STATE_NOT_ALLOWED;
    default:
        return iap::StoreTransactionInfo::STATE_PLATFORM_FAILED;
    }
}

bool TransactionManagerObserver::restoreTransactions() {
    // The test and the store below are two separate steps, so this relies on one caller at a time.
    // After a failed restore the state is -1, which lets a new one start.
    if (m_state == STATE_RESTORING) {
        return false;
    }
    // Set before the queue is called: a report that arrives during the call would otherwise be
    // overwritten, and the state would stay at restoring, refusing every later restore.
    m_state = STATE_RESTORING;
    m_queue.RestoreCompletedTransactions();
    return true;
}

bool TransactionManagerObserver::addNewTransaction(std::deque<Record>& records) {
    bkwt::MutexLock guard(m_mutex);
    while (!m_transactions.empty()) {
        // A copy of the pointer, not a reference into the deque, because the transaction is still
        // used after pop_front in the branch for unsettled payments.
        const iap::PaymentTransactionPtr transaction = m_transactions.front();
        auto record = std::make_unique<StoreTransactionInfoInternal>();
        record->SetId(transaction->productId.c_str());
        record->SetQuantity(static_cast<uint32_t>(transaction->quantity));
        switch (transaction->state) {
        case iap::PaymentTransaction::kPurchased:
        case iap::PaymentTransaction::kRestored:
            record->SetState(iap::StoreTransactionInfo::STATE_ACCEPTED);
            break;
        case iap::PaymentTransaction::kFailed:
            record->SetState(FailureState(transaction->errorCode));
            break;
        default:
            // Still purchasing: it goes to the back and waits for a later call.
            m_transactions.pop_front();
            m_transactions.push_back(transaction);
            return false;
        }
        record->SetTransaction(transaction);
        records.push_back(std::move(record));
        m_transactions.pop_front();
    }
    return true;
}

bool TransactionManagerObserver::completeTransaction(StoreTransactionInfoInternal* record) {
    if (record == nullptr) {
        return false;
    }
    const iap::PaymentTransactionPtr& transaction = record->GetTransaction();
    bkwt::Log(bkwt::LOG_INFO, "Sending finish transaction to Apple for transaction %s",
              transaction != nullptr ? transaction->identifier.c_str() : "");
    // The local transaction is a reference to the record's own pointer, so releasing it first
    // would pass an empty pointer here. The identifier text stays in the record after the release.
    m_queue.FinishTransaction(transaction);
    record->ReleaseTransaction();
    return true;
}

bool TransactionManagerObserver::freeTransaction(Record record) {
    // The record is destroyed through the by-value parameter when the call ends; its destructor
    // cancels a request that still runs.
    return record != nullptr;
}

void TransactionManagerObserver::UpdatedTransactions(const std::vector<iap::PaymentTransactionPtr>& transactions) {
    bkwt::MutexLock guard(m_mutex);
    for (const iap::PaymentTransactionPtr& transaction : transactions) {
        if (!transaction->hasPayment) {
            bkwt::Log(bkwt::LOG_MAJOR, "SKPaymentTransaction : %s with no valid payment info",
                      transaction->identifier.c_str());
            // Without a payment no record is made for the game to hand back later, so the
            // transaction is finished here.
            m_queue.FinishTransaction(transaction);
            continue;
        }
        switch (transaction->state) {
        case iap::PaymentTransaction::kPurchased:
            bkwt::Log(bkwt::LOG_INFO, "SKPaymentTransactionStatePurchased %s", transaction->identifier.c_str());
            m_transactions.push_back(transaction);
            break;
        case iap::PaymentTransaction::kFailed:
            bkwt::Log(bkwt::LOG_MINOR, "SKPaymentTransactionStateFailed %s: %d", transaction->identifier.c_str(),
                      transaction->errorCode);
            // Failed payments are queued as well, so that the game learns of the failure and the
            // transaction gets finished once the record is handed back.
            m_transactions.push_back(transaction);
            break;
        case iap::PaymentTransaction::kRestored:
            bkwt::Log(bkwt::LOG_INFO, "%s", "SKPaymentTransactionStateRestored");
            m_transactions.push_back(transaction);
            break;
        // A payment in any other state is not stored; a later report brings it in once it is
        // settled.
        default:
            break;
        }
    }
}

void TransactionManagerObserver::RemovedTransactions(const std::vector<iap::PaymentTransactionPtr>& transactions) {
    bkwt::Log(bkwt::LOG_VERBOSE, "%s", "-[TransactionManagerObserver paymentQueue:removedTransactions:]");
    for (const iap::PaymentTransactionPtr& transaction : transactions) {
        bkwt::Log(bkwt::LOG_VERBOSE, "%d x %s  %s", transaction->quantity, transaction->productId.c_str(),
                  transaction->identifier.c_str());
    }
}

void TransactionManagerObserver::RestoreCompletedTransactionsFinished() {
    // Only ends the restoring state; the restored purchases themselves come in through
    // UpdatedTransactions.
    m_state = STATE_READY;
    bkwt::Log(bkwt::LOG_INFO, "%s", "-[TransactionManagerObserver paymentQueueRestoreCompletedTransactionsFinished:]");
}

void TransactionManagerObserver::RestoreCompletedTransactionsFailed(int32_t) {
    m_state = STATE_FAILED;
    bkwt::Log(bkwt::LOG_MINOR, "%s", "-[TransactionManagerObserver paymentQueue:restoreCompletedTransactionsFailed:]");
}
