#pragma once

#include "GameThread/GameTime.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageSizeTable.h"
#include "Multiplayer/PacketBuffer.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace tests {

inline constexpr uint8_t kStartLoadingType = 16;

// One peer of a session test (an online account must exist: the device takes its name): the session with its
// own clock skew, and the game layer's share of the start done the plainest way (players numbered in joining order);
// the start announcement is the game layer's own.
class PeerSession : public GameMpManager {
public:
    PeerSession(const char* name, int32_t skewMs) : m_name(name), m_skewMs(skewMs) {}
    ~PeerSession() override { EndSession(); }

    int32_t CurrentTimeMs() const override { return GetTimeMs() + m_skewMs; }

    // The device goes by the online account's name, as the front end's sessions do.
    bool Host() {
        const uint8_t game[] = {3, 0, 9};
        COnlineHub::Get()->LoadLoginInfo(m_name, "");
        return StartServer(true, kLocalGameId, kMaxPlayers, game, sizeof game, Details(), 1, true);
    }
    bool Search() {
        COnlineHub::Get()->LoadLoginInfo(m_name, "");
        return StartClient(true, kLocalGameId, Details(), 1);
    }
    const uint8_t* Details() {
        m_details[0] = static_cast<uint8_t>(m_name[0]);
        return m_details;
    }

    void AddLocalPlayerDetails() override {
        m_myPlayerId = GetFirstUnusedPlayerId();
        AddPlayerDetails(m_name, 0, m_myPlayerId, nullptr);
    }
    void AddJoiningPlayerDetails(int32_t device) override {
        AddPlayerDetails(GetComms()->GetDeviceName(device), device, GetFirstUnusedPlayerId(), nullptr);
    }
    void HandleBaseMessages(uint8_t type, const uint8_t* message, size_t size, int32_t device) override {
        GamePacketReader reader(message, static_cast<int32_t>(size));
        reader.ReadMessageType();
        if (type == 6 && !answersClock) {
            return;
        }
        if (type == kStartLoadingType && device == 0 && !IsServer()) {
            m_myPlayerId = reader.ReadByte();
        }
        GameMpManager::HandleBaseMessages(type, message, size, device);
    }
    // One frame of a running match as the application runs it: the packets start empty, the transport receives,
    // every received message is handled, the frame's messages are written, then the packets leave.
    template <class Write> void RunGameFrame(Write write) {
        ResetOutgoingPacket();
        UpdateTransport();
        HandleincomingMessages();
        write(*this);
        MP_SendCommandsMessage();
        if (IsServer()) {
            MP_ServerSendForwardedMessages();
            ResetPlayerPackets();
        }
    }
    // Appends a message to the frame's broadcast packet.
    void Broadcast(const std::vector<uint8_t>& message) { AppendToPacket(message.data(), message.size()); }
    // The host marks every player of its table active, as the players' details make them once they joined.
    void ActivateAllPlayers() {
        for (int32_t player = 0; player < kMaxPlayers; ++player) {
            if (HasPlayer(player)) {
                SetPlayerStatusActive(player);
            }
        }
    }
    void OnSynchronisedStart() override { startedAtSessionTime = GetSessionTime(); }
    void OnClientsSynchronised() override { ++clientsSynchronised; }

    // The names in the lobby list, in its order.
    std::vector<std::string> LobbyNames() {
        std::vector<std::string> names;
        GetLobbyList().ResetIteration();
        for (int32_t i = GetLobbyList().GetPlayersCount(); i > 0; --i) {
            names.emplace_back(GetLobbyList().GetNextListHandlerPlayer()->name);
        }
        return names;
    }

    bool answersClock = true;
    int32_t startedAtSessionTime = INT_MIN;
    int clientsSynchronised = 0;

private:
    const char* m_name;
    int32_t m_skewMs;
    uint8_t m_details[1] = {};
};

} // namespace tests
