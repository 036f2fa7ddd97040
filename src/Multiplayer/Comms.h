#pragma once

#include "IO/Network/WLan/LanConfig.h"
#include "Multiplayer/MpDebugLog.h"

#include <netinet/in.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MpManager;
class SendThread;

// The multiplayer transport: one UDP socket, a table of up to 32 remote devices, discovery of games on the
// local network, the join handshake, reliable messages (ids, acknowledgements in every datagram's header,
// resends), pings and round-trip times, and the removal of silent devices. It runs on the game thread and
// hands its datagrams to a send thread; what it does not consume itself goes to its owner's parser.
//
// Every datagram starts with a 13-byte little-endian header: u8 reliable, u32 sequence (a reliable message's
// id), u32 ack base (the newest reliable id received from the destination) and u32 ack bits (bit i: id
// ack base - i was received).
class Comms {
public:
    static constexpr size_t kHeaderSize = 13;
    // The largest datagram this device sends (its reliable copies are kept in blocks of this size); it reads
    // and parses any datagram up to its receive buffer's size.
    static constexpr size_t kLargestDatagram = 2048;
    // The device index that names every device.
    static constexpr int32_t kEveryDevice = 255;
    static constexpr int32_t kMaxDevices = 32;
    static constexpr size_t kNameSize = 20;
    // A reliable message is sent at once only while its id is at most this far above the oldest unacknowledged.
    static constexpr uint32_t kReliableWindow = 30;
    static constexpr int32_t kResendMarginMs = 198;
    static constexpr int32_t kUnmeasuredRtt = 1000;
    static constexpr size_t kReceivedHistory = 256;
    static constexpr uint32_t kAnnouncements = 33;
    static constexpr int32_t kAckDelayInGameMs = 198;
    static constexpr int32_t kAckDelayMs = 990;
    static constexpr int32_t kPingPeriodMs = 3001;
    static constexpr int32_t kIdleTimeoutMs = 30000;
    // A device that asked about the game but never joined gives its slot back after this long.
    static constexpr int32_t kUnjoinedTimeoutMs = 30000;
    static constexpr int32_t kDiscoveryBroadcasts = 15;
    // Online discovery goes to one server: at most one datagram in this period.
    static constexpr int32_t kOnlineDiscoveryPeriodMs = 250;
    static constexpr size_t kReceiveBufferSize = 10240;
    static constexpr const char* kClientService = "7890";

    enum ConnectionType : int32_t {
        kConnectionInvalid = 0,
        kConnectionWiFi = 1,
        kConnectionBluetooth = 2,
        kConnectionOnline = 3,
    };
    enum State : int32_t { kStateIdle = 0, kStateSearching = 1, kStateConnected = 2, kStateInGame = 3 };
    enum DeviceState : int32_t { kDeviceFree = 0, kDeviceKnown = 1, kDeviceConnected = 2 };

    // Message types the transport writes or consumes.
    static constexpr uint8_t kMessageDiscover = 1;
    static constexpr uint8_t kMessageGameDetails = 2;
    static constexpr uint8_t kMessageClientDetails = 3;
    static constexpr uint8_t kMessageServerFull = 4;
    static constexpr uint8_t kMessageTimeSync = 8;
    static constexpr uint8_t kMessageQuit = 11;
    static constexpr uint8_t kMessagePing = 13;
    static constexpr uint8_t kMessageAcknowledge = 15;

    // Error codes (RecordError).
    enum Error : int32_t {
        kErrorDiscoveryLookup = 5,
        kErrorDiscoverySend = 6,
        kErrorAddressLookup = 7,
        kErrorSocket = 8,
        kErrorBroadcast = 9,
        kErrorBind = 10,
        kErrorJoinSend = 13,
        kErrorNoFreeSlot = 14,
        kErrorTooManyConnections = 16,
        kErrorConnectionType = 17,
        kErrorNoAddress = 21,
        kErrorReceive = 25,
    };

