#include "in_app_purchase/source/ios/StoreTransactionInfoInternal.h"

#include "bkwebtools/source/BkWebTools.h"
#include "bkwebtools/source/UrlConnection.h"

StoreTransactionInfoInternal::~StoreTransactionInfoInternal() {
    if (m_connection != nullptr) {
        m_connection->CancelRequest();
    }
    DestroyConnection();
}

void StoreTransactionInfoInternal::DestroyConnection() {
    if (m_connection != nullptr) {
        bkwt::BkWebTools::GetInstance()->DestroyUrlConnection(m_connection);
        m_connection = nullptr;
    }
}
