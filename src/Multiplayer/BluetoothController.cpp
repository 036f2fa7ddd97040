/*
 * Runs a Bluetooth link between two devices, from choosing the peer to sending data.
 * startConnection fixes the role and shows the picker, which asks this object for a session and
 * then reports a connection or a cancel; internalState records the outcome. update has to run
 * every frame, as it drives the picker and delivers received data, which returns through
 * receiveData to the BluetoothCallback. The picker and the session both hold this object as their
 * delegate, so tearing down has to cut those links.
 */
#include "Multiplayer/BluetoothController.h"

#include "Multiplayer/MpDebugLog.h"

#include "platform/app/UIDevice.h"

#include <cstdio>
#include <vector>

using platform::gamekit::GKPeerConnectionState;
using platform::gamekit::GKPeerPickerController;
using platform::gamekit::GKSendDataMode;
using platform::gamekit::GKSession;
using platform::gamekit::GKSessionMode;

BluetoothController* BluetoothController::s_instance = nullptr;

namespace {

// Owns the controller Create makes, while s_instance only points and may name one owned elsewhere
// after SetInstance.
std::unique_ptr<BluetoothController> g_created;

} // namespace

BluetoothController& BluetoothController::Create() {
    if (!g_created) {
        g_created = std::make_unique<BluetoothController>();
    }
    // Done even when the controller already exists, so Create also takes over again from one named
    // by SetInstance.
    s_instance = g_created.get();
    return *g_created;
}

void BluetoothController::Release() {
    // If SetInstance named another controller, that one is only forgotten, and the one made by
    // Create stays alive.
    if (s_instance == g_created.get()) {
        g_created.reset();
    }
    s_instance = nullptr;
}

