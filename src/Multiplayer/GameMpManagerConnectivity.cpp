// How well the others reach this device, judged from their positions: the host grades every client each second
// and removes one that stays bad; a client that hears from nobody counts 30 s down and leaves; every device
// notices a lost Wi-Fi, link or host.
#include "Multiplayer/GameMpManager.h"

#include "GameThread/GameThreadState.h"
#include "IO/Network/WLan/Reachability.h"
#include "Multiplayer/Comms.h"
#include "vantor/CDevice.h"
#include "vantor/video/IVideoDriver.h"

#include "vantor/os/Printer.h"

namespace {

constexpr int32_t kGradingPeriodMs = 1000;
constexpr int32_t kLossCheckPeriodMs = 3001;
// Slightly under a second. Each step is timed from the call that made the last one, so late frames
// lengthen the countdown: 30 steps take at least 28,530 ms.
constexpr int32_t kCountdownStepMs = 951;
// These values travel in the status message, and their order matters:
// HandleConnectionStatusMessage refuses anything above kStatusBad.
constexpr int32_t kStatusGood = 0;
constexpr int32_t kStatusLagging = 1;
constexpr int32_t kStatusBad = 2;

// Popup kinds have to be zero or higher, since TakePendingPopup uses -1 for no popup.
constexpr int32_t kPopupAllOthersLeft = 1;
constexpr int32_t kPopupBadConnectivity = 2;
constexpr int32_t kPopupWiFiLost = 3;
constexpr int32_t kPopupNotConnected = 6;

} // namespace

// Without a device or driver the rate is 0. UpdateServerConnectivity then works with a threshold
// of 0, where a single stall already grades a player bad.
int32_t GameMpManager::GetRendererFps() const {
    const vantor::CDevice* device = GetEngineDevice();
    const vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    return driver != nullptr ? static_cast<int32_t>(driver->getFPS(0)) : 0;
}

bool GameMpManager::HasWiFi() const {
    return IsWiFiConnected();
}

// Each popup is handed out once: reading it resets the slot to -1. popupShown stays set from the
// first real popup on, as nothing here clears it.
int32_t GameMpManager::TakePendingPopup() {
    const int32_t kind = m_connectivity.pendingPopup;
    m_connectivity.pendingPopup = -1;
    m_connectivity.popupShown = m_connectivity.popupShown || kind >= 0;
    return kind;
}

void GameMpManager::UpdateServerConnectivity() {
    const int32_t now = CurrentTimeMs();
    for (int32_t id = 0; id < kParticipantSlots && static_cast<size_t>(id) < m_players.size(); ++id) {
        MpPlayer& player = m_players[static_cast<size_t>(id)];
        // Each player has a grading clock of its own. The comparison includes the period, so
        // exactly 1000 ms is still too early and 1001 ms is enough.
        if (id == m_myPlayerId || !MpManager::IsPlayerActive(id) || now - player.lastGradingTime <= kGradingPeriodMs) {
            continue;
        }
        // The counts are measured against half the frame rate. At 60 frames a second the threshold
        // is 30: 31 extrapolations grade a player lagging, 31 stalls grade it bad, and exactly 30
        // of either is still good.
        const int32_t half = GetRendererFps() / 2;
        int32_t status = kStatusGood;
        if (player.extrapolationCount > half) {
            status = kStatusLagging;
        }
        // Tested after lagging so that bad overrides it. badSince keeps the time of the first bad
        // grading in an unbroken run, and one better grading sets it back to 0, which restarts the
        // wait before CheckConnectionLoss removes the player.
        if (player.stallCount > half) {
            vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Bad connectivity for player %d\n", id);
            status = kStatusBad;
            if (player.badSince == 0) {
                player.badSince = now;
            }
        } else {
            player.badSince = 0;
        }
        player.connectionStatus = status;
        player.lastGradingTime = now;
        // Both counts restart so that the next grading judges only its own window.
        player.extrapolationCount = 0;
        player.stallCount = 0;
        // Only a change is sent. Without lastSentStatus every client would get a message per
        // player and second.
        if (status != player.lastSentStatus) {
            vantor::os::Printer::logf(vantor::ELL_INFORMATION,
                                      "MP_ServerAddConnStatusChangedMessage! for player %d status %d\n", id, status);
            const uint8_t message[] = {kMessageConnectionStatus, static_cast<uint8_t>(id), static_cast<uint8_t>(status)};
            AppendToPacket(message, sizeof(message));
            player.lastSentStatus = status;
        }
    }
}

