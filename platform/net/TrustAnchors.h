#pragma once

#include <string>

namespace platform::net {

// The program's one trust setting: a file of PEM CA certificates that every TLS client of the program
// trusts (the online libraries' sockets, URL connections). Set at start from the bundle's server
// settings; empty means that no server is trusted (the system's own store never is).
void SetTrustAnchorFile(const std::string& path);
std::string TrustAnchorFile();

} // namespace platform::net
