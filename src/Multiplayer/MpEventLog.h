#pragma once

#include <cstdint>

// The match's event lines both programs of a session write, "[mp] TEXT @F" at information level, F the program's
// frame: the session's start, players joining and leaving, the match's start and end, shots, hits and kills. The
// frame comes from the source the application installs (none: frame 0).
using MpFrameSource = int64_t (*)();
void SetMpEventFrameSource(MpFrameSource source);
void MpEventLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
