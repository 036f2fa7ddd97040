// The transport's life cycle, its device table and the per-frame update.

#include "Multiplayer/Comms.h"

#include "GameThread/GameTime.h"
#include "Multiplayer/BluetoothGlue.h"
#include "Multiplayer/MpManager.h"
#include "Multiplayer/SendThread.h"
#include "platform/app/RunLoopClock.h"
#include "platform/device/DeviceNetworkAddress.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

// Shared by all Comms objects. While it is null, IsReceiveSuspended takes the game as neither
// loading nor showing results.
Comms::LoadingOrResultsQuery Comms::s_loadingOrResults = nullptr;

// The send thread object exists from construction on, but it runs only once StartServer_WiFi or
// ConnectToServer starts it.
Comms::Comms(MpManager* owner) : m_owner(owner), m_sendThread(std::make_unique<SendThread>()) {
    MpDebugLogSetLevel(nullptr, MpLog::kInformation);
    MpDebugLog(nullptr, MpLog::kInformation, "Comms: Constructor...\n");
}

// No owner is given here; Update(MpManager&) supplies one later. Until there is an owner, Now
// falls back to the game time and the owner's callbacks are skipped.
Comms::Comms(bool hosting, bool localConnection)
    : m_connectionType(localConnection ? kConnectionWiFi : kConnectionOnline),
      m_sendThread(std::make_unique<SendThread>()), m_hosting(hosting ? 1 : 0) {}

Comms::~Comms() {
    MpDebugLog(nullptr, MpLog::kInformation, "Comms: Destructor...\n");
    Cleanup();
}

// The times stored in the device slots here and the ones they are compared with both come from
// this clock.
int32_t Comms::Now() const {
    return m_owner != nullptr ? m_owner->CurrentTimeMs() : GetTimeMs();
}

bool Comms::StartServer_WiFi(bool local, int32_t gameId, int32_t maxPlayers) {
    m_connectionType = local ? kConnectionWiFi : kConnectionOnline;
    m_gameId = gameId;
    // A local host is a player itself and takes one of the places: 8 players leave room for 7
    // clients. A dedicated server takes no place, so all 8 may be clients.
    m_maxConnectedClients = local ? maxPlayers - 1 : maxPlayers;
    m_hosting = 1;
    m_state = m_owner != nullptr && m_owner->IsDeferredJoining() ? kStateConnected : kStateIdle;
    const bool started = local ? InitCommunication_WiFi(true) : InitDedicatedServerCommunication();
    // The send thread starts only after the communication is set up; a failure of either makes the
    // whole start fail.
    return started && m_sendThread->Start(*this);
}

// Leaves the client searching, without a running send thread: that starts in ConnectToServer, once
// a server has been picked from the devices found.
bool Comms::StartClient_WiFi(bool local, int32_t gameId) {
    m_connectionType = local ? kConnectionWiFi : kConnectionOnline;
    m_gameId = gameId;
    m_hosting = 0;
    m_state = kStateSearching;
    if (!InitCommunication_WiFi(false)) {
        return false;
    }
    ResetDiscoverCounters();
    return true;
}

bool Comms::ConnectToServer(int32_t device) {
    if (m_hosting != 0 || m_state != kStateSearching) {
        MpDebugLog(nullptr, MpLog::kWarning, "Comms: Connect to server Bad STATE\n");
        return false;
    }
    if (!IsDeviceKnown(device) || !m_sendThread->Start(*this)) {
        return false;
    }
    // A copy, not a reference: ClearDevicesList frees the records, and the server's name and
    // address are needed right after it. In the emptied table AddDevice then gives the server slot
    // 0, which the following lines rely on.
    const DeviceRecord server = *m_devices[Slot(device)].record;
    ClearDevicesList();
    AddDevice(server.name, server.address, kDeviceConnected);
    m_devices[0].lastHeard = Now();
    SetDeviceConnected(0);
    // The state moves on only after the details went out. On failure the client is still
    // searching, but its table now holds just this server.
    if (ClientSendDetails(0) < 0) {
        return false;
    }
    m_state = kStateConnected;
    return true;
}

// Bluetooth links exactly two devices. The host enters itself first, so it has slot 0 and its
// client slot 1; on the client the server gets slot 0, as it does in ConnectToServer. The
// addresses stay zeroed because the peer is not reached by one.
bool Comms::StartBluetooth(bool host) {
    m_connectionType = kConnectionBluetooth;
    m_hosting = host ? 1 : 0;
    m_maxConnectedClients = 1;
    ClearDevicesList();
    const sockaddr_in noAddress{};
    if (host) {
        AddDevice(GetLocalDeviceName(), noAddress, kDeviceKnown);
    }
    const int32_t peer = AddDevice(host ? "client" : "server", noAddress, kDeviceConnected);
    if (peer < 0) {
        return false;
    }
    m_devices[Slot(peer)].lastHeard = Now();
    m_state = kStateConnected;
    BeginWallPacing();
    return true;
}

