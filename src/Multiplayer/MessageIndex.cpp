/*
 * Keeps one compile-time row for each message number and turns the rows into the lookup that Get
 * and ReadActor serve. Each hand-written row gives a name, who may send the message, what is
 * relayed and where the acting player stands. BuildIndex copies these fields and adds the handler
 * kind, which DispatchOf works out from the number and the sender. A caller first fetches the
 * entry of a message's type byte, then passes that entry with the same message's bytes to
 * ReadActor. Nothing here changes at run time.
 */
#include "Multiplayer/MessageIndex.h"

#include <array>

namespace message_index {
namespace {

using enum ESender;
using enum ERelay;

// A row holds what cannot be derived; its number is only its place in kRows, so inserting or
// dropping a row in the middle shifts the meaning of every later one.
struct SRow {
    const char* name;
    ESender sender;
    ERelay relay = NONE;
    // Qualified because ERelay also has a NONE, and the using declarations above already bring
    // that one in; adding EActor to them would make the names clash.
    EActor actor = EActor::NONE;
    // Counted from the type byte at 0, so 1 is the first byte after the type. It means nothing
    // while actor is NONE.
    uint8_t actorOffset = 0;
};

// For messages that name no acting player: actor stays NONE, so ReadActor answers -1 for them
// whatever their bytes hold.
constexpr SRow Row(const char* name, ESender sender, ERelay relay = NONE) {
    return {name, sender, relay};
}
// A message whose byte at `offset` names the acting player.
constexpr SRow Acted(const char* name, ESender sender, uint8_t offset, ERelay relay = NONE) {
    // The offset comes before the relay in the parameters but after it in SRow, so that a row
    // without a relay can leave it out. The actor is always a whole byte here, which is why 137
    // (high nibble) and 143 (mech index) are written out in braces. Example: 106 has offset 6 and
    // a table size of 7, so its actor is the message's last byte.
    return {name, sender, relay, EActor::BYTE, offset};
}

// In number order, 0 to 164.
// clang-format off
constexpr SRow kRows[kMessageTypeCount] = {
    Row("invalid", NOBODY), Row("discover", TRANSPORT), Row("game details", TRANSPORT),
    Row("client details", TRANSPORT), Row("server full", SERVER), Row("lobby list", SERVER),
    Row("clock request", SERVER), Row("clock", CLIENT), Row("time sync", SERVER), Row("reserved", NOBODY),
    Row("reserved", NOBODY), Row("quit", EITHER), Row("player quit", SERVER), Row("ping", TRANSPORT),
    Row("pings", SERVER), Row("acknowledge", TRANSPORT),
    // 16
    Row("start loading", SERVER), Row("finished loading", CLIENT), Row("start game", SERVER),
    Row("new player", SERVER), Acted("player position", EITHER, 1), Row("player damage", SERVER),
    Row("damage seen", SERVER), Row("object damage", SERVER), Acted("fire", EITHER, 7), Row("short fire", SERVER),
    Acted("grenade throw", EITHER, 1, ALL_BUT_SENDER),
    Acted("grenade throw with extra value", EITHER, 1, ALL_BUT_SENDER), Row("delayed death", NOBODY),
    Row("death", SERVER),
    // 30
    Row("object destroyed", SERVER), Row("respawn", SERVER), Acted("respawn request", CLIENT, 1),
    Acted("loadout", EITHER, 1), Acted("weapon switch", EITHER, 1, ALL_BUT_SENDER), Row("ignored", NOBODY),
    Row("reserved", NOBODY), Acted("power-up taken", EITHER, 1), Row("match over", SERVER),
    Row("pick-up state", SERVER),
    // 40
    Row("power-up state", SERVER), Row("flag state", SERVER), Row("flag captured", SERVER),
    Row("player state", SERVER), Row("player downed", EITHER), Row("round won", SERVER),
    Row("snapshot request", CLIENT), Row("team switch", SERVER), Row("revive progress", SERVER),
    Acted("action", EITHER, 1, ALL_BUT_SENDER),
    // 50
    Row("score", SERVER), Acted("detonate", EITHER, 1, ALL_BUT_SENDER), Acted("full health", EITHER, 1),
    Acted("screen fade", EITHER, 1), Acted("stop fire", EITHER, 1, ALL_BUT_SENDER),
    Acted("end fire", EITHER, 1, ALL_BUT_SENDER),
    Row("snapshot", SERVER), Row("lying grenades", SERVER), Row("lock-on", SERVER), Row("overtime", SERVER),
    // 60
    Row("snapshot done", CLIENT), Row("remove mines", SERVER), Row("power hit", CLIENT),
    Row("grenade trigger", NOBODY), Row("reserved", NOBODY), Row("reserved", NOBODY), Row("notice text", NOBODY),
    Row("connection status", SERVER), Row("NPC target", NOBODY), Row("NPC state", NOBODY),
    // 70
    Row("NPC no-op", NOBODY), Row("reserved", NOBODY), Row("reserved", NOBODY), Row("reserved", NOBODY),
    Row("reserved", NOBODY), Row("reserved", NOBODY), Row("reserved", NOBODY), Row("reserved", NOBODY),
    Row("trigger action", SERVER), Row("spawner spawn", SERVER),
    // 80
    Row("server resume", EITHER), Row("door action", SERVER), Row("guide point", SERVER),
    Row("position time", EITHER), Row("reserved", NOBODY), Row("vehicle entered", SERVER),
    Acted("vehicle left", EITHER, 1, BROADCAST_IF_VEHICLE), Acted("vehicle enter request", CLIENT, 1),
    Row("reserved", NOBODY), Row("vehicle driver state", EITHER),
    // 90
    Row("vehicle snapshot", SERVER), Row("vehicle kinematic state", EITHER, ALL_BUT_SENDER_AND_HOST),
    Row("reserved", NOBODY), Row("reserved", NOBODY), Row("reserved", NOBODY), Row("reserved", NOBODY),
    Row("reserved", NOBODY), Row("reserved", NOBODY), Row("reserved", NOBODY), Row("reserved", NOBODY),
    // 100
    Row("ragdoll start", NOBODY, ALL_BUT_FIRST_FIELD), Acted("repel", EITHER, 1), Row("health", NOBODY),
    Row("player down", SERVER), Row("revived", SERVER), Acted("revive with med box", CLIENT, 2),
    Acted("interactive state", EITHER, 6, ALL_BUT_LAST_FIELD), Acted("zone change", EITHER, 1, ALL_BUT_SENDER),
    Row("NPC hit", EITHER), Row("player hit", CLIENT),
    // 110
    Row("accuracy", SERVER), Row("NPC blend position", NOBODY), Row("NPC quantised blend position", NOBODY),
    Row("NPC blend reset", NOBODY), Row("NPC transition", NOBODY), Row("NPC transition weight", NOBODY),
    Row("NPC layer filter", NOBODY), Row("NPC commands", SERVER), Row("NPC position", SERVER),
    Row("physics object transform", SERVER),
    // 120
    Row("capture point entered", SERVER), Row("capture point left", SERVER), Row("capture point progress", SERVER),
    Row("capture point state", SERVER), Row("capture round won", SERVER), Row("capture countdown", SERVER),
    Acted("self damage", CLIENT, 1), Acted("mounted gun request", CLIENT, 1), Row("mounted gun taken", SERVER),
    Acted("mounted gun left", EITHER, 1, ALL_BUT_FIRST_FIELD),
    // 130
    Acted("quick chat", EITHER, 2, ALL_BUT_SENDER), Row("networked object states", SERVER),
    Row("match begin", SERVER), Row("match started", SERVER), Row("match stopped", SERVER),
    Row("match state", SERVER), Row("vehicle respawned", SERVER),
    {"weapon posture", EITHER, ALL_BUT_SENDER, EActor::HIGH_NIBBLE, 1}, Row("vehicle at rest", EITHER),
    Row("perk event", SERVER),
    // 140
    Acted("mech enter request", CLIENT, 1), Row("mech entered", SERVER),
    Acted("mech left", EITHER, 1, ALL_BUT_FIRST_FIELD), {"mech state", EITHER, NONE, EActor::MECH_PILOT, 1},
    Row("mech snapshot", SERVER), Row("mech respawned", SERVER), Acted("crush", CLIENT, 2),
    Row("vehicle gunner state", EITHER), Row("hit effect", EITHER), Acted("elevator enter", CLIENT, 1, BROADCAST),
    // 150
    Acted("elevator exit", CLIENT, 1, BROADCAST), Acted("jetpack on", EITHER, 1, ALL_BUT_FIRST_FIELD),
    Acted("jetpack off", EITHER, 1, ALL_BUT_FIRST_FIELD), Row("shot counters", SERVER),
    Acted("vehicle impact push", EITHER, 1, ALL_BUT_SENDER_AND_HOST), Acted("vehicle impact damage", CLIENT, 1),
    Row("reserved", NOBODY), Row("reserved", NOBODY), Row("voice-chat information request", NOBODY),
    Row("voice-chat information", SERVER),
    // 160
    Row("ignored pair", NOBODY), Acted("consumable request", CLIENT, 1, TO_FIRST_FIELD),
    Acted("consumable use", EITHER, 1, ALL_IF_SECOND_FIELD_SMALL), Acted("player flags", CLIENT, 1),
    Acted("XP level", EITHER, 1, ALL_BUT_SENDER_AND_HOST),
};
// clang-format on
static_assert(kRows[kMessageTypeCount - 1].name != nullptr, "one row for every number");

// Numbers of 16..164 that the size table frames but nothing sends: the session handler logs them as unknown.
constexpr uint8_t kReserved[] = {36, 64, 65, 71, 72, 73, 74, 75, 76, 77, 84, 88, 92, 93, 94, 95, 96, 97, 98, 99, 156, 157};
// Numbers below this belong to the session or the transport; the game's own numbering starts here,
// apart from 17 and the reserved numbers.
constexpr uint8_t kFirstGameMessage = 16;
constexpr uint8_t kFinishedLoading = 17;
constexpr uint8_t kIgnored = 35;

// Picks the handler kind by the first test that fits, so the order matters. Examples: 13 gives
// TRANSPORT, 17 and 36 give SESSION, 35 gives IGNORED and 20 gives GAME. The row's name plays no
// part, so a number that stops being reserved must leave kReserved as well as change its row.
constexpr EDispatch DispatchOf(int type) {
    // Must come before the range test: the transport's numbers 1, 2, 3, 13 and 15 all lie below 16
    // and would otherwise be taken for session messages.
    if (kRows[type].sender == ESender::TRANSPORT) {
        return EDispatch::TRANSPORT;
    }
    if (type < kFirstGameMessage || type == kFinishedLoading) {
        return EDispatch::SESSION;
    }
    // A linear search costs nothing at run time, since the index is built during compilation.
    for (const uint8_t reserved : kReserved) {
        if (reserved == type) {
            return EDispatch::SESSION;
        }
    }
    // Having NOBODY as sender does not keep a number from the game: 28 and 160 still answer GAME.
    // Who may send a message is a separate field that the receiver has to check for itself.
    return type == kIgnored ? EDispatch::IGNORED : EDispatch::GAME;
}

// Joins each row with its derived dispatch. The values are listed by position, so they must follow
// the member order of SEntry, where dispatch stands second, between name and sender.
constexpr std::array<SEntry, kMessageTypeCount> BuildIndex() {
    std::array<SEntry, kMessageTypeCount> index{};
    for (int type = 0; type < kMessageTypeCount; ++type) {
        const SRow& row = kRows[type];
        index[static_cast<size_t>(type)] = {row.name, DispatchOf(type), row.sender, row.relay, row.actor,
                                            row.actorOffset};
    }
    return index;
}

// Being constexpr, the table is ready before any dynamic initialisation runs, so static
// constructors elsewhere may already call Get.
constexpr std::array<SEntry, kMessageTypeCount> kIndex = BuildIndex();

} // namespace

// The reference points into static storage and stays valid for the whole run. The bound is needed
// because a type byte can reach 255 while the last row is 164; 200, for example, answers the entry
// of 0.
const SEntry& Get(uint8_t type) {
    return type < kMessageTypeCount ? kIndex[type] : kIndex[0];
}

// Does not compare the entry with message[0], so the caller must pass the entry of this very
// message. The offset has to lie inside the bytes present: with offset 1, a message cut to its
// type byte (size 1) gives -1.
int32_t ReadActor(const SEntry& entry, const uint8_t* message, size_t size) {
    if (entry.actor == EActor::NONE || message == nullptr || entry.actorOffset >= size) {
        return -1;
    }
    const uint8_t value = message[entry.actorOffset];
    // A byte of 0x35 gives 3 for HIGH_NIBBLE and 53 for the other kinds. A whole byte can reach
    // 255, so the result is not yet known to be a valid player or mech index.
    return entry.actor == EActor::HIGH_NIBBLE ? value >> 4 : value;
}

} // namespace message_index