BluetoothController::~BluetoothController() {
    // The session is shared and may outlive this object, so its delegate and receive handler are
    // cleared first.
    if (gameSession) {
        invalidateSession(*gameSession);
    }
    DropSession();
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

std::string BluetoothController::SessionId() {
    char text[16];
    // A 32-bit number needs at most 8 hexadecimal digits and a terminator, so 16 bytes are enough.
    std::snprintf(text, sizeof text, "%X", kSessionNumber);
    return text;
}

std::string BluetoothController::DisplayName(bool isServer) {
    // The other device reads this ending to learn the role, so both words must match those in
    // peerPickerControllerDidConnectPeer.
    return platform::app::UIDevice::currentDevice().name() + (isServer ? "_Server" : "_Client");
}

void BluetoothController::startConnection(bool isServer) {
    DropSession();
    // Set before the picker starts, because the name of the session it asks for is made from the
    // role.
    m_role = isServer ? kRoleServer : kRoleClient;
    m_callback = std::make_unique<BluetoothCallback>(isServer);
    startPicker();
}

void BluetoothController::startPicker() {
    internalState = kPickerShown;
    m_picker = std::make_unique<GKPeerPickerController>();
    m_picker->setConnectionTypesMask(platform::gamekit::GKPeerPickerConnectionTypeNearby);
    m_picker->setDelegate(this);
    m_picker->show();
}

void BluetoothController::update() {
    // Destroys a picker released since the last update; the call it was released from has returned
    // by now.
    m_releasedPicker.reset();
    if (m_picker) {
        m_picker->update();
    }
    // A report during the update just above may have moved m_picker here, and only now is that
    // picker's own code finished.
    m_releasedPicker.reset();
    if (gameSession) {
        gameSession->deliverPendingData();
    }
}

std::shared_ptr<GKSession>
BluetoothController::peerPickerControllerSessionForConnectionType(GKPeerPickerController& /*picker*/,
                                                                  unsigned /*type*/) {
    return std::make_shared<GKSession>(SessionId(), DisplayName(m_role == kRoleServer), GKSessionMode::Peer);
}

void BluetoothController::peerPickerControllerDidConnectPeer(GKPeerPickerController& picker, const std::string& peerId,
                                                             const std::shared_ptr<GKSession>& session) {
    gamePeerId = peerId;
    gameSession = session;
    gameSession->setDelegate(this);
    gameSession->setDataReceiveHandler(this, nullptr);
    // Connected: no one else may connect to this session.
    gameSession->setAvailable(false);
    picker.dismiss();
    // Destroying the picker here would free the object whose call is still running, so it is only
    // moved aside.
    if (m_picker.get() == &picker) {
        m_releasedPicker = std::move(m_picker);
    }
    internalState = kOtherRole;
    const std::string peerName = gameSession->displayNameForPeer(peerId);
    const std::string ownRole = m_role == kRoleServer ? "Server" : "Client";
    // Both role words have six letters. On a server, a peer named "Phone_Server" gives kSameRole
    // and "Phone_Client" leaves kOtherRole. The size is tested first because size() - 6 would wrap
    // for a shorter name and make compare throw.
    if (peerName.size() >= 6 && peerName.compare(peerName.size() - 6, 6, ownRole) == 0) {
        internalState = kSameRole;
    }
    MpDebugLog(nullptr, MpLog::kInformation, "Bluetooth: connected to \"%s\", state %d\n", peerName.c_str(),
               internalState);
}

void BluetoothController::peerPickerControllerDidCancel(GKPeerPickerController& picker) {
    picker.dismiss();
    if (m_picker.get() == &picker) {
        m_releasedPicker = std::move(m_picker);
    }
    if (gameSession) {
        invalidateSession(*gameSession);
    }
    DropSession();
    // The picker's own session goes with the picker.
    if (m_releasedPicker && m_releasedPicker->session()) {
        m_releasedPicker->session()->setAvailable(false);
    }
    // Set last, so that a disconnect reported during the teardown above cannot be the state that
    // remains.
    internalState = kPickerCancelled;
}

void BluetoothController::sessionPeerDidChangeState(GKSession& /*session*/, const std::string& /*peerId*/,
                                                    GKPeerConnectionState state) {
    // While the picker is up a disconnect is ignored, so it cannot end a choice still being made;
    // every other state gives way to kPeerDisconnected.
    if (state == GKPeerConnectionState::Disconnected && internalState != kPickerShown) {
        internalState = kPeerDisconnected;
        MpDebugLog(nullptr, MpLog::kInformation, "Bluetooth: the peer disconnected\n");
    }
}

// The delegate is cleared at the end, so a disconnect reported by the first call can still reach
// sessionPeerDidChangeState.
void BluetoothController::invalidateSession(GKSession& session) {
    session.disconnectFromAllPeers();
    session.setAvailable(false);
    session.setDataReceiveHandler(nullptr, nullptr);
    session.setDelegate(nullptr);
}

void BluetoothController::DropSession() {
    gameSession.reset();
    gamePeerId.clear();
}

// True means only that there was a session to hand the bytes to, not that they arrived; they go
// out unreliably.
bool BluetoothController::sendData(const uint8_t* bytes, size_t length) {
    if (!gameSession) {
        return false;
    }
    return sendNetworkPacket(*gameSession, gamePeerId, bytes, length, false);
}

bool BluetoothController::sendNetworkPacket(GKSession& session, const std::string& peerId, const uint8_t* bytes,
                                            size_t length, bool reliable) {
    // Send errors are not examined: the transport above resends what must arrive.
    session.sendData(bytes, length, std::vector<std::string>{peerId},
                     reliable ? GKSendDataMode::Reliable : GKSendDataMode::Unreliable, nullptr);
    return true;
}

void BluetoothController::receiveData(const uint8_t* bytes, size_t length, const std::string& /*peerId*/,
                                      GKSession& /*session*/, void* /*context*/) {
    // The callback is made by startConnection; data that comes in without one is dropped.
    if (m_callback) {
        m_callback->ReceiveDataCallback(bytes, length);
    }
}
