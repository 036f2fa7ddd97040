/*
 * Keeps a Bluetooth connection alive for as long as this state is entered: Enter creates the
 * controller and starts connecting, Update drives it each frame, and Exit releases it.
 */
#include "Screens/CBluetoothWaitState.h"

#include "Game/CGame.h"
#include "Multiplayer/BluetoothController.h"
#include "Screens/CStateStack.h"

#include "vantor/os/Printer.h"

int CBluetoothWaitState::Enter() {
    BluetoothController::Create().startConnection(m_server);
    vantor::os::Printer::logf(vantor::ELL_INFORMATION, "[mp] bluetooth: waiting for a peer as the %s\n",
                              m_server ? "server" : "client");
    return 0;
}

void CBluetoothWaitState::Exit() {
    BluetoothController::Release();
}

void CBluetoothWaitState::Update() {
    CMenuGameState::Update();
    BluetoothController* controller = BluetoothController::Instance();
    if (controller != nullptr) {
        controller->update();
    }
    // A missing controller reads as a cancelled picker, so the state closes instead of waiting
    // forever.
    const int32_t state = controller != nullptr ? controller->GetInternalState()
                                                : static_cast<int32_t>(BluetoothController::kPickerCancelled);
    if (state != m_seenState) {
        // Remembered so that each change is logged once rather than every frame.
        m_seenState = state;
        vantor::os::Printer::logf(vantor::ELL_INFORMATION, "[mp] bluetooth: state %d\n", state);
    }
    if (state == BluetoothController::kPickerCancelled || state == BluetoothController::kSameRole ||
        state == BluetoothController::kPeerDisconnected) {
        // Leaves the state: it is deleted by the pop.
        GetGame()->GetStateStack().PopState();
        // The state is gone after the pop, so PopOnCommand must not run on it.
        return;
    }
    PopOnCommand();
}
