#pragma once

#include "Navigation/CNavSpace.h"

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDataStream;

// What a navigation space record (level record type 113) holds, field by field, so that tests can damage any
// of it: the id, the two vectors whose sum is the origin, the three dimensions as written (32 bits each),
// the cell size, the packed cell bytes as written and the links in stored order. The link count written is
// the list's size unless an override says otherwise.
struct SNavSpaceRecord {
    int32_t id = 0;
    vantor::core::vector3df firstVector;
    vantor::core::vector3df secondVector;
    int32_t dimX = 0;
    int32_t dimY = 0;
    int32_t dimZ = 0;
    float cellSize = 1.0f;
    // Four cells a byte, cell 0 in the lowest two bits
    std::vector<uint8_t> cells;
    std::vector<CNavSpace::ZoneLink> links;

    std::optional<int> linkCount;
};

// Writes navigation space records byte for byte as the loader reads them (big-endian, no length prefix).
class CNavSpaceWriter {
public:
    // The record's body: 46 + C + 10 L bytes.
    static void Write(CDataStream& stream, const SNavSpaceRecord& record);
    static std::string WriteBody(const SNavSpaceRecord& record);
    // The space the loader makes of the written body; null when it refuses it.
    static std::unique_ptr<CNavSpace> Load(const SNavSpaceRecord& record);
};