    // One reliable message kept until acknowledged.
    struct PacketData {
        uint32_t id = 0;
        uint32_t sendTime = 0;
        uint32_t length = 0;
        uint32_t device = 0;
        std::array<uint8_t, kLargestDatagram> data{};
        uint8_t sent = 0;
    };
    // One received reliable id, and how many outgoing headers announced it.
    struct PacketInfo {
        uint32_t id = 0;
        uint32_t device = 0;
        uint32_t announcements = 0;
    };
    // A device's name (20 bytes, kept terminated in 21) and address.
    struct DeviceRecord {
        char name[kNameSize + 1] = {};
        sockaddr_in address{};
    };

    // The session's transport.
    explicit Comms(MpManager* owner);
    // A transport without a medium, for a session that only asks who hosts: nothing is sent or received.
    explicit Comms(bool hosting, bool localConnection = true);
    virtual ~Comms();
    Comms(const Comms&) = delete;
    Comms& operator=(const Comms&) = delete;

    // The medium: hands a datagram whose header is written to the device (kEveryDevice: each connected, with
    // the broadcast flag each known one). 1, or -1 for a device it may not go to.
    virtual int32_t SendData(const uint8_t* datagram, size_t length, int32_t device, bool broadcast);

    // The transport's clock: its session's (so one peer of a test can run skewed), or GetTimeMs without one.
    int32_t Now() const;

    // --- Lifecycle ---
    bool StartServer_WiFi(bool local, int32_t gameId, int32_t maxPlayers);
    bool StartClient_WiFi(bool local, int32_t gameId);
    bool InitCommunication_WiFi(bool host);
    void InitServerAdress();
    bool InitDedicatedServerCommunication();
    bool ConnectToLobbyServer();
    bool ConnectToServer(int32_t device);
    // A session over the paired Bluetooth peer (BluetoothController): the peer is connected at once, as device 1
    // on the server (slot 0 is its own) and device 0 on the client. Datagrams go through the Bluetooth glue.
    bool StartBluetooth(bool host);
    void Cleanup();
    // The dedicated game server online sessions discover and join (the lobby's launch data gives it).
    void SetDedicatedServer(const std::string& address, const std::string& port);

    // Once a frame: receive, discover, resend and acknowledge, ping, remove silent devices. False when the
    // session ended (discovery or the send thread failed).
    bool Update();
    bool Update(MpManager& owner);
    // True while hosting a game that is loading or showing its results: the socket is then not read.
    bool IsReceiveSuspended() const;
    // The application answers whether its top state is the loading screen or the match results (it sits above
    // the transport, so it installs the question); unset, the answer is no.
    using LoadingOrResultsQuery = bool (*)();
    static void SetLoadingOrResultsQuery(LoadingOrResultsQuery query);

    // --- Devices ---
    bool IsServer() const { return m_hosting != 0; }
    // Local network or Bluetooth, not online.
    bool IsLocalConnection() const {
        return m_connectionType == kConnectionWiFi || m_connectionType == kConnectionBluetooth;
    }
    bool IsDeviceConnected(int32_t device) const;
    bool IsDeviceKnown(int32_t device) const;
    int32_t GetDeviceState(int32_t device) const;
    int32_t GetKnownDevicesCount() const;
    int32_t GetConnectedDevicesCount() const;
    bool HasConnectedDevices() const { return GetConnectedDevicesCount() > 0; }
    int32_t GetKnownDeviceByOrder(int32_t order) const;
    const char* GetDeviceName(int32_t device) const;
    const sockaddr_in* GetDeviceAddress(int32_t device) const;
    int32_t GetDeviceRtt(int32_t device) const;
    int32_t GetDevicePing(int32_t device) const;
    // When the device was last heard from; 0 = never.
    int32_t GetDeviceLastHeard(int32_t device) const {
        return IsValidDevice(device) ? m_devices[Slot(device)].lastHeard : 0;
    }
    // The name this device gives peers and servers: the name set here (the account's when the transport
    // was made), else the account's name as the source answers it at each use (a sign-in after the
    // transport was made), else the sandbox's device name (platform::device::GetDeviceShortName); never
    // the machine's host name.
    const char* GetLocalDeviceName();
    void SetLocalDeviceName(const char* name);
    void SetAccountNameSource(std::function<std::string()> source) { m_accountName = std::move(source); }
    void ClearDevice(int32_t device);
    void ClearDevicesList();
    void InitRtt(int32_t device, int32_t value);
    void ResetDiscoverCounters();
    // Puts a device in a slot with an address and a state (the medium's own links; tests).
    int32_t AddDevice(const char* name, const sockaddr_in& address, int32_t state);

