#pragma once

#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestCertificates.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vesk::testing {

// The game's back end on 127.0.0.1: the configuration service on an HTTPS server of its own, and the
// locator, the authentication and the storage services on another (both the test CA's server certificate). The
// configuration names the HTTPS server as the locator, which locates "auth" and "storage" on itself.
// Authorize hands out a fresh token per call and remembers whose it is; storage keeps what is written
// per owner ("me" is the token's account) and key. A never-answer mode holds every HTTPS request
// unanswered until it is switched off or the stand-in goes.
class BackEndServicesStandIn {
public:
    explicit BackEndServicesStandIn(const TestCertificates& certificates);
    ~BackEndServicesStandIn();
    BackEndServicesStandIn(const BackEndServicesStandIn&) = delete;
    BackEndServicesStandIn& operator=(const BackEndServicesStandIn&) = delete;

    // "127.0.0.1:PORT" of the configuration service, for the "YsoldeHost" setting.
    std::string configHost() const;
    bool isRunning() const { return m_services.isRunning(); }

    // Replaces the authorize reply's body (empty: the default {"access_token": "token-N"}).
    void setAuthorizeReply(const std::string& body);
    // Requests whose path starts with the prefix answer 404.
    void failPathsStartingWith(const std::string& prefix);
    // Requests answer again, the sign-ins kept.
    void clearFailedPaths();
    void setNeverAnswer(bool neverAnswer);
    // Requests whose method and path ("POST /data/...") start with the prefix are held unanswered, as by the
    // never-answer mode, until the stand-in goes; the others answer.
    void holdRequestsStartingWith(const std::string& prefix);
    // Requests with the prefix are carried out (a write is stored), but their answers are held, until the stand-in
    // goes: a client that ends meanwhile cannot tell whether its write went through.
    void holdAnswersAfterStoring(const std::string& prefix);
    // How an answer goes out: whole, or its first half under the whole's length before the connection closes.
    enum class Delivery { Whole, CutHalfway };
    // Sees every request of both servers once its answer is made (the method, the path without its query, which
    // carries the token, and the status) and chooses how the answer goes; a request held by the never-answer
    // mode is seen once as it arrives, with status 0. Runs on the servers' threads.
    using Observer = std::function<Delivery(const std::string& method, const std::string& path, int status)>;
    void setObserver(Observer observer);
    // Back to a fresh start: default replies, no failures, no tokens, records or requests.
    void reset();

    // Every HTTPS request's method, path and query, as sent ("GET /authorize?client_id=...").
    std::vector<std::string> requests() const;
    // The stored record, or null.
    std::unique_ptr<std::string> stored(const std::string& owner, const std::string& key) const;
    void store(const std::string& owner, const std::string& key, const std::string& data);
    // Every stored record by "owner/key", and the same records put back (for a stand-in that keeps them between
    // runs); records replaces what is stored.
    std::map<std::string, std::string> records() const;
    void restoreRecords(std::map<std::string, std::string> records);
    // The nonce of every verified token, in order.
    std::vector<std::string> verifiedNonces() const;
    // The "visibility" of the last write.
    std::string lastVisibility() const;

    // A query's parameters, decoded.
    static std::map<std::string, std::string> QueryOf(const std::string& target);
    static std::string Decode(const std::string& text);

private:
    std::unique_ptr<std::string> Answer(const std::string& method, const std::string& target);
    LocalHttpServer::Reply Deliver(const std::string& method, const std::string& target, bool mayHold,
                                   const std::function<std::unique_ptr<std::string>()>& answer);
    std::unique_ptr<std::string> AnswerConfig(const std::string& target) const;
    std::unique_ptr<std::string> AnswerData(const std::string& method, const std::string& path,
                                            const std::map<std::string, std::string>& query);
    void HoldWhileSilent(std::unique_lock<std::mutex>& hold);
    bool IsHeld(const std::string& method, const std::string& path) const;
    bool IsHeldAfterStoring(const std::string& method, const std::string& path) const;

    mutable std::mutex m_lock;
    std::condition_variable m_released;
    bool m_neverAnswer = false;
    bool m_stopping = false;
    std::string m_authorizeReply;
    std::vector<std::string> m_failPrefixes;
    std::vector<std::string> m_holdPrefixes;
    std::vector<std::string> m_holdAfterStoringPrefixes;
    std::vector<std::string> m_requests;
    int m_tokenCount = 0;
    // token -> "credentialtype:username"
    std::map<std::string, std::string> m_tokenOwners;
    // "owner/key" -> data, the owner as "credentialtype:username"
    std::map<std::string, std::string> m_records;
    std::string m_lastVisibility;
    Observer m_observer;
    std::vector<std::string> m_verifiedNonces;
    LocalHttpServer::TlsFiles m_tls;
    LocalHttpServer m_services;
    LocalHttpServer m_config;
};

} // namespace vesk::testing
