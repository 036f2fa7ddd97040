#pragma once

#include "platform/gamekit/GKSession.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::gamekit {

enum GKPeerPickerConnectionType : unsigned {
    GKPeerPickerConnectionTypeOnline = 1u << 0,
    GKPeerPickerConnectionTypeNearby = 1u << 1,
};

class GKPeerPickerController;

class GKPeerPickerControllerDelegate {
public:
    virtual ~GKPeerPickerControllerDelegate() = default;
    // The session the picker offers and connects with.
    virtual std::shared_ptr<GKSession> peerPickerControllerSessionForConnectionType(GKPeerPickerController& picker,
                                                                                    unsigned type) = 0;
    virtual void peerPickerControllerDidConnectPeer(GKPeerPickerController& picker, const std::string& peerId,
                                                    const std::shared_ptr<GKSession>& session) = 0;
    virtual void peerPickerControllerDidCancel(GKPeerPickerController& picker) = 0;
};

// The system's peer picker: shown, it makes its delegate's session available and lists the other available
// sessions of its id. The user (a test, or the input script's "picker NAME|cancel" step) chooses a listed peer
// by display name or cancels; a peer that chose this one connects too. Choices and connections are reported
// from update, which the game calls once a frame while the picker is shown.
class GKPeerPickerController {
public:
    GKPeerPickerController() = default;
    ~GKPeerPickerController();
    GKPeerPickerController(const GKPeerPickerController&) = delete;
    GKPeerPickerController& operator=(const GKPeerPickerController&) = delete;

    void setConnectionTypesMask(unsigned mask) { m_connectionTypesMask = mask; }
    unsigned connectionTypesMask() const { return m_connectionTypesMask; }
    void setDelegate(GKPeerPickerControllerDelegate* delegate) { m_delegate = delegate; }

    void show();
    void dismiss();
    bool isVisible() const { return m_visible; }
    const std::shared_ptr<GKSession>& session() const { return m_session; }

    // The display names listed now.
    std::vector<std::string> listedPeerNames();
    // The user's choice, carried out at the next update: a peer by display name (waited for until it is
    // listed), or cancel.
    void choosePeer(const std::string& displayName) { m_choice = displayName; }
    void cancel() { m_choice = kCancel; }
    void update();

    // The input script's choice, for the picker shown now or the next one shown (main thread to game thread).
    static void QueueScriptChoice(const std::string& nameOrCancel);
    static void ClearScriptChoices();
    static constexpr const char* kCancel = "cancel";

private:
    void OnIncomingConnection(const std::string& peerId);
    bool TakeScriptChoice();

    unsigned m_connectionTypesMask = 0;
    GKPeerPickerControllerDelegate* m_delegate = nullptr;
    std::shared_ptr<GKSession> m_session;
    bool m_visible = false;
    std::string m_choice;
    std::string m_incomingPeer;
};

} // namespace platform::gamekit
