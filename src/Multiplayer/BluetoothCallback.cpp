/*
 * Passes a Bluetooth peer's datagrams to the transport after checking pointer and length. A
 * transport set by hand comes before the session manager's, and with neither the datagram is
 * dropped without a log line.
 */
#include "Multiplayer/BluetoothCallback.h"

#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MpDebugLog.h"

Comms* BluetoothCallback::Transport() const {
    if (m_transport != nullptr) {
        return m_transport;
    }
    // Asked anew for each datagram, so no pointer to the session's transport is kept here.
    GameMpManager* session = GameMpManager::Get();
    return session != nullptr ? session->GetComms() : nullptr;
}

void BluetoothCallback::ReceiveDataCallback(const uint8_t* bytes, size_t length) {
    if (bytes == nullptr || length < Comms::kHeaderSize || length > Comms::kLargestDatagram) {
        MpDebugLog(nullptr, MpLog::kWarning, "Bluetooth: datagram of %zu bytes from the peer dropped\n", length);
        return;
    }
    if (Comms* transport = Transport()) {
        transport->ReceiveDatagram(bytes, length, GetDevice());
    }
}
