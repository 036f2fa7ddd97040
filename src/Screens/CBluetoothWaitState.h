#pragma once

#include "Screens/CMenuGameState.h"

#include <cstdint>

// Waits for a Bluetooth peer, as the server or as a client: the only place a Bluetooth session starts. Entering
// shows the peer picker; a cancelled picker, a peer that chose the same role, or a peer that leaves again
// closes the state. A peer of the other role keeps it up, paired.
class CBluetoothWaitState : public CMenuDrivenState {
public:
    explicit CBluetoothWaitState(bool server) : m_server(server) {}
    bool IsServer() const { return m_server; }

    int Enter() override;
    void Exit() override;
    void Update() override;

    // The controller's state as the wait screen last saw it (-1 before the first update).
    int32_t GetSeenState() const { return m_seenState; }

private:
    bool m_server = false;
    int32_t m_seenState = -1;
};
