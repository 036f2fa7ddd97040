#pragma once

#include "Multiplayer/AnnouncerQueue.h"
#include "Multiplayer/ClaimRefusalLog.h"
#include "Multiplayer/ConnectivityWatch.h"
#include "Multiplayer/DeathScore.h"
#include "Multiplayer/GamePlayerDescription.h"
#include "Multiplayer/HitRateWindow.h"
#include "Multiplayer/MatchClock.h"
#include "Multiplayer/MatchHudData.h"
#include "Multiplayer/MatchScreenData.h"
#include "Multiplayer/MatchSelection.h"
#include "Multiplayer/MessageSizeTable.h"
#include "Multiplayer/MpArmoryTables.h"
#include "Multiplayer/MpManager.h"
#include "Multiplayer/MpMatchResultState.h"
#include "Multiplayer/MpEventLog.h"
#include "Multiplayer/MpMatchTotals.h"
#include "Multiplayer/MpPlayer.h"
#include "Multiplayer/NPCCParams.h"
#include "Multiplayer/NpcCommandQueue.h"
#include "Multiplayer/OutgoingPacket.h"
#include "Multiplayer/ShotLedger.h"
#include "Multiplayer/TPlayerStat.h"
#include "Objects/CHandleTable.h"
#include "Objects/IComponentData.h"

#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDataStream;
class CGameObject;
class CKelvo;
class CMPLoadoutComponent;
class CProjectileComponent;
class PositionStamp;
class CMPVisibilityComponent;
class CPlayerJeepComponent;
class PlayerComponent;
class CVehicleComponent;
class CComponentWeapon;
struct CContainerAddOn;
struct CContainerItem;
struct CContainerKillchain;
struct CContainerPerk;
struct CContainerWeapon__;
struct UnlockableItem;
struct TDamageInfo;
namespace message_index {
struct SEntry;
}
namespace vantor::video {
class CTextureManager;
}

// The game's side of the multiplayer session. Exactly one instance is published through Get() by its
// constructor; destroying it clears the pointer. So far it answers the ownership questions of
// moving objects, holds the participants and the match state, and queues the messages of the zone
// changes, spawns, doors, accuracy and consumables; the rest of the session comes with the multiplayer
// subsystem.
class GameMpManager : public MpManager {
public:
    // Message types of the messages queued here.
    static constexpr uint8_t kMessageObjectState = 39;
    static constexpr uint8_t kMessageFlagState = 41;
    static constexpr uint8_t kMessageWeaponChange = 34;
    static constexpr uint8_t kMessageTriggerAction = 78;
    static constexpr uint8_t kMessageSpawnEnemy = 79;
    static constexpr uint8_t kMessageDoorState = 81;
    static constexpr uint8_t kMessageInteract = 106;
    static constexpr uint8_t kMessageZoneChange = 107;
    static constexpr uint8_t kMessageAccuracy = 110;
    static constexpr uint8_t kMessageConsumableRequest = 161;
    static constexpr uint8_t kMessageConsumableUse = 162;
    static constexpr uint8_t kMessagePlayerFlags = 163;
    // The host reports a player's accuracy again only after this long, unless forced.
    static constexpr int32_t kAccuracyReportIntervalMs = 5000;
    // An NPC that the networked NPC list does not hold travels with this network id.
    static constexpr uint8_t kNoNetworkId = 255;
    // The announcer's lines of capture the flag, by their sound-files entry.
    enum EVoice : int32_t {
        // The local player's flag was taken by the other team; a flag was taken by the own team.
        VOICE_OWN_FLAG_TAKEN = 26,
        VOICE_FLAG_TAKEN_BY_OWN_TEAM = 25,
        VOICE_FLAG_RETURNED_BY_OWN_TEAM = 19,
        VOICE_FLAG_RETURNED_BY_OTHER_TEAM = 23,
        // A flag carrier died: of the local player's team, or of the other.
        VOICE_FLAG_DROPPED_BY_OWN_TEAM = 22,
        VOICE_FLAG_DROPPED_BY_OTHER_TEAM = 18,
        // A flag was captured: by the local player's team, or by the other.
        VOICE_FLAG_CAPTURED_BY_OWN_TEAM = 21,
        VOICE_FLAG_CAPTURED_BY_OTHER_TEAM = 20,
    };
    // Kinds of the capture-the-flag awards.
    enum EFlagAction : int32_t { FLAG_TAKEN = 1, FLAG_RETURNED = 2, FLAG_CAPTURED = 3 };

    // Kinds answered by GetIdAndTypeForObject.
    enum ENetObjectType : int32_t { NET_PLAYER = 0, NET_OBJECT = 1, NET_NPC = 2, NET_NOT_FOUND = 3 };

    GameMpManager();
    ~GameMpManager() override;

    static GameMpManager* Get() { return s_instance; }
    // Asks the back end to store the player's score with these coins: the application's back-end manager sits
    // above the session and installs the request at start-up; without it nothing is asked.
    using ScoreRequestHook = void (*)(int32_t coins);
    static void SetScoreRequestHook(ScoreRequestHook hook) { s_scoreRequestHook = hook; }
    // Outside any session, or without an instance: false.
    static bool IsMultiplayerGame() { return s_instance != nullptr && s_instance->IsMultiplayer(); }
    // The instance while a multiplayer game runs; null otherwise.
    static GameMpManager* GetMultiplayerGame() { return IsMultiplayerGame() ? s_instance : nullptr; }

    // The object has a remote-mech behaviour.
    bool IsRemoteMech(const CGameObject* object) const;
    // The object's network id and kind: a participant's object is a player (its player index), an object of
    // the networked list an NPC (with an NPC behaviour) or a networked object, removed entries included.
    // Otherwise id 0 and NET_NOT_FOUND with the log line "GetIdAndTypeForObject - Object not found!!\n".
    void GetIdAndTypeForObject(const CGameObject* object, int32_t& id, int32_t& type) const;
    // Zones and visibility zones (GameMpManagerZones.cpp). SendZoneChange queues message 107 into this frame's
    // broadcast packet: the type byte, the player index, the object's network id, the zone id (big-endian) and
    // this device's sequence byte, counted up first and wrapping from 253 to 0. Received, a change older than
    // the newest one of its sender (within half the range) is logged and dropped; one whose player, object or
    // zone the level does not know changes nothing; a player's vehicle moves with its player. The host passes
    // every change on to the others unchanged, and each of them tests the sequence the same way.
    void SendZoneChange(int32_t playerIndex, int32_t objectNetworkId, int32_t zoneId);
    bool HandleZoneChangeMessage(const uint8_t* message, size_t size);
    // The object has the remote-mech behaviour (type 160) and this device's player pilots it.
    bool IsLocalMechPilot(const CGameObject* object) const;
    // The level's visibility zones in registration order (a null one is ignored); completed once at level
    // start: a zone with an invisible list sees every other zone not in it, one without gets every other zone
    // not in its visible list as invisible.
    void AddMPVisibilityZone(CMPVisibilityComponent* zone);
    void RemoveMPVisibilityZone(const CMPVisibilityComponent* zone);
    const std::vector<CMPVisibilityComponent*>& GetMPVisibilityZones() const { return m_visibilityZones; }
    void CreateCompleteVisibilityList();
    // Empties `fill`, then appends each of the count ids but the own index's that `given` does not hold.
    static void AddZonesIdsThatAreNotInList(int32_t ownIndex, const int32_t* ids, size_t count,
                                            std::vector<int32_t>& fill, const std::vector<int32_t>& given);
    // The first visibility zone whose box holds the point, or null.
    const CMPVisibilityComponent* FindVisibilityZone(const vantor::core::vector3df& point) const;
    // Points in the same zone, or one in none, see each other; otherwise unless the first one's zone lists the
    // second one's as invisible.
    bool ArePointsVisible(const vantor::core::vector3df& from, const vantor::core::vector3df& to) const;

    // --- The local player's actions on the others' devices (GameMpManagerPlayerActions.cpp) ------------------
    // Relayed messages (34, 49, 51, 54, 55, 137): the host writes them into the packet of every other active
    // player whose device is not the excluded one (-1 none), a client into its broadcast packet; the host sends
    // a client's on to everybody but that client. The others go into the broadcast packet.
    static constexpr uint8_t kMessageAction = 49;
    static constexpr uint8_t kMessageDetonate = 51;
    static constexpr uint8_t kMessageFullHealth = 52;
    static constexpr uint8_t kMessageScreenFade = 53;
    static constexpr uint8_t kMessageStopFire = 54;
    static constexpr uint8_t kMessageEndFire = 55;
    static constexpr uint8_t kMessageRepel = 101;
    static constexpr uint8_t kMessageWeaponPosture = 137;
    static constexpr uint8_t kMessageHitEffect = 148;
    // Message 137 carries the player id in four bits; ids above the player slots are refused.
    static constexpr int32_t kLastPlayerSlot = 11;
    // A respawned remote player's object shows again once this many positions of it arrived.
    static constexpr int kReactivationSamples = 6;
    void MP_SendWeaponSwitch(int32_t playerId, int32_t weaponId, int32_t excludedDevice);
    void MP_SendPowerUpTaken(int32_t playerId, int32_t objectId, int32_t index);
    void MP_SendPlayerAction(int32_t playerId, int32_t action, int32_t excludedDevice);
    void MP_SendDetonate(int32_t playerId, int32_t excludedDevice);
    void MP_SendFullHealth(int32_t playerId);
    void MP_SendScreenFade(int32_t playerId, int32_t durationMs);
    void MP_SendStopFire(int32_t playerId, int32_t excludedDevice);
    void MP_SendEndFire(int32_t playerId, int32_t weaponId, int32_t excludedDevice);
    void MP_SendRepel();
    void MP_SendWeaponPosture(int32_t playerId, int32_t posture, int32_t excludedDevice);
    void MP_SendHitEffect(int32_t playerId, int32_t firstValue, float secondValue);
    void MP_SendElevator(int32_t playerId, bool entering, int32_t elevatorId);
    // Applies a received 34, 49, 51, 52, 53, 54, 55, 101, 137, 148, 149 or 150 (from the type byte on). Cut
    // short, of another type or naming no player slot: refused (logged, false).
    bool HandlePlayerActionMessage(const uint8_t* message, size_t size);
    // Each frame on a client: a respawned remote player's inactive object shows again once more than five of
    // its positions arrived and the newest is ahead of the time it is drawn at (its hurt flash on while down).
    void ReactivateRemotePlayers();
    // Some networked mech has the player as its pilot.
    bool IsPlayerInMech(int32_t playerId) const;
    // The relay rule's writer: the host's packet of every other active player not on the excluded device, or a
    // client's broadcast packet.
    void WriteRelayed(const uint8_t* message, size_t size, int32_t excludedDevice);
    // Game mode 7's knock-down and revive (GameMpManagerDownAndRevive.cpp): the host's player down (103) and
    // revived (104: revived, reviver), a client's med-box revive (105: revived, its own id as reviver).
    static constexpr uint8_t kMessagePlayerDown = 103;
    static constexpr uint8_t kMessageRevived = 104;
    static constexpr uint8_t kMessageMedBoxRevive = 105;
    void MP_SendPlayerDown(int32_t playerId);
    void MP_SendRevived(int32_t revivedId, int32_t reviverId);
    void MP_SendMedBoxRevive(int32_t revivedId);
    // The revived player rises (the local one or its avatar), a remote reviver's avatar throws the med box;
    // the host tells everybody (104) and scores the revive, a client counts it.
    void ReviveByMedBox(int32_t revivedId, int32_t reviverId);
    // Applies a received 103, 104 or 105; cut short or naming no player slot: refused (logged, false).
    bool HandleDownAndReviveMessage(const uint8_t* message, size_t size);
    // The guide path (GameMpManagerGuidePoint.cpp). Each update on the host: once the first active player
    // reaches the local player's guide waypoint, the guide moves on to the next one (none at the end), its
    // text and flag cleared, and message 82 carries the new waypoint's id (0 for none) to the clients.
    static constexpr uint8_t kMessageGuidePoint = 82;
    void MP_ServerUpdateGuidePoint();
    // A client's receipt of 82: the local player's guide waypoint becomes it; cut short: refused.
    bool HandleGuidePointMessage(const uint8_t* message, size_t size);

    // --- The announcer and quick chat (GameMpManagerAnnouncer.cpp, GameMpManagerChat.cpp) -------------------
    // Appends a line {stream, priority, now} to the announcer's queue, sorted when it held lines before.
    void AddVoiceQueueEntry(const std::string& stream, int32_t priority);
    // Once a frame from the level: plays the queue (at most three lines a burst, a second apart) and runs the
    // players' chat indicators down.
    void UpdateAnnouncer(int32_t elapsedMs);
    const AnnouncerQueue& GetAnnouncer() const { return m_announcer; }
    // Plays a line's stream through the sound manager; its length in milliseconds (0 without one).
    virtual int32_t PlayAnnouncerStream(const std::string& stream);
    // Message 130 {team filter (0 everybody), sender, chat number (32 bits)}, queued reliably for every
    // connected device (on a client that is the host).
    static constexpr uint8_t kMessageQuickChat = 130;
    static constexpr int32_t kChatIndicatorMs = 2000;
    void MP_SendChatMessage(int32_t playerId, int32_t team, int32_t messageId);
    // The number names a phrase of the quick-chat table (a phrase whose text key has that string id).
    bool IsKnownChatMessage(int32_t messageId) const;
    // A received 130: the sender's chat indicator runs, and the line shows when it is for everybody or for
    // this device's team. Cut short, of another type or naming no player slot: refused (false).
    bool HandleChatMessage(const uint8_t* message, size_t size);
    // Messages 158 (a client asks) and 159 (the host answers with 16 bits of 0).
    static constexpr uint8_t kMessageVoiceChatRequest = 158;
    static constexpr uint8_t kMessageVoiceChatInfo = 159;
    void MP_ServerSendVoicechatServerInfo(int32_t playerId);
    bool HandleVoiceChatMessage(const uint8_t* message, size_t size);
    // The fields a message's relay and handling trust, checked before either (logged, false): a chat number of
    // the phrase table (130), a consumable kind of the table (161: 0 to 8, 162: 0 to 13) and finite floats
    // (154).
    bool IsAcceptableGameMessage(uint8_t type, const uint8_t* message, size_t size) const;
    // Consumables (161 request, 162 use): every receiver applies the kind's effect to the player it names
    // (kind 9 clears another player's effects, 10 to 13 activate that player's kill chain); 163 sets a
    // player's flags byte. Cut short or naming no player slot: refused (false).
    static constexpr int32_t kConsumableKinds = 9;
    static constexpr int32_t kClearEffectsKind = 9;
    static constexpr int32_t kFirstKillchainKind = 10;
    static constexpr int32_t kLastConsumableKind = 13;
    bool HandleConsumableMessage(const uint8_t* message, size_t size);
    bool HandlePlayerFlagsMessage(const uint8_t* message, size_t size);

    // --- Flags and objective scores (GameMpManagerFlags.cpp, GameMpManagerObjectiveScores.cpp) -------------
    // Message 41 {flag object id (32 bits), player, killer (255 none), carried, x, y, z (16 bits each, over the
    // map's bounds), zone id (32 bits), home} into the broadcast packet. Carried and home tell the event: 1 0
    // taken, 1 1 captured, 0 0 dropped by a dead carrier, 0 1 returned.
    static constexpr size_t kFlagStateMessageSize = 19;
    void MP_SendFlagStateMessage(int32_t flagId, int32_t playerIndex, int32_t carried,
                                 const vantor::core::vector3df& position, int32_t zoneId, int32_t home, int32_t killer);
    // The host's capture by the team's player: message 42 {team, player}, the notice, the team's score, the
    // capture's score and the player's capture counters.
    static constexpr uint8_t kMessageFlagCaptured = 42;
    void MP_SendFlagCaptured(int32_t team, int32_t playerIndex);
    // A received 41 acts on the flag it names as its event says; a received 42 counts the capture as the host
    // did. Cut short, of another type, naming no player slot or no flag the level knows: refused (false).
    bool HandleFlagStateMessage(const uint8_t* message, size_t size);
    bool HandleFlagCapturedMessage(const uint8_t* message, size_t size);
    // Hangs a taken flag under the carrier's avatar; nothing for the local player or a player without one.
    void AttachFlagToCarrier(CGameObject* flag, int32_t playerIndex);
    // Every device scores a flag action alike: the points go to the player's record; the local player's team
    // sees the game action, the local player counts the statistic.
    void AwardFlagScore(int32_t kind, int32_t playerIndex);
    // A participant's capture-point score: the owner changed while it stood in the point (taken from the other
    // team or from neutral), or its team won the round.
    void AwardCapturePointScore(int32_t playerIndex, bool takenFromOther, bool roundWon);