// The flag pairs each begin with one end, however often StartBluetooth or Cleanup runs.
void Comms::BeginWallPacing() {
    if (!m_wallPacing) {
        m_wallPacing = true;
        platform::app::RunLoopClock::beginWallPacing();
    }
}

void Comms::EndWallPacing() {
    if (m_wallPacing) {
        m_wallPacing = false;
        platform::app::RunLoopClock::endWallPacing();
    }
}

// May run more than once, for instance after a failure in Update and again from the destructor:
// closed sockets are set to -1 and the wall pacing ends once. The send thread was started on this
// object, so it is stopped before the sockets close and the device slots are emptied.
void Comms::Cleanup() {
    MpDebugLog(nullptr, MpLog::kInformation, "Comms: Cleanup(), number of erors: %d \n", m_errorNb);
    if (m_connectionType == kConnectionBluetooth) {
        BluetoothRelease();
    }
    m_sendThread->Stop();
    if (m_lobbySocket >= 0) {
        close(m_lobbySocket);
        m_lobbySocket = -1;
    }
    if (m_socket >= 0) {
        close(m_socket);
        m_socket = -1;
    }
    ClearDevicesList();
    m_state = kStateIdle;
    EndWallPacing();
}

void Comms::SetDedicatedServer(const std::string& address, const std::string& port) {
    m_serverAddress = address;
    m_portText = port;
    // The destination list is emptied along with the change of address, so that no entry from
    // before it remains.
    m_discoveryDestinations.clear();
}

bool Comms::Update(MpManager& owner) {
    // The first owner stays; a different one passed later is ignored.
    if (m_owner == nullptr) {
        m_owner = &owner;
    }
    return Update();
}

// One frame of the transport: receive, discovery, queued messages and acknowledgements, pings,
// then the removal of silent devices. False tells the caller that the transport cannot go on.
// After a lost Bluetooth peer or a failed send thread Cleanup has already run; after a failed
// discovery it has not been called here.
bool Comms::Update() {
    if (!IsReceiveSuspended()) {
        UpdateInGameCommunication();
    }
    if (m_connectionType == kConnectionBluetooth && m_state != kStateIdle && BluetoothIsPeerDisconnected()) {
        MpDebugLog(nullptr, MpLog::kInformation, "Comms: the Bluetooth peer is gone\n");
        Cleanup();
        return false;
    }
    if (m_state == kStateSearching && !UpdateDiscovery()) {
        return false;
    }
    const int32_t now = Now();
    const int32_t ackDelay = m_state == kStateInGame ? kAckDelayInGameMs : kAckDelayMs;
    for (int32_t device = 0; device < kMaxDevices; ++device) {
        if (!IsDeviceConnected(device)) {
            continue;
        }
        Device& slot = m_devices[Slot(device)];
        // The order of the conditions matters: queued messages go first, and the acknowledgement
        // is tried only if that succeeded and the device's last send is older than the delay.
        if (SendQueuedMessages(device) && now - slot.lastSendTime > ackDelay && SendMessageAcknowledge(device)) {
            slot.lastSendTime = now;
        }
    }
    // Only the host pings. The time and the cycle move on once after the loop, so all connected
    // devices are pinged in the same cycle.
    if (m_hosting != 0 && now - m_lastPingTime >= kPingPeriodMs) {
        for (int32_t device = 0; device < kMaxDevices; ++device) {
            if (IsDeviceConnected(device) && SendPingPachet(device) && m_owner != nullptr) {
                m_owner->MP_ServerSendPings(device);
            }
        }
        m_lastPingTime = now;
        ++m_pingCycle;
    }
    RemoveIdlePlayers();
    if (m_sendThread->HasFailed()) {
        Cleanup();
        return false;
    }
    ++m_updateCount;
    if (m_owner != nullptr) {
        m_owner->UpdateTrafficStats();
    }
    return true;
}

// Applies to a host without deferred joining; a client keeps receiving. Update skips just the
// receive step then, while sending, pings and the idle check go on.
bool Comms::IsReceiveSuspended() const {
    if (m_hosting == 0 || (m_owner != nullptr && m_owner->IsDeferredJoining())) {
        return false;
    }
    return s_loadingOrResults != nullptr && s_loadingOrResults();
}

void Comms::SetLoadingOrResultsQuery(LoadingOrResultsQuery query) {
    s_loadingOrResults = query;
}