    // --- Sending ---
    // The only entry for sending messages: the datagram's first 13 bytes are its header, written here per
    // destination. 1 when handed over (a reliable message beyond the window waits in the queue), -1 for a
    // device it may not go to, -2 when the medium failed.
    int32_t PutMessageInQueue(uint8_t* datagram, size_t length, int32_t device, bool reliable, bool broadcast);
    bool SendQueuedMessages(int32_t device);
    bool SendMessageAcknowledge(int32_t device);
    int32_t ServerSendGameDetails(int32_t device);
    int32_t ClientSendDetails(int32_t device);
    int32_t SendServerFull(int32_t device);
    bool SendPingPachet(int32_t device);
    bool AnswerPingPachet(int32_t device, int32_t id);
    int32_t SendTimeSynctoClient(int32_t device, int32_t offset);
    bool DiscoverServers();
    bool UpdateDiscovery();

    // --- Receiving ---
    void UpdateInGameCommunication();
    // A datagram from a known device: header, duplicates, acknowledgements, then the messages to the owner.
    void ReceiveDatagram(const uint8_t* datagram, size_t length, int32_t device);
    void ReceiveDatagram(MpManager& owner, const uint8_t* datagram, size_t length, int32_t device);
    // True when the message is the transport's own and was consumed here.
    bool HandleMessage(const uint8_t* message, size_t size, int32_t device);
    static bool IsTransportMessage(uint8_t type);
    void RemoveIdlePlayers();

    // --- Session data ---
    void SetGameDetails(const uint8_t* bytes, size_t length) { m_gameDetails.assign(bytes, bytes + length); }
    void SetPlayerDetails(const uint8_t* bytes, size_t length) { m_playerDetails.assign(bytes, bytes + length); }
    int32_t GetGameId() const { return m_gameId; }
    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    int32_t GetConnectionType() const { return m_connectionType; }
    // A transport that runs without starting its sockets (a test's link) takes the kind of session it stands for.
    void SetConnectionType(int32_t type) { m_connectionType = type; }
    int32_t GetSocket() const { return m_socket; }
    // The bound port (the host's service), 0 without a socket.
    uint16_t GetBoundPort() const;
    int32_t GetUpdateCount() const { return m_updateCount; }
    const std::string& GetPortText() const { return m_portText; }
    SendThread& GetSendThread() { return *m_sendThread; }

    // --- Errors ---
    void RecordError(int32_t code, int32_t systemCode);
    int32_t GetLastError() const { return m_lastError; }
    int32_t GetFirstError() const { return m_firstError; }
    int32_t GetErrorCount() const { return m_errorNb; }

    // Reliable state of a device (tests and statistics).
    uint32_t GetNextReliableId(int32_t device) const { return m_devices[Slot(device)].nextReliableId; }
    size_t GetReliableQueueSize(int32_t device) const { return m_devices[Slot(device)].reliableQueue.size(); }
    const std::vector<PacketInfo>& GetReceivedHistory(int32_t device) const { return m_devices[Slot(device)].history; }

private:
    static LoadingOrResultsQuery s_loadingOrResults;
    struct Device {
        std::unique_ptr<DeviceRecord> record;
        int32_t state = kDeviceFree;
        int32_t ping = 0;
        int32_t pingSendTime = 0;
        int32_t lastHeard = 0;
        int32_t rtt = kUnmeasuredRtt;
        int32_t lastSendTime = 0;
        // When an unjoined device was first seen (it gives its slot back after kUnjoinedTimeoutMs).
        int32_t knownSince = 0;
        uint32_t nextReliableId = 0;
        uint32_t newestReceivedId = 0;
        std::vector<PacketData> reliableQueue;
        std::vector<PacketInfo> history;
    };

