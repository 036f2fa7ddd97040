#pragma once

#include "in_app_purchase/source/ios/StoreTransactionInfo.h"
#include "platform/store/PaymentTransaction.h"

namespace bkwt {
class UrlConnection;
}

// The store's side of a purchase record: the platform transaction it came from (held until the purchase is
// finished with the platform) and the e-commerce connection of the request in flight. Destroying a record
// whose request still runs cancels it and gives the connection back, so no late answer is read.
class StoreTransactionInfoInternal : public iap::StoreTransactionInfo {
public:
    StoreTransactionInfoInternal() = default;
    ~StoreTransactionInfoInternal() override;

    void SetId(const char* id) { m_id = id != nullptr ? id : ""; }
    void SetQuantity(uint32_t quantity) { m_quantity = quantity; }
    void SetState(int32_t state) { m_transactionState = state; }
    const std::string& GetIdString() const { return m_id; }
    std::map<std::string, std::string>& GetStringMap() { return m_stringInfo; }
    std::map<std::string, int32_t>& GetIntMap() { return m_intInfo; }
    std::map<std::string, double>& GetDoubleMap() { return m_doubleInfo; }

    const iap::PaymentTransactionPtr& GetTransaction() const { return m_transaction; }
    void SetTransaction(iap::PaymentTransactionPtr transaction) {
        m_transactionId = transaction != nullptr ? transaction->identifier : std::string();
        m_transaction = std::move(transaction);
    }
    // Lets the platform transaction go (after it is finished with the platform).
    void ReleaseTransaction() { m_transaction.reset(); }

    bkwt::UrlConnection* GetConnection() const { return m_connection; }
    void SetConnection(bkwt::UrlConnection* connection) { m_connection = connection; }
    // Cancels a running transfer and gives the connection back to the web-tools library.
    void DestroyConnection();

private:
    iap::PaymentTransactionPtr m_transaction;
    bkwt::UrlConnection* m_connection = nullptr;
};
