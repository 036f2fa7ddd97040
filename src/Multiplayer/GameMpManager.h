#pragma once

#include "Multiplayer/MpManager.h"

#include <cstdint>
#include <vector>

class CGameObject;

// The game's side of the multiplayer session. Exactly one instance is published through Get() by its
// constructor; destroying it clears the pointer. So far it answers the ownership questions of
// moving objects and queues the zone-change message; the rest of the session comes with the
// multiplayer subsystem.
class GameMpManager : public MpManager {
public:
    // Message types of the messages queued here.
    static constexpr uint8_t kMessageZoneChange = 107;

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

    // The match's game mode (0 to 7); mode 7 is the cooperative mode whose server drives the NPCs.
    int32_t GetGameMode() const { return m_gameMode; }
    void SetGameMode(int32_t mode) { m_gameMode = mode; }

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
    uint8_t m_zoneChangeSequence = 0;
    int32_t m_gameMode = 0;
};
