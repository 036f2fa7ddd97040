// Clock synchronisation and the synchronised start. The host asks each device for its clock 50 times, at most
// every 66 ms, waits 20 frames for late answers, and keeps the answer with the shortest round trip: its offset
// (the host's session time at the middle of the trip minus the device's clock) becomes the device's clock
// base. Then the host announces the start and every device begins at the same session time.
#include "Multiplayer/Comms.h"
#include "Multiplayer/MessageSizeTable.h"
#include "Multiplayer/MpManager.h"
#include "Multiplayer/PacketBuffer.h"

#include "vantor/os/Printer.h"

namespace {

// Each number is both the type byte in the message header and the index of the message's size in
// MpMessageSizeTable.
constexpr uint8_t kTypeClockRequest = 6;
constexpr uint8_t kTypeClock = 7;
constexpr uint8_t kTypeFinishedLoading = 17;

// A host goes 0, 1, 2 and a client 0, 3, with 4 set from outside SyncStart; StartsNow returns both
// to 0.
enum SyncState : int32_t {
    kSyncStart = 0,
    kSyncHostMeasuring = 1,
    kSyncHostCountingDown = 2,
    kSyncClientWaiting = 3,
    // The host's start word came (message 18): a client still counts to the start time.
    kSyncClientTold = 4,
};

} // namespace

// Meant to be polled: each call does one step and returns at once. Queued messages are handled
// first, so clock answers and start words that have arrived count in this same step. After the one
// true result the state is back at its start, and a client that called again would report finished
// loading once more.
bool MpManager::SyncStart() {
    ProcessIncomingMessages();
    const int32_t now = CurrentTimeMs();
    switch (m_syncState) {
    case kSyncStart:
        m_startTime = 0;
        if (IsServer()) {
            // A second synchronisation in one session does not start.
            if (m_sessionBaseTime == 0) {
                // The host's session time is 0 at this moment; a base of 0 stands for "not
                // synchronised yet".
                m_sessionBaseTime = now;
                m_syncState = kSyncHostMeasuring;
                m_lastProgress = now;
            }
        } else {
            MP_ClientSendFinishedLoading();
            m_syncState = kSyncClientWaiting;
        }
        return false;
    case kSyncHostMeasuring:
        MeasureClocks(false);
        // A host with no connected devices passes at once. A connected device that has not begun
        // measuring still counts as not ready and holds the start back.
        if (AllConnectedDevicesReady()) {
            OnClientsSynchronised();
            // FinishClockSync renews m_lastProgress for each device that succeeds, so the 200
            // seconds run from the latest success, not from the beginning.
            m_syncState = kSyncHostCountingDown;
        } else if (now - m_lastProgress > kSyncGiveUpMs) {
            for (int32_t device = 0; device < Comms::kMaxDevices; ++device) {
                if (m_transport != nullptr && m_transport->IsDeviceConnected(device) && !m_ready[Slot(device)]) {
                    RemovePlayer(device);
                }
            }
        }
        return false;
    case kSyncHostCountingDown:
        for (int32_t device = 0; device < Comms::kMaxDevices; ++device) {
            // Runs on every call of the countdown, so MP_ServerSendStartGame must cope with being
            // called repeatedly for the same device.
            if (m_transport != nullptr && m_transport->IsDeviceConnected(device) && m_ready[Slot(device)]) {
                MP_ServerSendStartGame(device);
            }
        }
        // SyncStart only ever zeroes m_startTime; the countdown waits until it is set elsewhere.
        // It is compared with CurrentTimeMs, not with the session time: set to 10000, it lets the
        // host start at 11701.
        if (m_startTime != 0 && now - m_startTime >= kHostStartMs) {
            vantor::os::Printer::log("MpManager: SyncStart all clients GO GO!\n", vantor::ELL_INFORMATION);
            return StartsNow();
        }
        return false;
    case kSyncClientWaiting:
    case kSyncClientTold:
        // With a start time of 10000 the client goes from 12001 on. A client whose transport or
        // last connection is gone starts at once, as no start word could reach it any more.
        if ((m_startTime != 0 && now - m_startTime > kStartAnnouncementMs) || m_transport == nullptr ||
            !m_transport->HasConnectedDevices()) {
            vantor::os::Printer::log("MpManager: Client GO GO!\n", vantor::ELL_INFORMATION);
            return StartsNow();
        }
        return false;
    default:
        return false;
    }
}

// The hook runs first and so still sees the old sync state and session phase.
bool MpManager::StartsNow() {
    OnSynchronisedStart();
    m_syncState = kSyncStart;
    m_sessionPhase = 3;
    return true;
}

void MpManager::SyncJoiningClients() {
    // The offsets are measured against the base time, so it has to be set before the first request
    // goes out.
    if (m_sessionBaseTime == 0) {
        m_sessionBaseTime = CurrentTimeMs();
    }
    MeasureClocks(true);
}

