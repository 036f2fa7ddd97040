#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace iap {

// One payment as the platform store stand-in reports it. Shared and never changed once reported: holding
// the pointer keeps it (the platform's retain).
struct PaymentTransaction {
    enum State : int32_t { kPurchasing = 0, kPurchased = 1, kFailed = 2, kRestored = 3 };

    std::string identifier;
    // False for a transaction reported without payment information.
    bool hasPayment = true;
    std::string productId;
    int32_t quantity = 1;
    State state = kPurchasing;
    // The platform's error code of a failed payment (0 unknown, 1 client invalid, 2 cancelled, 3 payment
    // invalid, 4 not allowed, ...).
    int32_t errorCode = 0;
    // The signed receipt of a purchased or restored payment (Receipt.h); empty otherwise.
    std::string receipt;
};
using PaymentTransactionPtr = std::shared_ptr<const PaymentTransaction>;

// Hears the payment queue, on the queue's own thread.
class PaymentTransactionObserver {
public:
    virtual ~PaymentTransactionObserver() = default;
    virtual void UpdatedTransactions(const std::vector<PaymentTransactionPtr>& transactions) = 0;
    virtual void RemovedTransactions(const std::vector<PaymentTransactionPtr>& transactions) = 0;
    virtual void RestoreCompletedTransactionsFinished() = 0;
    virtual void RestoreCompletedTransactionsFailed(int32_t errorCode) = 0;
};

// The unfinished transactions a sandbox keeps across runs, one a line after a first line "next N" (the
// number of the next transaction):
//   "transaction <id> <state> <error code> <quantity> <product id in hex> <receipt in hex>"
// Lines longer than kMaxLineBytes, more than kMaxTransactions transactions or a malformed line make the
// whole file unreadable (false).
struct KeptTransactions {
    static constexpr const char* kFileName = "store-transactions.txt";
    static constexpr size_t kMaxLineBytes = 4096;
    static constexpr size_t kMaxTransactions = 256;

    uint64_t next = 1;
    std::vector<PaymentTransactionPtr> transactions;
};
bool ParseKeptTransactions(const std::string& text, KeptTransactions& kept, std::string& error);
std::string FormatKeptTransactions(const KeptTransactions& kept);

} // namespace iap
