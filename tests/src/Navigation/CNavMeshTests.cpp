// The navigation mesh record: fixed bytes, round trips of the shapes the tools build, and records that do not
// hold together refused with a log line (never read past, under the sanitizers); then the mesh's point, ray,
// boundary and link queries over its tree, held against a scan of every cell.
#include "Data/CDataStream.h"
#include "Navigation/CNavMesh.h"

#include "NavMeshShapes.h"
#include "NavTestText.h"
#include "tools/navigation/CNavMeshWriter.h"
#include "tools/navigation/NavMeshBuilder.h"

#include "bkf/DebugOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using navshapes::Square;
using navtext::NavHexBytes;
using navtext::NavLogOf;
using vantor::core::aabbox3df;
using vantor::core::vector3df;

// The bytes are copied first because the stream takes a pointer to writable memory while the
// caller's string is const. The stream reads from that local copy, so the load has to finish
// before this function returns. A refused record gives a null pointer, so callers see only a fully
// loaded mesh or nothing.
std::unique_ptr<CNavMesh> LoadNavBytes(const std::string& bytes) {
    std::string copy = bytes;
    CDataStream stream(copy.data(), static_cast<int>(copy.size()), false);
    auto mesh = std::make_unique<CNavMesh>();
    return mesh->Load(stream) ? std::move(mesh) : nullptr;
}

// What a loaded mesh holds, as a record to write again.
SNavMeshRecord RecordOf(const CNavMesh& mesh) {
    // The count fields of the record are left unset here. With no explicit count the writer takes
    // the length of each list, so a mesh that dropped or gained an element while loading shows up
    // as different bytes.
    SNavMeshRecord record;
    record.id = mesh.GetId();
    for (int i = 0; i < mesh.GetVertexCount(); ++i) {
        record.vertices.push_back(mesh.GetVertex(i));
    }
    record.keptByte = mesh.GetKeptByte();
    for (int i = 0; i < mesh.GetCellCount(); ++i) {
        record.cells.push_back(mesh.GetCell(i));
    }
    for (int32_t i = 0; i < mesh.GetPortalLinkCount(); ++i) {
        // Only these four link fields are in the record, 2 + 1 + 12 + 4 = 19 bytes. The link's key
        // and otherIndex are not written, so they cannot take part in a comparison of bytes.
        const CNavMesh::PortalLink& link = mesh.GetPortalLink(i);
        record.portalLinks.push_back({link.cell, link.edge, link.point, link.portalId});
    }
    record.bounds = mesh.GetTree().GetBounds();
    record.itemCount = mesh.GetTree().GetItemCount();
    record.root = mesh.GetTree().GetRoot();
    record.nodes = mesh.GetTree().GetNodes();
    return record;
}

// The nearest cell by projecting onto every cell, for holding the tree's answer against.
float NearestByScan(const CNavMesh& mesh, const vector3df& p) {
    // The distance is squared, so the result must be held against another squared distance. A mesh
    // without cells gives the largest float.
    float best = std::numeric_limits<float>::max();
    for (int cell = 0; cell < mesh.GetCellCount(); ++cell) {
        vector3df projected = p;
        // The returned flag is ignored on purpose: false only says that the point is outside the
        // cell, and the snapped point on its rim is still filled in. For a cell index that does
        // not exist the output would stay at p and count as distance 0, so the loop must keep to
        // the mesh's own cells.
        mesh.ProjectOnCell(p, cell, projected);
        best = std::min(best, projected.getDistanceFromSQ(p));
    }
    return best;
}

// --- The record --------------------------------------------------------------------------------------------

