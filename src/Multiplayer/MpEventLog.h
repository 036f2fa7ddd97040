#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The match's event lines both programs of a session write, "[mp] TEXT @F" at information level, F the program's
// frame: the session's start, players joining and leaving, the match's start and end, shots, hits, kills and
// deaths without a killer, seats, vehicles wrecked and respawned, and
// how many positions of a player a device sent another in a second of its match time. The
// frame comes from the source the application installs (none: frame 0).
using MpFrameSource = int64_t (*)();
void SetMpEventFrameSource(MpFrameSource source);
void MpEventLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Where a networked NPC stands as its commands of the host's session time leave the host or replay on a client:
// "[mp] npc ID time T at X Y Z anim A @F" (A what its animation plays once those commands have played), so that a
// run's logs show the host's NPCs and their copies side by side.
void MpNpcPositionLine(int32_t networkId, int32_t time, float x, float y, float z, const char* animation);
// A vehicle's place in a state message at the sender's match time T, as the state leaves this device ("sent") or
// another device's state is applied here ("applied"): "[mp] vehicle N sent time T at X Y Z @F".
void MpVehiclePositionLine(int32_t vehicleIndex, bool sent, int32_t time, float x, float y, float z);
// The same of a mech's state message as its pilot sends it or another device applies it:
// "[mp] mech N sent time T at X Y Z @F".
void MpMechPositionLine(int32_t mechIndex, bool sent, int32_t time, float x, float y, float z);
// A player's position in a message 20 at the sender's match time T, as a client sends its own ("sent", where it
// recorded itself) or a device takes another's ("applied", as the message decodes): "[mp] position P sent time T at
// X Y Z @F".
void MpPlayerPositionLine(int32_t playerIndex, bool sent, int32_t time, float x, float y, float z);
// Where a player stands once a respawn (31) has placed it, on the host that sends it and on every device that
// applies it: "[mp] respawn P at X Y Z @F".
void MpRespawnLine(int32_t playerIndex, float x, float y, float z);

// Lets one time stamp a second through for each index: the first stamp of each later whole second. The sender and
// the receivers of the same stamps so log the same states.
class MpEventRate {
public:
    bool Due(size_t index, int32_t timeMs);
    void Clear() { m_lastSecond.clear(); }

private:
    std::vector<int64_t> m_lastSecond;
};

// Counts events a second for each index by their time stamps: the first stamp of a later second hands back the
// count of the second before it, so that a log line a second can say how many there were.
class MpSecondTally {
public:
    // Counts one event of the index at the time; true, with that second and its count, when the time opens a
    // later second than the index's last events.
    bool Add(size_t index, int32_t timeMs, int64_t& second, int32_t& count);

private:
    struct SCount {
        int64_t second = 0;
        int32_t count = 0;
    };
    std::vector<SCount> m_counts;
};
