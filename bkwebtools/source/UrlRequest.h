#pragma once

#include "bkwebtools/source/FormData.h"
#include "bkwebtools/source/RefCounted.h"

#include <atomic>
#include <string>

struct curl_slist;

namespace bkwt {

// What one exchange sends: URL, port, method, the query or form text and extra header lines. Made by
// BkWebTools::CreateUrlRequest; a connection takes it with SetRequest. Every setter is refused while a
// running connection uses the request.
class UrlRequest : public RefCounted {
public:
    enum Method : int { kGet = 0, kPost = 1, kHead = 2 };
    enum State : int { kNew = 0, kReady = 1, kInUse = 2, kFailed = 3 };
    // After a transfer: 1 done, 3 failed.
    static constexpr int kDone = kReady;

    explicit UrlRequest(const std::string& outputPath);
    ~UrlRequest() override;

    // Deletable once nobody holds it.
    bool CanBeDeleted() const override { return GetRefCount() == 0; }

    // Sets the URL and port (0: the URL's own) and makes the request ready; false for a missing URL.
    bool SetUrl(const char* url, int port);
    // 0 GET, 1 POST, 2 HEAD; any other value sets no method.
    bool SetMethod(int method);
    // The query (GET, HEAD) or form body (POST) from the parameters, built by BuildFormData: every key
    // and value percent-encoded. False when a part cannot be encoded (the data is then empty).
    bool SetData(const ParameterMap& parameters);
    // Appends the line "name: value"; false when either is missing.
    bool AddHeader(const char* name, const char* value);

    int GetState() const { return m_state.load(std::memory_order_acquire); }
    void SetState(int state) { m_state.store(state, std::memory_order_release); }

    const std::string& GetUrl() const { return m_url; }
    int GetPort() const { return m_port; }
    int GetMethod() const { return m_method; }
    const std::string& GetData() const { return m_data; }
    const std::string& GetOutputPath() const { return m_outputPath; }

    // Sets the URL (with "?" and the data for GET and HEAD with data), port, method, body and header
    // lines on the easy handle; false unless the request is ready.
    bool SetupHandle(void* easyHandle);

private:
    bool IsInUse() const { return GetState() == kInUse; }

    std::string m_url;
    int m_port = 0;
    std::string m_data;
    int m_method = kGet;
    std::atomic<int> m_state{kNew};
    std::string m_outputPath;
    curl_slist* m_headers = nullptr;
    // The URL handed to the handle, which keeps only a pointer for the transfer's length.
    std::string m_requestUrl;
};

} // namespace bkwt
