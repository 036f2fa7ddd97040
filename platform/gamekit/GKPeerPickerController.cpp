/*
 * Drives the choice of a peer as a small state machine that update advances. A choice made
 * directly or taken from the shared script queue, and a peer that connected from outside, are only
 * noted when they occur; update then turns them into one delegate call. The session comes from the
 * delegate at the first show and is kept for later ones.
 */
#include "platform/gamekit/GKPeerPickerController.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace platform::gamekit {

namespace {

std::mutex g_scriptMutex;
std::deque<std::string> g_scriptChoices;

} // namespace

GKPeerPickerController::~GKPeerPickerController() {
    // The listener captures this picker, and the shared session may outlive it, so the link is cut
    // here.
    if (m_session) {
        m_session->setIncomingConnectionListener(nullptr);
    }
}

void GKPeerPickerController::QueueScriptChoice(const std::string& nameOrCancel) {
    const std::lock_guard<std::mutex> lock(g_scriptMutex);
    g_scriptChoices.push_back(nameOrCancel);
}

void GKPeerPickerController::ClearScriptChoices() {
    const std::lock_guard<std::mutex> lock(g_scriptMutex);
    g_scriptChoices.clear();
}

// Moves the oldest queued choice into m_choice; false leaves m_choice as it was.
bool GKPeerPickerController::TakeScriptChoice() {
    const std::lock_guard<std::mutex> lock(g_scriptMutex);
    if (g_scriptChoices.empty()) {
        return false;
    }
    m_choice = g_scriptChoices.front();
    g_scriptChoices.pop_front();
    return true;
}

void GKPeerPickerController::show() {
    if (m_visible) {
        return;
    }
    m_visible = true;
    if (m_delegate != nullptr && !m_session) {
        m_session = m_delegate->peerPickerControllerSessionForConnectionType(*this, m_connectionTypesMask);
    }
    if (!m_session) {
        std::fprintf(stderr, "[gamekit] the peer picker has no session\n");
        return;
    }
    m_session->setIncomingConnectionListener([this](const std::string& peerId) { OnIncomingConnection(peerId); });
    m_session->setAvailable(true);
    std::fprintf(stderr, "[gamekit] peer picker shown as \"%s\"\n", m_session->displayName().c_str());
}

// Stops reports to this picker but keeps the session, along with its availability and any
// connection.
void GKPeerPickerController::dismiss() {
    m_visible = false;
    if (m_session) {
        m_session->setIncomingConnectionListener(nullptr);
    }
}

std::vector<std::string> GKPeerPickerController::listedPeerNames() {
    std::vector<std::string> names;
    if (!m_session) {
        return names;
    }
    for (const std::string& id : m_session->peersWithConnectionState(GKPeerConnectionState::Available)) {
        names.push_back(m_session->displayNameForPeer(id));
    }
    return names;
}

void GKPeerPickerController::OnIncomingConnection(const std::string& peerId) {
    // Only noted, because this runs inside the session's datagram handling. update calls the
    // delegate once deliverPendingData has returned.
    m_incomingPeer = peerId;
}

void GKPeerPickerController::update() {
    if (!m_visible || m_delegate == nullptr) {
        return;
    }
    // The queue is asked only when no choice is waiting, so a name not listed yet holds back the
    // script choices behind it.
    if (m_choice.empty()) {
        TakeScriptChoice();
    }
    // Handled before the session check, so a picker that got no session can still be cancelled.
    if (m_choice == kCancel) {
        m_choice.clear();
        std::fprintf(stderr, "[gamekit] peer picker cancelled\n");
        // The delegate may release this picker: nothing of it is touched after.
        m_delegate->peerPickerControllerDidCancel(*this);
        return;
    }
    if (!m_session) {
        return;
    }
    // Runs before the choice is tried, so a peer that connected in this round takes precedence
    // over the chosen name.
    m_session->deliverPendingData();
    std::string connected = m_incomingPeer;
    if (connected.empty() && !m_choice.empty()) {
        for (const std::string& id : m_session->peersWithConnectionState(GKPeerConnectionState::Available)) {
            if (m_session->displayNameForPeer(id) == m_choice && m_session->connectToPeer(id)) {
                connected = id;
                break;
            }
        }
    }
    if (connected.empty()) {
        return;
    }
    // Cleared before the delegate is called, so the same connection is not reported again by the
    // next update.
    m_choice.clear();
    m_incomingPeer.clear();
    std::fprintf(stderr, "[gamekit] peer picker connected \"%s\" to \"%s\"\n", m_session->displayName().c_str(),
                 m_session->displayNameForPeer(connected).c_str());
    // The local pointer keeps the session alive through the call even if the delegate releases
    // this picker.
    const std::shared_ptr<GKSession> session = m_session;
    m_delegate->peerPickerControllerDidConnectPeer(*this, connected, session);
}

} // namespace platform::gamekit