    // --- Network ids (GameMpManagerNetObjects.cpp) ----------------------------------------------------
    // One byte names any object of a match: 0 to 11 a player, 12 to 99 an entry of the networked-object list,
    // 100 to 253 an entry of the NPC list, 255 none. Every device gives the ids itself in the order the level
    // creates the objects, so host and clients agree without sending them.
    static constexpr int32_t kFirstNetObjectId = 12;
    static constexpr int32_t kLastNetObjectId = 99;
    static constexpr int32_t kFirstNpcId = 100;
    static constexpr int32_t kLastNpcId = 253;
    // A networked object's state once it was removed.
    static constexpr int32_t kNetObjectRemoved = 255;
    // Registers a targetable level object: an NPC (an object with an NPC behaviour) goes to the NPC list, any
    // other to the networked-object list with the next id from 12. Past id 99 an object gets 255 (none) and
    // a log line rather than an NPC's id. Any other object without a targetable component gets no id; a second
    // registration of the same object does nothing.
    void RegisterNetObject(CGameObject* object);
    // Appends an NPC with the next NPC id, then moves the next id on to a free one (100 to 253). Once every
    // NPC id is taken the NPC gets 255.
    void AddNPCToList(CGameObject* object);
    // The object's id in the NPC list, else in the networked-object list; kNoNetworkId when neither holds
    // it (or its id does not fit 8 bits).
    uint8_t GetNpcNetworkId(const CGameObject* object) const;
    // Gives the object's entry (NPC list first) the id the host's spawn message carries; nothing when neither
    // list holds it.
    void SetNPCNetworkId(const CGameObject* object, int32_t networkId);
    size_t GetNetObjectCount() const { return m_netObjects.size() + m_netNpcs.size(); }
    // The host replicates what the object does: it is in the NPC list, or a networked object not removed
    // (an actor without an NPC behaviour acts for the peers all the same).
    bool IsNetworkedNpc(const CGameObject* object) const;
    // Those objects, alive: the NPC list's in its order, then the networked objects'.
    std::vector<CGameObject*> GetNetworkedNpcs() const;
    // The object of an id byte a message carries: a player's object, an entry of the networked-object list
    // (removed ones included) or of the NPC list; null for any other id or an entry whose object is gone.
    CGameObject* GetObjectForNetworkId(int32_t networkId);
    // The player id whose participant holds the object, or -1.
    int32_t GetPlayerIndexForObject(const CGameObject* object) const;
    static bool IsObjectTypePlayer(int32_t type) { return type == NET_PLAYER; }
    static bool IsObjectTypeNetObject(int32_t type) { return type == NET_OBJECT; }
    static bool IsObjectTypeNPC(int32_t type) { return type == NET_NPC; }
    // Message 131, the host's answer to a snapshot request: the type, its 16-bit length and one byte per
    // entry of the networked-object list in order: the entry's state (255 removed), or the current row on
    // layer 0 of an object with a state set. A client's entry takes the byte: 255 deactivates the object,
    // another row plays on its state set.
    static constexpr uint8_t kMessageNetObjectStates = 131;
    void WriteNetObjectStates(std::vector<uint8_t>& message) const;
    void SendNetObjectStates(int32_t device);
    // Cut short, of another type or with a length that does not fit: refused (false).
    bool HandleNetObjectStatesMessage(const uint8_t* message, size_t size);
    // Message 139, a perk a kill brought into play: {first object's id, perk id} into the packets of the
    // first and of the second object's players (an object that is null gets none; a null first object
    // travels as 255).
    static constexpr uint8_t kMessagePerkEvent = 139;
    static constexpr size_t kPerkEventMessageSize = 3;
    void SendPerkEvent(const CGameObject* first, const CGameObject* second, int32_t perkId);
    // The score list (GameMpManagerDeathScores.cpp): a kill score shown over its victim. Removing takes the
    // victim's first record away; false when it has none.
    void AddDeathScore(const DeathScore& score);
    bool RemoveDeathScore(const CGameObject* object);
    const std::vector<DeathScore>& GetDeathScores() const { return m_deathScores; }
    // --- Teams, colours and loadouts of the player table (GameMpManagerTeams.cpp) -------------------------
    // The getters and setters read the 16-byte description of the player's record; an unknown player is
    // logged and answers team 0, colour black, the empty loadout.
    struct SClassColour {
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
        bool operator==(const SClassColour&) const = default;
    };
    static SClassColour TeamColour(int32_t team);
    int32_t GetTeamFromPlayerDetails(int32_t playerId) const;
    void SetTeamInPlayerDetails(int32_t playerId, int32_t team);
    SClassColour GetClassFromPlayerDetails(int32_t playerId) const;
    void SetClassInPlayerDetails(int32_t playerId, const SClassColour& colour);
    GamePlayerDescription::Loadout GetLoadoutFromPlayerDetails(int32_t playerId) const;
    void SetLoadoutInPlayerDetails(int32_t playerId, const GamePlayerDescription::Loadout& loadout);
    // Host, when a player joins: modes 0 and 5 put every player alone (team id + 1, the profile colour
    // kept), mode 7 all on team 1, the others on the team with fewer active players (1 on a tie), with the
    // team's colour.
    void AssignTeam(int32_t playerId);
    // Host, once a frame in the team modes with balance on: when the teams are apart by two or more for
    // kTeamBalanceDelayMs, the last joiner of the larger team is marked to switch at its next respawn; once
    // balanced again every mark is cleared.
    static constexpr int32_t kTeamBalanceDelayMs = 30001;
    void UpdateTeamBalance();
    void SetTeamBalance(bool on) { m_teamBalanceOn = on; }
    // Message 47 {player id, 1, new team}; a client applies it as the host did.
    static constexpr uint8_t kMessageTeamSwitch = 47;
    static constexpr size_t kTeamSwitchMessageSize = 4;
    bool HandleTeamSwitchMessage(const uint8_t* message, size_t size);
    // Message 33 {player id, the ten loadout bytes in wire order}. A received one that changes nothing is
    // dropped; otherwise the table takes it and the host passes it to every other active player.
    static constexpr size_t kLoadoutMessageSize = 1 + 1 + GamePlayerDescription::kLoadoutWords;
    static void MP_WriteLoadoutMessage(int32_t playerId, const GamePlayerDescription::Loadout& loadout,
                                       std::vector<uint8_t>& message);
    bool HandleLoadoutMessage(const uint8_t* message, size_t size, int32_t device);

    // --- Late join (GameMpManagerLateJoin.cpp) -----------------------------------------------------------
    // Message 46: a client whose level is initialised asks the host for the running match's state.
    static constexpr uint8_t kMessageSnapshotRequest = 46;
    void MP_ClientSendRequestSnapshotMessage();
    // Host: the sender's player becomes active and joins a team (AssignTeam), then its own packet gets the
    // snapshot reply. A request from a device without a player, or received by a client, is refused.
    bool HandleSnapshotRequestMessage(const uint8_t* message, size_t size, int32_t device);
    // The reply in the joiner's packet, in order: the capture hold (125), the snapshot of every player (56)
    // with the players' zones (107), every zone object's pick-up state (39), the vehicles' full states (90),
    // the capture points (123) and the networked objects' states (131).
    void MP_ServerSendSnapshotReply(int32_t player, int32_t device);

    // --- Players joining a match (GameMpManagerJoining.cpp, GameMpManagerSnapshot.cpp) --------------------
    using MpManager::AddPlayerDetails;
    // What the game knows of a player beyond the transport: the session's record of it.
    using GamePlayerDetails = PlayerRecord;
    // A copy of the player's record; an unknown player is logged and answers a blank record whose in-use byte
    // reads kUnknownPlayerInUse.
    static constexpr uint8_t kUnknownPlayerInUse = 0xFF;
    GamePlayerDetails GetPlayerDetailsForPlayerId(int32_t playerId) const;
    // The loadout the profile has selected; CreatePlayerDetails announces it.
    void SetProfileLoadout(const GamePlayerDescription::Loadout& loadout) { m_profileLoadout = loadout; }
    // This device's description for the join exchange: team 0, the profile's colour, the selected loadout in
    // wire order, the kill signature and the profile option.
    void CreatePlayerDetails() override;
    // Host: a connected device not yet in the table becomes a player under the first unused id, with the
    // description its lobby entry carries, and is told to start loading. A description shorter than 16 bytes
    // (or a device without a lobby entry) is refused with a log line.
    void AddJoiningPlayerDetails(int32_t device) override;
    // The users of the online lobby with the text of each ("%d|%d": the player's two online numbers); filled by
    // the lobby client of an online match.
    void SetOnlineLobbyUsers(std::vector<std::pair<std::string, std::string>> users) {
        m_onlineLobbyUsers = std::move(users);
    }
    // Outside a local connection: the two numbers of the lobby user of that name go into the in-use record of
    // that name (names compared without case). A text that is not two numbers changes nothing.
    void ApplyOnlinePlayerInfo(const char* name);
    // Host, when the player's device asks for the match: the render delay 90 + (round trip + 100) / 2 ms (at most
    // 310), the player's team, its avatar in the world, the join notice and its participant's team.
    static constexpr int32_t kMaxRenderDelayMs = 310;
    void SetRenderDelayForPlayer(int32_t playerId) override;
    // Brings another player's avatar into the world: active, its loadout from the table, its spawn point
    // (-1 keeps the one it has), its class colour, spawned.
    void SpawnRemotePlayer(int32_t playerId, int32_t spawnPointId);
    // Message 19, a new player, into the packet of every active player but the new one and this device's own:
    // {player id, in use, device, the 16 description bytes, 20 bytes of name, spawn point id (32 bits)}.
    static constexpr uint8_t kMessageAddNewPlayer = 19;
    static constexpr size_t kAddNewPlayerMessageSize = 1 + 3 + GamePlayerDescription::kSize + 20 + 4;
    void MP_ServerSendAddNewPlayer(int32_t playerId, int32_t spawnPointId);
    bool MP_WriteAddNewPlayerMessage(int32_t playerId, int32_t spawnPointId, std::vector<uint8_t>& message) const;
    bool HandleAddNewPlayerMessage(const uint8_t* message, size_t size);
    // Message 56, the snapshot of the match for a joining device (781 bytes): the two flags' positions and ids,
    // the team scores, the joiner's render delay, then per record of the table its player, description, name,
    // counters, flags, weapon and mounted gun. After it, a message 107 for every other player whose object is
    // in a zone.
    static constexpr uint8_t kMessageSnapshot = 56;
    static constexpr size_t kSnapshotPlayerBlockSize = 63;
    static constexpr size_t kSnapshotMessageSize = 1 + 24 + kMaxPlayers * kSnapshotPlayerBlockSize;
    void MP_ServerSendSnapshot(int32_t device);
    void WriteSnapshotMessage(int32_t receiver, std::vector<uint8_t>& message) const;
    bool HandleSnapshotMessage(const uint8_t* message, size_t size);
    // The sequence byte of the last zone change received from each player (what message 107 carries).
    uint8_t GetZoneChangeSequence(int32_t playerId) const {
        return playerId >= 0 && playerId < kParticipantSlots ? m_zoneSequences[static_cast<size_t>(playerId)] : 0;
    }
    // The render delay (ms) the NPCs are shown with, as the snapshot gave it.
    int32_t GetNpcRenderDelay() const { return m_npcRenderDelayMs; }
    void SetNpcRenderDelay(int32_t delayMs) { m_npcRenderDelayMs = delayMs; }
    // --- The start of loading (GameMpManagerStartLoading.cpp) ---------------------------------------------
    // Message 16, the host's word to a device to load the match: {its player id, map, time limit (minutes, 0
    // none, 32 bits), score limit (0 none, 32 bits), game mode, most players, aim assist, weapons stay, friendly
    // fire, auto balance, killchains}. A client takes the settings; a player id outside 0..11, a game mode
    // outside 0..7 or a most-players count outside 1..12 refuses the message with a log line.
    static constexpr size_t kStartLoadingMessageSize = 18;
    int32_t GetTimeLimitMinutes() const { return m_timeLimitMinutes; }
    void SetTimeLimitMinutes(int32_t minutes) { m_timeLimitMinutes = minutes; }
    int32_t GetScoreLimit() const { return m_scoreLimit; }
    void SetScoreLimit(int32_t limit) { m_scoreLimit = limit; }
    // The options the menus chose for the match to host (GameMpManagerMatchOptions.cpp); the aim assistance
    // also becomes the player's own setting.
    void ApplyMatchOptions(const SMatchSelection& options);
    bool IsPrivateMatch() const { return m_privateMatch; }
    // The weapon id list back to four empty entries and the knife (23072).
    void ResetWeaponIdList();
    // Every active player's weapons, the own one's included, back on fire mode 0.
    void ResetFireModes();
    bool IsAimAssist() const { return m_aimAssist; }
    void SetAimAssist(bool on) { m_aimAssist = on; }
    bool IsKillchainsOn() const { return m_killchainsOn; }
    void SetKillchainsOn(bool on) { m_killchainsOn = on; }
    bool IsTeamBalanceOn() const { return m_teamBalanceOn; }
    void MP_ServerSendStartLoading(int32_t device) override;
    bool WriteStartLoadingMessage(int32_t device, std::vector<uint8_t>& message) const;
    bool HandleStartLoadingMessage(const uint8_t* message, size_t size, int32_t device);

    // Message 139 received: the player shows the perk's effect; perk 2 heals this device's player when another
    // player brought it, perks 10 and 13 start the player's timed effects.
    bool HandlePerkEventMessage(const uint8_t* message, size_t size);

    // Empties both lists and starts the ids again at 12 and 100, before the next level registers its objects.
    void ResetNetObjects();
    void ResetSession() override;

    // --- NPC commands (GameMpManagerNpcCommands.cpp, GameMpManagerNpcReplay.cpp) ---------------------
    // What a networked NPC did, recorded on the host as it happens and sent at the frame's end as message 117;
    // a client queues what it receives by the host's time and replays it the NPC render delay later. The list
    // holds one entry per NPC (NpcCommandQueue.h): on the host the frame's commands, on a client those waiting.

    // The parameters of the next queued command; callers write them, then AddNPCCommand. A client decodes
    // into them.
    NPCCParams& GetPendingNpcParameters() { return m_pendingNpcParameters; }
    // Queues a command of the object with the pending parameters (the host passes time 0, a client the host's
    // session time) and keeps a copy as the NPC's last command. Outside a session nothing is queued.
    void AddNPCCommand(CGameObject* object, int32_t kind, int32_t time);
    // Commands 0 and 1: the NPC's state set plays the row on the layer (command 1, with the flags, when
    // the flags are set). Without flags nothing is queued when the layer played that row before.
    static constexpr int32_t kNpcCommandSetState = 0;
    static constexpr int32_t kNpcCommandSetStateWithFlags = 1;
    void AddNPCSetStateCommand(CGameObject* object, int32_t layer, int32_t row, int32_t flags);
    // Command 8; a negative transitional queues nothing.
    void AddNPCStartTransitionCommand(CGameObject* object, int32_t transitional, int32_t direction,
                                      int32_t durationMs);
    // Command 9, only while the object's node is shown; a negative transitional queues nothing.
    void AddNPCSetTransitionWeightCommand(CGameObject* object, int32_t transitional, float weight);
    // Command 5.
    void AddNPCApplyLayerFilterCommand(CGameObject* object);
    // Command 7: the target's network id, 255 for none or for a networked object.
    void AddNPCSetTargetCommand(CGameObject* npc, const CGameObject* target);
    // Message 117, the host's NPC commands of a frame: the type, its 16-bit length, the session time (32
    // bits), then per NPC 0x80, its network id and its commands; 0xFF ends it.
    static constexpr uint8_t kMessageNpcCommands = 117;
    static constexpr uint8_t kNpcCommandsGroupMark = 0x80;
    static constexpr uint8_t kNpcCommandsEnd = 0xFF;
    // Appends one command to a packet: its kind byte and the fields of its kind (positions over the world box,
    // directions as unit vectors in 16-bit steps, integers as their low 8 or 16 bits).
    void WriteNPCCommand(std::vector<uint8_t>& packet, const NPCCParams& command) const;
    const std::vector<NPCCommandEntry>& GetNPCCommands() const { return m_npcCommands.Entries(); }
    // A client reads message 117: every command of a known NPC is queued at the message's time; one of an
    // unknown NPC is read and dropped. A stream that ends early, runs past the message or names an unknown kind
    // stops the reading there with one log line. False when the message is not even its time long.
    bool HandleNpcCommandsMessage(const uint8_t* message, size_t size);
    // The single-NPC messages, each one change of the named NPC's copy as the matching command of 117 makes it
    // (GameMpManagerNpcMessages.cpp): 68 target, 69 state, 70 nothing, 111 and 112 blend positions, 113 blend
    // reset, 114 transition, 115 transition weight, 116 layer filter. An id naming no copy is ignored.
    static constexpr uint8_t kMessageNpcTarget = 68;
    static constexpr uint8_t kMessageNpcState = 69;
    static constexpr uint8_t kMessageNpcNoOp = 70;
    static constexpr uint8_t kMessageNpcBlendPosition = 111;
    static constexpr uint8_t kMessageNpcQuantisedBlendPosition = 112;
    static constexpr uint8_t kMessageNpcBlendReset = 113;
    static constexpr uint8_t kMessageNpcTransition = 114;
    static constexpr uint8_t kMessageNpcTransitionWeight = 115;
    static constexpr uint8_t kMessageNpcLayerFilter = 116;
    bool HandleSingleNpcMessage(const uint8_t* message, size_t size);
    // Decodes one command's fields (those of the kind) into the pending parameters and queues it for the NPC of
    // the id at the time; false when the bytes ran out or the kind is unknown.
    bool ReadNPCCommand(class NpcCommandReader& reader, int32_t kind, int32_t npcId, int32_t time);
    // A client replays every command whose time plus the NPC render delay has come, NPC by NPC, in time order;
    // an NPC that is inactive or whose zone is inactive waits.
    void ApplyDueNPCCommands();
    // Replays one command on the NPC (lateness: how long after its due time, in ms).
    void ApplyNPCCommand(CGameObject* npc, const NPCCParams& command, int32_t lateness);

    // --- The session's participants ------------------------------------------------------------------

    // The player slots a session can have: one per player id.
    static constexpr int32_t kMaxPlayerSlots = kMaxPlayers;
    // The participant of a player slot; slots are made as needed, up to kMaxPlayerSlots. The list never moves,
    // so a reference kept across later calls stays good. An index outside the slots (-1 for none) names no
    // participant: it answers a blank record outside the list, without a game object, made blank again at
    // every such call, so what a caller writes there is lost and nobody is found.
    MpPlayer& GetPlayer(int32_t playerIndex);
    // The participant of a slot that exists, or null (for indices that come from messages).
    MpPlayer* FindPlayer(int32_t playerIndex);
    const std::vector<MpPlayer>& GetPlayers() const { return m_players; }
    // Empties the participant list; the participants' game objects stay their owners'.
    void ClearPlayers() { m_players.clear(); }
    bool IsPlayerActive(int32_t playerIndex) const;
    // The participant's name; null when no slot of that index has one.
    const char* GetPlayerNameForPlayer(int32_t playerIndex) const override;
    // The participant whose game object it is, or null.
    MpPlayer* GetMpPlayerForObject(const CGameObject* object);
    // This device's participant, or null.
    MpPlayer* GetMyMpPlayer();
    // The session's participant slots: player indices 0 to 11.
    static constexpr int32_t kParticipantSlots = 12;
    // Server, once a frame after the objects moved: the position of every participant whose object is
    // active goes into its position history at the match time, which the shots' rewind reads back.
    void RecordParticipantPositions();