// The range check comes first, so an index of -1, as the failed lookups return, is simply not
// connected.
bool Comms::IsDeviceConnected(int32_t device) const {
    return IsValidDevice(device) && m_devices[Slot(device)].state == kDeviceConnected;
}

bool Comms::IsDeviceKnown(int32_t device) const {
    return IsValidDevice(device) && m_devices[Slot(device)].state != kDeviceFree;
}

int32_t Comms::GetDeviceState(int32_t device) const {
    return IsValidDevice(device) ? m_devices[Slot(device)].state : kDeviceFree;
}

// Counts connected devices too, since every state but free is known.
int32_t Comms::GetKnownDevicesCount() const {
    int32_t count = 0;
    for (const Device& device : m_devices) {
        count += device.state != kDeviceFree ? 1 : 0;
    }
    return count;
}

int32_t Comms::GetConnectedDevicesCount() const {
    int32_t count = 0;
    for (const Device& device : m_devices) {
        count += device.state == kDeviceConnected ? 1 : 0;
    }
    return count;
}

int32_t Comms::GetKnownDeviceByOrder(int32_t order) const {
    for (int32_t device = 0; device < kMaxDevices; ++device) {
        // The order counts down on occupied slots only, as the state is tested first. With slots
        // 0, 2 and 5 in use, order 1 drops to 0 at slot 0 and matches at slot 2. An order past the
        // last occupied slot gives -1.
        if (m_devices[Slot(device)].state != kDeviceFree && order-- == 0) {
            return device;
        }
    }
    return -1;
}

// The pointer leads into the slot's record, so it must not be kept beyond the clearing of that
// slot.
const char* Comms::GetDeviceName(int32_t device) const {
    return IsDeviceKnown(device) && m_devices[Slot(device)].record ? m_devices[Slot(device)].record->name : nullptr;
}

const sockaddr_in* Comms::GetDeviceAddress(int32_t device) const {
    return IsDeviceKnown(device) && m_devices[Slot(device)].record ? &m_devices[Slot(device)].record->address : nullptr;
}

int32_t Comms::GetDeviceRtt(int32_t device) const {
    return IsValidDevice(device) ? m_devices[Slot(device)].rtt : kUnmeasuredRtt;
}

int32_t Comms::GetDevicePing(int32_t device) const {
    return IsValidDevice(device) ? m_devices[Slot(device)].ping : 0;
}

// The chosen name comes before the account's name, and that before the device's own. The result is
// a buffer of this object which the next call overwrites.
const char* Comms::GetLocalDeviceName() {
    std::string name = m_chosenName;
    if (name.empty() && m_accountName) {
        name = m_accountName();
    }
    if (name.empty()) {
        name = platform::device::GetDeviceShortName();
    }
    std::memset(m_localName, 0, sizeof m_localName);
    // At most kNameSize - 1 bytes are copied, so the last byte keeps the zero of the memset and
    // ends the string.
    std::memcpy(m_localName, name.data(), std::min(name.size(), kNameSize - 1));
    MpDebugLog(nullptr, MpLog::kInformation, "Comms: GetLocalDeviceName is %.20s\n", m_localName);
    return m_localName;
}

void Comms::SetLocalDeviceName(const char* name) {
    // An empty name is ignored, so a name once chosen can be replaced here but not taken back.
    if (name == nullptr || name[0] == '\0') {
        return;
    }
    std::memset(m_chosenName, 0, sizeof m_chosenName);
    std::strncpy(m_chosenName, name, kNameSize - 1);
    MpDebugLog(nullptr, MpLog::kInformation, "Comms: SetLocalDeviceName %.20s\n", m_chosenName);
}

void Comms::ClearDevice(int32_t device) {
    if (!IsValidDevice(device)) {
        return;
    }
    Device& slot = m_devices[Slot(device)];
    // The round-trip time is carried over the reset, while the other fields return to their
    // defaults and the record is freed. InitRtt gives it a new value.
    const int32_t rtt = slot.rtt;
    slot = Device();
    slot.rtt = rtt;
    m_sendThread->SetKeepAliveDevice(device, nullptr);
}

void Comms::ClearDevicesList() {
    MpDebugLog(nullptr, MpLog::kInformation, "Comms: ClearDevicesList()\n");
    for (int32_t device = 0; device < kMaxDevices; ++device) {
        ClearDevice(device);
    }
}

void Comms::InitRtt(int32_t device, int32_t value) {
    if (!IsValidDevice(device)) {
        return;
    }
    m_devices[Slot(device)].rtt = value;
    // The ping cycle is shared, so setting one device's time restarts the count for all of them.
    m_pingCycle = 0;
    MpDebugLog(nullptr, MpLog::kInformation, "Comms: InitRtt for client %d, value %d\n", device, value);
}

