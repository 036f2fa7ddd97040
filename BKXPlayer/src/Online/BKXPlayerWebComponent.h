#pragma once

#include "BKXPlayer/src/Online/BKXPlayerHttp.h"
#include "BKXPlayer/src/Online/BKXPlayerObserver.h"

#include <cstdint>
#include <memory>
#include <string>

class RequestRecord;

// The root of the library's components: the observer that hears outcomes, the game id and the user that
// every request record carries.
class BKXPlayerComponent {
public:
    BKXPlayerComponent() = default;
    virtual ~BKXPlayerComponent() = default;
    BKXPlayerComponent(const BKXPlayerComponent&) = delete;
    BKXPlayerComponent& operator=(const BKXPlayerComponent&) = delete;

    virtual void Update() = 0;

    void SetObserver(BKXPlayerObserver* observer) { m_observer = observer; }
    BKXPlayerObserver* GetObserver() const { return m_observer; }
    void SetGameId(int32_t gameId) { m_gameId = gameId; }
    int32_t GetGameId() const { return m_gameId; }
    const std::string& GetUser() const { return m_user; }

protected:
    BKXPlayerObserver* m_observer = nullptr;
    int32_t m_gameId = 0;
    std::string m_user;
};

// A web-service component: sends one text-protocol record at a time (packed into "b=" by String2Blob)
// through its HTTP client, pumps the client from Update once a frame, gives up on a request unanswered
// after 180000 ms (GET and POST alike), parses the reply's head ("f" or "g", the function, "r", "s" or
// "e") and hands each outcome to the observer exactly once.
class BKXPlayerWebComponent : public BKXPlayerComponent {
public:
    static constexpr int64_t kRequestTimeoutMs = 180000;
    static constexpr size_t kQueryBytes = 4096;
    // The function number a "g" reply reports is its number plus this.
    static constexpr int kGameFunctionBase = 500;

    explicit BKXPlayerWebComponent(bool secure);
    ~BKXPlayerWebComponent() override;

    void Update() override;
    // 1 when sent; 0 when a request is in flight or the record does not fit the query.
    virtual int SendByGet(const char* record, bool secure, bool encode);
    virtual int SendByPost(const char* record, bool secure);
    virtual void Cancel();
    virtual int OnUpdateParse();
    virtual int OnResponse(int function);
    virtual int OnError(int function);
    // Takes host, path, version and game id from the server configuration.
    virtual int LoadServerConfig();

    void SetUser(const char* user) { m_user = user == nullptr ? "" : user; }
    bool IsInFlight() const { return m_inFlight; }
    const std::string& host() const { return m_host; }
    const std::string& path() const { return m_path; }
    const std::string& version() const { return m_version; }
    bool secure() const { return m_secure; }
    BKXPlayerHttp* client() const { return m_client.get(); }

    // Reply reading: each advances the cursor past the field and its separator.
    void GetNextField(std::string& out);
    bool NextFieldIs(const char* text);
    int GetNextFieldInt();
    // The unread rest of the reply.
    const char* cursor() const { return m_cursor; }
    int remaining() const { return m_replyLength - static_cast<int>(m_cursor - m_reply); }

protected:
    // Makes the HTTP client on the configured host, version and path.
    void CreateClient(bool secure);
    // Splits a service URL ("scheme://host[:port]/path") into host and path.
    void SplitUrl(const std::string& url);
    // Marks the request in flight and records its function and start; false (nothing changed) when one
    // is in flight already.
    bool BeginRequest(const char* record);
    // Packs a record into "b=..."; false when it does not fit the query buffer.
    static bool PackQuery(const char* record, std::string& query);
    // A local refusal: the observer hears a failure of the function with the code, nothing is sent.
    int Refuse(int function, int code);
    // Sends a request record by GET (packed, not secure) after logging it after the prefix; a record
    // holding a separator in a value is refused (code -100) and nothing is sent.
    int SendRecord(int function, const RequestRecord& record, const char* logPrefix);
    // Whether a reply answers the request this component sent. A reply for another function is not read:
    // one log line, and the observer hears a network error so that it does not wait for an answer.
    bool IsReplyToRequest(int function, const char* component);

    void ReportNetworkError();
    void ReportTimeout(int function);
    void ReportSuccess(int function, const char* text, int length);
    void ReportFailure(int function, int code);

    std::string m_host;
    std::string m_path;
    std::string m_version;
    std::string m_url;
    std::unique_ptr<BKXPlayerHttp> m_client;
    bool m_secure = false;
    const char* m_reply = nullptr;
    const char* m_cursor = nullptr;
    int32_t m_replyLength = 0;
    bool m_inFlight = false;
    int64_t m_requestStart = 0;
    int32_t m_requestFunction = -1;
};
