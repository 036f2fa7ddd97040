/*
 * Moves purchase records from platform acceptance to their release, one step per Update on the
 * front of m_queue. An accepted record (2) is sent for validation (3), and the answer makes it 4,
 * 5 or -10001; CollectFinishedTransactions then passes it to the game. The game gives it back
 * through RegisterForCompletion, which leads to its release by way of 6 or 7, or through
 * RetryTransaction. Update polls a running request instead of waiting for it, so it has to be
 * called again and again.
 */
#include "in_app_purchase/source/ios/TransactionManager_iOS.h"

#include "bkwebtools/source/BkWebTools.h"
#include "bkwebtools/source/Log.h"
#include "bkwebtools/source/UrlConnection.h"
#include "bkwebtools/source/UrlConnectionSettings.h"
#include "bkwebtools/source/UrlResponse.h"

#include <cstring>

namespace {

using Info = iap::StoreTransactionInfo;

constexpr int kStatusOk = 200;

int Quantity(const StoreTransactionInfoInternal& record) {
    const iap::PaymentTransactionPtr& transaction = record.GetTransaction();
    // The platform transaction is gone once it has been finished, so later log lines fall back on
    // the quantity copied into the record.
    return transaction != nullptr ? transaction->quantity : static_cast<int>(record.GetQuantity());
}

std::string_view Body(const bkwt::UrlResponse& response) {
    const uint8_t* bytes = nullptr;
    unsigned size = 0;
    if (!response.GetData(bytes, size)) {
        return std::string_view();
    }
    // The view does not copy the bytes, so it has to be used before the record's connection is
    // destroyed.
    return std::string_view(reinterpret_cast<const char*>(bytes), size);
}

} // namespace

TransactionManager_iOS::TransactionManager_iOS(const TransactionManagerSettings& settings, iap::PaymentQueue& queue)
    : m_observer(std::make_unique<TransactionManagerObserver>(queue)), m_settings(settings) {}

TransactionManager_iOS::~TransactionManager_iOS() {
    // Records first: their running requests are cancelled. The observer then leaves the payment queue; what
    // it still held stays unfinished there and comes back to the next store.
    m_queue.clear();
    m_observer.reset();
}

int32_t TransactionManager_iOS::SetUrl(const std::string& url) {
    // Used by requests sent from now on. An empty address pauses the queue: Update still takes in
    // new transactions but moves no record.
    m_settings.ecommerceUrl = url;
    return 0;
}

int32_t TransactionManager_iOS::HandleDeliveryConfirmation(std::string_view answer) {
    return iap::HandleDeliveryConfirmation(answer);
}

bool TransactionManager_iOS::Send(StoreTransactionInfoInternal& record, const bkwt::ParameterMap& fields) {
    bkwt::UrlConnectionSettings connectionSettings;
    connectionSettings.connectTimeout = m_settings.connectTimeout;
    // A server that takes the request and never answers would hold the whole queue: the transfer gets the
    // same time as the connection, and a stalled one ends as a failure (-10001, which the game may retry).
    if (m_settings.connectTimeout > 0) {
        // The setting is in seconds and the limit in milliseconds, so 30 becomes 30000. The cast
        // comes first so that the multiplication is done in long.
        connectionSettings.transferTimeoutMs = static_cast<long>(m_settings.connectTimeout) * 1000;
    }
    bkwt::UrlConnection* connection = bkwt::BkWebTools::GetInstance()->CreateUrlConnection(connectionSettings);
    if (connection == nullptr) {
        record.SetState(Info::STATE_NOT_VALIDATED);
        return false;
    }
    // The record takes the connection before anything is sent, so the failure path below and the
    // record's destructor can both give it back.
    record.SetConnection(connection);
    if (!iap::SendTransactionRequest(*connection, m_settings.ecommerceUrl, fields)) {
        record.DestroyConnection();
        record.SetState(Info::STATE_NOT_VALIDATED);
        return false;
    }
    return true;
}

int32_t TransactionManager_iOS::Update() {
    if (m_observer == nullptr || m_status == -1) {
        return 0;
    }
    // The result is not needed: false only means that a transaction is still purchasing, and the
    // records already queued can move on regardless.
    m_observer->addNewTransaction(m_queue);
    if (m_queue.empty() || m_settings.ecommerceUrl.empty()) {
        return 1;
    }
    StoreTransactionInfoInternal& record = *m_queue.front();
    switch (record.GetState()) {
    case Info::STATE_ACCEPTED:
        if (record.GetConnection() == nullptr) {
            StepAccepted(record);
        }
        break;
    case Info::STATE_VALIDATING:
        StepValidation(record);
        break;
    case Info::STATE_CONFIRMING:
        if (record.GetConnection() == nullptr) {
            // On failure Send has set -10001 and the platform transaction is still unfinished, so
            // the record goes back to the game, which can retry it or give it up.
            if (!Send(record, iap::MakeConfirmationFields(record, m_settings))) {
                break;
            }
            bkwt::Log(bkwt::LOG_INFO, "Transaction for %d x %s delivered, completing with ecomm", Quantity(record),
                      record.GetId());
            record.SetState(Info::STATE_COMPLETING);
            // The platform transaction is finished as soon as the confirmation is under way,
            // without waiting for the server. The record stays queued at 7 only until its request
            // ends.
            m_observer->completeTransaction(&record);
        }
        break;
    case Info::STATE_COMPLETING:
        // This may destroy the front record, so the reference taken above must not be used after
        // the call.
        StepCompletion();
        break;
    default:
        // Finished or new: it waits for CollectFinishedTransactions.
        break;
    }
    return 1;
}

