#pragma once

#include "BKXPlayer/src/Online/BKXPlayerMPObserver.h"

#include <cstdint>
#include <string>

// The multiplayer client interface the game drives: one request at a time, answered through the
// observer from inside mpUpdate. The no-effect defaults are the requests a lobby client does not serve.
class BKXPlayerMPBase {
public:
    explicit BKXPlayerMPBase(BKXPlayerMPObserver* observer) : m_observer(observer) {}
    virtual ~BKXPlayerMPBase() = default;
    BKXPlayerMPBase(const BKXPlayerMPBase&) = delete;
    BKXPlayerMPBase& operator=(const BKXPlayerMPBase&) = delete;

    // Once per frame, after the connection was asked for.
    virtual void mpUpdate() = 0;
    virtual void mpSendEstablishConnection() = 0;
    virtual int mpPrepareGameData() { return 0; }
    virtual void mpSendDisconnect() = 0;
    virtual void mpCloseConnection() = 0;
    virtual void mpSendKickOutPlayer(char* /*name*/) {}
    virtual void mpSendKickOutPlayer(unsigned short* /*name*/) {}
    virtual void mpSendLeaveGame() {}
    virtual void mpSendStartGame() {}
    virtual void mpSendFinishGame() {}
    virtual bool mpIsInSession() = 0;
    virtual bool mpIsInRoom() = 0;
    virtual bool mpIsInGame() = 0;
    virtual bool mpIsMaster() = 0;
    virtual void mpSendUPnPPortMapping() {}
    virtual void mpHandleResponse() = 0;
    virtual void mpProcessPushMessages() {}

    // The connection state (0 not connected, 1 connected, 2 logged in, 3 in a lobby, 5 game launched).
    // The game may set it back to 2 after a leave or a kick.
    uint8_t state() const { return m_state; }
    void setState(uint8_t state) { m_state = state; }
    // -1 while a request is in flight, 0 after a success, else the last error code.
    int32_t lastResult() const { return m_lastResult; }
    // The player's name (67 characters at most); seeds the connection's random value.
    void setUserName(const char* name) {
        m_userName = name == nullptr ? std::string() : std::string(name).substr(0, kUserNameBytes - 1);
    }
    const std::string& userName() const { return m_userName; }
    const std::string& host() const { return m_host; }
    int32_t port() const { return m_port; }

protected:
    static constexpr size_t kUserNameBytes = 68;

    BKXPlayerMPObserver* m_observer = nullptr;
    std::string m_userName;
    // The bytes of the last refused response, handed to OnMPRequestError.
    std::string m_responseText;
    int32_t m_lastResult = 0;
    std::string m_host;
    int32_t m_port = 0;
    uint8_t m_state = 0;
};
