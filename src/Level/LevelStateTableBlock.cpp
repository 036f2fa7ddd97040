/*
 * Stores the level state table in a checkpoint as a self-describing block: tag, byte length,
 * content. The length lets the reader confine the table to its own bytes and then step to the next
 * record, however much the table consumed. Writer and reader must change together.
 */
#include "Level/LevelStateTableBlock.h"

#include "Data/CDataStream.h"
#include "Progress/CLevelStateTable.h"

#include "bkf/DebugOutput.h"

namespace {

// "LSTB": marks the block.
constexpr int kStateTableTag = 0x4C535442;
// Tag and length, four bytes each.
constexpr int kTagBytes = 8;

} // namespace

void WriteLevelStateTableBlock(CDataStream& stream) {
    stream.WriteInt(kStateTableTag);
    const CLevelStateTable* table = CLevelStateTable::Get();
    if (table == nullptr) {
        // The record of an empty table.
        stream.WriteInt(CLevelStateTable::kFixedBytes);
        // Zero words fill exactly the length just written, so a reader finds a complete block.
        for (int word = 0; word < CLevelStateTable::kFixedBytes / 4; ++word) {
            stream.WriteInt(0);
        }
        return;
    }
    stream.WriteInt(CLevelStateTable::kFixedBytes +
                    static_cast<int>(table->Entries().size()) * CLevelStateTable::kEntryBytes);
    table->Write(stream);
}

void ReadLevelStateTableBlock(CDataStream& stream) {
    CLevelStateTable* table = CLevelStateTable::Get();
    if (table != nullptr) {
        table->Reset();
    }
    const int start = stream.GetPosition();
    // The size test comes first, so a short stream is never read past its end.
    if (stream.GetSize() - start < kTagBytes || stream.ReadInt() != kStateTableTag) {
        // A checkpoint from before the block.
        stream.SetPosition(start);
        return;
    }
    const int length = stream.ReadInt();
    const int contentStart = stream.GetPosition();
    // Comparing with the bytes left avoids an overflowing contentStart + length.
    if (length < 0 || length > stream.GetSize() - contentStart) {
        bkf::Printf("[level] state table block of %d bytes does not fit the checkpoint", length);
        // With an unusable length the next record cannot be located, so nothing more is read.
        stream.SetPosition(stream.GetSize());
        return;
    }
    if (table != nullptr) {
        CDataStream content(stream.GetData() + contentStart, length, false);
        if (!table->Read(content, false)) {
            table->Reset();
        }
    }
    stream.SetPosition(contentStart + length);
}