void TransactionManager_iOS::StepAccepted(StoreTransactionInfoInternal& record) {
    if (m_delivered && m_delivered(record.GetTransactionId())) {
        // Delivered before the program ended, not finished: a second validation could only credit it again.
        bkwt::Log(bkwt::LOG_INFO, "Transaction for %d x %s was delivered already, completing", Quantity(record),
                  record.GetId());
        // Only the state changes here; the next Update sends the confirmation. This check comes
        // before the kept validation, because a delivered purchase must not be handed to the game
        // again.
        record.SetState(Info::STATE_CONFIRMING);
        return;
    }
    iap::KeptValidation kept;
    // An empty identifier cannot tell one purchase from another, so it is not looked up.
    if (m_keptValidation && record.GetTransactionId()[0] != '\0' && m_keptValidation(record.GetTransactionId(), kept)) {
        bkwt::Log(bkwt::LOG_INFO, "Transaction for %d x %s was validated already, delivering", Quantity(record),
                  record.GetId());
        record.GetStringMap()["id"] = kept.itemId;
        record.GetStringMap()["virtual_cash_type"] = kept.cashType;
        // Without this entry RegisterForCompletion does not see a consumable, and the record is
        // completed without a delivery confirmation.
        if (!kept.validationType.empty()) {
            record.GetStringMap()["validation_type"] = kept.validationType;
        }
        record.GetIntMap()["amount"] = kept.amount;
        // Has to come before MarkValidated, which changes nothing for a transaction that is
        // neither purchased nor restored. Such a record would otherwise stay at 2 and come through
        // here on every Update.
        record.SetState(Info::STATE_VALIDATING);
        MarkValidated(record);
        return;
    }
    int32_t amount = 0;
    // Only the missing catalogue matters here, and the amount is not used. The record stays at 2,
    // holding those behind it, and the next Update asks again.
    if (m_catalogue && m_catalogue(record.GetIdString(), amount) == iap::CatalogueListing::NoCatalogue) {
        return;
    }
    // Set before Send, which writes -10001 when it fails; setting it afterwards would hide that
    // failure. This is also why Send's result can be ignored below.
    record.SetState(Info::STATE_VALIDATING);
    const bkwt::ParameterMap fields = iap::MakeValidationFields(record, m_settings);
    bkwt::Log(bkwt::LOG_INFO, "Transaction for %d x %s accepted by Apple, validating with Ecomm", Quantity(record),
              record.GetId());
    // Throws when the field is missing, so MakeValidationFields has to supply "rdata" for every
    // record. Only the receipt's size is logged.
    bkwt::Log(bkwt::LOG_VERBOSE, "Receipt of %zu bytes", fields.at("rdata").size());
    Send(record, fields);
}

void TransactionManager_iOS::StepValidation(StoreTransactionInfoInternal& record) {
    bkwt::UrlConnection* connection = record.GetConnection();
    if (connection == nullptr) {
        record.SetState(Info::STATE_NOT_VALIDATED);
        return;
    }
    const int state = connection->GetState();
    if (state == bkwt::UrlConnection::kRunning) {
        return;
    }
    const bkwt::UrlResponse* response = connection->GetResponse();
    if (state == bkwt::UrlConnection::kFailed || response == nullptr) {
        bkwt::Log(bkwt::LOG_MAJOR, "Transaction for %d x %s could not connect to Ecomm", Quantity(record),
                  record.GetId());
        record.SetState(Info::STATE_NOT_VALIDATED);
        // A retried record goes back to 2, and Update starts a request at 2 only when there is no
        // connection. One left here would block the queue for good.
        record.DestroyConnection();
        return;
    }
    // Only 200 counts as an answer; any other code, 204 or 302 included, fails the validation.
    if (response->GetResponseCode() != kStatusOk) {
        bkwt::Log(bkwt::LOG_MAJOR, "Transaction for %d x %s connected to Ecomm with error : %d", Quantity(record),
                  record.GetId(), response->GetResponseCode());
        record.SetState(Info::STATE_NOT_VALIDATED);
        record.DestroyConnection();
        return;
    }
    const std::string_view body = Body(*response);
    bkwt::Log(bkwt::LOG_INFO, "%s", "BKServer Transaction Validation Result");
    // The answer describes the purchase: its length only.
    bkwt::Log(bkwt::LOG_INFO, "BK Server Transaction Validation data : %zu bytes", body.size());
    // Only an answer that describes this very purchase validates it; any other is a failed validation.
    if (const char* fault = iap::AcceptValidationAnswer(body, record, m_catalogue)) {
        bkwt::Log(bkwt::LOG_MAJOR, "Transaction for %d x %s not validated: %s", Quantity(record), record.GetId(),
                  fault);
        record.SetState(Info::STATE_NOT_VALIDATED);
        record.DestroyConnection();
        return;
    }
    bkwt::Log(bkwt::LOG_INFO, "Transaction for %d x %s validated by Ecomm", Quantity(record), record.GetId());
    MarkValidated(record);
    record.DestroyConnection();
}

