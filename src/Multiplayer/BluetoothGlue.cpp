/*
 * Forwards the transport's Bluetooth calls to the BluetoothController; sending, the peer check and
 * receiving fetch the current instance anew on each call and keep no pointer between calls, so a
 * controller may appear or go in between.
 */
#include "Multiplayer/BluetoothGlue.h"

#include "Multiplayer/BluetoothController.h"

bool BluetoothSendData(const uint8_t* bytes, size_t length) {
    BluetoothController* controller = BluetoothController::Instance();
    return controller != nullptr && controller->sendData(bytes, length);
}

bool BluetoothIsPeerDisconnected() {
    const BluetoothController* controller = BluetoothController::Instance();
    return controller != nullptr && controller->GetInternalState() == BluetoothController::kPeerDisconnected;
}

void BluetoothReceivePending() {
    if (BluetoothController* controller = BluetoothController::Instance()) {
        controller->update();
    }
}

void BluetoothRelease() {
    BluetoothController::Release();
}
