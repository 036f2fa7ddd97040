/*
 * Turns a navigation point into bytes by filling a CComponentNavPoint, with the id in value1 and
 * nextId in value2, and leaving the order of the fields on the stream to that record.
 */
#include "tools/navigation/CNavPointsWriter.h"

#include "Data/CDataStream.h"
#include "Objects/Records/CComponentNavPoint.h"

void CNavPointsWriter::Write(CDataStream& stream, const CNavPoints::SNavPoint& point) {
    CComponentNavPoint record;
    record.value1 = point.id;
    record.x = point.position.X;
    record.y = point.position.Y;
    record.z = point.position.Z;
    record.flag = point.flag;
    record.value2 = point.nextId;
    record.Write(stream);
}

std::string CNavPointsWriter::WriteBody(const CNavPoints::SNavPoint& point) {
    CDataStream stream(32);
    Write(stream, point);
    return std::string(stream.GetData(), static_cast<size_t>(stream.GetSize()));
}