void TransactionManager_iOS::MarkValidated(StoreTransactionInfoInternal& record) {
    // Neither purchased nor restored: the record stays validating without a connection, and the next Update
    // fails it (-10001).
    const iap::PaymentTransactionPtr& transaction = record.GetTransaction();
    if (transaction != nullptr && transaction->state == iap::PaymentTransaction::kPurchased) {
        record.SetState(Info::STATE_PURCHASED);
    } else if (transaction != nullptr && transaction->state == iap::PaymentTransaction::kRestored) {
        record.SetState(Info::STATE_RESTORED);
    }
}

void TransactionManager_iOS::FreeFront() {
    // The record leaves the queue before it is destroyed. The queue must not be empty and the
    // observer must exist.
    Record record = std::move(m_queue.front());
    m_queue.pop_front();
    m_observer->freeTransaction(std::move(record));
}

void TransactionManager_iOS::StepCompletion() {
    StoreTransactionInfoInternal& record = *m_queue.front();
    bkwt::UrlConnection* connection = record.GetConnection();
    // No connection means that the record came straight to 7, without a confirmation, so its
    // platform transaction is still to be finished.
    if (connection == nullptr) {
        bkwt::Log(bkwt::LOG_INFO, "Completing Transaction for %s", record.GetId());
        m_observer->completeTransaction(&record);
        FreeFront();
        return;
    }
    const int state = connection->GetState();
    if (state == bkwt::UrlConnection::kRunning) {
        return;
    }
    const bkwt::UrlResponse* response = connection->GetResponse();
    if (state == bkwt::UrlConnection::kFailed || response == nullptr) {
        record.DestroyConnection();
        bkwt::Log(bkwt::LOG_MINOR, "Could not confirm delivery to ecomm server for %s", record.GetId());
    } else if (response->GetResponseCode() != kStatusOk) {
        bkwt::Log(bkwt::LOG_MAJOR, "Transaction for %d x %s connected to Ecomm with error : %d", Quantity(record),
                  record.GetId(), response->GetResponseCode());
        record.DestroyConnection();
    } else {
        // The code in the answer is not used: the purchase is delivered and finished with the
        // platform, so the record is freed either way.
        HandleDeliveryConfirmation(Body(*response));
        record.DestroyConnection();
        bkwt::Log(bkwt::LOG_INFO, "Freeing Transaction for %s", record.GetId());
    }
    // Every ended request leads here, so a confirmation that failed is not sent again.
    FreeFront();
}

int32_t TransactionManager_iOS::RegisterForCompletion(Record record) {
    if (record == nullptr || m_observer == nullptr || m_status == -1) {
        // The by-value record is destroyed on this return, and its platform transaction is not
        // finished.
        return 0;
    }
    bkwt::Log(bkwt::LOG_INFO, "Registering %s for transaction completion", record->GetId());
    const char* type = record->GetString("validation_type");
    const bool consumable = type != nullptr && std::strcmp(type, "consumable") == 0;
    // A consumable at 4 goes to 6. A consumable at -4 goes to 7, since a purchase that was never
    // delivered must not be confirmed, and so does a record with another type or none.
    record->SetState(record->GetState() >= 0 && consumable ? Info::STATE_CONFIRMING : Info::STATE_COMPLETING);
    m_queue.push_back(std::move(record));
    return 1;
}

int32_t TransactionManager_iOS::RetryTransaction(Record record) {
    if (record == nullptr) {
        return 0;
    }
    if (record->GetState() == Info::STATE_NOT_VALIDATED) {
        record->SetState(Info::STATE_ACCEPTED);
    }
    // It joins at the back, behind purchases that came in meanwhile. A record with another
    // negative state, such as -4, is simply collected again once it reaches the front.
    m_queue.push_back(std::move(record));
    return 0;
}

int32_t TransactionManager_iOS::CollectFinishedTransactions(std::deque<Record>* finished) {
    if (finished == nullptr) {
        return 0;
    }
    // Stops at the first unfinished record to keep the order: with states 4, -4, 2, -5 the first
    // two are moved, and -5 waits until the record at 2 is done.
    while (!m_queue.empty() && m_queue.front()->IsFinished()) {
        finished->push_back(std::move(m_queue.front()));
        m_queue.pop_front();
    }
    return 1;
}

int32_t TransactionManager_iOS::RestoreTransactions() {
    if (m_observer == nullptr || m_status == -1) {
        return 0;
    }
    // A restore that already runs makes this return false, which is dropped: the caller gets 1 in
    // both cases.
    m_observer->restoreTransactions();
    return 1;
}