void Comms::ResetDiscoverCounters() {
    MpDebugLog(nullptr, MpLog::kInformation, "Comms: ResetDiscover counters\n");
    m_discoveriesLeft = kDiscoveryBroadcasts;
    // The next discovery is due now, not after a waiting interval.
    m_nextDiscoveryTime = Now();
}

// Takes the lowest free slot and returns its index, or records an error and returns -1 when the
// table is full. The time last heard stays 0, which exempts the device from the idle check, so the
// callers that add a connected peer set it themselves.
int32_t Comms::AddDevice(const char* name, const sockaddr_in& address, int32_t state) {
    const int32_t device = FindFreeSlot();
    if (device < 0) {
        RecordError(kErrorNoFreeSlot, 0);
        return -1;
    }
    Device& slot = m_devices[Slot(device)];
    slot.record = std::make_unique<DeviceRecord>();
    if (name != nullptr) {
        std::strncpy(slot.record->name, name, kNameSize);
    }
    slot.record->address = address;
    slot.state = state;
    slot.knownSince = Now();
    // Must follow the filling of the record, because SetDeviceConnected hands the record's address
    // to the send thread's keep-alive.
    if (state == kDeviceConnected) {
        SetDeviceConnected(device);
    }
    return device;
}

void Comms::SetDeviceConnected(int32_t device) {
    Device& slot = m_devices[Slot(device)];
    slot.state = kDeviceConnected;
    if (slot.record) {
        m_sendThread->SetKeepAliveDevice(device, &slot.record->address);
    }
}

int32_t Comms::FindFreeSlot() const {
    for (int32_t device = 0; device < kMaxDevices; ++device) {
        if (m_devices[Slot(device)].state == kDeviceFree) {
            return device;
        }
    }
    return -1;
}

int32_t Comms::FindDevice(const sockaddr_in& address) const {
    for (int32_t device = 0; device < kMaxDevices; ++device) {
        const Device& slot = m_devices[Slot(device)];
        if (slot.state != kDeviceFree && slot.record &&
            std::memcmp(&slot.record->address, &address, sizeof address) == 0) {
            return device;
        }
    }
    return -1;
}

void Comms::RecordError(int32_t code, int32_t systemCode) {
    m_lastError = code;
    m_lastSystemError = systemCode;
    // The first error is kept while later ones replace only the last, so the cause stays readable
    // when follow-up errors pile up. Zero means that none has been recorded.
    if (m_firstError == 0) {
        m_firstError = code;
        m_firstSystemError = systemCode;
    }
    ++m_errorNb;
    MpDebugLog(nullptr, MpLog::kError, "ERROR code: %d, system code %d, m_errorNb: %d\n", code, systemCode, m_errorNb);
}

void Comms::RemoveIdlePlayers() {
    const int32_t now = Now();
    for (int32_t device = 0; device < kMaxDevices; ++device) {
        Device& slot = m_devices[Slot(device)];
        // A last-heard time of 0 means no time has been set yet, and such a device is not removed.
        // A silence of exactly the timeout still passes.
        if (slot.state == kDeviceConnected && slot.lastHeard != 0 && now - slot.lastHeard > kIdleTimeoutMs) {
            MpDebugLog(nullptr, MpLog::kInformation, "Removed idle player id: %d\n", device);
            if (slot.rtt == kUnmeasuredRtt) {
                MpDebugLog(nullptr, MpLog::kError, "Removed idle player id %d name %.20s before sync!\n", device,
                           slot.record ? slot.record->name : "");
            }
            // With an owner the removal goes through it, so that the player is removed and not
            // just the transport's slot; without one the slot is cleared directly.
            if (m_owner != nullptr) {
                m_owner->LogPlayerLeaving(device, "idle");
                m_owner->RemovePlayer(device);
            } else {
                ClearDevice(device);
            }
        }
    }
    ExpireUnjoinedDevices();
}

void Comms::ExpireUnjoinedDevices() {
    // A host's slots of devices that asked about the game but never joined (its own record in slot 0 stays):
    // otherwise 32 discovers from made-up addresses would deny every real join.
    if (m_hosting == 0) {
        return;
    }
    const int32_t now = Now();
    for (int32_t device = 1; device < kMaxDevices; ++device) {
        Device& slot = m_devices[Slot(device)];
        // The age counts from AddDevice. Connected devices are in another state and are left to
        // the idle check.
        if (slot.state == kDeviceKnown && now - slot.knownSince > kUnjoinedTimeoutMs) {
            MpDebugLog(nullptr, MpLog::kInformation, "Comms: unjoined device %d expired\n", device);
            ClearDevice(device);
        }
    }
}
