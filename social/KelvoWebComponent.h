#pragma once

#include "social/KelvoServiceConfig.h"
#include "social/KelvoWebClient.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kelvo {

// Hears the outcome of each request of the social client, once.
class BKXPlayerObserver {
public:
    virtual ~BKXPlayerObserver() = default;
    virtual void OnNetworkError() = 0;
    virtual void OnRequestTimeout(int function) = 0;
    virtual void OnRequestSuccess(int function, const char* text, int length) = 0;
    virtual void OnRequestFailure(int function, int code) = 0;
};
using BKXPlayerObserverIPad = BKXPlayerObserver;

// The social client's request component: its settings come from the resource folder's "oconf.bar";
// one text-protocol record at a time travels packed as "b=<blob>&v=<version>" to the service address,
// and an unanswered request is given up after 18000 ms (GET and POST alike). The reply's head ("f" or
// "g", the function, "r", then "s" or "e") decides what the observer hears.
class BKXPlayerWebComponent {
public:
    static constexpr int64_t kRequestTimeoutMs = 18000;
    // The packed query of a GET fits this many bytes.
    static constexpr std::size_t kGetQueryBytes = 1023;
    // The function number a "g" reply reports is its number plus this.
    static constexpr int kGameFunctionBase = 500;
    // The code of a request refused before anything was sent.
    static constexpr int kRefused = -100;

    explicit BKXPlayerWebComponent(const std::string& resourceFolder);
    virtual ~BKXPlayerWebComponent();
    BKXPlayerWebComponent(const BKXPlayerWebComponent&) = delete;
    BKXPlayerWebComponent& operator=(const BKXPlayerWebComponent&) = delete;

    void SetObserver(BKXPlayerObserver* observer) { m_observer = observer; }
    void SetUser(const char* user) { m_user = user != nullptr ? user : ""; }
    const std::string& GetUser() const { return m_user; }
    int32_t GetGameId() const { return m_config.gameId; }
    const ServiceConfig& config() const { return m_config; }
    bool IsBusy() const { return m_busy; }
    const BKXPlayerHttp& client() const { return *m_client; }

    // Drives the request in flight one step; reports its outcome when it ends or times out.
    virtual void Update();
    // 1 when the request started; 0 (nothing sent) while another is in flight or, for a GET, when the
    // packed query does not fit. A GET record gets its final '|' when it has none.
    virtual int SendByGet(std::string record);
    virtual int SendByPost(const std::string& record);
    virtual void Cancel();
    virtual int OnUpdateParse();
    virtual int OnResponse(int function);
    virtual int OnError(int function);

protected:
    // A local refusal: the observer hears a failure of the function with kRefused; 0.
    int Refuse(int function);
    // Reply reading: each advances past the field and its '|'.
    std::string NextField();
    std::string_view Rest() const { return m_rest; }

    BKXPlayerObserver* m_observer = nullptr;

private:
    bool Begin(const std::string& record);
    std::string PackedQuery(const std::string& record) const;

    ServiceConfig m_config;
    std::string m_user;
    std::unique_ptr<BKXPlayerHttp> m_client;
    std::string m_reply;
    std::string_view m_rest;
    bool m_busy = false;
    int64_t m_requestStart = 0;
    int m_requestFunction = -1;
};

} // namespace kelvo
