#pragma once

#include <memory>

class BKXPlayerSocket;
class BKXPlayerSocketObserver;

// The library's socket factory: a verified TLS socket when secure, else a plain one, both on
// (server name, port, observer).
std::unique_ptr<BKXPlayerSocket> CreateSocket(const char* serverName, int port, BKXPlayerSocketObserver* observer,
                                              bool secure);
