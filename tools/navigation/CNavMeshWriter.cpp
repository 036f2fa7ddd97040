/*
 * Serialises a navigation mesh record to bytes and can pass those bytes straight back through the
 * mesh loader. Write puts the parts out in one fixed order, from the id header to the tree, and
 * leaves the tree's layout to CObjSpaceDivTreeWriter. WriteBody collects that output in a string,
 * which Load reads into a new mesh.
 */
#include "tools/navigation/CNavMeshWriter.h"

#include "Data/CDataStream.h"
#include "Navigation/CTemplateNavMesh.h"
#include "tools/navigation/CObjSpaceDivTreeWriter.h"

void CNavMeshWriter::Write(CDataStream& stream, const SNavMeshRecord& record) {
    CTemplateNavMesh header;
    header.base.id = record.id;
    header.Write(stream);
    // An override changes the number and not the list: with three vertices and vertexCount 5 the
    // body says 5 but holds three, so a reader that goes by the count runs on into the bytes that
    // follow.
    stream.WriteShort(static_cast<short>(record.vertexCount.value_or(static_cast<int>(record.vertices.size()))));
    for (const vantor::core::vector3df& vertex : record.vertices) {
        stream.WriteVector3(vertex.X, vertex.Y, vertex.Z);
    }
    stream.WriteUByte(record.keptByte);
    stream.WriteShort(static_cast<short>(record.cellCount.value_or(static_cast<int>(record.cells.size()))));
    for (const CNavMesh::Cell& cell : record.cells) {
        for (const uint16_t vertex : cell.vertex) {
            stream.WriteUShort(vertex);
        }
        for (const int16_t neighbour : cell.neighbour) {
            stream.WriteShort(neighbour);
        }
        stream.WriteUByte(cell.section);
        stream.WriteUByte(cell.flags);
    }
    stream.WriteUShort(
        static_cast<unsigned short>(record.portalLinkCount.value_or(static_cast<int>(record.portalLinks.size()))));
    for (const SNavMeshRecord::SPortalLink& link : record.portalLinks) {
        stream.WriteShort(link.cell);
        stream.WriteUByte(link.edge);
        stream.WriteVector3(link.point.X, link.point.Y, link.point.Z);
        stream.WriteInt(link.portalId);
    }
    // nodeCount is handed over still optional, so when it is unset the tree writer falls back to
    // the size of the node list.
    STreeBlock tree;
    tree.bounds = record.bounds;
    tree.itemCount = record.itemCount;
    tree.root = record.root;
    tree.nodes = record.nodes;
    tree.nodeCount = record.nodeCount;
    CObjSpaceDivTreeWriter::Write(stream, tree);
}

std::string CNavMeshWriter::WriteBody(const SNavMeshRecord& record) {
    CDataStream stream(256);
    Write(stream, record);
    return std::string(stream.GetData(), static_cast<size_t>(stream.GetSize()));
}

std::unique_ptr<CNavMesh> CNavMeshWriter::Load(const SNavMeshRecord& record) {
    std::string bytes = WriteBody(record);
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    auto mesh = std::make_unique<CNavMesh>();
    if (!mesh->Load(stream)) {
        return nullptr;
    }
    return mesh;
}