void GameMpManager::UpdateClientConnectivity() {
    SConnectivityWatch& watch = m_connectivity;
    const int32_t now = CurrentTimeMs();
    bool othersActive = false;
    for (int32_t id = 0; id < kParticipantSlots; ++id) {
        othersActive = othersActive || (id != m_myPlayerId && MpManager::IsPlayerActive(id));
    }
    const auto clearCounts = [this] {
        for (int32_t id = 0; id < kParticipantSlots && static_cast<size_t>(id) < m_players.size(); ++id) {
            if (MpManager::IsPlayerActive(id)) {
                MpPlayer& player = m_players[static_cast<size_t>(id)];
                player.extrapolationCount = 0;
                player.stallCount = 0;
                player.positionsReceived = 0;
            }
        }
    };
    // While nobody else is active the check time follows the clock, so the first window begins
    // when others arrive and the wait does not count as silence. Only the very first pass resets
    // the countdown; later ones leave a running countdown alone.
    if (!othersActive) {
        // Nothing is judged before the others arrive.
        if (watch.lastClientCheck == 0) {
            watch.clientBad = false;
            watch.clientCountdown = -1;
        }
        watch.lastClientCheck = now;
        clearCounts();
    } else if (now - watch.lastClientCheck >= kGradingPeriodMs) {
        for (int32_t id = 0; id < kParticipantSlots && static_cast<size_t>(id) < m_players.size(); ++id) {
            if (id == m_myPlayerId || !MpManager::IsPlayerActive(id)) {
                continue;
            }
            // One other player heard from at least twice in the window is enough to prove the
            // link. If player 0 was silent and started the countdown earlier in this loop, player
            // 2 with three positions cancels it again in the same pass.
            if (m_players[static_cast<size_t>(id)].positionsReceived > 1) {
                watch.clientBad = false;
                watch.clientCountdown = -1;
                break;
            }
            watch.clientBad = true;
            // Starts the countdown only if none is running; otherwise each further silent window
            // would set it back to the full time and it would never run out.
            if (watch.clientCountdown < 0) {
                vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Client: Bad connectivity detected!! with: %d\n", id);
                watch.clientCountdown = SConnectivityWatch::kLeaveCountdownSeconds;
                watch.countdownStepTime = now;
            }
        }
        // Back-to-back windows of one second each: a sender of one position a second shows one in every window,
        // never two in a window that a late frame stretched.
        watch.lastClientCheck += (now - watch.lastClientCheck) / kGradingPeriodMs * kGradingPeriodMs;
        // The mark above moves by whole seconds: a check at 7300 ms after a mark of 5000 sets it
        // to 7000, not 7300. The counts restart here whatever the remainder.
        clearCounts();
    }
    // The countdown the interface shows drops a second at a time.
    if (watch.clientCountdown >= 1 && now - watch.countdownStepTime >= kCountdownStepMs) {
        --watch.clientCountdown;
        watch.countdownStepTime = now;
    }
}

// Checks run from the device's own network to the link and then to the players, and most of them
// return after their popup so that later ones do not act on a lost connection.
void GameMpManager::CheckConnectionLoss() {
    SConnectivityWatch& watch = m_connectivity;
    const int32_t now = CurrentTimeMs();
    // When the Wi-Fi is gone the method returns before lastLossCheck is renewed, so the test runs
    // again on the next call instead of three seconds later.
    if (now - watch.lastLossCheck >= kLossCheckPeriodMs) {
        if ((m_gameKind == GAME_KIND_LOCAL_WIFI || m_gameKind == GAME_KIND_ONLINE) && !HasWiFi()) {
            PushMessagePopup(kPopupWiFiLost);
            return;
        }
        watch.lastLossCheck = now;
    }
    if (m_gameKind == GAME_KIND_BLUETOOTH && (m_transport == nullptr || !m_transport->HasConnectedDevices())) {
        PushMessagePopup(kPopupNotConnected);
        return;
    }
    if (IsServer()) {
        for (int32_t id = 0; id < kParticipantSlots && static_cast<size_t>(id) < m_players.size(); ++id) {
            const MpPlayer& player = m_players[static_cast<size_t>(id)];
            // badSince of 0 means not bad and must be ruled out first, or the subtraction would
            // measure from time zero and remove a healthy player.
            if (id == m_myPlayerId || !MpManager::IsPlayerActive(id) || player.badSince == 0 ||
                now - player.badSince < kKickAfterBadMs) {
                continue;
            }
            const int32_t device = GetDeviceIndexForPlayer(id);
            vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Server KICK player: %d for bad connectivity!\n", id);
            if (device >= 0) {
                LogPlayerLeaving(device, "kick");
                RemovePlayer(device);
            }
        }
    } else if (watch.clientCountdown == 0) {
        watch.clientBad = false;
        watch.clientCountdown = -1;
        vantor::os::Printer::log("Client: quit game because of bad connectivity\n", vantor::ELL_INFORMATION);
        LeaveSession();
        PushMessagePopup(kPopupBadConnectivity);
        return;
    }
    // A host may go on without connected devices, a client may not. The null test also protects
    // the call on m_transport at the end of this method.
    if (m_transport == nullptr || (!IsServer() && !m_transport->HasConnectedDevices())) {
        vantor::os::Printer::log("Client: quit game because i am not longer connected!\n", vantor::ELL_INFORMATION);
        PushMessagePopup(kPopupNotConnected);
        return;
    }
    // A co-op host is left alone once every other player has gone from the table. One still on its way in (its
    // level loads and it has not yet asked for the snapshot, so it is not active) has not left: the synchronised
    // start puts the host in the match a few frames before the others' requests arrive.
    bool othersPresent = false;
    for (int32_t id = 0; id < kParticipantSlots; ++id) {
        othersPresent = othersPresent || (id != m_myPlayerId && MpManager::HasPlayer(id));
    }
    // There is no return here, so the state check below still runs in the same call.
    if (m_gameMode == 7 && IsServer() && IsLocalConnection() && !othersPresent) {
        PushMessagePopup(kPopupAllOthersLeft);
    }
    if (IsServer() && m_transport->GetState() == 0) {
        PushMessagePopup(kPopupNotConnected);
    }
}

// Stores the grade that the host's UpdateServerConnectivity sent. The slot and the status are
// checked before anything is written, and a refused message leaves the old grade in place.
bool GameMpManager::HandleConnectionStatusMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < 3 || message[0] != kMessageConnectionStatus || message[1] >= kParticipantSlots ||
        message[2] > kStatusBad) {
        vantor::os::Printer::log("MP_ConnStatus: message refused, cut short, of another type or player\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    GetPlayer(message[1]).connectionStatus = message[2];
    return true;
}