    // The match's vehicles and mechs, which spawn points keep clear of; kept by handle, as they may go. A
    // vehicle whose game-mode component leaves out the current mode is not listed; each listed one gets the
    // respawn timer -1 (not counting) at its index.
    void AddVehicle(const CGameObject* vehicle);
    void AddMech(const CGameObject* mech);
    const std::vector<int32_t>& GetVehicleRespawnTimers() const { return m_vehicleRespawnTimers; }
    const std::vector<int32_t>& GetMechRespawnTimers() const { return m_mechRespawnTimers; }
    // Whether the listed vehicle or mech may respawn at its placement now: no active player, living vehicle or
    // living mech stands in its way (GameMpManagerSpawnClearance.cpp). An index outside the list: false.
    bool IsVehicleSpawnClear(int32_t vehicleIndex) const;
    bool IsMechSpawnClear(int32_t mechIndex) const;
    // The level is destroyed: each list goes with its timers; the weapon types with them.
    void ClearVehicles();
    void ClearMechs();
    void ClearWeaponTypes();
    const std::vector<ObjectHandle>& GetVehicles() const { return m_vehicles; }
    const std::vector<ObjectHandle>& GetMechs() const { return m_mechs; }
    // The mech's place in the match's mech list, or -1.
    int32_t GetMechIndex(const CGameObject* mech) const;
    // A mech walked into the touched object: another side's player dies (on the host a hit of kCrushDamage
    // from the mech's pilot; a client sends message 146 with the pilot and the victim).
    static constexpr float kCrushDamage = 1000.0f;
    void CrushPlayer(CGameObject* touched, const CGameObject* mech);
    // The crush of a player by a mech of the attacker (-1: the local player) (GameMpManagerCrush.cpp): nothing
    // between team mates; a client sends message 146 {victim, own id}, the host deals kCrushDamage. The host's
    // receipt of 146 applies it alike when the sender names itself and IsPlausibleCrushClaim holds; an attacker
    // outside the table is logged and nothing happens.
    void MP_ApplyCrush(CGameObject* victim, const CGameObject* crusher, int32_t attackerId);
    bool HandleCrushMessage(const uint8_t* message, size_t size, int32_t device);
    // The match's mech that the participant controls, with its index; null and -1 for none.
    CGameObject* GetMechOfPlayer(int32_t playerIndex, int32_t& mechIndex) const;
    // The player leaves the mech of that place in the list: with send the others hear it (message 142, the
    // player and the mech index), then the mech's pilot (whoever it is) gets out. An index outside the list
    // does nothing.
    void MP_ExitMech(int32_t playerIndex, int32_t mechIndex, bool send);
    // Host: a destroyed mech lets its pilot out and counts down its respawn delay. Every frame running timers
    // lose the time; one below 0 respawns its mech when the spot is clear, else it is set to 1.
    void OnMechDestroyed(const CGameObject* mech);
    void UpdateMechRespawnTimers(int32_t elapsedMs);
    // Activates the mech; the host lets its pilot out and tells everyone (145 {mech}); then the respawn with
    // its effect.
    void MP_RespawnMech(int32_t mechIndex);
    static constexpr uint8_t kMessageMechState = 143;
    static constexpr uint8_t kMessageMechSnapshot = 144;
    static constexpr uint8_t kMessageMechRespawned = 145;
    // Message 143 of every mech this device's player pilots (on the host also of the others' mechs, to the
    // other players), after the frame's message 83; 144 of every mech into a joining player's packet.
    void SendMechStates();
    void SendMechSnapshots(int32_t playerId);
    bool HandleMechMessage(const uint8_t* message, size_t size);
    // Mounted guns, jetpacks and mech seats as bytes (GameMpManagerRides.cpp): 127 {player, u32 gun id} a
    // client asks for a gun, 128 {player, u32 gun id} the host gives it, 129 {player} the gun left, 151 and 152
    // {player} the jetpack on and off, 140 {player, mech} a client asks for a mech, 141 {player, mech} the
    // host gives it, 142 {player, mech} the mech left. A gun without a machine gun or in use, a mech that is
    // inactive, dead or piloted, and an index outside the list are refused.
    void SendGunMountRequest(const CGameObject* gun);
    void SendGunMounted(const CGameObject* gun, int32_t playerIndex);
    void SendLeaveGun();
    void SendJetpackOn(int32_t playerIndex);
    void SendJetpackOff(int32_t playerIndex);
    void SendMechEnterRequest(int32_t playerIndex, int32_t mechIndex);
    void SendMechEntered(int32_t playerIndex, int32_t mechIndex);
    static constexpr uint8_t kMessageJetpackOn = 151;
    static constexpr uint8_t kMessageJetpackOff = 152;
    bool HandleRideMessage(const uint8_t* message, size_t size);

    // --- Capture points (game mode 4) ----------------------------------------------------------------

    // Messages of the capture points: a participant entered (120) or left (121) a point, a point's progress
    // after its owner changed (122), a round won (124).
    static constexpr uint8_t kMessageCapturePointEntered = 120;
    static constexpr uint8_t kMessageCapturePointLeft = 121;
    static constexpr uint8_t kMessageCapturePointProgress = 122;
    static constexpr uint8_t kMessageCaptureRoundWon = 124;
    // Only participants of these ids take part in capture points.
    static constexpr int32_t kMaxCapturePlayerId = 11;
    // The capture point objects in registration order: a point's index here is its index on the wire.
    void AddCapturePoint(const CGameObject* point);
    const std::vector<ObjectHandle>& GetCapturePoints() const { return m_capturePoints; }
    // The index of the first listed point with that object id; -1 when none.
    int32_t GetCapturePointIndex(int32_t objectId) const;
    // Server: every active participant past its countdown enters the first point it stands in when it stands
    // in none (message 120), and leaves its point once outside it (message 121).
    void UpdateCapturePointPresence();
    // Message 122: the point index, the progress (IEEE single, little-endian), the new and the previous owner.
    void MP_SendCapturePointProgress(float progress, int32_t pointIndex, int32_t newOwner, int32_t previousOwner);
    // The three bytes (type, player id, point index) of message 120 or 121.
    void MP_WriteCapturePointPresence(uint8_t type, int32_t playerId, int32_t pointIndex);
    // Message 124: the winning team.
    void MP_SendCaptureRoundWon(int32_t team);
    // Applies a received message 120 or 121 (from the type byte on). Cut short, another type, a player id above
    // 11 or a point index outside the list: refused (false) and nothing changes.
    bool HandleCapturePointPresenceMessage(const uint8_t* message, size_t size);
    // Applies a received message 122: the point of the index takes the server's progress and owner. Cut short,
    // another type or a point index outside the list: refused (false).
    bool HandleCapturePointProgressMessage(const uint8_t* message, size_t size);
    // Applies a received message 124 on a client: the round's win is scored and announced, and the level
    // restarts the round. Cut short, another type or a team other than 1 and 2: refused (false).
    bool HandleCaptureRoundWonMessage(const uint8_t* message, size_t size);
    // What a joining device learns of the capture mode, in the packet of its player: message 125, the level's
    // hold timer (32 bits, big-endian, signed; -1 when none runs) and the holding team; message 123, for every
    // listed point its index and state (CCapturePointComponent::WriteState).
    static constexpr uint8_t kMessageCapturePointState = 123;
    static constexpr uint8_t kMessageCaptureCountdown = 125;
    static constexpr size_t kCaptureCountdownMessageSize = 1 + 4 + 1;
    void MP_SendCaptureCountdown(int32_t playerId);
    void MP_SendCapturePointStates(int32_t playerId);
    // Small pieces of session state (GameMpManagerSessionState.cpp). 28: another player's object dies on the
    // second level update after it (nothing for the own player). 102: the own player's health, or its vehicle's
    // while it rides one (q / 65535 x 200). 153: the own player's shots that hit and shots fired. 160: two
    // bytes read and not used. A message cut short is refused (false); so are 102 and 153 without an own
    // player ("GetMyMpPlayer %d").
    static constexpr uint8_t kMessageDelayedDeath = 28;
    static constexpr uint8_t kMessageHealth = 102;
    static constexpr uint8_t kMessageShotCounters = 153;
    static constexpr uint8_t kMessageIgnoredPair = 160;
    bool HandleDelayedDeathMessage(const uint8_t* message, size_t size);
    bool HandleHealthMessage(const uint8_t* message, size_t size);
    bool HandleShotCountersMessage(const uint8_t* message, size_t size);
    // 60, snapshot done (a client to the host): the host sends the requesting device every power-up's state,
    // zone by zone and object by object. 63: the grenade trigger of the level object of that id fires. 66: the
    // 256-byte notice replaces the one on screen and shows for five seconds. 100: the ragdoll of a player's or a
    // networked NPC's object starts with the first three floats; a message whose floats are not all finite is
    // refused. 164: the XP level of the named player's details. 83: the time stamp the position messages after
    // it in the same pass use.
    static constexpr uint8_t kMessageStartLoading = 16;
    static constexpr uint8_t kMessageSnapshotDone = 60;
    static constexpr uint8_t kMessageGrenadeTrigger = 63;
    static constexpr uint8_t kMessageNoticeText = 66;
    static constexpr uint8_t kMessagePositionTime = 83;
    static constexpr uint8_t kMessageRagdollStart = 100;
    static constexpr uint8_t kMessageXpLevel = 164;
    static constexpr size_t kNoticeTextSize = 256;
    bool HandleSnapshotDoneMessage(const uint8_t* message, size_t size, int32_t device);
    bool HandleGrenadeTriggerMessage(const uint8_t* message, size_t size);
    bool HandleNoticeTextMessage(const uint8_t* message, size_t size);
    bool HandlePositionTimeMessage(const uint8_t* message, size_t size);
    bool HandleRagdollStartMessage(const uint8_t* message, size_t size);
    bool HandleXpLevelMessage(const uint8_t* message, size_t size);
    // The six floats of a message 100 are all finite numbers.
    static bool IsRagdollStartSound(const uint8_t* message, size_t size);
    // Message 40 {object id (32 bits), present} of an object with a multiplayer power-up, into the packet of every
    // other active player, or of the player on that device (-1 all); nothing for any other object.
    static constexpr uint8_t kMessagePowerUpState = 40;
    void MP_SendPowerUpState(CGameObject* object, int32_t device);
    // A received 40 shows or hides the power-up; a received 37 gives the power-up (a multiplayer one, else a
    // pick-up) to the player it names. Cut short, of another type or naming no such object: refused (false).
    bool HandlePowerUpStateMessage(const uint8_t* message, size_t size);
    bool HandlePowerUpTakenMessage(const uint8_t* message, size_t size);
    // The host's frame: a taken power-up or pick-up comes back once its respawn seconds passed, told with 40
    // (a multiplayer power-up) or 39.
    void UpdatePowerUpRespawns();
    // The player's XP level as its details carry it; 0 for a player without details.
    int32_t GetXpLevel(int32_t playerId) const;
    int32_t GetCurrentPositionTime() const { return m_currentPositionTime; }

    // --- Players' positions (GameMpManagerPositionRender.cpp, GameMpManagerPositions.cpp) ---------------------
    // The position to draw another player at, render delay behind the session clock: between the received
    // samples around that time, else up to kMaxExtrapolationMs ahead of the newest along the last speed (a
    // stall, counted, past that); snapped when a respawn's jump shows it at once. With fewer than three
    // received samples, the current position.
    static constexpr int kMinRenderSamples = 3;
    static constexpr int32_t kMaxExtrapolationMs = 59;
    static constexpr float kRespawnJump = 400.0f;
    vantor::core::vector3df GetNextRender(int32_t playerId, const vantor::core::vector3df& current,
                                          const PlayerPositionHistory& received, const PlayerPositionHistory& rendered,
                                          bool& snapped);
    // The last received speed over the time since the newest drawn position (at most kMaxExtrapolationMs).
    vantor::core::vector3df MP_GetVelocity(const PlayerPositionHistory& received,
                                           const PlayerPositionHistory& rendered) const;
    // Messages 83 {s32 time} and 20 {u8 player, u16 x, y, z, u8 yaw, u8 pitch} in the unreliable positions
    // packet. The host sends each client the others at 15 updates a second, 10 beyond 100 units (unless the
    // client holds the long-range weapon), 5 out of sight.
    static constexpr uint8_t kMessagePlayerPosition = 20;
    static constexpr size_t kPlayerPositionSize = 10;
    static constexpr int32_t kLongRangeWeapon = 23057;
    static constexpr int32_t kClientPositionPeriodMs = 67;
    static constexpr int32_t kServerPositionPeriodMs = 66;
    int32_t GetPositionRate(int32_t receiver, int32_t sender) const;
    bool ArePlayersVisible(int32_t receiver, int32_t sender) const;
    // Message 20 of the player's newest drawn position; false without one.
    bool MP_WritePlayerPosition(int32_t playerId, std::vector<uint8_t>& out) const;
    static void WritePositionTime(int32_t time, std::vector<uint8_t>& out);
    bool HandlePlayerPositionMessage(const uint8_t* message, size_t size);
    void MP_ClientSendPositionsMessage();
    // The event log's count a second of a client's own positions sent, and one of them a second.
    void LogOwnPositionSent(const MpPlayer& own, int32_t time);
    void MP_ServerSendPositionsMessage();
    // At the frame's end: the host's positions for each client, or a client's own.
    void SendPositions();
    // The NPCs' positions in a co-operative match (GameMpManagerNpcPositions.cpp): the host sends, at most every
    // kNpcPositionPeriodMs, message 83 with its session time and message 118 {u8 NPC id, u16 x, y, z} for each
    // active NPC of the list to every client, unreliably; a client adds each to its copy's received positions.
    static constexpr uint8_t kMessageNpcPosition = 118;
    static constexpr int32_t kNpcPositionPeriodMs = 67;
    void SendNPCPosition(int32_t npcId, std::vector<uint8_t>& out) const;
    void MP_ServerSendNPCPositionsMessage();
    bool HandleNpcPositionMessage(const uint8_t* message, size_t size);
    // Where a client draws the copy of a listed NPC: as GetNextRender, from the copy's position lists and the
    // NPC render delay; the object's own position for an NPC not listed or without enough samples.
    vantor::core::vector3df GetNextRenderNPC(const CGameObject* npc);
    // A client's frame of a listed NPC's copy: it goes to its render position, which its drawn list records.
    void UpdateNpcRenderPosition(CGameObject* npc);
    // The own player's drawn position at the session time, recorded each frame.
    void RecordOwnPosition(const vantor::core::vector3df& position);
    int32_t GetRenderCount() const { return m_renderCount; }

    // --- The connection watch (GameMpManagerConnectivity.cpp) ----------------------------------------------
    // Host, each second per client: lagging when more than half the frames extrapolated it, bad when more than
    // half stalled it; message 67 {player, status} on a change. A client: in trouble when no other player sent
    // it more than one position in a second; it leaves when its 30 s countdown runs out. Every device: the
    // Wi-Fi, the link and the host, with the matching popup; the host removes a client bad for 10001 ms.
    static constexpr uint8_t kMessageConnectionStatus = 67;
    static constexpr int32_t kKickAfterBadMs = 10001;
    void UpdateServerConnectivity();
    void UpdateClientConnectivity();
    void CheckConnectionLoss();
    bool HandleConnectionStatusMessage(const uint8_t* message, size_t size);
    const SConnectivityWatch& GetConnectivityWatch() const { return m_connectivity; }
    // The popup kind a loss asked for (-1 none), taken once by the game-play state.
    int32_t TakePendingPopup();
    virtual void PushMessagePopup(int32_t kind) {
        if (!m_connectivity.popupShown) {
            m_connectivity.pendingPopup = kind;
        }
    }
    // The renderer's frames per second, the device's Wi-Fi.
    virtual int32_t GetRendererFps() const;
    virtual bool HasWiFi() const;
    // Once per level frame: each player's delayed death counts down, and its object dies when it runs out.
    void UpdateDelayedDeaths();
    // Applies a received message 125: the level takes the server's hold timer and holding team. Cut short,
    // another type or a team outside 0 to 2: refused (false).
    bool HandleCaptureCountdownMessage(const uint8_t* message, size_t size);
    // Applies a received message 123 to the point of its index. Cut short, another type or a point index
    // outside the list: refused (false).
    bool HandleCapturePointStateMessage(const uint8_t* message, size_t size);
    // At the match's start: both flags go home (mode 3), the capture points and the level's hold reset (mode 4),
    // every participant's match counters, carried flag, capture point, downed flag and hurt flash are cleared
    // and its countdown set to kObjectiveCountdownMs, and the team scores return to 0.
    static constexpr int32_t kObjectiveCountdownMs = 1000;
    void ResetMatchObjectives();
    // A round of the capture mode won: one to the team's score and a round-win award to its active players.
    void AwardRoundWon(int32_t team);
    // The score of team 1 or 2; 0 for any other team.
    int32_t GetTeamScore(int32_t team) const;
    // The capture-point lines of the announcer, by their sound-file entry: a point taken (by the local
    // player's team: 42 to 44 for "A" to "C", else 39 to 41), being captured (50 to 52, else 47 to 49), all
    // points held (46, else 45) and the streams of a round won by team 1 (35) or team 2 (33).
    static constexpr int32_t kVoicePointTakenByOther = 39;
    static constexpr int32_t kVoicePointTakenByOwn = 42;
    static constexpr int32_t kVoiceAllHeldByOther = 45;
    static constexpr int32_t kVoiceAllHeldByOwn = 46;
    static constexpr int32_t kVoicePointCapturingByOther = 47;
    static constexpr int32_t kVoicePointCapturingByOwn = 50;
    static constexpr int32_t kStreamRoundWonTeam1 = 35;
    static constexpr int32_t kStreamRoundWonTeam2 = 33;
    // Plays an announcer stream by its sound-file entry; the streams come with the session's announcer, until
    // then the entries are kept in the order they were asked for.
    virtual void PlayAnnouncementStream(int32_t entry) { m_announcementStreams.push_back(entry); }
    const std::vector<int32_t>& GetAnnouncementStreams() const { return m_announcementStreams; }
    // Counts every participant's countdown (MpPlayer::triggerCountdownMs) down by the frame's time while it
    // is not negative.
    void UpdatePlayerCountdowns(int32_t elapsedMs);
    // Once per level frame, for every active participant: its effects, then its effect timers, then its flags.
    void UpdatePlayerEffects(int32_t elapsedMs);

    // The team the server's own player takes over a local connection.
    int32_t GetServerTeam() const { return m_serverTeam; }
    void SetServerTeam(int32_t team) { m_serverTeam = team; }

