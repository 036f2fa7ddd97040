#pragma once

#include "Navigation/CNavMesh.h"
#include "Navigation/CObjSpaceDivTree.h"

#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDataStream;

// What a navigation mesh record (level record types 59 and 1001) holds, field by field, so that tests can
// damage any of it: the header id, the vertices, the kept byte, the cells, the portal links in stored order,
// and the tree. The counts written are the lists' sizes unless an override says otherwise.
struct SNavMeshRecord {
    struct SPortalLink {
        int16_t cell = -1;
        uint8_t edge = 0;
        vantor::core::vector3df point;
        int32_t portalId = -1;
    };

    int32_t id = 0;
    std::vector<vantor::core::vector3df> vertices;
    uint8_t keptByte = 0;
    std::vector<CNavMesh::Cell> cells;
    std::vector<SPortalLink> portalLinks;
    vantor::core::aabbox3df bounds = vantor::core::aabbox3df::empty();
    uint16_t itemCount = 0;
    uint16_t root = CObjSpaceDivTree::kLeaf;
    std::vector<CObjSpaceDivTree::Node> nodes;

    std::optional<int> vertexCount;
    std::optional<int> cellCount;
    std::optional<int> portalLinkCount;
    std::optional<int> nodeCount;
};

// Writes navigation mesh records byte for byte as the loader reads them (big-endian, no length prefix).
class CNavMeshWriter {
public:
    // The record's body: 79 + 12 V + 14 C + 19 L + 20 N bytes.
    static void Write(CDataStream& stream, const SNavMeshRecord& record);
    static std::string WriteBody(const SNavMeshRecord& record);
    // The mesh the loader makes of the written body; null when it refuses it.
    static std::unique_ptr<CNavMesh> Load(const SNavMeshRecord& record);
};
