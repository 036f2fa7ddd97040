#pragma once

#include "BKXPlayer/src/Online/BKXPlayerObserver.h"
#include "BKXPlayer/src/Online/BKXPlayerSereverConfig.h"

#include <cstdint>
#include <memory>

// Waits for the online library's server configuration: asks for it and hears how the request ends.
class COnlineConfigWatcher : public BKXPlayerObserver {
public:
    enum : int32_t { kStateIdle = 0, kStateWaiting = 1, kStateReady = 2 };
    // Error ids: a transport failure and a time-out; other ids are the server's.
    static constexpr int32_t kErrorNetwork = -2;
    static constexpr int32_t kErrorTimeout = 41;

    COnlineConfigWatcher(const char* gameVersion, int32_t gameId);

    // Asks for the configuration: ready at once when it is stored, waiting while the request runs, idle
    // when it cannot be made.
    void Request();
    // Pumps the configuration request.
    void Update();

    int32_t state() const { return m_state; }
    int32_t errorId() const { return m_errorId; }
    // The next IsReady of the hub asks again.
    void ClearError() { m_errorId = 0; }
    BKXPlayerSereverConfig& config() { return *m_config; }

    void OnNetworkError() override;
    void OnRequestTimeout(int function) override;
    void OnRequestSuccess(int function, const char* text, int length) override;
    void OnRequestFailure(int function, int code) override;

private:
    int32_t m_state = kStateIdle;
    std::unique_ptr<BKXPlayerSereverConfig> m_config;
    int32_t m_errorId = 0;
};
