#pragma once

// The transport of one multiplayer session. So far it holds whether this device hosts the session;
// sockets and peers come with the transport itself.
class Comms {
public:
    explicit Comms(bool hosting) : m_hosting(hosting) {}

    bool IsServer() const { return m_hosting; }

private:
    bool m_hosting;
};
