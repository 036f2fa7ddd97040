#pragma once

#include "sonq/src/NativeTables.h"

namespace sonq {

class StreamCursor;

// Reads a native music file's header and chunks into tables and normalises the cue lists. Every count,
// size, offset and index is checked against the file and the tables: a damaged file is refused with one
// log line saying why (a file that is not native music at all, without a line). False when refused.
bool ReadNativeFile(StreamCursor& stream, NativeTables* tables);

} // namespace sonq
