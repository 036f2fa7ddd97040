// The web service's reply reader from arbitrary bytes: the HTTP head is parsed as the client parses it
// (status line, headers, Content-Length), the bytes after it become the reply body, and the login
// component reads that body: the head ("f" or "g", function, "r", "s" or "e") and the payload of
// whichever function it names. Every reply gives at most one observer call.
#include "BKXPlayer/src/Online/BKXPlayerLogin.h"
#include "BKXPlayer/src/Online/BKXPlayerObserver.h"
#include "BKXPlayer/src/Online/Xhttp.h"
#include "FuzzProperty.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class WebReplyFuzzObserver : public BKXPlayerObserver {
public:
    void OnNetworkError() override { ++calls; }
    void OnRequestTimeout(int) override { ++calls; }
    void OnRequestSuccess(int, const char* text, int length) override {
        ++calls;
        RequireProperty(length >= 0 && (length == 0 || text != nullptr), "a success text is present and sized");
    }
    void OnRequestFailure(int, int) override { ++calls; }

    int calls = 0;
};

} // namespace

int FuzzWebReply(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    const char* text = reinterpret_cast<const char*>(data);
    int major = 0;
    int minor = 0;
    int status = 0;
    std::string reason;
    Xhttp::HeaderMap headers;
    long long contentLength = 0;
    std::string body;
    const int headerLength = Xhttp::HttpParseResponse(text, static_cast<int>(size), major, minor, status, reason,
                                                      headers, contentLength, body);
    RequireProperty(headerLength <= static_cast<int>(size), "the head lies within the input");
    // Without a parsable head the whole input stands for a body.
    if (headerLength < 0) {
        body.assign(text, size);
    } else if (contentLength >= 0 && static_cast<long long>(body.size()) > contentLength) {
        body.resize(static_cast<size_t>(contentLength));
    }

    WebReplyFuzzObserver observer;
    BKXPlayerLogin login(true);
    login.SetObserver(&observer);
    login.client()->OnReceiveComplete(body.data(), static_cast<int>(body.size()));
    login.OnUpdateParse();
    RequireProperty(observer.calls <= 1, "a reply gives at most one observer call");
    const bool protocolHead = body.size() >= 2 && (body[0] == 'f' || body[0] == 'g') && body[1] == '|';
    if (!protocolHead) {
        RequireProperty(observer.calls == 1, "a reply that is not a protocol reply is one network error");
    }
    return 0;
}