    // The vehicle's place in the match's vehicle list, -1 when it is not there.
    int32_t GetVehicleIndex(const CGameObject* vehicle) const;
    // Seats, respawns and the hand-over of vehicles (GameMpManagerVehicleSeats.cpp). Messages, each with the
    // vehicle's index: 85 entered {player, vehicle, seat} (host to all), 86 left {player, vehicle, credited
    // player or 255}, 87 enter request {player, vehicle, seat} (client to host), 91 kinematic state {length,
    // vehicle, 80 bytes} (the leaving driver; the host forwards it), 136 respawned and 138 at rest {vehicle}.
    // A received index outside the list, a seat other than 0 and 1 or a state that is not finite is refused.
    static constexpr uint8_t kMessageVehicleEntered = 85;
    static constexpr uint8_t kMessageVehicleLeft = 86;
    static constexpr uint8_t kMessageVehicleEnterRequest = 87;
    static constexpr uint8_t kMessageVehicleKinematicState = 91;
    static constexpr uint8_t kMessageVehicleRespawned = 136;
    static constexpr uint8_t kMessageVehicleAtRest = 138;
    static constexpr size_t kVehicleKinematicMessageSize = 84;
    static constexpr int32_t kNoCreditedPlayer = 255;
    // In game mode 7 a destroyed vehicle stays a wreck.
    static constexpr int32_t kModeWithoutVehicleRespawn = 7;
    // Seats the player (0 driver, 1 gunner) on every device the same way; with send the host tells everyone (85).
    void MP_EnterVehicle(int32_t playerIndex, int32_t vehicleIndex, int32_t seat, bool send);
    // The player leaves its vehicle; with send message 86 goes out first, and a client waits for the host's.
    void MP_ExitVehicle(int32_t playerIndex, int32_t vehicleIndex, bool send, int32_t creditedPlayer);
    // The driver, then the gunner, leave (with send, no credit).
    void EjectVehicleOccupants(CGameObject* vehicle);
    // A player killed in a seat leaves it, credited to the killer, then dies as the host's death handling
    // decides it, so the death (29) reaches every device.
    void KillVehicleOccupant(CGameObject* vehicle, CGameObject* occupant, CGameObject* killer);
    void SendVehicleEnterRequest(int32_t playerIndex, int32_t vehicleIndex, int32_t seat);
    // Message 91 of the vehicle's state into the packet (null: the broadcast packet).
    void SendVehicleKinematicState(int32_t vehicleIndex, const uint8_t* state);
    // Whether a received driver (seat 0) or gunner (seat 1) state may move the vehicle here: not for an index
    // outside the list, nor on a client whose own player sits in that seat.
    bool ShouldApplyVehicleSeatUpdate(int32_t vehicleIndex, int32_t seat) const;
    // Host, outside mode 7: the destroyed vehicle's timer starts at its respawn delay.
    void OnVehicleDestroyed(const CGameObject* vehicle);
    // Host: running timers lose the time; one that falls below 0 respawns its vehicle when the spot is clear,
    // else it is set to 1 to try again next frame.
    void UpdateVehicleRespawnTimers(int32_t elapsedMs);
    void MP_RespawnVehicle(int32_t vehicleIndex);
    // Everybody out and every vehicle back, in list order (a capture round restarts).
    void RespawnAllVehicles();
    void SendVehicleAtRest(const CGameObject* vehicle);
    bool HandleVehicleSeatMessage(const uint8_t* message, size_t size, int32_t device);
    // This device's player takes the seat of the listed vehicle: on foot off, its jeep behaviour in the seat
    // (the host's own player, or a client told by message 85); MP_EnterVehicle follows.
    void SeatLocalPlayer(int32_t vehicleIndex, int32_t seat);
    // This device's player's behaviours on foot and in a jeep: its object's, else the level's.
    PlayerComponent* LocalOnFoot();
    CPlayerJeepComponent* LocalJeep();
    // The vehicles' state messages (89 state, 90 full state, 147 gun). Once a frame each device sends what it
    // simulates: the state of a vehicle its player drives (and, on the host, of every vehicle no remote player
    // drives) after a message 83 with the match time, the gun its player mans; the host relays a client's vehicle
    // to the other players. A received message is refused (logged, false) when cut short, when its vehicle index
    // names no listed vehicle, when a client sends one for a vehicle its player does not drive (89) or man (147),
    // or when the vehicle refuses its values.
    static constexpr uint8_t kMessageVehicleState = 89;
    static constexpr uint8_t kMessageVehicleFullState = 90;
    static constexpr uint8_t kMessageVehicleGun = 147;
    void SendVehicleStates();
    // Message 90 of every listed vehicle into one player's packet (host).
    void SendVehicleFullStates(int32_t playerId);
    bool HandleVehicleStateMessage(const uint8_t* message, size_t size, int32_t device);
    bool HandleVehicleFullStateMessage(const uint8_t* message, size_t size);
    bool HandleVehicleGunMessage(const uint8_t* message, size_t size, int32_t device);
    // A player knocked by a jeep: message 154 {player id, the body's velocity as three floats} to the others; a
    // client's run-over damage to the host: message 155 {driver's id, victim's id, damage float}. Received, a
    // velocity not finite or faster than 100 units/s, a damage not finite, negative or above the victim's maximum
    // health, or an id naming no participant's object is refused (logged, false), and so is a claim the sender's
    // player could not have made (IsPlausibleRunOverClaim).
    static constexpr uint8_t kMessageImpactVelocity = 154;
    static constexpr uint8_t kMessageRunOverDamage = 155;
    void SendVehicleImpactPush(int32_t playerId, const vantor::core::vector3df& velocity);
    void SendVehicleImpactDamage(int32_t attackerId, int32_t victimId, float damage);
    bool HandleImpactVelocityMessage(const uint8_t* message, size_t size);
    bool HandleRunOverDamageMessage(const uint8_t* message, size_t size, int32_t device);

    bool IsGameMode0() const { return m_gameMode == 0; }
    bool IsGameMode1() const { return m_gameMode == 1; }
    // Game mode 2 is the last-standing mode: a fatal hit knocks a player down while another stands.
    bool IsGameMode2() const { return m_gameMode == 2; }
    bool IsGameMode3() const { return m_gameMode == 3; }
    bool IsGameMode4() const { return m_gameMode == 4; }
    bool IsGameMode5() const { return m_gameMode == 5; }
    bool IsGameMode6() const { return m_gameMode == 6; }
    bool IsGameMode7() const { return m_gameMode == 7; }
    // True once the match's start countdown has run out.
    bool IsMatchRunning() const { return m_matchRunning; }
    void SetMatchRunning(bool running) { m_matchRunning = running; }
    // The match's results are to be shown: the game-play state puts the results screen up and clears it.
    bool IsShowResultsRequested() const { return m_showResultsRequested; }
    void SetShowResultsRequested(bool requested) { m_showResultsRequested = requested; }
    // The server's end-of-match flag, which the level script's "EndLevel" sets; ending the match on it
    // comes with the session's match flow.
    bool IsEndOfMatch() const { return m_endOfMatch; }
    void SetEndOfMatch(bool end) { m_endOfMatch = end; }

    // Message 18 (GameMpManagerStartGame.cpp), the start for a synchronised device: s32 time until the start,
    // s32 the host's session time, u32 the generator's seed, s32 the spawn point of the device's player. The
    // first announcement of a match sets the host's start time; a client takes the first one it receives.
    static constexpr uint8_t kMessageStartGame = 18;
    static constexpr size_t kStartGameMessageSize = 17;
    bool WriteStartGameMessage(int32_t device, std::vector<uint8_t>& message);
    void MP_ServerSendStartGame(int32_t device) override;
    bool HandleStartGameMessage(const uint8_t* message, size_t size);
    // The synchronisation drains the queue through here: the start announcement is taken from the host alone.
    void HandleBaseMessages(uint8_t type, const uint8_t* message, size_t size, int32_t device) override;

    // --- The match's start and clock (GameMpManagerMatchStart.cpp, GameMpManagerMatchMessages.cpp) -------
    // The game-play state's frame: UpdateMatch before the level moves (messages, joining clients, the start),
    // UpdateMatchFrame after it (the host's balance and end of match).
    void UpdateMatch();
    void UpdateMatchFrame();
    // A client follows the host: true while its match runs or counts down. The host: one active player in
    // each team of a team mode, else two active players.
    bool CanMatchStart() const;
    // Waiting, the 10 s countdown with its texts and sounds, the running clock with its minute warnings.
    void UpdateMatchStart();
    // The level's start counter and time, when its level initialises.
    void OnLevelInit();
    const SMatchClock& GetMatchClock() const { return m_matchClock; }
    SMatchClock& GetMatchClock() { return m_matchClock; }
    // Stops the stream groups and plays the sound file of the announcer entry as a stream.
    virtual void PlayMatchSound(int32_t entry);
    // The level tracking event with the online-and-tournament flag.
    virtual void SendMatchTracking(int32_t event, bool flag);
    bool IsOnlineTournamentMatch() const;
    // The match-message line of the level's interface, from the string (formatted with the value, or as it
    // stands for none).
    void SetMatchText(int32_t stringId, const int32_t* value);
    // Messages 132 (countdown begun: s32 end), 133 (started), 134 (stopped), 135 (the clock: s32 countdown end,
    // s32 elapsed, u8 running, u8 counting down), all in the broadcast packet; 38 (over) comes with the end.
    static constexpr uint8_t kMessageMatchBegin = 132;
    static constexpr uint8_t kMessageMatchStarted = 133;
    static constexpr uint8_t kMessageMatchStopped = 134;
    static constexpr uint8_t kMessageMatchState = 135;
    static constexpr size_t kMatchBeginMessageSize = 5;
    static constexpr size_t kMatchStateMessageSize = 11;
    static constexpr int32_t kTrackingMatchBegin = 28309;
    // The announcer entry said when the countdown begins.
    static constexpr int32_t kMatchCountdownSound = 53;
    static constexpr int32_t kTrackingMatchStopped = 28314;
    // 132 and its tracking event, when the host's countdown starts.
    void SendMatchBegin();
    void MP_ServerSendMatchState();
    bool HandleMatchBeginMessage(const uint8_t* message, size_t size);
    bool HandleMatchStartedMessage(const uint8_t* message, size_t size);
    bool HandleMatchStoppedMessage(const uint8_t* message, size_t size);
    // A stopped online match settles the own player's: coins (XP gain entry 34 percent of the match points),
    // the new XP (164), the score upload; then every record starts over.
    static constexpr size_t kCoinRewardEntry = 34;
    void SettleStoppedMatch();
    bool HandleMatchStateMessage(const uint8_t* message, size_t size);

    // --- Messages ------------------------------------------------------------------------------------

    // Message 79: an enemy spawned by the server. The type byte, the spawner's object id (32 bits), the
    // enemy's network id (8 bits), the wave and spawn indices (8 bits each) and the wave start on the
    // session clock (32 bits), big-endian.
    void MP_SendSpawnerSpawn(const CGameObject* spawner, const CGameObject* enemy, int32_t waveIndex,
                                  int32_t spawnIndex, int32_t waveStart);
    // Applies a received message 79 (its bytes from the type byte on): finds the spawner object and hands
    // the spawn to its spawn manager. A message cut short, of another type, or naming an object without a
    // spawn manager is refused (logged, false) and changes nothing.
    bool HandleSpawnEnemyMessage(const uint8_t* message, size_t size);
    // Message 78, sent at once and unreliably to every device in a packet of its own by the host for a
    // synchronised trigger (which repeats it on its next updates): the type byte, the trigger
    // object's id (32 bits), the hook kind, the network id of the trigger's current activator
    // (GetIdAndTypeForObject; 255 when none) and the session time the hook fires at (32 bits), big-endian.
    void MP_ServerSendUnreliableTriggerAction(const CGameObject* trigger, int32_t hookKind, int32_t fireTime);
    // Applies a received message 78 on a client: the trigger named gets the pending hook of the kind, its
    // fire time and, as the hook's argument, the activator's network id (0 for 255). A message cut short, of
    // another type, or naming an object without a trigger is refused (logged, false).
    bool HandleTriggerActionMessage(const uint8_t* message, size_t size);
    // Message 81: a door's state change: the type byte, the door object's id (32 bits) and the code.
    void SendDoorState(const CGameObject* door, uint8_t code);
    // Applies a received message 81 (its bytes from the type byte on) to the door it names. A message cut
    // short, of another type, or naming an object without a door is refused (logged, false).
    bool HandleDoorStateMessage(const uint8_t* message, size_t size);
    // Message 80: the type byte and the value (32 bits) that a script's "SendResume" gives the other devices'
    // "WaitForServer" waits.
    static constexpr uint8_t kMessageResume = 80;
    static constexpr size_t kResumeMessageSize = 5;
    void MP_SendServerResume(int32_t value);
    // A received 80 sends EvServerResume with its value at once. Cut short or of another type: refused (false).
    bool HandleServerResumeMessage(const uint8_t* message, size_t size);

    // --- Positions on the wire (GameMpManagerWorldBox.cpp) ---------------------------------------------
    // Positions travel as three 16-bit steps over the level's world box: the bounding box of every
    // collision object of the physics world, taken once the level's physics world is built. Without a box
    // (or along an axis without extent) every position travels as the box's minimum.
    void InitPositionQuantization();
    // Takes the box and its per-axis scales.
    void SetWorldBox(const vantor::core::aabbox3df& box);
    const vantor::core::aabbox3df& GetWorldBox() const { return m_worldBox; }
    // Per axis truncate((p - minimum) x 65535 / extent). A position outside the box travels as the nearest
    // value inside it (0 or 65535), never wrapped round to the other side of the level.
    void QuantizePosition(const vantor::core::vector3df& position, uint16_t steps[3]) const;
    vantor::core::vector3df DequantizePosition(const uint16_t steps[3]) const;
    // The vehicle and mech messages' one-byte values: low + truncate((value - minimum) x (high - low) /
    // (maximum - minimum)) as its low 8 bits, and back; a byte of a full turn in degrees (1.40625 a step).
    static uint8_t QuantizeToByte(float value, int32_t low, int32_t high, float minimum, float maximum);
    static float DequantizeFromRange(int32_t q, int32_t low, int32_t high, float minimum, float maximum);
    static float ByteToDegrees(uint8_t b) { return static_cast<float>(b) * 1.40625f; }
    // An angle in degrees as a byte: truncated to whole degrees, brought into 0..359, then truncate(a x
    // 0.7111111f); -90 gives 192, 359.9 gives 255, 720 gives 0. A value that is not a number gives 0.
    static uint8_t AngleToByte(float degrees);
    // A component of a unit vector, -1 to 1, as 16-bit steps: truncate((c + 1) x 32767.5), clamped; 32767
    // for a value that is not a number.
    static uint16_t QuantizeUnitComponent(float component);
    // 16-bit steps back to -1 to 1 (0 is -1, 65535 is 1).
    static float DequantizeUnitComponent(uint16_t steps);
    // Position histories: a sample stamped now on the session clock; a sample that carries its own time (an
    // older one goes into time order, one of a time already held is dropped); the insertion itself, which
    // answers the sample's index or -1 when it was dropped. At most 63 samples stay.
    void AddPositionSample(const vantor::core::vector3df& position, PlayerPositionHistory& history) const;
    static void AddReceivedPositionSample(const PlayerPosition& sample, PlayerPositionHistory& history) {
        history.AddReceived(sample);
    }
    static int InsertPositionSample(PlayerPositionHistory& history, const PlayerPosition& sample) {
        return history.Insert(sample);
    }

    // --- Physics objects (GameMpManagerPhysicsObjects.cpp) ---------------------------------------------
    // The host moves the free physics objects (component type 143); the others replay their motion.
    // Pushes the object's body by the impulse at the point (relative to the body's centre); only the host
    // does, and only an object with a body. False when nothing was pushed.
    bool ApplyPhysicsImpulse(CGameObject* object, const vantor::core::vector3df& impulse,
                             const vantor::core::vector3df& relativePoint);
    // Message 119, where a physics object is: the type byte, the object's id (32 bits), the session time
    // (32 bits), its position (three 16-bit steps over the world box) and its rotation quaternion x, y, z, w
    // as four 10-bit values packed into five bytes; big-endian.
    static constexpr uint8_t kMessagePhysicsObjectState = 119;
    static constexpr size_t kPhysicsObjectStateMessageSize = 1 + 4 + 4 + 3 * 2 + 5;
    void SendPhysicsObjectTransform(const CGameObject* object);
    // Moves the body of the object's physics object (type 143) there; nothing for an object without one, or
    // for a position or rotation that is not finite.
    void SetPhysicsObjectTransform(CGameObject* object, const vantor::core::vector3df& position,
                                   const vantor::core::quaternion& rotation);
    // Applies a received message 119 on a client: the object it names gets the motion sample. A message cut
    // short, of another type, received by the host (the objects move there), naming an object without a
    // physics object, or carrying a zero rotation is refused (logged, false).
    bool HandlePhysicsObjectStateMessage(const uint8_t* message, size_t size);

    // Message 106: an interactive object used (release false) or let go (release true) on this device: the
    // type byte, the object's id (32 bits, big-endian), the release flag (1 release, 0 use) and the sending
    // player's id.
    void MP_SendInteractMessage(const CGameObject* object, bool release);
    // Applies a received message 106: the object's interactive switches to its used form (SetUsed) on flag 0,
    // flag 1 changes nothing; the host passes the message on to the other players unchanged. A message cut short, of another
    // type, with another flag, or naming an object without an interactive is refused (logged, false).
    bool HandleInteractMessage(const uint8_t* message, size_t size);

