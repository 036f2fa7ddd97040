#include "social/KelvoOwnRequests.h"

#include <algorithm>

KelvoOwnRequests::~KelvoOwnRequests() {
    for (const auto& connection : m_connections) {
        connection->cancel();
    }
}

bool KelvoOwnRequests::start(const platform::net::NSURLRequest& request) {
    auto connection = platform::net::NSURLConnection::connectionWithRequest(request, this);
    if (!connection) {
        return false;
    }
    m_connections.push_back(std::move(connection));
    return true;
}

void KelvoOwnRequests::connectionDidReceiveData(platform::net::NSURLConnection&, const std::vector<uint8_t>& data) {
    if (!m_receivedData) {
        m_receivedData.emplace();
    }
    m_receivedData->insert(m_receivedData->end(), data.begin(), data.end());
}

void KelvoOwnRequests::connectionDidFinishLoading(platform::net::NSURLConnection& connection) {
    // The reply is not used: it is dropped with the connection.
    m_receivedData.reset();
    release(connection);
}

void KelvoOwnRequests::connectionDidFailWithError(platform::net::NSURLConnection& connection,
                                                  const platform::app::NSError&) {
    // A failure is not reported; the connection is only let go, so that failed requests do not pile up.
    m_receivedData.reset();
    release(connection);
}

void KelvoOwnRequests::release(platform::net::NSURLConnection& connection) {
    // The platform still holds the connection while it reports: erasing ours is the one release.
    std::erase_if(m_connections, [&connection](const auto& held) { return held.get() == &connection; });
}
