#pragma once

#include "BKOnline/BKBaseLib/src/BaseLib/BKXHttpComponent.h"
#include "BKOnline/BKBaseLib/src/BaseLib/BKXHttpEvent.h"
#include "BKOnline/BKBaseLib/src/BaseLib/EventDispatcher.h"
#include "BKOnline/BKBaseLib/src/BaseLib/ThreadSafeBlockQueue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace BKonlineLib {

// The client identity and sign-in data of the service clients.
struct AuthorizeParam {
    AuthorizeParam() = default;
    AuthorizeParam(int32_t clientIdNumber1, int32_t clientIdNumber2, std::string clientVersion,
                   std::string clientPlatform, std::string username, std::string password, std::string grantType,
                   std::string credentialType)
        : clientIdNumber1(clientIdNumber1), clientIdNumber2(clientIdNumber2), clientVersion(std::move(clientVersion)),
          clientPlatform(std::move(clientPlatform)), grantType(std::move(grantType)), username(std::move(username)),
          password(std::move(password)), credentialType(std::move(credentialType)) {}

    // The four sign-in texts are all set (the client id is not looked at).
    bool isInit() const {
        return !username.empty() && !password.empty() && !grantType.empty() && !credentialType.empty();
    }

    int32_t clientIdNumber1 = 0;
    int32_t clientIdNumber2 = 0;
    std::string clientVersion;
    std::string clientPlatform;
    std::string grantType;
    std::string username;
    std::string password;
    std::string credentialType;
};

// "number1:number2:version:platform", at most 99 characters (longer texts are cut).
std::string MakeClientId(const AuthorizeParam& parameters);

// The base of the back-end service clients and their one road to the network. It owns the HTTP
// component (made by the first request), lets one request out at a time, closes a connection idle for
// more than the idle seconds (-1: never; then every request asks for Keep-Alive), gives a request up
// after 31 seconds, and delivers its events to the game through a queue, one per Update, so that game
// code never runs inside the transport's call chain.
class APIBase : public BKBaseLib::EventDispatcher {
public:
    // 0 idle, 1 locating the service, 2 ready, 3 one request out.
    enum : int32_t { kStateIdle = 0, kStateInitializing = 1, kStateReady = 2, kStateWaiting = 3 };
    static constexpr int64_t kRequestTimeoutSeconds = 31;
    using TextMap = std::map<std::string, std::string>;

    APIBase();
    ~APIBase() override;

    // Queues a copy of the event for a later Update; any thread may call it.
    bool Dispatch(BKBaseLib::BKXEvent& event) override;
    // The pump: the HTTP component, the idle and request time-outs, then at most one queued event
    // delivered. False when nobody listened to the delivered event.
    virtual bool Update();
    virtual bool Initialize(const AuthorizeParam& parameters, int idleSeconds);
    virtual bool IsReady() const { return m_state == kStateReady; }

    int32_t GetState() const { return m_state; }
    const std::string& GetHostText() const { return m_hostText; }
    BKBaseLib::BKXHttpComponent* GetHttp() const { return m_http.get(); }

protected:
    // A reply with status 200, for the derived client to report.
    virtual void OnResponseSuccess(BKBaseLib::BKXHttpEventResponseReady& response) = 0;
    virtual void OnResponse(BKBaseLib::EventDispatcher& sender, BKBaseLib::BKXEvent& event);
    // The request that was out ended without a reply of status 200 (another status, a time-out or a
    // connection failure), just before its failure event is raised.
    virtual void OnRequestFailed() {}
    void OnIoError(BKBaseLib::EventDispatcher& sender, BKBaseLib::BKXEvent& event);
    void OnRequestTimeout(BKBaseLib::EventDispatcher& sender, BKBaseLib::BKXEvent& event);

    bool InitHttp();
    // The host, with ":port" unless the port is 80.
    void SetHostPort(const std::string& host, int port);
    void SetState(int32_t state);
    bool SendPost(int32_t opCode, const std::string& url, const std::string& body, const TextMap& parameters,
                  const TextMap& headers);
    bool SendGet(int32_t opCode, const std::string& url, const TextMap& parameters, const TextMap& headers);
    bool SendGet(int32_t opCode, const std::string& url, const TextMap& parameters);
    bool SendGet(int32_t opCode, const std::string& url);
    // Raises an event of the type for the request sent last.
    void Raise(int32_t type, int32_t errorCode, const std::string& message, const std::string& response);

    int32_t m_state = kStateIdle;
    int64_t m_stateTime = 0;
    BKBaseLib::ThreadSafeBlockQueue<std::unique_ptr<BKBaseLib::BKXEvent>> m_events;
    std::unique_ptr<BKBaseLib::BKXHttpComponent> m_http;
    std::string m_scopeName;
    std::string m_serviceName;
    int32_t m_currentOpCode = -1;
    std::string m_hostText;
    int32_t m_idleSeconds = 8;

private:
    bool Send(bool post, int32_t opCode, const std::string& url, const std::string& body, const TextMap& parameters,
              const TextMap& headers);
};

// Registers the member function on the client for the four event type codes (success, failure,
// time-out, connection failure).
template <class Listener>
void ListenToEveryType(BKBaseLib::EventDispatcher& client, Listener* listener,
                       void (Listener::*handler)(BKBaseLib::EventDispatcher&, BKBaseLib::BKXEvent&)) {
    for (int32_t type = 0; type <= 3; ++type) {
        client.AddListener(type, BKBaseLib::Delegate::ForMember(listener, handler));
    }
}

} // namespace BKonlineLib