    // --- Grenades (GameMpManagerGrenades.cpp) -----------------------------------------------------------
    // Message 26 {thrower, throw time (match ms, 32 bits), x, y, z, direction and the thrower's motion (three
    // 16-bit unit steps each), grenade-type index, weapon-type index}; 27 adds the extra value (a float) when it
    // is above 0. Thrower -1: the local player, now. The host writes it into the packet of every other active
    // player not on the excluded device, a client into its broadcast packet.
    static constexpr uint8_t kMessageGrenadeThrow = 26;
    static constexpr uint8_t kMessageGrenadeThrowExtra = 27;
    static constexpr size_t kGrenadeThrowMessageSize = 26;
    void MP_SendGrenadeThrow(const vantor::core::vector3df& position, const vantor::core::vector3df& direction,
                             const vantor::core::vector3df& motion, int32_t grenadeType, int32_t weaponType,
                             float extraValue, int32_t excludedDevice, int32_t throwTime, int32_t throwerId);
    void MP_WriteGrenadeThrow(std::vector<uint8_t>& packet, const vantor::core::vector3df& position,
                              const vantor::core::vector3df& direction, const vantor::core::vector3df& motion,
                              int32_t grenadeType, int32_t weaponType, float extraValue, int32_t throwTime,
                              int32_t throwerId) const;
    // A received 26 or 27: a grenade of that type from the level's pool flies from the position. Cut short or
    // of another type: refused (false); a type the match does not list or a pool without a free grenade
    // throws nothing.
    bool HandleGrenadeThrowMessage(const uint8_t* message, size_t size);
    // Message 57 for a joining device: the count, then per grenade lying armed in the level {thrower, x, y, z,
    // rotation x, y, z as byte angles, grenade-type index}.
    static constexpr uint8_t kMessageLyingGrenades = 57;
    static constexpr size_t kLyingGrenadeRecordSize = 11;
    void MP_ServerSendLyingGrenades(int32_t device);
    bool HandleLyingGrenadesMessage(const uint8_t* message, size_t size);
    // --- Shots (GameMpManagerFire.cpp) -----------------------------------------------------------------
    // Message 24, a shot, and message 25, the short shot the host sends for projectiles whose data has the
    // kind byte set (the receivers rebuild it from the shooter's aim). Every device launches its own copy.
    static constexpr uint8_t kMessageFire = 24;
    static constexpr uint8_t kMessageShortFire = 25;
    static constexpr size_t kShortFireMessageSize = 2;
    // Type, 16-bit length, then the body: time 4, shooter 1, origin 6, direction 6, weapon index 1, flags 1.
    static constexpr size_t kFireHeaderSize = 3;
    static constexpr size_t kFireBodySize = 19;
    static constexpr uint8_t kFireFlagSecondMode = 1 << 0;
    static constexpr uint8_t kFireFlagCharge = 1 << 1;
    static constexpr uint8_t kFireFlagLaunchOption = 1 << 2;
    static constexpr uint8_t kFireFlagTarget = 1 << 3;
    static constexpr uint8_t kFireFlagDisplayOption = 1 << 4;
    // The weapon whose shots the host's lock-on accompanies.
    static constexpr int32_t kBeamWeaponId = 23088;
    // A message 24 as it travels, its fields still in their wire steps.
    struct SFireFields {
        int32_t time = 0;
        uint8_t shooterId = kNoNetworkId;
        uint16_t origin[3] = {0, 0, 0};
        uint16_t direction[3] = {0, 0, 0};
        uint8_t weaponIndex = kNoNetworkId;
        uint8_t flags = 0;
        uint16_t charge = 0;
        uint8_t targetKind = NET_NOT_FOUND;
        uint8_t targetId = kNoNetworkId;
    };
    // The weapon and grenade types the level's loading reports; messages name a weapon by its index here.
    void AddWeaponType(int32_t typeId);
    void AddGrenadeType(int32_t typeId);
    // The type's index, 255 when the list does not hold it; the type at an index, -1 past the list.
    uint8_t GetWeaponTypeIndex(int32_t typeId) const;
    int32_t GetWeaponTypeAt(uint8_t index) const;
    const std::vector<int32_t>& GetGrenadeTypes() const { return m_grenadeTypes; }
    // The host writes one message 24 into the packet of every active player whose device is not the excluded
    // one; a client writes it into the broadcast packet. time -1: now on the match clock.
    virtual void MP_SendFireMessage(const vantor::core::vector3df& origin, const vantor::core::vector3df& aimedPoint,
                                    int32_t weaponId, CGameObject* shooter, int32_t fireMode, bool chargePresent,
                                    int32_t displayOption, float charge, int32_t launchOption, int32_t targetKind,
                                    int32_t targetId, int32_t excludedDevice, int32_t time);
    // One message 24 in wire order, its length patched in at the end; target kind 3 leaves the target out.
    void MP_WriteFireMessage(std::vector<uint8_t>& message, const vantor::core::vector3df& origin,
                             const vantor::core::vector3df& aimedPoint, int32_t weaponId, const CGameObject* shooter,
                             int32_t fireMode, bool chargePresent, int32_t displayOption, float charge,
                             int32_t launchOption, int32_t targetKind, int32_t targetId, int32_t time) const;
    // Reads one message 24 from its type byte on; false (logged) when it is cut short or its length does not
    // match its flags.
    static bool ReadFireMessage(const uint8_t* message, size_t size, SFireFields& fields);
    // Host only: message 25 for the shooter into the packet of every other active player whose device is not
    // the excluded one.
    virtual void MP_SendShortFireMessage(CGameObject* shooter, int32_t excludedDevice);
    // The object's id in the networked NPC list; 255 when it is not there.
    uint8_t GetNpcNetId(const CGameObject* object) const;
    // Receipt of messages 24 and 25 (the device they came from): the shot is launched here, and the host
    // passes it on to the other devices. A shot that names no live shooter, or starts outside the level's
    // box, is dropped (false).
    bool HandleFireMessage(const uint8_t* message, size_t size, int32_t device);
    bool HandleShortFireMessage(const uint8_t* message, size_t size);
    // Receipt of 58 {shooter, target} on the other devices: the shooter's next beam in this batch holds on the
    // target's position.
    bool HandleLockOnMessage(const uint8_t* message, size_t size);

    // What the server's health components report. Every damage they take in a session, but for kind 14 and
    // damage to a player whose death was already announced (messages 21 to 23 with the attacker's position
    // as the hit vector); every death, and in the last-standing mode every player whose health reached 0
    // (messages 29 and 30 with the kill credit). The messages come with the session's message writer.
    virtual void MP_SendDamageMessageFromAttacker(CGameObject* victim, const TDamageInfo& damage);
    virtual void MP_ServerObjectKilled(CGameObject* victim, const TDamageInfo& damage);
    // The last player standing fell: every active player who is not dead is marked dead (and no longer
    // down) and reported without a killer, with weapon id 1 for reason 1 (else 0).
    virtual void KillAllStandingPlayers(int32_t reason);

    // Deaths and kills (GameMpManagerDeaths.cpp). The host reports a death with message 29 (8 bytes: victim,
    // killer or 255, weapon id low 16 bits, flags, source kind, body part << 4 | direction sector), a
    // networked object's with 30, and a player's mines go with 61; every device credits the kill the same way.
    static constexpr uint8_t kMessageDeath = 29;
    static constexpr uint8_t kMessageObjectDestroyed = 30;
    static constexpr uint8_t kMessageRemoveMines = 61;
    static constexpr size_t kDeathMessageSize = 8;
    static constexpr uint8_t kDeathFlagHeadShot = 1;
    static constexpr uint8_t kDeathFlagRecord = 2;
    static constexpr uint8_t kDeathFlagKind8 = 4;
    static constexpr uint8_t kDeathFlagKind14 = 8;
    static constexpr int32_t kPowerSourceKind = 7;
    struct SDeathReport {
        int32_t weaponId = -1;
        bool headShot = false;
        int32_t sourceKind = 0;
        bool recordFlag = false;
        bool kind8 = false;
        bool kind14 = false;
        // Below 0: none.
        int32_t bodyPart = -1;
        int32_t directionSector = 0;
    };
    void AddDeadMessage(CGameObject* victim, CGameObject* killer, const SDeathReport& report);
    void MP_HandleDeath(int32_t victimId, int32_t killerId, int32_t weaponId, bool headShot, int32_t sourceKind,
                        int32_t bodyPart, const vantor::core::vector3df& deathPoint);
    void ApplyPlayerDeath(int32_t victimPlayer, const TDamageInfo& damage, bool powerKill);
    void ReportKill(int32_t killerId, int32_t victimId, int32_t weaponId, bool headShot, bool recordFlag,
                    int32_t sourceKind);
    void AwardFirstBlood(int32_t killerId);
    // The local player's statistics of its kill of an active player (GameMpManagerKillStats.cpp).
    void CountKillStatistics(int32_t weaponId, bool headShot, bool recordFlag);
    // The match's kill counters: power kills (0), then the weapons' (1 to 11); cleared with the session.
    const std::array<int32_t, 12>& GetMatchKillCounters() const { return m_matchKillCounters; }
    void CreditKill(MpPlayer& killer, CGameObject* victim);
    // Scores (GameMpManagerScores.cpp). The score of one kill by the killer's streak after it (game mode 7:
    // the fixed kill score); on the host also the domination (third kill of one victim) and the revenge.
    void AwardKillScore(MpPlayer& killer, CGameObject* victim);
    // Host: two or more kills of one player in a frame.
    void AwardMultiKill(int32_t kills, int32_t playerIndex);
    // Host, every match frame: each active player's kills since the last frame.
    void UpdateMultiKills();
    // Host, every match frame outside game mode 7 with killchains on: each player's selected killchains its kill
    // streak has earned become active, and every player hears of it (162).
    void MP_ServerUpdateKillchains();
    // The gain times the player's multiplier as match points (the gain itself as score), shown to the player;
    // the points.
    int32_t AwardScore(MpPlayer& player, int32_t gain, int32_t textId, int32_t extra);
    void AwardServerScore(MpPlayer& player, int32_t gain, int32_t kind, int32_t textId);
    // Message 50 {player, points s32, gain s32, kind, text id s32}: a score only the host sees.
    static constexpr uint8_t kMessageScore = 50;
    static constexpr size_t kScoreMessageSize = 15;
    void MP_SendScoreMessage(int32_t playerIndex, int32_t points, int32_t gain, int32_t kind, int32_t textId);
    bool HandleScoreMessage(const uint8_t* message, size_t size);
    // A bonus of the kill (first blood, head shot): the gain entry times the killer's multiplier, shown to it.
    void AwardKillBonus(MpPlayer& killer, size_t gainEntry, int32_t textId);
    bool IsFirstBloodTaken() const { return m_firstBlood; }
    void SetFirstBloodTaken(bool taken) { m_firstBlood = taken; }
    bool HandleDeathMessage(const uint8_t* message, size_t size);
    bool HandleObjectDestroyedMessage(const uint8_t* message, size_t size);
    bool HandleRemoveMinesMessage(const uint8_t* message, size_t size);
    // Message 61 for the player, and its mines go here too.
    void SendRemoveMines(int32_t playerId);
    // Message 44 {player}: the player is down (downed flag, hurt flash, the local player's controls held).
    static constexpr uint8_t kMessagePlayerDowned = 44;
    void MP_SendPlayerDowned(int32_t playerIndex);
    bool HandlePlayerDownedMessage(const uint8_t* message, size_t size, int32_t device);
    void MarkPlayerDowned(int32_t playerIndex);

    // Respawns (GameMpManagerRespawns.cpp): a client asks with 32 {player}; the host picks the spawn point and
    // tells every device with 31 {session time s32, player, spawn point id s32}.
    static constexpr uint8_t kMessageRespawn = 31;
    static constexpr size_t kRespawnMessageSize = 10;
    static constexpr size_t kRespawnRequestMessageSize = 2;
    void MP_SendRespawnMessage(int32_t playerIndex, int32_t spawnPointId);
    bool HandleRespawnMessage(const uint8_t* message, size_t size);
    bool HandleRespawnRequestMessage(const uint8_t* message, size_t size, int32_t device);

    // Revives of game mode 2 (GameMpManagerRevives.cpp). The host's player state 43 {subject, other, flags:
    // bit 0 down (clear: brought back), bit 1 the caller's flag, bit 2 announce}; the revive progress 48
    // {down player, reviver, session time it began s32, 1 began / 0 broken off}.
    static constexpr uint8_t kMessagePlayerState = 43;
    static constexpr size_t kPlayerStateMessageSize = 4;
    static constexpr uint8_t kMessageReviveProgress = 48;
    static constexpr size_t kReviveProgressMessageSize = 8;
    // A standing team mate closer than this (squared) to a down player revives it after kReviveMs.
    static constexpr float kReviveDistanceSq = 16.0f;
    static constexpr uint32_t kReviveMs = 3001;
    void MP_SendPlayerDownMessage(int32_t subject, int32_t other, bool down, bool callerFlag, bool announce);
    bool HandlePlayerStateMessage(const uint8_t* message, size_t size);
    bool HandleReviveProgressMessage(const uint8_t* message, size_t size);
    // Host, every frame of game mode 2: the revive timers of the down players' team mates.
    void UpdateRevives();
    // The revive of a down player by its team mate, and a knock-down by the attacker (or none), as every
    // device scores them.
    void ScoreRevive(MpPlayer& revived, MpPlayer& reviver);
    // `counted` adds the knock-down to the downed player's times knocked down.
    void ScoreKnockDown(MpPlayer& down, MpPlayer* attacker, bool counted = true);
    // Knock-downs (GameMpManagerKnockDowns.cpp). Host, game mode 2: a fatal hit downs the victim instead of
    // killing it (its mines go, it leaves its ride, message 43 when scored); the attacker's streak scores.
    void MP_KnockDownPlayer(CGameObject* victim, CGameObject* attacker, int32_t unused, bool scored);
    // A downed player's time ran out: it dies, reported with weapon 0.
    void MP_BleedOut(int32_t playerIndex, CGameObject* killer);
    // The scores of knock-down streaks, of several knock-downs in one frame (host, message 50), of revive
    // streaks and of the med-box revive (host: message 50 too).
    void AwardKnockDownStreak(int32_t playerIndex);
    void AwardMultiKnockDown(int32_t knockDowns, int32_t playerIndex);
    void UpdateMultiKnockDowns();
    void AwardReviveStreak(int32_t playerIndex);
    void AwardMedBoxRevive(int32_t playerIndex);
    void SendReviveProgress(int32_t down, int32_t reviver, int32_t began, bool running);
    // The kill feed's line of a knock-down or a revive: the other party over the subject.
    void ShowPlayerStateInFeed(int32_t other, int32_t subject, bool down);
    // Rounds of game mode 2: when every player of a team is down, the host waits kRoundEndDelayMs and tells
    // every device the other team won the round (45 {team}); each device ends the round alike.
    static constexpr uint8_t kMessageRoundWon = 45;
    static constexpr int32_t kRoundEndDelayMs = 500;
    void EndRound(int32_t winningTeam);
    bool HandleRoundWonMessage(const uint8_t* message, size_t size);
    // Message 21, damage the server dealt (a script's damage with a zero hit point, the damage zones' totals
    // at the target's position), and messages 29 and 30, the death of a player or an NPC with its killer and
    // weapon (null and -1: none). Their encoding belongs to the session's message writer; until it exists the
    // calls are kept here in the order they were made.
    struct SDamageMessage {
        ObjectHandle victim;
        ObjectHandle source;
        float amount;
        int32_t kind;
        vantor::core::vector3df hitPoint;
    };
    virtual void MP_SendDamageMessage(CGameObject* victim, const TDamageInfo& damage);
    // --- Damage reports (GameMpManagerDamage.cpp) --------------------------------------------------------
    // Message 21 {attacker, victim, flags, amount, kind << 4 | direction sector, hit location} to the victim's
    // device; 22 {attacker, victim, body part} and 23 {attacker, victim, amount, body part} to the others who see
    // the damage. Flags: bit 0 the amount in 1/32 steps (amounts below 8), bit 1 a head shot, bit 2 source kind 1.
    static constexpr uint8_t kMessagePlayerDamage = 21;
    static constexpr uint8_t kMessageDamageSeen = 22;
    static constexpr uint8_t kMessageObjectDamage = 23;
    static constexpr size_t kPlayerDamageMessageSize = 7;
    static constexpr size_t kDamageSeenMessageSize = 4;
    static constexpr size_t kObjectDamageMessageSize = 5;
    static constexpr uint8_t kDamageFlagFraction = 1 << 0;
    static constexpr uint8_t kDamageFlagHeadShot = 1 << 1;
    static constexpr uint8_t kDamageFlagSourceKind = 1 << 2;
    // The server's report of one damage its health component took, the hit vector relative to the victim.
    void MP_SendDamageMessage(CGameObject* victim, const TDamageInfo& damage, const vantor::core::vector3df& hitVector);
    // An amount as its byte: below 8 in 1/32 steps (fraction set), else min(amount, 255) truncated.
    static uint8_t EncodeDamageAmount(float amount, bool& fraction);
    static float DecodeDamageAmount(uint8_t amount, bool fraction);
    // The horizontal direction's compass sector 0..15 (22.5 degrees each), -1 for no number; the direction
    // is normalised in place. Back: the sector's unit direction.
    static int32_t EncodeDirectionSector(vantor::core::vector3df& direction);
    static vantor::core::vector3df DecodeDirectionSector(int32_t sector);
    // A point relative to the victim's base as its quadrant (0, 4, 8, 12) | height band (0..3) of the victim's
    // height. Back: the point on the victim's radius at the band's middle height.
    static uint8_t EncodeHitLocation(const vantor::core::vector3df& vector, float height);
    static vantor::core::vector3df DecodeHitLocation(uint8_t location, float radius, float height);
    // Receipt of messages 21 to 23: the damage is applied to the victim's object here. Cut short, of another
    // type or naming no victim: refused (logged, false).
    bool HandleDamageMessage(const uint8_t* message, size_t size);
    // Message 126 {own player id, amount as a little-endian float}: damage a client inflicts on its own player; the
    // host applies it (kind 0, the player its own source). On the host the damage is applied directly. An amount
    // that is not a finite number or is negative (which would heal) is refused with a log line.
    // --- Bullet hits (GameMpManagerHits.cpp) ------------------------------------------------------------
    // Damage to players is the host's to decide: every device simulates every shot, and a bullet hit on a player
    // counts on the host alone. The one exception: over a local connection a client's own bullet on the host's
    // player is reported with message 109 {target, amount, kind << 4 | sector, body part (32 bits), weapon id
    // (32 bits)}, and the host's copy of that shot leaves it alone. Hits on other objects apply where they land.
    static constexpr uint8_t kMessagePlayerHit = 109;
    static constexpr size_t kPlayerHitMessageSize = 12;
    static constexpr uint8_t kMessageLockOn = 58;
    static constexpr size_t kLockOnMessageSize = 3;
    // In the last-standing mode a player who spawned less than this long ago takes no reported hit.
    static constexpr int32_t kSpawnHitGraceMs = 1000;
    static bool IsInSpawnHitGrace(int32_t sinceSpawnMs) { return sinceSpawnMs < kSpawnHitGraceMs; }
    // A bullet's hit on the target, as the targetable component found it.
    void MP_BulletHit(CGameObject* target, const TDamageInfo& damage);
    // Host only: applies a bullet hit; in modes 5 and 6 a player loses its whole health, in the last-standing
    // mode the host's downed player takes none. A hit of the lock-on weapon between players sends message 58.
    virtual void MP_ServerApplyHit(CGameObject* target, const TDamageInfo& damage);
    // The loadout perks of one hit of the attacker on a victim player (GameMpManagerDamagePerks.cpp): the damage
    // multiplier and bonus percentage they give, or a dodge. Rolls draw from the game's seeded generator.
    void ApplyDamagePerks(CGameObject* attacker, CGameObject* victim, float& multiplier, float& bonus, bool& dodged);
    // Raises the object's health by the loadout's heal percentage of its maximum, capped at the maximum.
    void HealByPerk(CGameObject* object);
    void MP_SendPlayerHitMessage(const CGameObject* target, const TDamageInfo& damage, int32_t bodyPart,
                                 int32_t weaponId);
    // Receipt of message 109 on the host from the device's player. Ignored (false) when cut short, when the
    // target is unknown or dead, when IsPlausibleHitClaim refuses it, or in the last-standing mode when the
    // target spawned less than kSpawnHitGraceMs ago.
    bool HandlePlayerHitMessage(const uint8_t* message, size_t size, int32_t device);
    // The host's checks of a client's claims (GameMpManagerClaims.cpp), each false (with the refusal logged)
    // unless the sender's player is in the match and alive and could have done it:
    // - a hit (109): a local session, the target the host's player or a mech, a weapon the sender holds, the
    //   target within its range, no more than its damage on the target's most sensitive body, a shot of it
    //   received before the hit for each of its pellets, and no more hits within a second than its fire rate
    //   allows;
    // - a crush (146): the sender pilots a mech within reach of the victim;
    // - a run-over (155): the sender drives a vehicle that touches the victim, no more than a vehicle at its
    //   speed limit deals;
    // - a knock-down (44): of the sender's own player;
    // - a hit on an NPC (108): in a co-op match, by the weapon the sender's player holds, within its range, damage
    //   and fire rate as for a hit.
    bool IsPlausibleHitClaim(int32_t sender, const CGameObject& target, int32_t weaponId, float amount);
    bool IsPlausibleNpcHitClaim(int32_t sender, const CGameObject& npc, float amount);
    // The weapon's range, damage on the target and fire rate allow the sender's hit, and a shot of the weapon
    // that the sender's device sent lies behind it.
    bool IsWithinWeaponsReach(int32_t sender, uint8_t type, const CGameObject& shooter, const CGameObject& target,
                              int32_t weaponId, const CComponentWeapon& weapon, float amount);
    bool IsPlausibleCrushClaim(int32_t sender, const CGameObject& victim);
    bool IsPlausibleRunOverClaim(int32_t sender, const CGameObject& victim, float damage);
    bool IsPlausibleDownedClaim(int32_t sender, int32_t downed);
    // Players and vehicles move while a claim travels: kLatencyToleranceMs at the fastest mover's 20 units a
    // second, on both sides.
    static constexpr float kClaimReachSlack =
        2.0f * 20.0f * static_cast<float>(HitRateWindow::kLatencyToleranceMs) / 1000.0f;
    // Amounts travel as truncated bytes or floats computed on another device.
    static constexpr float kClaimAmountRounding = 1.0f;
    // Logs the refusal of a client's message (at most once a second per sender and type); always false.
    bool RefuseClaim(int32_t sender, uint8_t type, const char* reason) const;
    // The player of the sending device, as its record carries it; -1 for a device without one.
    int32_t PlayerOfDevice(int32_t device) const;
    // Hits on networked NPCs (GameMpManagerNpcHits.cpp): the host alone applies their damage and decides the deaths.
    // In a co-op match the shooting device reports its own with message 108 {NPC id, amount (saturated at 255),
    // hit location}; the host checks the report, applies it and passes it on to the players of the other devices.
    // A client's copy of an NPC takes only a token amount of a hit, for the reaction.
    static constexpr uint8_t kMessageNpcHit = 108;
    static constexpr size_t kNpcHitMessageSize = 4;
    void MP_BulletHitNPCLocal(CGameObject* npc, const TDamageInfo& damage);
    void MP_LocalAddNPCDamageMessage(CGameObject* npc, const TDamageInfo& damage,
                                     const vantor::core::vector3df& hitVector);
    // Receipt of 108 from the device (the attacker is its player over a local connection).
    void MP_ServerApplyNPCHit(int32_t device, int32_t npcId, int32_t amount, int32_t location);
    bool HandleNpcHitMessage(const uint8_t* message, size_t size, int32_t device);
    // The shooter's shot is this device's to decide: its own player's, or on the host any shooter but another
    // device's player.
    bool IsOwnShot(const CGameObject* shooter) const;
    // A player's weapon in hand (the local weapon manager's, or the remote avatar's); -1 for any other object.
    int32_t GetCurrentWeaponOf(const CGameObject* object) const;
    static constexpr uint8_t kMessageSelfDamage = 126;
    static constexpr size_t kSelfDamageMessageSize = 6;
    void MP_SendSelfDamage(float amount);
    bool HandleSelfDamageMessage(const uint8_t* message, size_t size);
    const std::vector<SDamageMessage>& GetSentDamageMessages() const { return m_damageMessages; }
    // A death without a damage record: the weapon id and bit 0 of flags the head shot.
    void AddDeadMessage(CGameObject* dead, CGameObject* killer, int32_t weaponId, int32_t flags);
    // The player's life cycle call still kept as a record: the server's team and class after a respawn (47,
    // whose bytes are the respawn 31 and a team switch); by message type and player index. A client's respawn
    // request (32) and loadout (33) travel as bytes alone.
    static constexpr uint8_t kMessageRequestRespawn = 32;
    static constexpr uint8_t kMessageLoadout = 33;
    static constexpr uint8_t kMessageTeamAndClass = 47;
    virtual void RecordPlayerMessage(uint8_t type, int32_t playerIndex) {
        m_playerMessages.emplace_back(type, playerIndex);
    }
    // Message 32 for the player into the broadcast packet.
    void MP_ClientAddRequestRespawnMessage(int32_t playerIndex);
    // Message 33 with the player's loadout as its details hold it, into the broadcast packet.
    void MP_ClientAddLoadoutMessage(int32_t playerIndex);
    // Recorded; then a pending team switch of the respawning player is carried out (message 47 to all) while
    // the teams are still apart by two or more, else dropped.
    void MP_SendTeamAndClass(int32_t playerIndex, const CGameObject* spawnPoint);
    const std::vector<std::pair<uint8_t, int32_t>>& GetPlayerMessages() const { return m_playerMessages; }
    // The messages of the player's rides and elevators: a client's mounted-gun request (127, the gun's id),
    // the gun taken (128, its id), the gun left (129), a client's mech request (140, the mech's index), the
    // mech taken (141, its index), the mech left (142, its index) and an elevator entered (149, its object id)
    // or left (150). Queued by type, player index and value; their wire contents come with the session.
    static constexpr uint8_t kMessageMachineGunRequest = 127;
    static constexpr uint8_t kMessageMachineGunTaken = 128;
    static constexpr uint8_t kMessageLeftMachineGun = 129;
    static constexpr uint8_t kMessageMechRequest = 140;
    static constexpr uint8_t kMessageMechTaken = 141;
    static constexpr uint8_t kMessageLeftMech = 142;
    static constexpr uint8_t kMessageCrush = 146;
    static constexpr uint8_t kMessageElevatorEntered = 149;
    static constexpr uint8_t kMessageElevatorLeft = 150;
    struct SValueMessage {
        uint8_t type;
        int32_t playerIndex;
        int32_t value;
    };
    virtual void RecordValueMessage(uint8_t type, int32_t playerIndex, int32_t value) {
        m_valueMessages.push_back({type, playerIndex, value});
    }
    const std::vector<SValueMessage>& GetValueMessages() const { return m_valueMessages; }
    // How early a client asks for its respawn before the server's delay ends (ms), and the GetTimeMs time
    // the match started.
    int32_t GetRespawnLeadTime() const { return m_respawnLeadTime; }
    void SetRespawnLeadTime(int32_t ms) { m_respawnLeadTime = ms; }
    int32_t GetMatchStartTime() const { return m_matchStartTime; }
    void SetMatchStartTime(int32_t ms) { m_matchStartTime = ms; }
    // This match's per-weapon and per-perk totals, which the player card adds up (cleared by a match restart).
    MpMatchTotals& GetMatchTotals() { return m_matchTotals; }
    // Takes a dead NPC out of the NPC list, with its queued commands; the later entries keep their ids. An
    // object the list does not hold (or holds with id 255) is logged and changes nothing.
    void removeNPCFromList(const CGameObject* object);
    // Marks the object's networked-object entry removed (state 255): it keeps its object and network id,
    // which still answers for it.
    void RemoveNetObjectFromList(const CGameObject* object);
    // Message 39 of an object's pick-up (of the linked slot shown last, else its own) into the packet of every
    // other active player, or of the player on that device (-1 all): {object id, state bits (1 present, 2 the
    // pick-up's own amount follows), that amount (else 0), weapon id (16 bits), amount (8), throwable type (16),
    // x, y, z, zone id, linked slot}.
    // Nothing for an object without a pick-up.
    static constexpr size_t kPickUpStateMessageSize = 23;
    void MP_SendObjectStateMessage(CGameObject* object, int32_t device);
    // A received 39 shows or hides the pick-up of a known object. For an object this device lacks (a weapon
    // dropped on another device) the local weapon manager's entry of the weapon id gives its drop pick-up,
    // which takes the id, position and zone and shows. With state bit 2 the pick-up takes the message's amount,
    // without it the data's again. Cut short, of another type, or with no pick-up to make: refused (logged,
    // false).
    bool HandlePickUpStateMessage(const uint8_t* message, size_t size);
    bool CreateReceivedPickUp(const uint8_t* message);
    // The host's frame: a weapon a dead player dropped goes once 30001 ms passed, told with 39.
    void UpdateDroppedWeapons();

