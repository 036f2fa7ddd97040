#pragma once

#include "BKOnline/BKBaseLib/src/BaseLib/BKXHttpProtocol.h"
#include "BKOnline/BKBaseLib/src/BaseLib/EventDispatcher.h"

#include <string>

namespace BKBaseLib {

// The HTTP client's interface: an event dispatcher that builds requests and parses replies. Sends only
// prepare a request; it leaves, and its outcome comes back as an event, inside a later Update.
class BKXHttp : public EventDispatcher, public BKXHttpProtocol {
public:
    ~BKXHttp() override = default;

    virtual bool SendByGet(const std::string& url) = 0;
    virtual bool SendByGet(const std::string& url, const TextMap& parameters) = 0;
    virtual bool SendByGet(const std::string& url, const TextMap& parameters, const TextMap& headers) = 0;
    virtual bool SendByPost(const std::string& url, const std::string& body) = 0;
    virtual bool SendByPost(const std::string& url, const std::string& body, const TextMap& parameters,
                            const TextMap& headers) = 0;
    virtual void Update() = 0;
    virtual void Close() = 0;
};

} // namespace BKBaseLib
