#pragma once

#include <cstdint>
#include <string>

// The process-wide HTTP proxy through which every connection of the library is tunnelled. Nothing in
// the program sets it, so connections go direct; tests point it at a local proxy. The credentials are
// never logged.
struct ProxySettings {
    static constexpr uint16_t kDefaultPort = 3128;

    bool useProxy = false;
    std::string host;
    uint16_t port = kDefaultPort;
    std::string userName;
    std::string password;

    static ProxySettings& Instance();
    // Back to direct connections, the password's bytes wiped.
    static void Reset();
};
