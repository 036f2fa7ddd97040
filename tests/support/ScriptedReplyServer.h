#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vesk::testing {

// A TCP server on 127.0.0.1 at a free port that answers each connection with scripted raw bytes, for
// replies no real server would send (a reply in given pieces, a bad chunk size, a huge header, a close in
// mid-body) and for servers that never answer (a TLS client's handshake then waits for ever).
class ScriptedReplyServer {
public:
    struct Script {
        // Sent in order after the request's header has arrived.
        std::vector<std::string> pieces;
        // Each piece waits until releasePieces lets it go, so a client sees it in a read of its own.
        bool stepped = false;
        // Close after the last piece (else hold the connection open until the server ends).
        bool closeAfter = true;
        // Read nothing and send nothing: hold every connection open until the server ends.
        bool neverAnswer = false;
        // Answer every request of a connection with the pieces (a kept connection), until the client closes.
        bool everyRequest = false;
        // With everyRequest: the request of a connection numbered so (from 1) is read and the connection
        // closed without a byte of answer, as a server closing an idle connection just as a request comes.
        int closeAtRequest = 0;
        // With both set (PEM files), every connection speaks TLS with this certificate before the script.
        std::string certificatePath{};
        std::string keyPath{};
    };

    explicit ScriptedReplyServer(Script script);
    ~ScriptedReplyServer();
    ScriptedReplyServer(const ScriptedReplyServer&) = delete;
    ScriptedReplyServer& operator=(const ScriptedReplyServer&) = delete;

    int port() const;
    // False when a TLS script's certificate or key could not be loaded (or no port could be opened).
    bool isRunning() const;
    // Lets the first count pieces go (stepped scripts).
    void releasePieces(int count);
    // The bytes of the last request received.
    std::string lastRequest() const;
    int connectionCount() const;
    int requestCount() const;
    // True once every piece of the last connection has been written.
    bool allPiecesSent() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vesk::testing
