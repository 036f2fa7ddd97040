#pragma once

class CDataStream;

// The level state table as the last block of the level's checkpoint: a tag, the table's byte count, then the
// table. A checkpoint written before the block existed has no tag there; it reads as an empty table, and the
// stream stays where it was for the records after the level's.
void WriteLevelStateTableBlock(CDataStream& stream);
// The table is reset first, so that a restart keeps no entries of the life before; a damaged block leaves it
// empty (with a log line) and the stream after the block.
void ReadLevelStateTableBlock(CDataStream& stream);
