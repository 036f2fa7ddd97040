#pragma once

#include <cstddef>
#include <cstdint>

// What the transport calls on connection type Bluetooth. Each does nothing (false) without a controller.
bool BluetoothSendData(const uint8_t* bytes, size_t length);
bool BluetoothIsPeerDisconnected();
// Hands the transport what the peer sent since the last call (the platform's session delivers on the
// caller's thread, the game's).
void BluetoothReceivePending();
void BluetoothRelease();
