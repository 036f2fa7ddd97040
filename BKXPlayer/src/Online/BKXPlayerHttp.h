#pragma once

#include "BKXPlayer/src/Online/BKXPlayerSocketObserver.h"
#include "BKXPlayer/src/Online/BKXProxy.h"
#include "BKXPlayer/src/Online/Xhttp.h"

#include <cstdint>
#include <memory>
#include <string>

// The library's HTTP/1.1 client: one request at a time over one non-blocking connection (BKXProxy: direct
// or through the proxy, plain or TLS), pumped by UpdateRequest once a frame. It builds GET, form POST,
// multipart upload and ranged download requests and collects a body announced by Content-Length. Header
// reads stay within the receive buffer; a reply with body bytes but no (or a bad, or a huge)
// Content-Length, a header larger than the buffer, or a connection that ends before the body is whole
// puts the client in its error state. Bodies are never logged: they carry the players' tokens.
class BKXPlayerHttp : public BKXPlayerSocketObserver {
public:
    enum : int32_t {
        kStateIdle = 0,
        kStateConnect = 1,
        kStateSend = 2,
        kStateReceiveHeader = 3,
        kStateReceiveBody = 4,
        kStateDone = 5,
        kStateError = 6,
    };
    static constexpr int kRequestBytes = 1024;
    static constexpr int kReceiveBytes = 11264;

    // server is a host name, optionally followed by ":" and a port (80, or 443 when secure, without one).
    BKXPlayerHttp(const char* server, const char* version, const char* path, bool secure);
    ~BKXPlayerHttp() override;
    BKXPlayerHttp(const BKXPlayerHttp&) = delete;
    BKXPlayerHttp& operator=(const BKXPlayerHttp&) = delete;

    // BKXPlayerSocketObserver
    const char* GetSendData() override;
    int GetSendDataLength() override;
    void OnReceiveComplete(const char* text, int length) override;
    void OnReceiveProgress(int length) override;

    void AllocResponse(int length);
    void SetResponseLength(int length) { m_responseLength = length; }
    // The body, zero-terminated; null when none.
    const char* GetResponse() const { return m_response.get(); }
    int GetResponseLength() const { return m_responseLength; }
    // Copies into the response at offset, within the announced length.
    void CopyResponse(const char* data, int offset, int length);

    // Each builder answers whether the request was started; a refused one logs "invalid parameters"
    // and changes nothing, and one too long for its buffer puts the client in its error state.
    bool sendByGet(const char* path, const char* query, bool secure);
    bool sendByGetWithVersion(const char* path, const char* query, bool secure);
    bool sendByPostWithVersion(const char* path, std::string body, bool secure);
    bool sendByPost(const char* path, const std::string& body, const char* contentType, bool secure);
    // Answers the whole request's length in length.
    bool uploadFile(const char* url, std::string query, const char* data, int& length, const char* fileName);
    // A last byte below the first leaves the range open; a first byte below 0 sends no range.
    bool downloadFile(const char* host, const char* path, const char* cookie, const char* referer, int firstByte,
                      int lastByte);

    void UpdateRequest();
    void Cancel();
    bool IsBusy() const { return m_state != kStateIdle && m_state != kStateError && m_state != 7; }
    int GetStatusCode() const { return m_statusCode; }
    const std::string& GetStatusText() const { return m_statusText; }
    bool GetHeader(const char* name, std::string& out) const;
    bool IsError() const { return m_state == kStateError; }
    bool IsSendByPost() const { return m_sentByPost; }
    void Start();
    const char* GetServerAddress() const { return m_host.c_str(); }
    int GetSendPercentage() const;

    int32_t state() const { return m_state; }
    int port() const { return m_port; }
    // The request text last built.
    std::string requestText() const;
    BKXProxy& connection() { return *m_connection; }

private:
    void Begin(bool byPost, bool secure, bool applyPortRule);
    // "Host: " and the host, with ":port" unless the port is the default one of the connection.
    std::string HostLine() const;
    bool StoreGetRequest(const std::string& text);
    void ReceiveHeader();
    void ReceiveBody();
    void Finish();
    void Fail(const char* why);

    std::unique_ptr<BKXProxy> m_connection;
    int32_t m_statusCode = -1;
    std::string m_statusText;
    Xhttp::HeaderMap m_headers;
    char m_requestBuffer[kRequestBytes] = {};
    int32_t m_requestLength = 0;
    char m_receiveBuffer[kReceiveBytes] = {};
    int32_t m_received = 0;
    std::unique_ptr<char[]> m_response;
    int32_t m_responseLength = 0;
    std::string m_host;
    uint16_t m_port = 80;
    bool m_defaultPort = true;
    std::string m_version;
    std::string m_path;
    std::string m_postRequest;
    bool m_secure = false;
    bool m_sentByPost = false;
    int32_t m_state = kStateIdle;
    int32_t m_lastRead = 0;
    int32_t m_bodyReceived = 0;
    int32_t m_sentBytes = 0;
};