    // Power hits (the melee power's), damage kind 5. A client reports its hit on a participant with message
    // 62 {target's network id, weapon type}; the encoding belongs to the session's message writer, so far the
    // reports are kept here in the order they were made.
    static constexpr int32_t kPowerHitKind = 5;
    struct SPowerHit {
        int32_t targetId;
        int32_t weaponType;
    };
    virtual void MP_ClientAddPowerHitMessage(int32_t targetId, int32_t weaponType) {
        m_powerHits.push_back({targetId, weaponType});
    }
    const std::vector<SPowerHit>& GetSentPowerHits() const { return m_powerHits; }
    // Server: the attacker's power hit on the victim (participant indices). Refused between teammates of a
    // team mode unless friendly fire is on outside mode 2; in mode 5 it takes the victim's whole health. The
    // victim's object takes a record of the amount and kind 5 from the attacker's object, and the power-hit
    // sound plays for it.
    void MP_ServerApplyPowerHit(float amount, int32_t attacker, int32_t victim, int32_t time);
    // The power-hit sound of the kind at the participant; the sounds come with the session's player sounds,
    // so far the requests are kept here in the order they were made.
    virtual void PlayPowerHitSound(int32_t playerId, int32_t kind) { m_powerHitSounds.emplace_back(playerId, kind); }
    const std::vector<std::pair<int32_t, int32_t>>& GetPowerHitSounds() const { return m_powerHitSounds; }

    // Queues an announcer line.
    // Queues the announcer line of a sound-files entry: its stream and priority (without the table or the
    // entry, no stream and the given priority). Every line asked for is also kept, {entry, priority given}, in
    // the order asked: GetVoiceQueue.
    virtual void AddVoiceQueueEntry(int32_t voiceId, int32_t parameter);
    const std::vector<std::pair<int32_t, int32_t>>& GetVoiceQueue() const { return m_voiceQueue; }

    // The frame's outgoing packets. m_playerCommands, the broadcast packet, collects the messages for everybody:
    // a client's go to the host, the host's to every client. The host's m_forwardedMessages, one per player id,
    // collect the messages for that player only. Each is a UDPPacket over a 2048-byte buffer of the manager's
    // (OutgoingPacket), created by the first reset and deleted when the session ends; a message that does not fit
    // is left out and the flush reports the overflow.
    // The messages of this frame's broadcast packet (without the datagram header).
    std::vector<uint8_t> GetBroadcastPacket() const { return m_playerCommands.Payload(); }
    // The messages of one player's packet; none for an id outside 0..11.
    std::vector<uint8_t> GetPlayerPacket(int32_t playerId) const;
    // The packets to write into; null for a player id outside 0..11.
    UDPPacket& GetPlayerCommands() { return m_playerCommands.Writer(); }
    UDPPacket* GetForwardedMessages(int32_t playerId);
    // The packet of the position messages, which the position update fills and sends.
    UDPPacket& GetPlayerPositions() { return m_playerPositions.Writer(); }
    // Appends whole messages to this frame's broadcast packet.
    void AppendToPacket(const uint8_t* bytes, size_t count);
    // Appends whole messages to the packet of one player; nothing for an id outside 0..11.
    void AppendToPlayerPacket(int32_t playerId, const uint8_t* bytes, size_t count);

    // --- The match ------------------------------------------------------------------------------------
    // Milliseconds of the synchronised match clock: the session time minus the match's own clock base (0 unless
    // set).
    int32_t GetMatchTime() const;
    void SetMatchClockBase(int32_t base) { m_matchClockBase = base; }
    // True in the team game modes (1, 2, 3, 4 and 6).
    bool IsTeamGameMode() const { return IsTeamGameModeId(m_gameMode); }
    static bool IsTeamGameModeId(int32_t mode);
    // The player id of the best-ranked active player (highest score, the lowest id among equals);
    // -1 without active players.
    int32_t BuildPlayerStats() const;

    // --- The end of a match and its rewards (GameMpManagerMatchEnd.cpp, GameMpManagerRewards.cpp) ------
    // Message 38 (no fields): the match is over; the server sends it every frame from the end on. Message 59
    // (no fields): overtime, the time limit grows by three minutes.
    static constexpr uint8_t kMessageMatchOver = 38;
    static constexpr uint8_t kMessageOvertime = 59;
    static constexpr int32_t kOvertimeMinutes = 3;
    // Server only, every frame: true once the time or score limit is reached without a tie (slot 0 of the
    // team scores counts the ends found); a tie announces overtime and raises the time limit instead.
    bool CheckMatchEnd();
    // Slot 0 of the team score table: -1 until an end is found, then the ends found.
    int32_t GetMatchEndsDetected() const { return m_matchResult.endsDetected; }
    // The elapsed running time of the match, ms (the match clock's).
    int32_t GetElapsedMatchTime() const { return m_matchResult.elapsedMatchTimeMs; }
    void SetElapsedMatchTime(int32_t ms) { m_matchResult.elapsedMatchTimeMs = ms; }
    // Best score first, ties broken by kills (game mode 2: its first counter); -1 without active players.
    int32_t GetMatchWinner() const;
    // The active players by score, best first, the lower id first among equals.
    std::vector<TPlayerStat> RankPlayersByScore() const;
    // Ranks a list best first (fewer than two entries stay as they are).
    static void SortPlayerStats(std::vector<TPlayerStat>& stats);
    // Message 59 into the broadcast packet, with the overtime game action and announcer line here.
    virtual void MP_SendOvertime();
    bool HandleOvertimeMessage(const uint8_t* message, size_t size);
    // The match is over: message 38 goes into the broadcast packet; the first time also the winner line and
    // the results are raised.
    void MP_ServerSendMatchOver();
    bool HandleMatchOverMessage(const uint8_t* message, size_t size);
    bool IsMatchOver() const { return m_matchResult.matchOver; }
    // Match-end experience: every active player (or those of the team) gets the XP gain entry 9 (28 for a
    // team win) times its multiplier as match points, and the unmultiplied entry as score.
    void AwardMatchXp();
    void AwardTeamWinXp(int32_t team);
    // Every frame of an online match: every 30 s the experience plus match points is reported, with the
    // level-ups' tracking and message and the coin reward.
    void UpdateOnlineProgress();
    int32_t GetCoinReward() const { return m_matchResult.coinReward; }
    // The winning team the match results decided (0 for none).
    void SetMatchWinningTeam(int32_t team) { m_matchResult.winningTeam = team; }
    int32_t GetMatchWinningTeam() const { return m_matchResult.winningTeam; }
    // The tracking of the row a level unlocks (the last one found), if any.
    void TrackLevelUnlock(int32_t level);
    // The weapon slots' usage times of this match to the tracking, those not 0; then back to 0.
    static constexpr int kUsageCounters = 12;
    void TrackUsageCounters();
    void ClearUsageCounters();
    // Every frame of the level in an online match: fetches the active players' avatar pictures one at a time
    // through the online account (GameMpManagerAvatars.cpp); the second form takes the account and the
    // texture manager.
    void UpdateAvatarDownloads();
    void UpdateAvatarDownloads(CKelvo& account, vantor::video::CTextureManager* textures);
    int32_t GetAvatarPlayer() const { return m_matchResult.avatarPlayer; }
    // The largest avatar reply taken, in characters.
    static constexpr size_t kMaxAvatarReply = 1 << 20;
    // The player's own avatar picture, fetched by the online sign-in; null until then.
    void SetOwnAvatarTexture(vantor::Ptr<vantor::video::ITexture> texture) { m_ownAvatarTexture = std::move(texture); }
    const vantor::Ptr<vantor::video::ITexture>& GetOwnAvatarTexture() const { return m_ownAvatarTexture; }

    // On the host: the player's accuracy becomes hits / volleys x 100 (0 without volleys), and message
    // 110 {player id, whole percent} goes into the broadcast packet when forced, or when it moved by a
    // point or more and the last report is more than kAccuracyReportIntervalMs old.
    void UpdateAccuracy(int32_t playerId, bool force);
    // On a client: the host's report 110 becomes the player's accuracy (a player the table lacks is ignored).
    bool HandleAccuracyMessage(const uint8_t* message, size_t size);

    // Consumables (messages of a player id and a kind byte): the host sends a use (162) to every active
    // player's packet; a client sends its use (162) and its requests (161) to the host.
    void MP_ServerSendConsumableUse(int32_t playerId, int32_t kind);
    void MP_ClientSendConsumableUse(int32_t playerId, int32_t kind);
    void MP_ClientSendConsumableRequest(int32_t playerId, int32_t kind);
    // Message 163: the player's flags byte, from a client to the host.
    void MP_ClientSendPlayerFlags(int32_t playerId, uint8_t flags);

    // A message of the local player's weapon: the host puts it in the packet of every other active player,
    // a client sends it to the host.
    void SendToPeers(const uint8_t* bytes, size_t size);

    // --- The local player's weapons ------------------------------------------------------------------

    // The local loadout the weapon manager reads when it is built: five weapon template ids, -1 empty; the
    // first is the primary weapon, the second the secondary.
    static constexpr int kLoadoutSize = 5;
    const std::array<int32_t, kLoadoutSize>& GetLocalLoadout() const { return m_localLoadout; }
    void SetLocalLoadout(const std::array<int32_t, kLoadoutSize>& loadout) { m_localLoadout = loadout; }
    // The extra loadout presets (beyond the two every player has) the player has unlocked; none by default.
    bool IsLoadoutPresetUnlocked(int32_t extra) const;
    void SetLoadoutPresetUnlocked(int32_t extra, bool unlocked);
    // The settings' current loadout preset (its nine slot values) becomes the player's current loadout.
    static constexpr int kLoadoutPresetValues = 9;
    void SetLoadoutFromPreset(const std::array<int32_t, kLoadoutPresetValues>& preset);
    const std::array<int32_t, kLoadoutPresetValues>& GetCurrentLoadoutPreset() const { return m_currentLoadoutPreset; }
    // 0 for the loadout's primary weapon (and for an id below 1), 1 for its secondary, -1 otherwise.
    int32_t GetLoadoutRole(int32_t weaponId) const;
    // Milliseconds the local player held a weapon of each slot of the weapon selector this match.
    void AddSlotUsageTime(int slot, int32_t elapsedMs);
    int32_t GetSlotUsageTime(int slot) const;
    // Milliseconds the local player carried each perk id (1 to 15) this match, for the back end's upload;
    // other ids count nothing. The match reset clears them (GameMpManagerUsage.cpp).
    void AddPerkTime(int32_t perkId, int32_t elapsedMs);
    int32_t GetPerkTime(int32_t perkId) const;
    void ClearPerkTimes();

    // The match's game mode (0 to 7); mode 7 is the cooperative mode whose server drives the NPCs.
    // The match's radar range, world units; the radar shows other players within it.
    int32_t GetRadarRange() const { return m_radarRange; }
    void SetRadarRange(int32_t range) { m_radarRange = range; }
    int32_t GetGameMode() const { return m_gameMode; }
    void SetGameMode(int32_t mode) { m_gameMode = mode; }
    // The session's friendly-fire setting: teammates' bullets count.
    bool IsFriendlyFire() const { return m_friendlyFire; }
    SMatchHudData& GetMatchHud() { return m_matchHud; }
    void SetFriendlyFire(bool on) { m_friendlyFire = on; }
    // The session's weapons-stay setting: a weapon power-up stays in place for the others after a pickup.
    bool IsWeaponsStay() const { return m_weaponsStay; }
    void SetWeaponsStay(bool on) { m_weaponsStay = on; }

