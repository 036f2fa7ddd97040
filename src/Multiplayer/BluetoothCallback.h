#pragma once

#include <cstddef>
#include <cstdint>

class Comms;

// Hands the datagrams a Bluetooth peer sent to the transport: as device 1 on the server (its client), as device
// 0 on a client (its server). The transport is the session manager's while it has one; a test names its own.
class BluetoothCallback {
public:
    explicit BluetoothCallback(bool server) : m_server(server) {}

    // A datagram shorter than the transport's header or longer than its largest is dropped with a log line:
    // the peer's bytes are not trusted.
    void ReceiveDataCallback(const uint8_t* bytes, size_t length);
    void SetTransport(Comms* transport) { m_transport = transport; }
    int32_t GetDevice() const { return m_server ? 1 : 0; }

private:
    Comms* Transport() const;

    bool m_server;
    Comms* m_transport = nullptr;
};
