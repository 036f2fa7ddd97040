#pragma once

#include "in_app_purchase/source/ios/KeptValidation.h"
#include "in_app_purchase/source/ios/StoreTransactionInfoInternal.h"
#include "in_app_purchase/source/ios/TransactionManagerObserver.h"
#include "in_app_purchase/source/ios/TransactionRequests.h"
#include "in_app_purchase/source/ios/ValidationAnswerCheck.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>

namespace iap {
class PaymentQueue;
}

// Carries each platform purchase through the e-commerce server: validation, hand-over to the game, the
// delivery confirmation of a consumable, and the finish with the platform. A strict first-in, first-out
// queue worked one record at a time by Update: a record waiting for an answer holds every record behind it.
// Not locked: the store front calls it under its own lock. Queued records, and the observer, go with it.
class TransactionManager_iOS {
public:
    using Record = TransactionManagerObserver::Record;

    TransactionManager_iOS(const TransactionManagerSettings& settings, iap::PaymentQueue& queue);
    ~TransactionManager_iOS();
    TransactionManager_iOS(const TransactionManager_iOS&) = delete;
    TransactionManager_iOS& operator=(const TransactionManager_iOS&) = delete;

    // One step: new platform transactions join the queue, then the front record moves on. 0 when unusable.
    int32_t Update();
    // The game hands a finished record back after delivering it or giving up: a consumable that was not
    // refused goes to 6 (confirmed, then finished), anything else to 7 (finished). 1 when queued; 0 (and the
    // record destroyed) when the manager is unusable or for none.
    int32_t RegisterForCompletion(Record record);
    // The game hands a finished record back to try again: -10001 is validated again from 2, any other state
    // stays. Always 0.
    int32_t RetryTransaction(Record record);
    // Moves the finished records at the front of the queue (4, 5 or negative) to the back of the list.
    int32_t CollectFinishedTransactions(std::deque<Record>* finished);
    int32_t RestoreTransactions();
    int32_t GetStatus() const { return m_status; }
    int32_t SetUrl(const std::string& url);
    const TransactionManagerSettings& GetSettings() const { return m_settings; }
    size_t GetQueueSize() const { return m_queue.size(); }

    // Validation answers are checked against the catalogue (none: their amounts are taken as they are). A
    // purchase waits for its validation while the lookup says no catalogue is loaded.
    void SetCatalogueLookup(iap::CatalogueLookup lookup) { m_catalogue = std::move(lookup); }
    // Says whether the game already holds a platform transaction as delivered (by its identifier): such a
    // purchase, come back after the program ended before finishing it, is not validated again but
    // confirmed and finished at once.
    using DeliveredCheck = std::function<bool(const std::string& transactionId)>;
    void SetDeliveredCheck(DeliveredCheck check) { m_delivered = std::move(check); }
    // Gives the game's kept validation of a purchase whose delivery was under way when the program ended: the
    // purchase is handed to the game again as validated, with those values, and not sent for validation.
    void SetKeptValidationLookup(iap::KeptValidationLookup lookup) { m_keptValidation = std::move(lookup); }

    // The "code" of a delivery confirmation's answer (iap::HandleDeliveryConfirmation).
    static int32_t HandleDeliveryConfirmation(std::string_view answer);

private:
    // A connection for the record, with the settings' connect time-out; false (and the record -10001)
    // when none can be made or its request cannot be sent.
    bool Send(StoreTransactionInfoInternal& record, const bkwt::ParameterMap& fields);
    void StepAccepted(StoreTransactionInfoInternal& record);
    void StepValidation(StoreTransactionInfoInternal& record);
    // A validated record takes the state of its platform transaction (purchased or restored).
    static void MarkValidated(StoreTransactionInfoInternal& record);
    void StepCompletion();
    void FreeFront();

    int32_t m_status = 0;
    std::unique_ptr<TransactionManagerObserver> m_observer;
    std::deque<Record> m_queue;
    TransactionManagerSettings m_settings;
    iap::CatalogueLookup m_catalogue;
    DeliveredCheck m_delivered;
    iap::KeptValidationLookup m_keptValidation;
};
