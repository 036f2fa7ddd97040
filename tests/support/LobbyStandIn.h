#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vesk::testing {

// The lobby server on loopback: reads frames (a 16-bit big-endian length, then the body: 01 02, the
// 32-bit type, the payload), keeps their bodies, and writes what its script answers to each (raw bytes,
// whole frames or not), one byte per write when asked. Tests can also push raw bytes at any time.
class LobbyStandIn {
public:
    // Raw bytes to write for a received frame body (empty: no answer).
    using Script = std::function<std::string(int type, const std::string& body)>;

    explicit LobbyStandIn(Script script, bool byteByByte = false);
    ~LobbyStandIn();
    LobbyStandIn(const LobbyStandIn&) = delete;
    LobbyStandIn& operator=(const LobbyStandIn&) = delete;

    int port() const;
    // The frame bodies received on the current connection, in order.
    std::vector<std::string> frames() const;
    // The message types of those frames.
    std::vector<int> types() const;
    int connectionCount() const;
    // Writes raw bytes to the current connection.
    void push(const std::string& bytes);
    // Closes the current connection.
    void hangUp();

    // A script answering each request type by the bytes of its table entry (nothing for other types).
    static Script Table(std::map<int, std::string> answers);
    // A frame: the 16-bit length, 01 02, the type and the payload.
    static std::string Frame(int type, const std::string& payload = std::string());

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vesk::testing
