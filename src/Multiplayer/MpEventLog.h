#pragma once

#include <cstdint>

// The match's event lines both programs of a session write, "[mp] TEXT @F" at information level, F the program's
// frame: the session's start, players joining and leaving, the match's start and end, shots, hits and kills. The
// frame comes from the source the application installs (none: frame 0).
using MpFrameSource = int64_t (*)();
void SetMpEventFrameSource(MpFrameSource source);
void MpEventLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Where a networked NPC stands as its commands of the host's session time leave the host or replay on a client:
// "[mp] npc ID time T at X Y Z anim A @F" (A what its animation plays once those commands have played), so that a
// run's logs show the host's NPCs and their copies side by side.
void MpNpcPositionLine(int32_t networkId, int32_t time, float x, float y, float z, const char* animation);