    // Designer records of the object library handed over at start-up: the experience gain (template
    // 2538), the unlock tables by slot and the manager's own records by template and type id. The
    // manager keeps copies: the library that read them is gone once start-up ends.
    static constexpr int kTableSlotCount = 11;
    void SetExperienceGainData(const IComponentData* data);
    const IComponentData* GetExperienceGainData() const { return m_experienceGainData.get(); }
    void SetTableData(int slot, const IComponentData* data);
    const IComponentData* GetTableData(int slot) const;
    void SetManagerData(int32_t templateId, int32_t typeId, const IComponentData* data);
    const IComponentData* GetManagerData(int32_t templateId, int32_t typeId) const;
    // The quick-chat phrases' template among the manager's records, and the voice file of the phrase with
    // the string id found in them (the companion of its text key); empty when no phrase has that id.
    static constexpr int32_t kChatTemplateId = 6010;
    std::string FindChatCompanionText(int32_t phraseStringId) const;

    // The kill signatures a killer shows its victim: the name's string key and the announcer line.
    struct SKillSignature {
        std::string nameKey;
        int32_t voiceId = 0;
    };
    void SetKillSignatures(std::vector<SKillSignature> signatures) { m_killSignatures = std::move(signatures); }
    const std::vector<SKillSignature>& GetKillSignatures() const { return m_killSignatures; }
    // The player's kill-signature index as its record's description carries it; without a record, its
    // participant's; 0 for a player the session does not know.
    int32_t GetSignatureFromPlayerDetails(int32_t playerIndex) const;

    // Profile values that the settings file carries. The kill signature is a row of its table (any other
    // value stores 0; nothing changes without the table); the option is 0 or 1 (any other value stores 0).
    int32_t GetSelectedKillSignature() const { return m_selectedKillSignature; }
    void SetSelectedKillSignature(int32_t signature);
    int32_t GetProfileOption() const { return m_profileOption; }
    void SetProfileOption(int32_t option) { m_profileOption = option == 1 ? 1 : 0; }

    // How the front end starts: a multiplayer launch is pending (an accepted invitation), the start mode
    // (1, 2 or 3; anything else starts nothing special), the map of the pending match. The first menus set the
    // armory request (SetArmoryRequested).
    bool IsLaunchPending() const { return m_launchPending; }
    void SetLaunchPending(bool pending) { m_launchPending = pending; }
    int32_t GetStartMode() const { return m_startMode; }
    void SetStartMode(int32_t mode) { m_startMode = mode; }
    int32_t GetCurrentMap() const { return m_currentMap; }
    void SetCurrentMap(int32_t map) { m_currentMap = map; }
    // The most players the hosted match takes (the host screens set it before the session starts).
    int32_t GetMaxPlayers() const { return m_maxPlayers; }
    void SetMaxPlayers(int32_t maxPlayers) { m_maxPlayers = maxPlayers; }
    // The game details a host advertises: the map, 1, the most players and the game mode, a byte each.
    void BuildSessionInfo() override;

    // The offline price list that the application's delegate fetches: its state and the prices and
    // previous prices of the store's items, in item order (the two lists may differ in length).
    enum EPriceListState : int32_t { PRICES_NONE = 0, PRICES_REQUESTED = 1, PRICES_APPLIED = 2, PRICES_FAILED = 3 };
    int32_t GetPriceListState() const { return m_priceListState; }
    void SetPriceListState(int32_t state) { m_priceListState = state; }
    // The information messages the menus' ticker shows, one current entry at a time.
    void SetInfoMessages(std::vector<std::string> messages);
    // Appends a copy of the text to the rotating texts.
    void AddRotatingText(const std::string& text);
    // A random entry, different from the current one whenever the list holds two or more; nothing when
    // the list is empty.
    void PickNextRotatingText();
    // The current entry, or null when the list is empty.
    const char* GetCurrentRotatingText() const;
    // The ticker starts again with its three standing texts (strings 1657, 1663 and 1666, in the current
    // language) and a random current one.
    void RebuildRotatingTexts();

    // How the next match connects, as the setup screens chose it.
    enum EGameKind : int32_t {
        GAME_KIND_NONE = 0,
        GAME_KIND_LOCAL_WIFI = 1,
        GAME_KIND_BLUETOOTH = 2,
        GAME_KIND_ONLINE = 3,
    };
    int32_t GetGameKind() const { return m_gameKind; }
    void SetGameKind(int32_t kind) { m_gameKind = kind; }
    bool IsBluetoothAvailable() const { return m_bluetoothAvailable; }
    void SetBluetoothAvailable(bool available) { m_bluetoothAvailable = available; }
    // Set while the player returns to set up the next match of the same room.
    bool IsReplay() const { return m_replay; }
    void SetReplay(bool replay) { m_replay = replay; }
    // Set when a finished online match takes the player back to its room's lobby.
    bool IsReturningFromMatch() const { return m_returningFromMatch; }
    void SetReturningFromMatch(bool returning) { m_returningFromMatch = returning; }
    // The player owns the online room the next match is set up in (a replay of the same room).
    bool IsRoomOwned() const { return m_roomOwned; }
    void SetRoomOwned(bool owned) { m_roomOwned = owned; }
    // What the waiting rooms' tracking events carry: the online room's kind (-1: an ordinary room) and the
    // match figure.
    int32_t GetTrackedRoomKind() const { return m_trackedRoomKind; }
    void SetTrackedRoomKind(int32_t kind) { m_trackedRoomKind = kind; }
    int32_t GetMatchFigure() const { return m_matchFigure; }
    void SetMatchFigure(int32_t figure) { m_matchFigure = figure; }
    // The menus were asked to open the online armory after signing in (the first menus set it); the armory's
    // save, leaving the login panel, the sign-in or the online menus, and a lost connection clear it.
    bool IsArmoryRequested() const { return m_armoryRequested; }
    void SetArmoryRequested(bool requested) { m_armoryRequested = requested; }
    // The match mode and connection role the menus last reported for the level tracking event; -1 until
    // a menu sets them.
    int32_t GetTrackedMatchMode() const { return m_trackedMatchMode; }
    void SetTrackedMatchMode(int32_t mode) { m_trackedMatchMode = mode; }
    int32_t GetTrackedConnectionRole() const { return m_trackedConnectionRole; }
    void SetTrackedConnectionRole(int32_t role) { m_trackedConnectionRole = role; }
    // The string id of the label shown before a mode's match goal: 1777 for modes 0, 1 and 5, 1778 for
    // modes 2, 3 and 4, 1714 otherwise.
    static int32_t GetGoalLabelTextId(int32_t mode);

    // --- Progression: tables, profile and armory ------------------------------------------------------
    // (GameMpManagerProgressionTables.cpp, GameMpManagerProfile.cpp, GameMpManagerUnlocks.cpp,
    // GameMpManagerArmory.cpp.)
    // Start-up hands each designer record over in this order, and the manager keeps its own copy (the
    // library that read them is gone once start-up ends): the experience gains, the unlock tables by slot,
    // the level thresholds (the level is recomputed from the experience), the ranks, the loadout rules,
    // the radar, the announcer's sounds, the weapon manager, the kill signatures, the killchains, the
    // presets, the power manager and the chat texts; then LoadMpProfile. A record of another class is
    // taken as none.
    void LoadXpGainTable(const IComponentData* data);
    // Slots 0 and 1 take a weapons table, 4 and 5 the one perks table, 6 to 9 the one add-ons table, 10
    // the items table; any other slot stores nothing.
    void LoadUnlockTable(const IComponentData* data, int slot);
    void LoadLevelXpTable(const IComponentData* data);
    void LoadRankTable(const IComponentData* data);
    void LoadLoadoutData(const IComponentData* data);
    void LoadRadarDefines(const IComponentData* data);
    void LoadSoundFiles(const IComponentData* data);
    void LoadWeaponManagerData(const IComponentData* data);
    void LoadKillSignaturesTable(const IComponentData* data);
    void LoadKillchainsTable(const IComponentData* data);
    void LoadPresetsTable(const IComponentData* data);
    void LoadPowerManagerData(const IComponentData* data);
    void LoadChatInfo(const IComponentData* data);
    // The progression tables among the copies.
    MpArmoryTables GetArmoryTables();
    MpConstArmoryTables GetArmoryTables() const;
    // The template and type ids of the records kept by template (GetManagerData).
    static constexpr int32_t kLevelXpTemplate = 2584;
    static constexpr int32_t kRankTemplate = 2585;
    static constexpr int32_t kLoadoutTemplate = 1003;
    static constexpr int32_t kRadarTemplate = 7006;
    static constexpr int32_t kSoundFilesTemplate = 6007;
    static constexpr int32_t kWeaponManagerTemplate = 2521;
    static constexpr int32_t kKillSignaturesTemplate = 8001;
    static constexpr int32_t kKillchainsTemplate = 7009;
    static constexpr int32_t kPresetsTemplate = 240020;
    static constexpr int32_t kPowerManagerTemplate = 2571;

    // The multiplayer profile "../Documents/a7.dat" (save container of format 5). Its payload, a big-endian
    // stream: the row counts of the primary weapons, secondary weapons, add-ons, perks, items, killchains,
    // kill signatures and presets when it was written, the coin balance and the experience (32 bits
    // each), then one purchased bit per row in that order, least significant bit first, the last byte's
    // spare bits 0.
    static constexpr const char* kProfileFile = "../Documents/a7.dat";
    static constexpr int32_t kProfileFormat = 5;
    static constexpr int kProfileCapacity = 1024;
    static constexpr int kProfileTableCount = 8;
    static constexpr int kProfileHeaderBytes = (kProfileTableCount + 2) * 4;
    // Reads the profile: the coins replace the game's balance, the experience sets the level, the bits
    // the purchased flags (rows past a file's count keep the data's flags; bits past the tables' rows are
    // skipped). A missing profile changes nothing; a damaged one (cut short, another format) is logged and
    // kept aside, and the previous copy is read instead. False when nothing was read.
    virtual bool LoadMpProfile();
    // Writes the profile (the previous good file is kept as the previous copy); false when it could not be
    // written, the file then as it was.
    bool SaveMpProfile();
    // The payload as SaveMpProfile writes it, and its reader (false, changing nothing, for a payload shorter
    // than its header; bits past the payload's end are not read and leave the flags as they are).
    void WriteMpProfile(CDataStream& stream) const;
    bool ReadMpProfile(CDataStream& stream, int payloadSize);
    // Writes the downloaded lists into the rows, one position of both lists per row: the primary and
    // secondary weapons, add-ons, perks, items and killchains (price, unlock level), the nine consumable
    // kinds (price), the presets (price), the kill signatures (the first row one position, every further
    // row the next one). Rows past the lists' end keep their values.
    virtual void ApplyPriceList();
    int GetPriceListsApplied() const { return m_priceListsApplied; }
    // A new player's profile: the settings' weapon presets become one default preset, no coins, kill
    // signature 0, option 0; walking the same positions every row is purchased exactly when its price
    // value is 0 and each consumable kind gets the second value as its count. Saves nothing.
    void ResetMpProfileToDefaults();

    // The prizes of the online sign-in: the locked entries of a category's unlock table(s) (the weapons' two
    // tables together), and the unlock of the n-th one in table order, which writes its tracking value (its
    // item number + 28207) and the category's (28298 weapons, 28299 perks, 28301 items, 28300 add-ons, 28302
    // kill chains, 28303 kill signatures). Weapons, perks, items and add-ons answer the entry's picture frame
    // (0 without an n-th locked entry, which changes nothing). (GameMpManagerPrizes.cpp.)
    int32_t CountLockedWeapons() const;
    int32_t CountLockedPerks() const;
    int32_t CountLockedItems() const;
    int32_t CountLockedAddOns() const;
    int32_t CountLockedKillchains() const;
    int32_t CountLockedKillSignatures() const;
    int32_t UnlockWeaponPrize(int32_t n, int32_t& value, int32_t& category);
    int32_t UnlockPerkPrize(int32_t n, int32_t& value, int32_t& category);
    int32_t UnlockItemPrize(int32_t n, int32_t& value, int32_t& category);
    int32_t UnlockAddOnPrize(int32_t n, int32_t& value, int32_t& category);
    void UnlockKillchainPrize(int32_t n, int32_t& value, int32_t& category);
    void UnlockKillSignaturePrize(int32_t n, int32_t& value, int32_t& category);

    // The player's experience (setting it recomputes the level), level and evolve count.
    void SetExperience(int32_t xp);
    int32_t GetExperience() const { return m_experience; }
    int32_t GetPlayerLevel() const { return m_unlockLevel; }
    void SetEvolveCount(int32_t count) { m_unlockSecondCounter = count; }
    int32_t GetEvolveCount() const { return m_unlockSecondCounter; }
    // For tests and tools: the level and evolve count as they stand, without an experience.
    void SetUnlockProgress(int32_t level, int32_t evolveCount) {
        m_unlockLevel = level;
        m_unlockSecondCounter = evolveCount;
    }

    // Levels are 1-based; a level's threshold is the least XP it takes. 0 below the first threshold and
    // without a table.
    int32_t GetLevelForXp(int32_t xp) const;
    // The next level's threshold; 0 at the top level.
    int32_t GetXpForNextLevel(int32_t xp) const;
    // The last threshold (0 without a table).
    int32_t GetMaxXp() const;
    // The XP bar's ends for a level: the level's threshold (0 for level 1 and below) and the next one (the
    // last threshold at the top).
    void GetLevelXpRange(int32_t level, int32_t& low, int32_t& high) const;
    // The rank picture of an XP total: its level's rank row, the last row from evolve count 4 on (or 3 at
    // the top XP). 0 without a rank row for the level.
    int32_t GetRankFrame(int32_t xp, int32_t evolveCount) const;
    // The string id of the rank name of the XP total's level; -1 without a rank row for it.
    int32_t GetRankNameStringId(int32_t xp) const;

    // Armory selections by category and row: 0 and 1 the primary and secondary weapons, 2 and 3 the
    // secondary weapons' flags and prices (never unlocked), 4 and 5 the perks (unlocked by level and evolve
    // count), 6 to 9 the add-ons, 10 the items, 11 the kill signatures, 12 the killchains, 13 none, 14 the
    // presets (never unlocked by level). A category without a table, or a row outside its table, answers
    // not unlocked, not purchased, price kNoPrice and level 0.
    static constexpr int32_t kNoPrice = 2147483647;
    bool IsSelectionUnlocked(int32_t category, int32_t row) const;
    bool IsSelectionPurchased(int32_t category, int32_t row) const;
    int32_t GetSelectionPrice(int32_t category, int32_t row) const;
    int32_t GetSelectionUnlockLevel(int32_t category, int32_t row) const;
    // Marks the row purchased (categories 0 to 12 and 14) and tracks the purchase; a kill signature also
    // becomes the selected one. Saves nothing, takes no coins.
    void SetSelectionPurchased(int32_t category, int32_t row);
    // The armory's purchase: with at least the row's price in coins the row is marked purchased, the price
    // is taken from the balance and the profile saved. False, changing nothing, without enough coins, for
    // a row already purchased or one that has no price.
    bool BuySelection(int32_t category, int32_t row);
    // The localised name shown for a kill signature (string 1832), a killchain or a preset; null otherwise.
    const char* GetSelectionNameText(int32_t category, int32_t row) const;
    // Appends what a rise from one level to the next made available: every row whose unlock level u has
    // oldLevel < u <= newLevel, table by table (primary and secondary weapons, perks, add-ons, items,
    // killchains) and in each in its order. The list is appended to, not cleared.
    void GetNewUnlocks(int32_t oldLevel, int32_t newLevel, std::vector<UnlockableItem>& unlocks) const;

    // --- What the match screens read (GameMpManagerMatchScreens.cpp, GameMpManagerChat.cpp) -----------------
    // The best player of team 1 or 2 that the ranking published; -1 for none or another team.
    int32_t GetBestPlayerOfTeam(int32_t team) const;
    void SetBestPlayerOfTeam(int32_t team, int32_t playerId);
    // The player's name, XP before the match and evolve count; an empty record for an unknown id.
    SMatchPlayerProgress GetMatchPlayerProgress(int32_t playerId) const;
    void SetPlayerProgress(int32_t playerId, int32_t xp, int32_t evolveCount);
    // The player's XP multiplier, grown by perk 8's percentage when its loadout holds it (1 for an unknown player).
    float GetXpMultiplier(int32_t playerId) const;

    // The perk at the row; the first perk for a row outside the table; null without perks.
    const CContainerPerk* GetPerk(int32_t index) const;
    int32_t GetPerkCount() const;
    // The first perk row of a perk id 1 to 15; the first row for any other id or none found.
    const CContainerPerk* GetPerkById(int32_t perkId) const;
    // The item at the row, the first item for a row outside the table; null without items.
    const CContainerItem* GetItem(int32_t index) const;
    int32_t GetItemCount() const;
    // The loadout rule a perk's description shows; 0 for perks without one and ids outside 1 to 15.
    float GetPerkDescriptionParam(int32_t perkId) const;
    // The rows at the index of the weapon tables (kind 0 primary, 1 secondary), the add-ons and the
    // killchains; null for another kind, a table not handed over or an index outside it.
    const CContainerWeapon__* GetWeaponEntry(int32_t kind, int32_t index) const;
    const CContainerAddOn* GetAddOn(int32_t index) const;
    const CContainerKillchain* GetKillchain(int32_t index) const;
    // Kill signature row unlocked at the level; false for a row outside the table.
    bool IsKillSignatureUnlockedAt(int32_t row, int32_t level) const;
    bool IsPresetPurchased(int32_t row) const;
    // The skin colour preset at the row; 0 outside the presets.
    uint32_t GetDefaultSkinColor(int32_t row) const;
    // 0 when the local loadout's primary weapon row (1-based) has the weapon id (and for ids below 1), 1
    // when its secondary has it, else -1.
    int32_t GetLoadoutWeaponSlot(int32_t weaponId) const;

    // Prizes: the rows not yet purchased, per family (weapons: the primary table, then the secondary); a
    // grant marks the n-th (0-based) of them purchased, writes its item value and the family's kind value
    // and answers its icon frame (0 for killchains and kill signatures). With n or fewer such rows it
    // changes nothing and answers 0. Grants save nothing.
    int32_t CountUnownedWeapons() const;
    int32_t CountUnownedPerks() const;
    int32_t CountUnownedItems() const;
    int32_t CountUnownedAddOns() const;
    int32_t CountUnownedKillchains() const;
    int32_t CountUnownedKillSignatures() const;
    int32_t GrantUnownedWeapon(int32_t n, int32_t& itemValue, int32_t& kindValue);
    int32_t GrantUnownedPerk(int32_t n, int32_t& itemValue, int32_t& kindValue);
    int32_t GrantUnownedItem(int32_t n, int32_t& itemValue, int32_t& kindValue);
    int32_t GrantUnownedAddOn(int32_t n, int32_t& itemValue, int32_t& kindValue);
    int32_t GrantUnownedKillchain(int32_t n, int32_t& itemValue, int32_t& kindValue);
    int32_t GrantUnownedKillSignature(int32_t n, int32_t& itemValue, int32_t& kindValue);

