#pragma once

#include "Multiplayer/MessageSizeTable.h"

#include <cstddef>
#include <cstdint>

// What the session knows of every message number 0..164 besides its size (which stays in MpMessageSizeTable):
// who handles it, who may send it, what the host passes on while it handles it, and which byte names the player
// acting in it, so that the host can hold that player to the device the message came from.
namespace message_index {

enum class EDispatch : uint8_t {
    // Consumed by the transport; never queued.
    TRANSPORT,
    // The session's own numbers and the reserved ones: MpManager::HandleBaseMessages.
    SESSION,
    // Dropped unread (35).
    IGNORED,
    // One handler of the game's each.
    GAME,
};

enum class ESender : uint8_t {
    NOBODY,
    TRANSPORT,
    // Only the host writes it: a client takes it from device 0 alone, a host from nobody.
    SERVER,
    CLIENT,
    EITHER,
};

// What the host writes while it handles a message a client sent it.
enum class ERelay : uint8_t {
    NONE,
    // The same message into the broadcast packet.
    BROADCAST,
    // Likewise, only when its vehicle index (second field) names a listed vehicle (86).
    BROADCAST_IF_VEHICLE,
    // The packets of every active player but the sender's.
    ALL_BUT_SENDER,
    // The packets of every active player but the sender's and the host's own.
    ALL_BUT_SENDER_AND_HOST,
    // The packets of every active player but the one its first field names.
    ALL_BUT_FIRST_FIELD,
    // The packets of every active player but the one its last byte names (106).
    ALL_BUT_LAST_FIELD,
    // The packet of the player its first field names (161).
    TO_FIRST_FIELD,
    // The packets of every active player, when its second field is 9 or less (162).
    ALL_IF_SECOND_FIELD_SMALL,
};

// Where a message names the player acting in it.
enum class EActor : uint8_t {
    NONE,
    // A byte at `actorOffset`.
    BYTE,
    // The high four bits of the byte at `actorOffset` (137).
    HIGH_NIBBLE,
    // The pilot of the mech whose index is the byte at `actorOffset` (143).
    MECH_PILOT,
};

struct SEntry {
    const char* name;
    EDispatch dispatch;
    ESender sender;
    ERelay relay;
    EActor actor;
    uint8_t actorOffset;
};

// The entry of a number; numbers outside 0..164 answer the entry of 0 (a session message nobody sends).
const SEntry& Get(uint8_t type);

// The player a message names as acting, from its bytes; -1 when the message names none or is too short.
// MECH_PILOT answers the mech index; the caller maps it.
int32_t ReadActor(const SEntry& entry, const uint8_t* message, size_t size);

} // namespace message_index