TEST(CNavMeshRecord, FixedBytesAreWhatTheWriterWritesAndTheMeshLoads) {
    // Header: id 42, position and rotation 0, scale 1, flags 1 and 0.
    const std::string header = NavHexBytes("00 00 00 2A"
                                           "00000000 00000000 00000000 00000000 00000000 00000000"
                                           "3F800000 3F800000 3F800000 01 00");
    // One triangle (0,0,0) (2,0,0) (0,2,0), kept byte 0x5A, no links, one leaf.
    const std::string triangle = header + NavHexBytes("0003"
                                                      "00000000 00000000 00000000"
                                                      "40000000 00000000 00000000"
                                                      "00000000 40000000 00000000"
                                                      "5A 0001"
                                                      "0000 0001 0002 FFFF FFFF FFFF 00 00"
                                                      "0000"
                                                      "00000000 00000000 00000000 40000000 40000000 00000000"
                                                      "0001 FFFF 0000");
    // A unit square of two cells, a portal link on cell 0's edge 0 (the side x = 1), one node over both cells.
    const std::string square = header + NavHexBytes("0004"
                                                    "00000000 00000000 00000000"
                                                    "3F800000 00000000 00000000"
                                                    "3F800000 3F800000 00000000"
                                                    "00000000 3F800000 00000000"
                                                    "00 0002"
                                                    "0000 0001 0002 FFFF 0001 FFFF 00 01"
                                                    "0000 0002 0003 FFFF FFFF 0000 01 00"
                                                    "0001 0000 00 3F800000 3F000000 00000000 00000007"
                                                    "00000000 00000000 00000000 3F800000 3F800000 00000000"
                                                    "0002 0000 0001"
                                                    "0001 0000 3F800000 00000000 00000003 FFFF FFFF");
    // The constant 79 is the header of 42 bytes (id 4, nine floats 36, two flags) plus 37 bytes
    // present in each record: vertex count 2, kept byte 1, cell count 2, link count 2, bounds 24,
    // item count 2, root 2 and node count 2. The triangle comes to 79 + 36 + 14 = 129 bytes, the
    // square below to 79 + 48 + 28 + 19 + 20 = 194.
    ASSERT_EQ(triangle.size(), 79u + 12 * 3 + 14 * 1);
    ASSERT_EQ(square.size(), 79u + 12 * 4 + 14 * 2 + 19 * 1 + 20 * 1);

    SNavMeshRecord one;
    one.id = 42;
    one.vertices = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    one.keptByte = 0x5A;
    one.cells = {{{0, 1, 2}, {-1, -1, -1}, 0, 0}};
    one.bounds = aabbox3df({0, 0, 0}, {2, 2, 0});
    // Root and nodes stay unset: a tree that is a single leaf has no node, and its root is written
    // as FFFF.
    one.itemCount = 1;
    SNavMeshRecord two;
    two.id = 42;
    two.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Edge e lies opposite vertex e. Cell 0 has corners 0, 1, 2, so its edge 0 runs from vertex 1
    // to 2 (the side x = 1) and its edge 1 from 2 to 0, the diagonal, where neighbour 1 stands.
    // Cell 1 has corners 0, 2, 3 and meets the same diagonal on its edge 2, from vertex 0 to 2,
    // hence the neighbour 0 in its third place.
    two.cells = {{{0, 1, 2}, {-1, 1, -1}, 0, 1}, {{0, 2, 3}, {-1, -1, 0}, 1, 0}};
    two.portalLinks = {{0, 0, {1.0f, 0.5f, 0.0f}, 7}};
    two.bounds = aabbox3df({0, 0, 0}, {1, 1, 0});
    two.itemCount = 2;
    // The root is an index into the nodes. The one node has a leaf on both sides, and kLeaf is
    // written as FFFF.
    two.root = 0;
    two.nodes = {{1, 0, 1.0f, 0.0f, 3, CObjSpaceDivTree::kLeaf, CObjSpaceDivTree::kLeaf}};
    EXPECT_EQ(CNavMeshWriter::WriteBody(one), triangle);
    EXPECT_EQ(CNavMeshWriter::WriteBody(two), square);

    const std::unique_ptr<CNavMesh> loaded = LoadNavBytes(square);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetId(), 42);
    EXPECT_EQ(loaded->GetCellCount(), 2);
    EXPECT_EQ(loaded->GetCell(1).section, 1);
    ASSERT_EQ(loaded->GetPortalLinkCount(), 1);
    // Key and otherIndex have no bytes in the record, so loading has to set them itself; -1 means
    // that no other link is joined to this one.
    EXPECT_EQ(loaded->GetPortalLink(0).key, 0);
    EXPECT_EQ(loaded->GetPortalLink(0).portalId, 7);
    EXPECT_EQ(loaded->GetPortalLink(0).otherIndex, -1);
    // The addresses are compared: the lookup by cell and edge must hand out the mesh's own entry,
    // not a copy of it.
    EXPECT_EQ(loaded->FindPortalLink(0, 0), &loaded->GetPortalLink(0));
    EXPECT_EQ(LoadNavBytes(triangle)->GetKeptByte(), 0x5A);
}

