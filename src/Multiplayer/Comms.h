#pragma once

// The transport of one multiplayer session. So far it holds whether this device hosts the session
// and whether it runs on the local network; sockets and peers come with the transport itself.
class Comms {
public:
    explicit Comms(bool hosting, bool localConnection = true)
        : m_hosting(hosting), m_localConnection(localConnection) {}

    bool IsServer() const { return m_hosting; }
    // True for a session over the local network or Bluetooth, false for an online match.
    bool IsLocalConnection() const { return m_localConnection; }

private:
    bool m_hosting;
    bool m_localConnection;
};
