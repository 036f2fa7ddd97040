#include "in_app_purchase/source/ios/StoreTransactionInfoInternal.h"

#include "bkwebtools/source/BkWebTools.h"
#include "bkwebtools/source/UrlConnection.h"

#include <chrono>
#include <thread>

namespace {

// A cancelled transfer ends at libcurl's next progress call, at most about a second later.
constexpr auto kCancelWait = std::chrono::seconds(3);

} // namespace

StoreTransactionInfoInternal::~StoreTransactionInfoInternal() {
    if (m_connection != nullptr && m_connection->GetState() == bkwt::UrlConnection::kRunning) {
        m_connection->CancelRequest();
        // Waits for the worker to let the request go: a connection still running when the web-tools library
        // ends would never be deleted.
        const auto deadline = std::chrono::steady_clock::now() + kCancelWait;
        while (m_connection->GetState() == bkwt::UrlConnection::kRunning &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    DestroyConnection();
}

void StoreTransactionInfoInternal::DestroyConnection() {
    if (m_connection != nullptr) {
        bkwt::BkWebTools::GetInstance()->DestroyUrlConnection(m_connection);
        m_connection = nullptr;
    }
}