TEST(CNavMeshRecord, ShapesTheToolsBuildRoundTripThroughTheRecord) {
    struct Case {
        const char* name;
        NavMeshBuilder builder;
        int cells;
    };
    NavMeshBuilder triangle;
    triangle.AddPolygon({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    NavMeshBuilder square;
    square.AddPolygon(Square(0, 0));
    NavMeshBuilder grid;
    grid.AddGrid(4, 4, 10.0f, {0, 0, 0});
    // The two meshes of zones joined by portal 7 along x = 10.
    NavMeshBuilder west;
    west.AddPolygon(Square(0, 0));
    // A portal edge follows the counter-clockwise outline of its own square. The western square
    // has the portal on its right side and runs up it, from (10, 0) to (10, 10); the eastern one
    // has it on its left side and runs down, so its end points come in the opposite order.
    west.AddPortalEdge({10, 0, 0}, {10, 10, 0}, 7);
    NavMeshBuilder east;
    east.AddPolygon(Square(10, 0));
    east.AddPortalEdge({10, 10, 0}, {10, 0, 0}, 7);
    Case cases[] = {
        {"a triangle", triangle, 1},
        {"a square of two cells", square, 2},
        {"a grid of 4 x 4 squares", grid, 32},
        {"an L-shaped corridor", navshapes::LCorridor(), 10},
        {"two floors over one another", navshapes::StackedFloors(), 4},
        {"the western zone of a portal", west, 2},
        {"the eastern zone of a portal", east, 2},
        {"two sections", navshapes::TwoSections(), 4},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The small leaf size makes the larger shapes split: the grid's 32 cells cannot stay in
        // one leaf, so tree nodes take part in the round trip too. The setters change the builder,
        // which is why the loop takes its cases by non-const reference.
        c.builder.SetId(77).SetLeafSize(2);
        const SNavMeshRecord record = c.builder.Build().record;
        const std::string bytes = CNavMeshWriter::WriteBody(record);
        EXPECT_EQ(bytes.size(), 79u + 12 * record.vertices.size() + 14 * record.cells.size() +
                                    19 * record.portalLinks.size() + 20 * record.nodes.size());
        const std::unique_ptr<CNavMesh> mesh = LoadNavBytes(bytes);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetCellCount(), c.cells);
        // Comparing bytes instead of fields also catches a changed order of cells or links, and
        // floats that differ only in their last bit.
        EXPECT_EQ(CNavMeshWriter::WriteBody(RecordOf(*mesh)), bytes);
        // Every cell is wound counter-clockwise and every neighbour names it back across the shared edge.
        for (int cell = 0; cell < mesh->GetCellCount(); ++cell) {
            vector3df corners[3];
            ASSERT_TRUE(mesh->GetCellVertices(cell, corners));
            // This is twice the signed area of the triangle seen from above. For the corners (0,
            // 0), (10, 0), (0, 10) it is 10 * 10 - 0 * 0 = 100. A clockwise cell would give a
            // negative value and one without area 0, so both fail.
            EXPECT_GT((corners[1].X - corners[0].X) * (corners[2].Y - corners[0].Y) -
                          (corners[1].Y - corners[0].Y) * (corners[2].X - corners[0].X),
                      0.0f);
            for (int edge = 0; edge < 3; ++edge) {
                // A value of -1 marks an edge with nothing beyond it, which has no way back to
                // check.
                const int16_t neighbour = mesh->GetNeighbour(cell, edge);
                if (neighbour >= 0) {
                    // The edge number differs between the two cells, so it has to be looked up
                    // from the neighbour's side. If the neighbour did not name this cell, the
                    // lookup would not give an edge that passes the check below.
                    const uint8_t back = mesh->GetEdgeToNeighbour(neighbour, cell);
                    EXPECT_TRUE(mesh->AreMutualNeighbours(cell, edge, neighbour, back));
                    // Both sides must give one key, so that a shared edge is the same edge from
                    // whichever cell it is reached.
                    EXPECT_EQ(mesh->GetEdgeKey(cell, edge), mesh->GetEdgeKey(neighbour, back));
                }
            }
        }
    }
}

TEST(CNavMeshRecord, RecordsThatDoNotHoldTogetherAreRefusedWithALogLine) {
    // A grid with two portal links and a tree of several nodes.
    NavMeshBuilder builder;
    // The damage below needs a tree with inner nodes and two portal links with different keys. The
    // two portal edges lie on neighbouring squares of the side x = 40, so each gets a link of its
    // own.
    builder.SetId(5).SetLeafSize(2);
    builder.AddGrid(4, 4, 10.0f, {0, 0, 0});
    builder.AddPortalEdge({40, 0, 0}, {40, 10, 0}, 7).AddPortalEdge({40, 10, 0}, {40, 20, 0}, 8);
    const SNavMeshRecord good = builder.Build().record;
    // The cases rely on these sizes: a link count of 3 is one too many only if there are exactly
    // two, and they index portalLinks[1] and nodes[1] without checking again.
    ASSERT_EQ(good.portalLinks.size(), 2u);
    ASSERT_GE(good.nodes.size(), 3u);
    // The undamaged record has to load, otherwise the refusals below would prove nothing about the
    // single change made in each case.
    ASSERT_NE(LoadNavBytes(CNavMeshWriter::WriteBody(good)), nullptr);
    const int vertices = static_cast<int>(good.vertices.size());
    const int cells = static_cast<int>(good.cells.size());

    // Each case starts from a fresh copy of the good record, so the changes do not add up. Setting
    // a count field changes only the number written and leaves the list alone: with one vertex too
    // many, the reader takes the next 12 bytes, which belong to the fields behind the list, as a
    // vertex.
    const auto damaged = [&good](auto change) {
        SNavMeshRecord record = good;
        change(record);
        return CNavMeshWriter::WriteBody(record);
    };
    // Most cases sit one step outside a range. Valid indices run from 0 to the count minus 1, so
    // the count itself is the first wrong one; a neighbour may also be -1 but not -2; sections end
    // at 31, edges and axes at 2. The tree cases break its shape instead, for example by giving
    // both sides of node 0 the same child.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a vertex count one too many", damaged([&](SNavMeshRecord& r) { r.vertexCount = vertices + 1; })},
        {"a negative vertex count", damaged([](SNavMeshRecord& r) { r.vertexCount = -1; })},
        {"a cell count one too many", damaged([&](SNavMeshRecord& r) { r.cellCount = cells + 1; })},
        {"a portal link count one too many", damaged([](SNavMeshRecord& r) { r.portalLinkCount = 3; })},
        {"a node count one too many",
         damaged([](SNavMeshRecord& r) { r.nodeCount = static_cast<int>(r.nodes.size()) + 1; })},
        {"a vertex index of the vertex count", damaged([&](SNavMeshRecord& r) { r.cells[3].vertex[1] = vertices; })},
        {"a neighbour of the cell count", damaged([&](SNavMeshRecord& r) { r.cells[0].neighbour[2] = cells; })},
        {"a neighbour below -1", damaged([](SNavMeshRecord& r) { r.cells[0].neighbour[2] = -2; })},
        {"section 32", damaged([](SNavMeshRecord& r) { r.cells[5].section = 32; })},
        {"edge 3", damaged([](SNavMeshRecord& r) { r.portalLinks[1].edge = 3; })},
        {"a portal link of no cell", damaged([&](SNavMeshRecord& r) { r.portalLinks[0].cell = -1; })},
        {"portal link keys unsorted",
         damaged([](SNavMeshRecord& r) { std::swap(r.portalLinks[0], r.portalLinks[1]); })},
        {"a child past the nodes",
         damaged([](SNavMeshRecord& r) { r.nodes[0].left = static_cast<uint16_t>(r.nodes.size()); })},
        {"a root past the nodes", damaged([](SNavMeshRecord& r) { r.root = static_cast<uint16_t>(r.nodes.size()); })},
        {"a node reached twice", damaged([](SNavMeshRecord& r) { r.nodes[0].right = r.nodes[0].left; })},
        {"a split outside its range", damaged([&](SNavMeshRecord& r) { r.nodes[0].split = cells + 1; })},
        {"axis 3", damaged([](SNavMeshRecord& r) { r.nodes[1].axis = 3; })},
        {"an item count other than the cell count",
         damaged([&](SNavMeshRecord& r) { r.itemCount = static_cast<uint16_t>(cells - 1); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CNavMesh> mesh;
        // The mesh is assigned inside the captured call, so both the result and the log line can
        // be checked. The 5 in the expected text is the id set on the builder, which stands first
        // in the record and is therefore known before anything damaged is read.
        const std::string log = NavLogOf([&] { mesh = LoadNavBytes(c.bytes); });
        EXPECT_EQ(mesh, nullptr);
        EXPECT_NE(log.find("[navigation] mesh 5 refused: "), std::string::npos) << log;
    }
    // Cut anywhere, the record is refused and nothing past it is read.
    const std::string whole = CNavMeshWriter::WriteBody(good);
    // The loop begins with an empty record and stops one byte short of the whole one, which would
    // load.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        std::unique_ptr<CNavMesh> mesh;
        // Only the result is checked here, as a cut below 4 bytes ends inside the id and leaves no
        // mesh 5 to name. The substring holds just the bytes before the cut, so the rest of the
        // record does not lie behind them for a wrong read to pick up.
        NavLogOf([&] { mesh = LoadNavBytes(whole.substr(0, cut)); });
        EXPECT_EQ(mesh, nullptr);
    }
}

TEST(CNavMeshRecord, ARefusedRecordLeavesTheMeshEmptyAndEveryQueryFalse) {
    NavMeshBuilder builder;
    builder.AddPolygon(Square(0, 0));
    SNavMeshRecord record = builder.Build().record;
    // Sections go up to 31, so this one value refuses an otherwise sound record after its vertices
    // have been read.
    record.cells[0].section = 40;
    std::string bytes = CNavMeshWriter::WriteBody(record);
    CNavMesh mesh;
    NavLogOf([&] {
        // The stream is opened here and not through LoadNavBytes, because that gives back null on
        // a refusal, and this test needs the refused mesh itself.
        CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
        EXPECT_FALSE(mesh.Load(stream));
    });
    // The same answers as an empty mesh's, and as any query about cell -1.
    for (const int cell : {-1, 0, 5}) {
        SCOPED_TRACE(cell);
        // These values are marks. The four searches below share this variable, and the single
        // check after them shows that none wrote to it when it found nothing.
        vector3df out(1, 2, 3);
        uint8_t inside = 7;
        vector3df corners[3];
        EXPECT_EQ(mesh.FindNearestCell({5, 5, 0}, out, inside), -1);
        EXPECT_EQ(mesh.FindCellUnder({5, 5, 0}, out), -1);
        EXPECT_EQ(mesh.FindNearestLinkedCell({5, 5, 0}, out, cell, inside), -1);
        EXPECT_FALSE(mesh.ProjectOnCell({5, 5, 0}, cell, out));
        EXPECT_EQ(out, vector3df(1, 2, 3));
        EXPECT_EQ(mesh.GetNeighbour(cell, 0), -1);
        // The edge comes back as an unsigned byte, so 255 stands for no edge where the cell
        // functions use -1.
        EXPECT_EQ(mesh.GetEdgeToNeighbour(cell, 0), 255);
        EXPECT_FALSE(mesh.GetCellVertices(cell, corners));
        EXPECT_FALSE(mesh.AreSectionsLinked(cell, cell, -1));
        EXPECT_EQ(mesh.FindPortalLink(cell, 0), nullptr);
        EXPECT_EQ(mesh.FindLastCellLink(cell), -1);
        EXPECT_EQ(mesh.GetPrevCellLink(cell), -1);
        EXPECT_EQ(mesh.GetCellLink(cell), nullptr);
    }
    int16_t cell = 0;
    uint8_t edge = 0;
    // A ray that enters nothing gives the fraction 1, its full length, along with cell -1.
    EXPECT_EQ(mesh.Raycast({-5, 5, 0}, {5, 5, 0}, 1.0f, cell, edge), 1.0f);
    EXPECT_EQ(cell, -1);
    EXPECT_EQ(mesh.AddCellLink({1, 1, 0}, {2, 2, 0}, 1.0f, 0, nullptr, 0), -1);
    // The list is filled beforehand to show that the query empties it even when the mesh has no
    // cells to add.
    std::vector<uint16_t> candidates{1, 2};
    mesh.QueryCellsInBox(aabbox3df({-100, -100, -100}, {100, 100, 100}), candidates);
    EXPECT_TRUE(candidates.empty());
}

// --- Queries ----------------------------------------------------------------------------------------------

TEST(CNavMeshQueries, APointOnASharedEdgeSnapsOntoItAndAPointNearACornerOntoTheFirstFailingEdge) {
    NavMeshBuilder builder;
    builder.AddPolygon(Square(0, 0));
    const std::unique_ptr<CNavMesh> mesh = builder.BuildMesh();
    ASSERT_NE(mesh, nullptr);
    // On the diagonal both cells share: outside both (the edge counts as outside), snapped onto the edge.
    vector3df point;
    uint8_t inside = 1;
    // The point is 3 above the diagonal, so both cells are equally near and either may win; the
    // test must not depend on which.
    const int16_t cell = mesh->FindNearestCell({5, 5, 3}, point, inside);
    EXPECT_TRUE(cell == 0 || cell == 1);
    EXPECT_EQ(inside, 0);
    EXPECT_NEAR(point.X, 5.0f, 1e-5f);
    EXPECT_NEAR(point.Y, 5.0f, 1e-5f);
    EXPECT_NEAR(point.Z, 0.0f, 1e-5f);
    // Inside a cell: moved straight down onto it.
    EXPECT_GE(mesh->FindNearestCell({8, 2, 4}, point, inside), 0);
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(point, vector3df(8, 2, 0));

    // Beyond the corner (10, 0) of the cell (0,0) (10,0) (10,10): edge 0 (the side x = 10) fails first, so the
    // point lands on that side's end, not on the nearer bottom edge's.
    vector3df corners[3];
    // The cell is found by its corners because its index is the builder's choice. With (0, 0) and
    // (10, 0) as its first two corners it is the lower-right half, whose edge 0 is the side x =
    // 10, opposite its first corner.
    int lower = -1;
    for (int c = 0; c < 2; ++c) {
        mesh->GetCellVertices(c, corners);
        if (corners[0] == vector3df(0, 0, 0) && corners[1] == vector3df(10, 0, 0)) {
            lower = c;
        }
    }
    ASSERT_GE(lower, 0);
    vector3df snapped;
    // The nearest point on the line x = 10 would be (10, -1), which is past the end of the side,
    // so it is held at the end (10, 0). The false result means outside, but the snapped point is
    // still valid.
    EXPECT_FALSE(mesh->ProjectOnCell({12, -1, 0}, lower, snapped));
    EXPECT_EQ(snapped, vector3df(10, 0, 0));
    // Here x = 5 lies on the inner side of x = 10 and y = -3 below the diagonal, so only the
    // bottom edge fails, and the point moves straight up onto it.
    EXPECT_FALSE(mesh->ProjectOnCell({5, -3, 0}, lower, snapped));
    EXPECT_EQ(snapped, vector3df(5, 0, 0));
}

TEST(CNavMeshQueries, TheTreeFindsTheNearestCellAScanOfEveryCellFinds) {
    NavMeshBuilder grid;
    grid.SetLeafSize(3);
    grid.AddGrid(8, 8, 5.0f, {0, 0, 0});
    // A raised platform beside the grid, so that nearest cells are not all on one plane.
    grid.AddPolygon({{45, 0, 3}, {60, 0, 6}, {60, 20, 6}, {45, 20, 3}});
    const std::unique_ptr<CNavMesh> mesh = grid.BuildMesh();
    ASSERT_NE(mesh, nullptr);
    // The fixed seed makes a failure repeatable with the same standard library. The ranges reach
    // beyond the grid (0 to 40) and the platform (45 to 60), and above and below both, so points
    // inside, beside and between the two are tried.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> horizontal(-20.0f, 80.0f);
    std::uniform_real_distribution<float> vertical(-10.0f, 15.0f);
    for (int i = 0; i < 400; ++i) {
        const vector3df p(horizontal(random), horizontal(random), vertical(random));
        vector3df point;
        uint8_t inside = 0;
        const int16_t cell = mesh->FindNearestCell(p, point, inside);
        ASSERT_GE(cell, 0);
        // Distances are compared, not cell indices: on a shared edge or corner several cells are
        // equally near, and tree and scan may settle on different ones.
        EXPECT_FLOAT_EQ(point.getDistanceFromSQ(p), NearestByScan(*mesh, p)) << p.X << " " << p.Y << " " << p.Z;
        vector3df projected;
        // Projecting onto the returned cell must give the same flag and exactly the same point,
        // which proves that cell, point and flag of one answer belong together.
        EXPECT_EQ(mesh->ProjectOnCell(p, cell, projected), inside != 0);
        EXPECT_EQ(projected, point);
    }
}

TEST(CNavMeshQueries, OfTwoFloorsTheNearestIsTheNearerOneAndTheCellUnderTheFirstCandidateBelow) {
    const std::unique_ptr<CNavMesh> mesh = navshapes::StackedFloors().BuildMesh();
    ASSERT_NE(mesh, nullptr);
    // The floors are at heights 0 and 10, so the upper one is 3 away and the lower one 7. The
    // nearest cell is thus above the point, which is what separates this search from the one for
    // the cell under it.
    const vector3df p(5, 12, 7);
    vector3df point;
    uint8_t inside = 0;
    const int16_t nearest = mesh->FindNearestCell(p, point, inside);
    EXPECT_EQ(point, vector3df(5, 12, 10));
    EXPECT_EQ(inside, 1);
    // The candidates are walked from the last to the first: the lower floor, added last, comes first.
    vector3df under;
    const int16_t below = mesh->FindCellUnder(p, under);
    EXPECT_EQ(under, vector3df(5, 12, 0));
    EXPECT_NE(below, nearest);
    // Off both floors nothing lies under the point.
    EXPECT_EQ(mesh->FindCellUnder({25, 5, 7}, under), -1);
    // A miss leaves the output as it was: this is still the point of the previous search, so
    // callers have to go by the returned cell.
    EXPECT_EQ(under, vector3df(5, 12, 0));
}

TEST(CNavMeshQueries, ARayEntersThroughABoundaryEdgeFromOutsideOnly) {
    NavMeshBuilder builder;
    builder.AddPolygon(Square(0, 0));
    const std::unique_ptr<CNavMesh> mesh = builder.BuildMesh();
    ASSERT_NE(mesh, nullptr);
    // The fraction is the share of the ray travelled when it crosses the edge: from x = -5 to 5
    // the side x = 0 comes after 5 of 10 units, so 0.5. A ray ending on the side gives 1, the same
    // as a ray that enters nothing, so only the cell tells the two apart. The last two cases run 4
    // above the mesh, once with a tolerance of 1 and once with 5.
    const struct {
        const char* what;
        vector3df from;
        vector3df to;
        float tolerance;
        float fraction;
        bool enters;
    } cases[] = {
        {"from outside across the side x = 0", {-5, 5, 0}, {5, 5, 0}, 1.0f, 0.5f, true},
        {"ending on the side: t = 1 counts", {-10, 5, 0}, {0, 5, 0}, 1.0f, 1.0f, true},
        {"starting on the side: t = 0 does not", {0, 5, 0}, {5, 5, 0}, 1.0f, 1.0f, false},
        {"from inside out through the side x = 10", {5, 5, 0}, {15, 5, 0}, 1.0f, 1.0f, false},
        {"staying on the mesh", {2, 2, 0}, {8, 7, 0}, 1.0f, 1.0f, false},
        {"passing it by", {-5, 15, 0}, {15, 15, 0}, 1.0f, 1.0f, false},
        {"above it by more than the tolerance", {-5, 5, 4}, {5, 5, 4}, 1.0f, 1.0f, false},
        {"above it within the tolerance", {-5, 5, 4}, {5, 5, 4}, 5.0f, 0.5f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Neither 99 is a possible answer, so a ray that leaves its outputs unwritten is noticed.
        int16_t cell = 99;
        uint8_t edge = 99;
        EXPECT_FLOAT_EQ(mesh->Raycast(c.from, c.to, c.tolerance, cell, edge), c.fraction);
        if (!c.enters) {
            EXPECT_EQ(cell, -1);
            // Edges are numbered 0 to 2, so 3 means none.
            EXPECT_EQ(edge, 3);
            continue;
        }
        // The edge entered is the side x = 0 of the cell it bounds.
        ASSERT_GE(cell, 0);
        vector3df ends[2];
        ASSERT_TRUE(mesh->GetEdgeVertices(cell, edge, ends));
        EXPECT_EQ(ends[0].X, 0.0f);
        EXPECT_EQ(ends[1].X, 0.0f);
        // An edge with a neighbour is an inner one, and rays are stopped only by the mesh's
        // outline.
        EXPECT_EQ(mesh->GetNeighbour(cell, edge), -1);
    }
}

TEST(CNavMeshQueries, TheNearestBoundaryIsFoundOnlyStrictlyWithinTheRadius) {
    NavMeshBuilder builder;
    builder.AddGrid(2, 2, 10.0f, {0, 0, 0});
    const std::unique_ptr<CNavMesh> mesh = builder.BuildMesh();
    ASSERT_NE(mesh, nullptr);
    // The marks show that a search without a result sets both outputs to zero, unlike
    // FindCellUnder and ProjectOnCell, which leave theirs alone.
    vector3df point(9, 9, 9);
    vector3df direction(9, 9, 9);
    // Inner edges are no boundary: from the middle the walls are 10 away.
    EXPECT_FALSE(mesh->FindNearestBoundary({10, 10, 0}, 10.0f, point, direction));
    EXPECT_EQ(point, vector3df());
    EXPECT_EQ(direction, vector3df());
    // Near the side x = 20: the point on it, and the edge's inward normal (pointing -X, not normalised).
    ASSERT_TRUE(mesh->FindNearestBoundary({18, 5, 0}, 3.0f, point, direction));
    EXPECT_EQ(point, vector3df(20, 5, 0));
    EXPECT_LT(direction.X, 0.0f);
    EXPECT_EQ(direction.Y, 0.0f);
    // Past the corner (20, 0): the corner, the direction away from it.
    ASSERT_TRUE(mesh->FindNearestBoundary({21, -1, 0}, 3.0f, point, direction));
    EXPECT_EQ(point, vector3df(20, 0, 0));
    EXPECT_EQ(direction, vector3df(1, -1, 0));
}

TEST(CNavMeshQueries, TheCellsInABoxFillTheCallersList) {
    NavMeshBuilder builder;
    builder.SetLeafSize(2);
    builder.AddGrid(4, 4, 10.0f, {0, 0, 0});
    const NavMeshBuilder::SBuilt built = builder.Build();
    const std::unique_ptr<CNavMesh> mesh = CNavMeshWriter::Load(built.record);
    ASSERT_NE(mesh, nullptr);
    // The 999 is no cell of this mesh; it must be gone afterwards, as the query replaces the
    // list's contents and does not append.
    std::vector<uint16_t> cells{999};
    mesh->QueryCellsInBox(aabbox3df({1, 1, -1}, {4, 4, 1}), cells);
    // The square at the origin is among them; a leaf far away is not.
    for (const int16_t cell : built.polygonCells[0]) {
        EXPECT_NE(std::find(cells.begin(), cells.end(), cell), cells.end());
    }
    // Square 15 is the last of the 16, in the corner opposite the origin, so none of its cells can
    // share a small leaf with the box.
    for (const int16_t cell : built.polygonCells[15]) {
        EXPECT_EQ(std::find(cells.begin(), cells.end(), cell), cells.end());
    }
    EXPECT_EQ(std::find(cells.begin(), cells.end(), 999), cells.end());
    // The answer may hold more cells than truly touch the box, but all 32 would mean that the tree
    // ruled nothing out.
    EXPECT_LT(cells.size(), 32u);
}

TEST(CNavMeshQueries, CellLinksJoinSectionsByTypeAndTheLinkedSearchFollowsThem) {
    const NavMeshBuilder::SBuilt built = navshapes::TwoSections().Build();
    const std::unique_ptr<CNavMesh> mesh = CNavMeshWriter::Load(built.record);
    ASSERT_NE(mesh, nullptr);
    const int16_t west = built.polygonCells[0][0];
    const int16_t east = built.polygonCells[1][0];
    mesh->ResolvePortalLinks();
    // Without links a section reaches only itself: the linked search stays in the west.
    vector3df point;
    uint8_t inside = 0;
    // Within one section a mask of 0 is enough, as no link is needed. The mask -1 on the next line
    // has all bits set and allows each type, yet finds no link to use.
    EXPECT_TRUE(mesh->AreSectionsLinked(west, built.polygonCells[0][1], 0));
    EXPECT_FALSE(mesh->AreSectionsLinked(west, east, -1));
    // The point lies over the eastern square, but the search starts from a western cell and may
    // not leave its section. It therefore ends on the west's rim at x = 10, although the point is
    // 15 beyond it.
    EXPECT_EQ(mesh->GetCell(mesh->FindNearestLinkedCell({25, 5, 0}, point, west, inside)).section, 0);
    EXPECT_EQ(point.X, 10.0f);

    // Links added once the tables are built are seen at once; 20 data bytes are kept of 24.
    const uint8_t data[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    // The last argument is the number of bytes offered. Of the 24 here the first 20 are kept; the
    // second link offers 2, and the rest of its data reads as 0, as checked further down.
    const int32_t first = mesh->AddCellLink({8, 5, 0}, {22, 5, 0}, 3.0f, 1, data, 24);
    const int32_t second = mesh->AddCellLink({8, 5, 0}, {22, 5, 0}, 4.0f, 4, data, 2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    ASSERT_EQ(mesh->GetSectionLinks().size(), 1u) << "two types between one pair make one entry";
    // Each type sets the bit of its number, so types 1 and 4 give 2 + 16 = 18, and a caller's mask
    // passes if it shares a bit with that.
    EXPECT_EQ(mesh->GetSectionLinks()[0].typeMask, (1 << 1) | (1 << 4));
    EXPECT_TRUE(mesh->AreSectionsLinked(west, east, 1 << 1));
    EXPECT_TRUE(mesh->AreSectionsLinked(west, east, 1 << 4));
    EXPECT_FALSE(mesh->AreSectionsLinked(west, east, 1 << 0));
    EXPECT_FALSE(mesh->AreSectionsLinked(east, west, -1)) << "links are one way";
    // The same search as before the links were added now ends in the east, since a link leads
    // there from the section it starts in.
    EXPECT_EQ(mesh->GetCell(mesh->FindNearestLinkedCell({25, 5, 0}, point, west, inside)).section, 1);

    // Both start in the same cell: the last sorted first, then the one before it.
    const CNavMesh::CellLink* link = mesh->GetCellLink(first);
    ASSERT_NE(link, nullptr);
    EXPECT_NE(mesh->GetCell(link->fromCell).flags & CNavMesh::kFlagCellLinks, 0);
    EXPECT_EQ(std::memcmp(link->link.data, data, 20), 0);
    EXPECT_EQ(mesh->GetCellLink(second)->link.data[2], 0);
    const int32_t last = mesh->FindLastCellLink(link->fromCell);
    ASSERT_GE(last, 0);
    const int32_t before = mesh->GetPrevCellLink(last);
    // Which of the two equal links sorts last is left open. Their indices are 0 and 1, so in
    // either order the sum is 1, and the walk must then end with -1.
    EXPECT_EQ(last + before, first + second);
    EXPECT_EQ(mesh->GetPrevCellLink(before), -1);
    EXPECT_EQ(mesh->GetCellLink(first)->link.toPoint, vector3df(22, 5, 0));
}

TEST(CNavMeshQueries, ACellLinkTypeAbove31Asserts) {
    NavMeshBuilder builder;
    builder.AddPolygon(Square(0, 0));
    const std::unique_ptr<CNavMesh> mesh = builder.BuildMesh();
    ASSERT_NE(mesh, nullptr);
    // A type is used as a bit number in a 32-bit mask, hence the limit of 31. With assertions on,
    // the statement runs in a child process that must die with this text; in a release build it
    // simply runs, and then the inner check wants -1.
    EXPECT_DEBUG_DEATH(EXPECT_EQ(mesh->AddCellLink({1, 1, 0}, {2, 2, 0}, 1.0f, 32, nullptr, 0), -1), "0 to 31");
    // This holds in both builds: the child process cannot change this mesh, and a refused link
    // must not be stored.
    EXPECT_TRUE(mesh->GetCellLinks().empty());
}

} // namespace
