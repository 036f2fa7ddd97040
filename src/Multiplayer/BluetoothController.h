#pragma once

#include "Multiplayer/BluetoothCallback.h"

#include "platform/gamekit/GKPeerPickerController.h"
#include "platform/gamekit/GKSession.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Bluetooth play: the peer picker, the peer session and sending over it. The transport reaches the one
// process-wide controller through the glue (BluetoothGlue.h) when its connection type is Bluetooth.
class BluetoothController : public platform::gamekit::GKPeerPickerControllerDelegate,
                            public platform::gamekit::GKSessionDelegate,
                            public platform::gamekit::GKDataReceiver {
public:
    enum InternalState : int32_t {
        kPickerShown = 0,
        kPickerCancelled = 1,
        // Connected to a peer that chose the same role (both servers or both clients).
        kSameRole = 2,
        kOtherRole = 3,
        kPeerDisconnected = 4,
    };
    static constexpr uint32_t kSessionNumber = 0x1E240;
    static constexpr uint8_t kRoleServer = 1;
    static constexpr uint8_t kRoleClient = 0;

    BluetoothController() = default;
    ~BluetoothController() override;
    BluetoothController(const BluetoothController&) = delete;
    BluetoothController& operator=(const BluetoothController&) = delete;

    // The process-wide controller the glue uses: Create makes it (once), Release drops it.
    static BluetoothController* Instance() { return s_instance; }
    static BluetoothController& Create();
    static void Release();
    // The controller the glue uses from now on (tests run two in one process, taking turns); null for none.
    static void SetInstance(BluetoothController* controller) { s_instance = controller; }

    void startConnection(bool isServer);
    void startPicker();
    // Once a frame: the picker while shown, then what the session received.
    void update();

    // The picker's delegate.
    std::shared_ptr<platform::gamekit::GKSession>
    peerPickerControllerSessionForConnectionType(platform::gamekit::GKPeerPickerController& picker,
                                                 unsigned type) override;
    void peerPickerControllerDidConnectPeer(platform::gamekit::GKPeerPickerController& picker,
                                            const std::string& peerId,
                                            const std::shared_ptr<platform::gamekit::GKSession>& session) override;
    void peerPickerControllerDidCancel(platform::gamekit::GKPeerPickerController& picker) override;
    // The session's delegate and data receive handler.
    void sessionPeerDidChangeState(platform::gamekit::GKSession& session, const std::string& peerId,
                                   platform::gamekit::GKPeerConnectionState state) override;
    void receiveData(const uint8_t* bytes, size_t length, const std::string& peerId,
                     platform::gamekit::GKSession& session, void* context) override;

    void invalidateSession(platform::gamekit::GKSession& session);
    bool sendData(const uint8_t* bytes, size_t length);
    bool sendNetworkPacket(platform::gamekit::GKSession& session, const std::string& peerId, const uint8_t* bytes,
                           size_t length, bool reliable);

    // "1E240": the session number in upper-case hexadecimal.
    static std::string SessionId();
    // The device's name, an underscore and "Server" or "Client".
    static std::string DisplayName(bool isServer);

    int32_t GetInternalState() const { return internalState; }
    bool IsServer() const { return m_role == kRoleServer; }
    const std::shared_ptr<platform::gamekit::GKSession>& GetSession() const { return gameSession; }
    const std::string& GetPeerId() const { return gamePeerId; }
    platform::gamekit::GKPeerPickerController* GetPicker() const { return m_picker.get(); }
    BluetoothCallback* GetCallback() const { return m_callback.get(); }

private:
    static BluetoothController* s_instance;

    void DropSession();

    int32_t internalState = kPickerShown;
    std::shared_ptr<platform::gamekit::GKSession> gameSession;
    std::string gamePeerId;
    uint8_t m_role = kRoleClient;
    std::unique_ptr<BluetoothCallback> m_callback;
    std::unique_ptr<platform::gamekit::GKPeerPickerController> m_picker;
    // A picker released from inside its own report: dropped at the next update.
    std::unique_ptr<platform::gamekit::GKPeerPickerController> m_releasedPicker;
};
