#pragma once

// How the zone and zone-manager checkpoint records read their entries' blocks (a 16-bit content length, the
// content, the end byte 0x55). Every length is checked against the stream before it is used, and a block is
// always left at its end byte, whatever its reader took: a malformed record stops the load instead of
// throwing the stream out of step.
#include "Data/CDataStream.h"

#include <cstdint>

// True when the stream holds at least that many more bytes; otherwise the position goes to the end.
inline bool HasCheckpointBytes(CDataStream& stream, int bytes) {
    if (stream.GetSize() - stream.GetPosition() >= bytes) {
        return true;
    }
    stream.SetPosition(stream.GetSize());
    return false;
}

// Reads a block's length and answers the position of its end byte; -1 (the position at the end) when the
// block does not fit the stream.
inline int EnterCheckpointBlock(CDataStream& stream) {
    if (!HasCheckpointBytes(stream, 3)) {
        return -1;
    }
    const int64_t end = static_cast<int64_t>(stream.GetPosition()) + 2 + stream.ReadUShort();
    if (end >= stream.GetSize()) {
        stream.SetPosition(stream.GetSize());
        return -1;
    }
    return static_cast<int>(end);
}

// Moves to the block's end byte and consumes it; false when it is not the block end.
inline bool LeaveCheckpointBlock(CDataStream& stream, int end) {
    constexpr uint8_t kBlockEnd = 0x55;
    stream.SetPosition(end);
    return static_cast<uint8_t>(stream.ReadByte()) == kBlockEnd;
}
