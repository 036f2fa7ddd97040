#pragma once

#include "Multiplayer/MpManager.h"

#include <cstdint>
#include <utility>
#include <vector>

class CGameObject;
class IComponentData;

// The game's side of the multiplayer session. Exactly one instance is published through Get() by its
// constructor; destroying it clears the pointer. So far it answers the ownership questions of
// moving objects, the match state the statistics read, and queues the zone-change, accuracy and
// consumable messages; the rest of the session comes with the multiplayer subsystem.
class GameMpManager : public MpManager {
public:
    // Message types of the messages queued here.
    static constexpr uint8_t kMessageZoneChange = 107;
    static constexpr uint8_t kMessageAccuracy = 110;
    static constexpr uint8_t kMessageConsumableRequest = 161;
    static constexpr uint8_t kMessageConsumableUse = 162;
    // The host reports a player's accuracy again only after this long, unless forced.
    static constexpr int32_t kAccuracyReportIntervalMs = 5000;

    // Kinds answered by GetIdAndTypeForObject.
    enum ENetObjectType : int32_t { NET_PLAYER = 0, NET_OBJECT = 1, NET_NPC = 2, NET_NOT_FOUND = 3 };

    GameMpManager();
    ~GameMpManager() override;

    static GameMpManager* Get() { return s_instance; }
    // Outside any session, or without an instance: false.
    static bool IsMultiplayerGame() { return s_instance != nullptr && s_instance->IsMultiplayer(); }

    // The object's remote-mech behaviour (type 160) is controlled by this device's player.
    bool IsLocalMech(const CGameObject* object) const;
    // The object has a remote-mech behaviour.
    bool IsRemoteMech(const CGameObject* object) const;
    // The object's network id and kind; without a registered entry, id 0 and NET_NOT_FOUND with the
    // log line "GetIdAndTypeForObject - Object not found!!\n".
    void GetIdAndTypeForObject(const CGameObject* object, int32_t& id, int32_t& type) const;
    // Queues message 107 into this frame's broadcast packet: the type byte, the player index, the
    // object's network id, the zone id (big-endian) and a sequence byte that counts 0 to 253.
    void SendZoneChange(int32_t playerIndex, int32_t objectNetworkId, int32_t zoneId);

    // Registers an object of a level record for network synchronisation (NPCs and targetable objects).
    void RegisterNetObject(CGameObject* object) { m_netObjects.push_back(object); }
    const std::vector<CGameObject*>& GetNetObjects() const { return m_netObjects; }

    // This frame's broadcast packet.
    const std::vector<uint8_t>& GetBroadcastPacket() const { return m_broadcastPacket; }
    // The packet of messages for one player (the host's per-player packets); null outside the table.
    const std::vector<uint8_t>* GetPlayerPacket(int32_t playerId) const;

    // --- The match ------------------------------------------------------------------------------------
    // True once the match's start countdown has run out, until the session is reset.
    bool IsMatchRunning() const { return m_matchRunning; }
    void SetMatchRunning(bool running) { m_matchRunning = running; }
    // Milliseconds of the synchronised match clock: GetTimeMs minus the clock base.
    int32_t GetMatchTime() const;
    void SetMatchClockBase(int32_t base) { m_matchClockBase = base; }
    // True in the team game modes (1, 2, 3, 4 and 6).
    bool IsTeamGameMode() const;
    // The player id of the best-ranked active player (highest score, the lowest id among equals);
    // -1 without active players.
    int32_t BuildPlayerStats() const;
    // This device's player slot; null outside a session's table.
    MpPlayer* GetMyMpPlayer() { return GetPlayer(m_myPlayerId); }

    // On the host: the player's accuracy becomes hits / volleys x 100 (0 without volleys), and message
    // 110 {player id, whole percent} goes into the broadcast packet when forced, or when it moved by a
    // point or more and the last report is more than kAccuracyReportIntervalMs old.
    void UpdateAccuracy(int32_t playerId, bool force);

