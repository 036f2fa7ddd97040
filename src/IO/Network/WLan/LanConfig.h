#pragma once

#include <netinet/in.h>

#include <string>
#include <string_view>
#include <vector>

// Where local-network games listen and where discovery goes, from the bundle's "lan.cfg" ("KEY=VALUE"
// lines): "port", the host's UDP service, and "discovery", a comma list of HOST:PORT destinations of the
// discovery broadcasts (dotted IPv4 addresses), and "host", the session a host of this bundle serves: "local" (the
// default) or "online", as a dedicated game server does, answering an online client's discovery sent to it alone
// and deciding every hit itself. A bad line is ignored with one log line naming it.
struct LanConfig {
    static constexpr const char* kFileName = "lan.cfg";
    static constexpr const char* kDefaultPort = "7891";

    std::string port = kDefaultPort;
    std::vector<sockaddr_in> discovery = {DefaultDiscovery()};
    bool hostsOnline = false;

    // 255.255.255.255 on the default port.
    static sockaddr_in DefaultDiscovery();
    // True when every discovery destination is on 127.0.0.0/8: the loopback interface is then the local network.
    bool IsLoopbackOnly() const;
};

LanConfig ParseLanConfig(std::string_view text);
// The bundle's "lan.cfg"; the defaults when there is none.
LanConfig LoadLanConfig();