    // The tuning value of perk types 1 to 15; 0 for other types and until values are set.
    float GetPerkValue(int32_t perkType) const;
    void SetPerkValue(int32_t perkType, float value);

    std::vector<int32_t>& GetPriceList() { return m_priceList; }
    std::vector<int32_t>& GetPreviousPriceList() { return m_previousPriceList; }

    // Enters this device's player as player 0 on device 0 and marks it active. Its team is 1 in modes 0, 5 and 7;
    // otherwise 2 when fewer active players of ids 1 to 11 are on team 2 than on team 1, else 1. Its colour is
    // the team's in the team modes (1 blue, 2 red), else the profile's.
    static constexpr uint32_t kTeamOneColor = 0xFF0000FFu;
    static constexpr uint32_t kTeamTwoColor = 0xFFFF0000u;
    void AddLocalPlayerDetails() override;
    int32_t GetLocalTeam() const { return m_localTeam; }
    uint32_t GetLocalColor() const { return m_localColor; }
    // The colour the player selected in the profile (ARGB).
    void SetProfileColor(uint32_t color) { m_profileColor = color; }
    // Ends the session: the outgoing packets go, then the session's own ending (goodbye, transport, queue).
    void EndSession() override;
    // Host, once a frame: the first call starts the clock; then at most once every kShotCounterPeriodMs every
    // other active player's packet gets message 153 with that player's hit and fired counters.
    static constexpr uint32_t kShotCounterPeriodMs = 60001;
    virtual void MP_ServerSendShotCounters();
    // An announcer line waiting to be played (AnnouncerQueue.h).
    using VoiceQueueEntry = ::VoiceQueueEntry;
    // Orders a voice queue by ascending priority and, within one priority, from the newest line to the oldest.
    static void SortVoiceQueue(std::vector<VoiceQueueEntry>& queue) { AnnouncerQueue::Sort(queue); }
    // The skin colour presets handed over at start-up; when the player never chose a colour (the selected colour's
    // alpha is 0) the presets are copied over the profile's colours from the first on.
    void SetSkinColorPreset(const std::vector<uint32_t>& presets, std::vector<uint32_t>& profileColors,
                            int32_t selectedIndex);
    const std::vector<uint32_t>& GetSkinColorPresets() const { return m_skinColorPresets; }
    // The colour at the selected index of a profile's colour list; 0 (no colour chosen) outside the list.
    static uint32_t GetSelectedSkinColor(const std::vector<uint32_t>& profileColors, int32_t selectedIndex);

    // The frame's multiplayer steps, in the order the application's frame calls them: the broadcast
    // packet starts empty; the server of game mode 7 forgets last frame's NPC commands; the transport
    // receives; before the top state's update the received messages are handled; after it the host sends
    // the shot counters and its per-player packets and starts them again, the broadcast packet is sent,
    // and the server of game mode 7 sends its NPC commands.
    // The broadcast packet starts again empty over its cleared buffer.
    virtual void ResetOutgoingPacket();
    virtual void ClearNPCCommands() { m_npcCommands.Clear(); }
    // Drains the received messages in their order of arrival and hands each to its handler
    // (GameMpManagerDispatch.cpp, by the message index of MessageIndex.h); the session's own and the reserved
    // numbers go to HandleBaseMessages, 35 is dropped unread.
    virtual void HandleincomingMessages();
    // Ends this frame's broadcast packet and, when it holds a message, queues it reliably: a client's to the host,
    // the host's to each device whose player is active (never device 0, itself).
    virtual void MP_SendCommandsMessage();
    // The host ends each active player's own packet and queues it reliably to that player's device (its own
    // player's packet stays home over a local connection); empty packets send nothing. The packets stay closed
    // until ResetPlayerPackets starts them again.
    virtual void MP_ServerSendForwardedMessages();
    // Each of the 12 per-player packets starts again empty, in player order.
    virtual void ResetPlayerPackets();
    // Sends the frame's NPC commands (message 117) reliably to every active player but this device's own;
    // nothing without commands (GameMpManagerNpcCommands.cpp).
    virtual void SendNPCCommands();
    // The last datagram SendNPCCommands wrote (its 13 header bytes, then message 117); empty after a quiet frame.
    const std::vector<uint8_t>& GetNpcCommandsDatagram() const { return m_npcCommandsMessage; }

private:
    static GameMpManager* s_instance;
    static ScoreRequestHook s_scoreRequestHook;
    // The writable copies of the handed-over records, for the progression code (purchased flags, prices).
    IComponentData* MutableTableData(int slot);
    IComponentData* MutableManagerData(int32_t templateId, int32_t typeId);
    // The world box and, per axis, 65535 / extent and extent / 65535 (0 along an axis without extent).
    vantor::core::aabbox3df m_worldBox{};
    vantor::core::vector3df m_positionScale;
    vantor::core::vector3df m_positionInverseScale;

    // A networked object, by handle: one that went back to its pool or was destroyed matches nothing.
    struct SNetObject {
        ObjectHandle object;
        int32_t networkId;
        // 0 registered, kNetObjectRemoved removed; or the state row a received message 131 gave it.
        int32_t state = 0;
    };
    // The description bytes of a player's record, or null with a log line naming the caller.
    const uint8_t* FindDescription(int32_t playerId, const char* caller) const;
    uint8_t* FindDescription(int32_t playerId, const char* caller);
    void CountActiveTeams(int32_t skipped, int32_t& teamOne, int32_t& teamTwo) const;
    void CountTeamOneAndOthers(int32_t& teamOne, int32_t& others) const;
    // The low 7 bits of the player's object's team byte.
    void SetObjectTeam(int32_t playerId, int32_t team);
    // A team switch as host and clients carry it out: counters reset, team and colour in the table and on
    // the object, the notice, the mark and the balance timer cleared.
    void ApplyTeamSwitch(int32_t playerId, int32_t team);
    // The first NPC id from 100 that no live NPC entry holds; -1 when every one is taken.
    int32_t FindFreeNpcId() const;
    bool IsNpcIdFree(int32_t id) const;
    // The level's object of an id a message names: in a zone, or else outside zones; null when none.
    static CGameObject* FindMessageObject(int32_t objectId);
    // One received game message through the checks every handler shares (whole, from a device allowed to send
    // it, naming the sender's own player where it names an actor), the host's relay, then its handler. False
    // when it was refused or has no handler yet.
    // The entry is the type's in the message index; `server` is this device's role for the whole pass.
    bool ReceiveGameMessage(const message_index::SEntry& entry, uint8_t type, const uint8_t* message, size_t size,
                            int32_t device, bool server);
    bool IsFromAllowedSender(const message_index::SEntry& entry, uint8_t type, int32_t device, bool server) const;
    bool IsActorTheSender(const message_index::SEntry& entry, uint8_t type, const uint8_t* message, size_t size,
                          int32_t senderPlayer, bool server) const;
    // Host: writes what a client's message asks to be passed on into the outgoing packets.
    void RelayReceivedMessage(const message_index::SEntry& entry, const uint8_t* message, size_t size,
                              int32_t senderPlayer);
    // The same message into the packet of every active player but the two named (-1 names none).
    void RelayToPlayers(const uint8_t* message, size_t size, int32_t skipped, int32_t alsoSkipped);
    // SendToPeers and RelayToPlayers of a vehicle's or mech's state, each receiver's first one after the stamp.
    void SendStampedToPeers(PositionStamp& stamp, const uint8_t* bytes, size_t size);
    void RelayStampedToPlayers(PositionStamp& stamp, const uint8_t* message, size_t size, int32_t skipped,
                               int32_t alsoSkipped);
    // The vehicle a vehicle message names (its second byte), for a message of at least the size; null (logged)
    // otherwise. Whether the device sent it as the rider's: on the host the device's player is the rider, on a
    // client the device is the host.
    CVehicleComponent* FindListedVehicle(const uint8_t* message, size_t size, int32_t wholeSize);
    // The event line of a vehicle's state message (89) sent or applied at the sender's match time, once a second.
    void VehicleStateLine(int32_t vehicleIndex, bool sent, int32_t time, const uint8_t* message);
    // The same of a mech's state message (143) its pilot sent or this device applied.
    void MechStateLine(int32_t mechIndex, bool sent, int32_t time, const uint8_t* message);
    bool IsSentByRider(const CGameObject* rider, int32_t device) const;
    // The handler of a game message (types 16..164 but 17, 35 and the reserved numbers); false when it was
    // refused or no handler exists for the type yet.
    bool DispatchGameMessage(uint8_t type, const uint8_t* message, size_t size, int32_t device);

    // The numbers already logged as received without a handler: each is logged once.
    std::bitset<kMessageTypeCount> m_unhandledLogged;
    // The refused claims' log lines, and the hits each sender claimed over the last second.
    mutable ClaimRefusalLog m_claimRefusals;
    std::array<HitRateWindow, kParticipantSlots> m_claimedHits{};
    // The shots each player's device sent (24), which the hits it claims must come from.
    std::array<ShotLedger, kParticipantSlots> m_receivedShots{};
    // The sender's player object when it is in the match and alive; null (refused) otherwise.
    const CGameObject* LivingClaimant(int32_t sender, uint8_t type);
    // The time stamp of the last message 83 of this dispatch pass; -1 until one arrives.
    int32_t m_currentPositionTime = -1;
    // The positions' send timers (0 until first used), when each sender's position last went to each receiver,
    // and how far behind the newest sample the renders were, summed, over how many renders.
    int32_t m_clientPositionTimer = 0;
    int32_t m_serverPositionTimer = 0;
    int32_t m_npcPositionTimer = 0;
    OutgoingPacket m_npcPositions;
    std::array<std::array<int32_t, kParticipantSlots>, kParticipantSlots> m_positionSentAt{};
    // The positions of one player to another (on a client its own to the host), counted a second of the match
    // time for the event log.
    MpSecondTally m_positionTally;
    // The player positions the event log shows, one a second for each player.
    MpEventRate m_positionLineRate;
    int32_t m_renderLagSum = 0;
    int32_t m_renderCount = 0;
    SConnectivityWatch m_connectivity;
    // When the host last sent the shot counters; 0 until the first call.
    uint32_t m_lastShotCounterRound = 0;
    std::vector<uint32_t> m_skinColorPresets;
    int32_t m_localTeam = 1;
    uint32_t m_localColor = 0;
    uint32_t m_profileColor = 0;
    std::vector<std::string> m_infoMessages;
    int32_t m_currentMessage = -1;
    int32_t m_gameKind = GAME_KIND_NONE;
    bool m_bluetoothAvailable = false;
    bool m_replay = false;
    bool m_returningFromMatch = false;
    bool m_roomOwned = false;
    int32_t m_trackedRoomKind = -1;
    int32_t m_matchFigure = 0;
    bool m_armoryRequested = false;
    vantor::Ptr<vantor::video::ITexture> m_ownAvatarTexture;
    int32_t m_trackedMatchMode = -1;
    int32_t m_trackedConnectionRole = -1;
    // Targetable objects without an NPC behaviour, and NPCs, in registration order.
    std::vector<SNetObject> m_netObjects;
    std::vector<DeathScore> m_deathScores;
    std::vector<SNetObject> m_netNpcs;
    int32_t m_nextNetObjectId = kFirstNetObjectId;
    bool m_teamBalanceOn = false;
    // Joining: the profile's selected loadout, the online lobby's users, the zone sequence of each player and
    // the NPCs' render delay.
    GamePlayerDescription::Loadout m_profileLoadout = GamePlayerDescription::EmptyLoadout();
    std::vector<std::pair<std::string, std::string>> m_onlineLobbyUsers;
    std::array<uint8_t, kParticipantSlots> m_zoneSequences{};
    int32_t m_npcRenderDelayMs = 0;
    // Match settings beside the mode, map, most players and the options kept above.
    int32_t m_timeLimitMinutes = 0;
    int32_t m_scoreLimit = 0;
    bool m_aimAssist = false;
    bool m_privateMatch = false;
    bool m_killchainsOn = false;
    // When the teams were first seen apart; 0 while balanced.
    int32_t m_teamBalanceTimerMs = 0;
    // -1 once every NPC id is taken.
    int32_t m_nextNpcId = kFirstNpcId;
    NPCCParams m_pendingNpcParameters;
    bool m_npcQueueFullLogged = false;
    NpcCommandQueue m_npcCommands;
    // Message 117 as it is built, its room kept from frame to frame.
    std::vector<uint8_t> m_npcCommandsMessage;
    // Reserved for every slot at construction, so growing never moves the participants.
    std::vector<MpPlayer> m_players;
    MpPlayer m_noPlayer;
    std::vector<ObjectHandle> m_vehicles;
    std::vector<ObjectHandle> m_mechs;
    std::vector<int32_t> m_vehicleRespawnTimers;
    // The vehicle states the event log shows, one a second for each vehicle.
    MpEventRate m_vehicleLineRate;
    MpEventRate m_mechLineRate;
    std::vector<int32_t> m_mechRespawnTimers;
    std::vector<ObjectHandle> m_capturePoints;
    int32_t m_teamScores[2] = {};
    std::vector<int32_t> m_announcementStreams;
    int32_t m_serverTeam = 1;
    bool m_matchRunning = false;
    SMatchClock m_matchClock;
    bool m_showResultsRequested = false;
    bool m_endOfMatch = false;
    std::vector<std::pair<int32_t, int32_t>> m_voiceQueue;
    AnnouncerQueue m_announcer;
    std::vector<int32_t> m_weaponTypes;
    // The shooter a shot message names: a player, or an NPC of the networked list; null for any other id.
    CGameObject* FindShooter(uint8_t shooterId);
    // A received projectile that left earlier on its device starts that much into its flight.
    void CatchUp(CProjectileComponent& projectile, int32_t shotTime) const;
    // The host passes a received shot on to every player of another device than the sender's.
    void RelayFire(const uint8_t* message, const SFireFields& fields, CGameObject* shooter, bool shortForm,
                   int32_t device);
    std::vector<int32_t> m_grenadeTypes;
    // A perk effect the hit brought into play: shown on the victim, its sound (unless told not to), message 139.
    void ShowPerkEffect(CGameObject* victim, CGameObject* attacker, CMPLoadoutComponent& sounding, int32_t perk,
                        bool sound);
    // A remote player's shot seen on its avatar: the muzzle, and the beam of the lock-on weapon.
    void ShowRemoteShot(CGameObject* shooter, uint8_t shooterId, int32_t weaponId, int32_t fireMode,
                        int32_t displayOption, const vantor::core::vector3df& aimedPoint);
    // The lock-ons of this batch of received messages, per shooter, and their targets' positions.
    std::array<bool, 12> m_lockOnFlags{};
    std::array<vantor::core::vector3df, 12> m_lockOnPoints{};
    // The death report of the NPC a hit is being applied to: its killer, weapon and head shot, and whether it
    // was made.
    struct SNpcDeathClaim {
        ObjectHandle npc;
        CGameObject* attacker = nullptr;
        int32_t weaponId = -1;
        bool headShot = false;
        bool fromHitMessage = false;
        bool reported = false;
    };
    SNpcDeathClaim m_npcDeathClaim;
    void ApplyClaimedNpcDamage(CGameObject* npc, const TDamageInfo& damage, SNpcDeathClaim claim);
    // The health component's report of the victim's death, when a hit being applied claims it: made as the hit's.
    bool ReportClaimedNpcDeath(CGameObject* victim);
    void ReportNpcDeath(CGameObject* npc, CGameObject* attacker, int32_t weaponId, bool headShot, bool fromHitMessage);
    std::vector<SDamageMessage> m_damageMessages;
    bool m_firstBlood = false;
    // The victims whose deaths this frame's broadcast packet reports (cleared with the packet).
    std::vector<ObjectHandle> m_frameDeaths;
    // The host's round end of game mode 2: when one team was first seen all down, and the winner (-1 idle).
    int32_t m_roundEndTimer = 0;
    int32_t m_pendingRoundWinner = -1;
    // Each player's kills at the end of the last match frame (the host's multi-kill count).
    std::array<int32_t, 12> m_killsAtFrameStart{};
    std::array<int32_t, 12> m_knockDownsAtFrameStart{};
    std::array<int32_t, 12> m_matchKillCounters{};
    std::vector<SPowerHit> m_powerHits;
    std::vector<std::pair<int32_t, int32_t>> m_powerHitSounds;
    MpMatchTotals m_matchTotals;
    std::vector<std::pair<uint8_t, int32_t>> m_playerMessages;
    std::vector<SValueMessage> m_valueMessages;
    int32_t m_respawnLeadTime = 0;
    int32_t m_matchStartTime = 0;
    OutgoingPacket m_playerCommands;
    std::array<OutgoingPacket, kParticipantSlots> m_forwardedMessages;
    OutgoingPacket m_playerPositions;
    int32_t m_matchClockBase = 0;
    uint8_t m_zoneChangeSequence = 0;
    std::vector<CMPVisibilityComponent*> m_visibilityZones;
    int32_t m_gameMode = 0;
    int32_t m_radarRange = 0;
    bool m_friendlyFire = false;
    SMatchHudData m_matchHud;
    SMatchScreenData m_matchScreens;
    bool m_weaponsStay = false;
    std::unique_ptr<IComponentData> m_experienceGainData;
    std::array<std::unique_ptr<IComponentData>, kTableSlotCount> m_tableData;
    std::vector<std::pair<std::pair<int32_t, int32_t>, std::unique_ptr<IComponentData>>> m_managerData;
    int32_t m_selectedKillSignature = 0;
    std::vector<SKillSignature> m_killSignatures;
    int32_t m_profileOption = 0;
    bool m_launchPending = false;
    int32_t m_startMode = 0;
    int32_t m_currentMap = -1;
    int32_t m_maxPlayers = kMaxPlayers;
    int32_t m_priceListState = PRICES_NONE;
    std::vector<int32_t> m_priceList;
    std::vector<int32_t> m_previousPriceList;
    int m_priceListsApplied = 0;
    std::array<int32_t, kLoadoutSize> m_localLoadout{-1, -1, -1, -1, -1};
    std::vector<bool> m_unlockedLoadoutPresets;
    std::array<int32_t, kLoadoutPresetValues> m_currentLoadoutPreset{};
    std::vector<int32_t> m_slotUsageTimes;
    std::array<int32_t, 16> m_perkTimesMs{};
    SMatchResultState m_matchResult;
    // The player's progression: experience, its level, the evolve count the online profile gives.
    int32_t m_experience = 0;
    int32_t m_unlockLevel = 0;
    int32_t m_unlockSecondCounter = 0;
    std::array<float, 16> m_perkValues{};
};