// Moves each device's request index one step at most per call: 0 to 49 sends a request when 66 ms
// have passed, 50 to 69 only counts calls, and 70 evaluates the answers. Devices at -1 are
// skipped. At 60 calls a second a request leaves about every fourth call, so the 50 take a little
// over three seconds.
void MpManager::MeasureClocks(bool starting) {
    const int32_t now = CurrentTimeMs();
    for (int32_t device = 0; device < Comms::kMaxDevices; ++device) {
        // A reference into the table: FinishClockSync sets the same entry back to -1.
        int32_t& index = m_requestIndex[Slot(device)];
        if (index < 0) {
            continue;
        }
        if (index < kClockRequests) {
            if (now - m_lastRequestTime[Slot(device)] >= kClockRequestPeriodMs) {
                // The request's time, kept as clock base - now until the answer turns it into the round trip.
                m_clockSamples[Slot(device)][static_cast<size_t>(index)] = m_sessionBaseTime - now;
                MP_SendReqClock(index, device);
                ++index;
                m_lastRequestTime[Slot(device)] = now;
            }
        } else if (index < kClockRequests + kLateAnswerFrames) {
            ++index;
        } else {
            FinishClockSync(device);
            // A late joiner has no common countdown to wait for and is told to start right away.
            // The flag is checked because FinishClockSync may have removed the device instead.
            if (starting && m_ready[Slot(device)]) {
                MP_ServerSendStartGame(device);
                m_lastProgress = now;
            }
        }
    }
}

void MpManager::FinishClockSync(int32_t device) {
    const auto& samples = m_clockSamples[Slot(device)];
    int32_t best = -1;
    for (int32_t i = 0; i < kClockRequests; ++i) {
        const int32_t roundTrip = samples[static_cast<size_t>(i)];
        // Of the samples -4000, 80, 45, 45 the third wins: unanswered ones are not positive, and a
        // tie keeps the earlier. The offset assumes the device answered halfway through the trip,
        // so it can be wrong by up to half the round trip, and the shortest trip bounds that error
        // best.
        if (roundTrip > 0 && (best < 0 || roundTrip < samples[static_cast<size_t>(best)])) {
            best = i;
        }
    }
    // Cleared before the failure check, so the device stops being measured whether it succeeded or
    // not.
    m_requestIndex[Slot(device)] = -1;
    if (best < 0) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "Fail syncing player %d\n", device);
        RemovePlayer(device);
        return;
    }
    const int32_t roundTrip = samples[static_cast<size_t>(best)];
    if (m_transport != nullptr) {
        m_transport->InitRtt(device, roundTrip);
        // The offset is taken from the same index as the chosen round trip; the two tables are
        // parallel.
        m_transport->SendTimeSynctoClient(device, m_clockOffsets[Slot(device)][static_cast<size_t>(best)]);
    }
    vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Server: my time is %d\n", GetSessionTime());
    // Set after the offset is handed to the transport. Both places that announce the start check
    // this flag, so the announcement follows the clock offset.
    m_ready[Slot(device)] = true;
    vantor::os::Printer::logf(vantor::ELL_INFORMATION, "MpManager: Client %d ready to start. Rtt %d\n", device,
                              roundTrip);
    m_lastProgress = CurrentTimeMs();
}

bool MpManager::AllConnectedDevicesReady() const {
    for (int32_t device = 0; device < Comms::kMaxDevices; ++device) {
        if (m_transport != nullptr && m_transport->IsDeviceConnected(device) && !m_ready[Slot(device)]) {
            return false;
        }
    }
    return true;
}

namespace {

// Sends one fixed-size session message; false with a log line when the transport refused it.
bool SendSessionMessage(Comms* transport, UDPPacket& packet, int32_t device, bool reliable, bool broadcast,
                        const char* what) {
    // The message has to be ended before its overflow state and size are read.
    packet.EndMessage();
    if (packet.HasOverflow()) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "%s: memory overflow\n", what);
        return false;
    }
    // A missing transport is reported like a refused message, and the test order keeps it from
    // being called.
    if (transport == nullptr || transport->PutMessageInQueue(packet.GetBuffer(), static_cast<size_t>(packet.GetSize()),
                                                             device, reliable, broadcast) < 0) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "%s: message failed\n", what);
        return false;
    }
    return true;
}

} // namespace

// Sent unreliably: a lost request merely leaves one of the 50 samples unanswered.
void MpManager::MP_SendReqClock(int32_t index, int32_t device) {
    UDPPacket packet(MpMessageSizeTable[kTypeClockRequest]);
    packet.AddMessageHeader(kTypeClockRequest);
    packet.WriteByte(static_cast<uint8_t>(index));
    SendSessionMessage(m_transport.get(), packet, device, false, false, "MP_SendReqClock");
}

void MpManager::MP_SendClock(int32_t index, int32_t time) {
    UDPPacket packet(MpMessageSizeTable[kTypeClock]);
    packet.AddMessageHeader(kTypeClock);
    // The index goes back with the time so that the host can match the answer to its stored
    // request.
    packet.WriteByte(static_cast<uint8_t>(index));
    packet.WriteInt(time);
    SendSessionMessage(m_transport.get(), packet, 0, false, false, "MP_SendClock");
}

void MpManager::MP_ClientSendFinishedLoading() {
    UDPPacket packet(MpMessageSizeTable[kTypeFinishedLoading]);
    packet.AddMessageHeader(kTypeFinishedLoading);
    // Sent reliably, unlike the clock messages, because SyncStart sends it once and then only
    // waits.
    if (SendSessionMessage(m_transport.get(), packet, 0, true, false, "MP_ClientSendFinishedLoading")) {
        vantor::os::Printer::log("Finished loading! -> waiting for clock sync with server\n", vantor::ELL_INFORMATION);
    }
}
