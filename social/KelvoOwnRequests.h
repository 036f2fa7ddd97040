#pragma once

#include "platform/net/NSURLConnection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The social controller's own web requests (the saves it posts for the player), whose replies are
// collected and dropped: the service only needs to hear them. Each connection is kept from its start
// until it finishes or fails, then released once. Main thread only.
class KelvoOwnRequests final : public platform::net::NSURLConnectionDelegate {
public:
    KelvoOwnRequests() = default;
    KelvoOwnRequests(const KelvoOwnRequests&) = delete;
    KelvoOwnRequests& operator=(const KelvoOwnRequests&) = delete;
    // Cancels what still runs: nothing reaches a delegate that is gone.
    ~KelvoOwnRequests() override;

    // Starts the request; false when it cannot start (not http(s), or no run loop on this thread).
    bool start(const platform::net::NSURLRequest& request);
    // Requests still running.
    std::size_t running() const { return m_connections.size(); }
    // The bytes of the reply being received; none between replies.
    const std::optional<std::vector<uint8_t>>& receivedData() const { return m_receivedData; }
    // Drops the bytes collected so far (the controller's teardown).
    void releaseReceivedData() { m_receivedData.reset(); }

    void connectionDidReceiveData(platform::net::NSURLConnection& connection,
                                  const std::vector<uint8_t>& data) override;
    void connectionDidFinishLoading(platform::net::NSURLConnection& connection) override;
    void connectionDidFailWithError(platform::net::NSURLConnection& connection,
                                    const platform::app::NSError& error) override;

private:
    void release(platform::net::NSURLConnection& connection);

    std::vector<std::shared_ptr<platform::net::NSURLConnection>> m_connections;
    std::optional<std::vector<uint8_t>> m_receivedData;
};
