/*
 * Serialises a navigation space record field by field and can run the result back through the
 * space loader. Load reads the string WriteBody makes, so both share the layout set in Write.
 */
#include "tools/navigation/CNavSpaceWriter.h"

#include "Data/CDataStream.h"

void CNavSpaceWriter::Write(CDataStream& stream, const SNavSpaceRecord& record) {
    stream.WriteInt(record.id);
    stream.WriteVector3(record.firstVector.X, record.firstVector.Y, record.firstVector.Z);
    stream.WriteVector3(record.secondVector.X, record.secondVector.Y, record.secondVector.Z);
    stream.WriteInt(record.dimX);
    stream.WriteInt(record.dimY);
    stream.WriteInt(record.dimZ);
    stream.WriteFloat(record.cellSize);
    // No length goes out ahead of the packed cells, so the dimensions alone tell how many bytes
    // belong to them. A list that doesn't match the dimensions puts the link count and the links
    // at the wrong place for a reader.
    stream.WriteBytes(record.cells.data(), static_cast<int>(record.cells.size()));
    stream.WriteUShort(static_cast<unsigned short>(record.linkCount.value_or(static_cast<int>(record.links.size()))));
    for (const CNavSpace::ZoneLink& link : record.links) {
        stream.WriteShort(link.cell.x);
        stream.WriteShort(link.cell.y);
        stream.WriteShort(link.cell.z);
        stream.WriteInt(link.zoneId);
    }
}

std::string CNavSpaceWriter::WriteBody(const SNavSpaceRecord& record) {
    CDataStream stream(256);
    Write(stream, record);
    return std::string(stream.GetData(), static_cast<size_t>(stream.GetSize()));
}

std::unique_ptr<CNavSpace> CNavSpaceWriter::Load(const SNavSpaceRecord& record) {
    std::string bytes = WriteBody(record);
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    auto space = std::make_unique<CNavSpace>();
    if (!space->Load(stream)) {
        return nullptr;
    }
    return space;
}
