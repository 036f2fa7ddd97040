#pragma once

#include "Navigation/CNavPoints.h"

#include <string>

class CDataStream;

// Writes navigation point records (level record type 2595, 21 bytes each) through the game's own record
// declaration of the point.
class CNavPointsWriter {
public:
    static void Write(CDataStream& stream, const CNavPoints::SNavPoint& point);
    static std::string WriteBody(const CNavPoints::SNavPoint& point);
};