    static size_t Slot(int32_t device) { return static_cast<size_t>(device) % kMaxDevices; }
    static bool IsValidDevice(int32_t device) { return device >= 0 && device < kMaxDevices; }
    int32_t PutMessageToDevice(uint8_t* datagram, size_t length, int32_t device, bool reliable, bool broadcast);
    int32_t SendToDevice(const uint8_t* datagram, size_t length, int32_t device);
    void WriteHeader(uint8_t* datagram, int32_t device, bool reliable, uint32_t sequence);
    bool AddReceivedId(Device& device, uint32_t id, int32_t index);
    void ProcessAcknowledgements(uint32_t base, uint32_t bits, int32_t device);
    int32_t HandlePingPacket(const uint8_t* message, size_t size, int32_t device);
    void OnNewConnection(const uint8_t* datagram, size_t length, const sockaddr_in& from);
    void CheckServerResponse(const uint8_t* datagram, size_t length, const sockaddr_in& from);
    void HandleClientDetails(const uint8_t* message, size_t size, int32_t device);
    void HandleQuit(int32_t device);
    int32_t FindDevice(const sockaddr_in& address) const;
    int32_t FindFreeSlot() const;
    void ExpireUnjoinedDevices();
    bool OpenSocket(const char* service, bool bind, bool broadcast);
    void BeginWallPacing();
    void EndWallPacing();
    bool ResolveDiscoveryDestinations();
    void SetDeviceConnected(int32_t device);
    int32_t SendDetailsMessage(uint8_t type, const std::vector<uint8_t>& details, int32_t device, bool reliable);
    int32_t SendTransportMessage(uint8_t type, const uint8_t* payload, size_t payloadLength, int32_t device,
                                 bool reliable, bool broadcast);

    MpManager* m_owner = nullptr;
    int32_t m_state = kStateIdle;
    int32_t m_connectionType = kConnectionInvalid;
    int32_t m_updateCount = 0;
    std::unique_ptr<SendThread> m_sendThread;
    int32_t m_lastError = 0;
    int32_t m_firstError = 0;
    int32_t m_errorNb = 0;
    int32_t m_lastSystemError = 0;
    int32_t m_firstSystemError = 0;
    int32_t m_gameId = 0;
    std::vector<uint8_t> m_gameDetails;
    std::vector<uint8_t> m_playerDetails;
    std::string m_serverAddress;
    std::string m_portText;
    int32_t m_maxConnectedClients = 0;
    uint8_t m_hosting = 0;
    int32_t m_nextDiscoveryTime = 0;
    int32_t m_discoveriesLeft = 0;
    int m_lobbySocket = -1;
    char m_localName[kNameSize + 1] = {};
    char m_chosenName[kNameSize + 1] = {};
    std::function<std::string()> m_accountName;
    std::array<Device, kMaxDevices> m_devices;
    int m_socket = -1;
    // While the transport is open a virtual-time run's frames follow the wall clock (RunLoopClock's wall
    // pacing): the peer is another program with a clock of its own.
    bool m_wallPacing = false;
    std::vector<uint8_t> m_receiveBuffer = std::vector<uint8_t>(kReceiveBufferSize);
    int32_t m_lastPingTime = 0;
    int32_t m_pingCycle = 0;
    LanConfig m_lanConfig;
    // Where discovery goes: the configured broadcast destinations, or the dedicated server resolved once.
    std::vector<sockaddr_in> m_discoveryDestinations;
};
