#pragma once

#include "bkwebtools/source/Memory.h"

#include <string>
#include <vector>

namespace bkwt {

// How a connection transfers. The defaults are the store's; the trust setting is the program's own.
struct UrlConnectionSettings {
    static constexpr const char* kDefaultAcceptEncoding = "gzip;q=1.0, deflate;q=1.0, identity;q=0.5, *;q=0";

    UrlConnectionSettings();

    // Connections libcurl keeps for reuse (CURLOPT_MAXCONNECTS).
    int connectionCacheSize = 1;
    // A status of 400 or more marks the request failed.
    bool failOnHttpError = false;
    bool followRedirects = true;
    // Seconds to set up the connection.
    int connectTimeout = 120;
    // Priority level of the worker thread (Thread::Start).
    int threadPriority = 1;
    bool useAcceptEncoding = true;
    const char* acceptEncoding = kDefaultAcceptEncoding;
    // Replaced by the library's user agent in BkWebTools::CreateUrlConnection.
    std::string userAgent;

    // Milliseconds the whole transfer may take, so a stalled server cannot hold a connection for ever;
    // 0 sets no limit.
    long transferTimeoutMs = 300000;
    // The most body bytes a transfer keeps; a larger answer fails and keeps nothing.
    unsigned maxBodyBytes = 4u << 20;
    // PEM file of the CAs the peer must chain to (the program's trust setting, read when the settings
    // are made); empty means no server is trusted. Peers and host names are always verified.
    std::string trustAnchorFile;
    // Connection overrides in libcurl's CURLOPT_CONNECT_TO form "HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT":
    // the name is still the one checked against the certificate.
    std::vector<std::string, SAllocator<std::string>> connectTo;
};

} // namespace bkwt