    // Consumables (messages of a player id and a kind byte): the host sends a use (162) to every active
    // player's packet; a client sends its use (162) and its requests (161) to the host.
    void MP_ServerSendConsumableUse(int32_t playerId, int32_t kind);
    void MP_ClientSendConsumableUse(int32_t playerId, int32_t kind);
    void MP_ClientSendConsumableRequest(int32_t playerId, int32_t kind);

    // The match's game mode (0 to 7); mode 7 is the cooperative mode whose server drives the NPCs.
    int32_t GetGameMode() const { return m_gameMode; }
    void SetGameMode(int32_t mode) { m_gameMode = mode; }

    // The multiplayer profile "../Documents/a7.dat" (save container of format 5); false when it could not
    // be read. Its content comes with the multiplayer profile itself.
    static constexpr const char* kProfileFile = "../Documents/a7.dat";
    static constexpr int32_t kProfileFormat = 5;
    virtual bool LoadMpProfile();

    // Designer records of the object library handed over at start-up: the experience gain (template
    // 2538), the unlock tables by slot and the manager's own records by template and type id.
    static constexpr int kTableSlotCount = 11;
    void SetExperienceGainData(IComponentData* data) { m_experienceGainData = data; }
    IComponentData* GetExperienceGainData() const { return m_experienceGainData; }
    void SetTableData(int slot, IComponentData* data);
    IComponentData* GetTableData(int slot) const;
    void SetManagerData(int32_t templateId, int32_t typeId, IComponentData* data);
    IComponentData* GetManagerData(int32_t templateId, int32_t typeId) const;

    // Profile values that the settings file carries.
    int32_t GetSelectedKillSignature() const { return m_selectedKillSignature; }
    void SetSelectedKillSignature(int32_t signature) { m_selectedKillSignature = signature; }
    int32_t GetProfileOption() const { return m_profileOption; }
    void SetProfileOption(int32_t option) { m_profileOption = option; }

    // How the front end starts: a multiplayer launch is pending (an accepted invitation), the start mode
    // (1, 2 or 3; anything else starts nothing special), the flag the first menus set, the map of the
    // pending match.
    bool IsLaunchPending() const { return m_launchPending; }
    void SetLaunchPending(bool pending) { m_launchPending = pending; }
    int32_t GetStartMode() const { return m_startMode; }
    void SetStartMode(int32_t mode) { m_startMode = mode; }
    bool IsFirstMenuShown() const { return m_firstMenuShown; }
    void SetFirstMenuShown(bool shown) { m_firstMenuShown = shown; }
    int32_t GetCurrentMap() const { return m_currentMap; }
    void SetCurrentMap(int32_t map) { m_currentMap = map; }

    // The frame's multiplayer steps, in the order the application's frame calls them: the broadcast
    // packet starts empty; the server of game mode 7 forgets last frame's NPC commands; after the top
    // state's update the received messages are handled and the broadcast packet is sent; the server of
    // game mode 7 then sends its NPC commands.
    virtual void ResetOutgoingPacket() { m_broadcastPacket.clear(); }
    virtual void ClearNPCCommands() {}
    virtual void HandleincomingMessages() {}
    virtual void MP_SendCommandsMessage() {}
    virtual void SendNPCCommands() {}

private:
    static GameMpManager* s_instance;

    std::vector<CGameObject*> m_netObjects;
    std::vector<uint8_t> m_broadcastPacket;
    std::vector<uint8_t> m_playerPackets[kMaxPlayers];
    bool m_matchRunning = false;
    int32_t m_matchClockBase = 0;
    uint8_t m_zoneChangeSequence = 0;
    int32_t m_gameMode = 0;
    IComponentData* m_experienceGainData = nullptr;
    IComponentData* m_tableData[kTableSlotCount] = {};
    std::vector<std::pair<std::pair<int32_t, int32_t>, IComponentData*>> m_managerData;
    int32_t m_selectedKillSignature = 0;
    int32_t m_profileOption = 0;
    bool m_launchPending = false;
    int32_t m_startMode = 0;
    bool m_firstMenuShown = false;
    int32_t m_currentMap = -1;
};
