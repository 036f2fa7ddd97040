// The navigation space record: fixed bytes, two bits a cell with everything outside the grid solid, points to
// cells (clamped and not, far points without wrapping), the link table, and records that do not hold
// together refused with a log line naming the reason (never read past, under the sanitizers).
#include "Data/CDataStream.h"
#include "Navigation/CNavSpace.h"

#include "NavSpaceShapes.h"
#include "NavTestText.h"
#include "tools/navigation/CNavSpaceWriter.h"
#include "tools/navigation/NavSpaceBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using navtext::NavHexBytes;
using navtext::NavLogOf;
using vantor::core::aabbox3df;
using vantor::core::vector3df;
using CellCoord = CNavSpace::CellCoord;

// Loads the bytes into the space; the log it printed.
std::string LoadSpaceBytes(CNavSpace& space, const std::string& bytes, bool& loaded) {
    // The stream is built over this copy rather than the caller's const string, because data() on
    // a const string gives no writable pointer. The copy outlives the lambda, so the bytes stay
    // valid for the whole load.
    std::string copy = bytes;
    return NavLogOf([&] {
        CDataStream stream(copy.data(), static_cast<int>(copy.size()), false);
        // The verdict goes out through the reference because the return value is already taken by
        // the captured log.
        loaded = space.Load(stream);
    });
}

// Id 7; vectors (1, 2, 3) and (0.5, 0, -1), origin (1.5, 2, 2); 5 × 1 × 1 cells of 2 units holding 0, 1, 2, 3,
// 0 (0xE4, then cell 4 in the low bits of 0x00); one link, cell (3, 0, 0) into zone 9.
const char* const kFiveCells = "00000007"
                               "3F800000 40000000 40400000"
                               "3F000000 00000000 BF800000"
                               "00000005 00000001 00000001"
                               "40000000"
                               "E4 00"
                               "0001"
                               "0003 0000 0000 00000009";

// One hand-written byte string is checked in both directions: the writer must produce it and the
// space must load it. A mistake shared by writer and reader would pass a plain round trip, but it
// fails here.
TEST(CNavSpaceRecord, FixedBytesAreWhatTheToolsWriteAndTheSpaceLoads) {
    SNavSpaceRecord record;
    record.id = 7;
    record.firstVector = {1, 2, 3};
    record.secondVector = {0.5f, 0, -1};
    record.dimX = 5;
    record.dimY = 1;
    record.dimZ = 1;
    record.cellSize = 2.0f;
    // The builder supplies just the cells and the links. Its origin of (0, 0, 0) therefore does
    // not matter to the record, whose vectors, dimensions and cell size are set by hand above.
    NavSpaceBuilder builder({0, 0, 0}, 5, 1, 1, 2.0f);
    // Cells 0 and 4 are left at the builder's default, which has to be open (0) for the expected
    // bytes to match.
    builder.SetCell(1, 0, 0, CNavSpace::kClosed).SetCell(2, 0, 0, CNavSpace::kSolid);
    // With cells of 2 units, the box from x = 6 to 8 is cell 6 / 2 = 3 and does not spill into
    // cell 4. Adding the link also has to mark that cell as kLink, which gives the two top bits of
    // 0xE4.
    builder.AddLink(aabbox3df({6, 0, 0}, {8, 2, 2}), 9);
    const SNavSpaceRecord built = builder.Build();
    record.cells = built.cells;
    record.links = built.links;
    const std::string bytes = NavHexBytes(kFiveCells);
    EXPECT_EQ(CNavSpaceWriter::WriteBody(record), bytes);

    CNavSpace space;
    bool loaded = false;
    LoadSpaceBytes(space, bytes, loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(space.GetId(), 7);
    // The origin is the sum of the two stored vectors: (1 + 0.5, 2 + 0, 3 - 1).
    EXPECT_EQ(space.GetOrigin(), vector3df(1.5f, 2, 2));
    EXPECT_EQ(space.GetCellCount(), 5);
    EXPECT_EQ(space.GetCellSize(), 2.0f);
    // Five cells of two bits are 10 bits, rounded up to 2 bytes.
    ASSERT_EQ(space.GetCellBytes().size(), 2u);
    ASSERT_EQ(space.GetLinkCount(), 1);
    EXPECT_EQ(space.GetLink(0).cell, (CellCoord{3, 0, 0}));
    EXPECT_EQ(space.FindLinkedZone({3, 0, 0}), 9);
}

TEST(CNavSpaceRecord, CellsPackFourToAByteAndOutsideTheGridIsSolid) {
    // Bits beyond the grid's last cell are set: they are never read.
    std::string bytes = NavHexBytes(kFiveCells);
    // The cells start at byte 44: 4 for the id, 24 for the two vectors, 12 for the dimensions and
    // 4 for the cell size. 0xFC is 11 11 11 00 in binary, so cell 4 stays open while the three
    // unused slots above it hold 3, the value of a link.
    bytes[44 + 1] = static_cast<char>(0xFC);
    CNavSpace space;
    bool loaded = false;
    LoadSpaceBytes(space, bytes, loaded);
    ASSERT_TRUE(loaded);
    const struct {
        int x, y, z;
        uint8_t value;
        bool inside;
        bool free;
    } cases[] = {
        {0, 0, 0, CNavSpace::kOpen, true, true},    {1, 0, 0, CNavSpace::kClosed, true, false},
        {2, 0, 0, CNavSpace::kSolid, false, false}, {3, 0, 0, CNavSpace::kLink, true, true},
        {4, 0, 0, CNavSpace::kOpen, true, true},    {5, 0, 0, CNavSpace::kSolid, false, false},
        {-1, 0, 0, CNavSpace::kSolid, false, false}, {0, 1, 0, CNavSpace::kSolid, false, false},
        {0, 0, -1, CNavSpace::kSolid, false, false},
    };
    // Cell (5, 0, 0) is the telling case. Its slot in the second byte holds 3, so a lookup that
    // skipped the check against the dimensions would answer kLink instead of kSolid.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
        EXPECT_EQ(space.GetCellValue(c.x, c.y, c.z), c.value);
        // The centre of the cell, in world units.
        const vector3df centre = space.GetOrigin() + vector3df(c.x + 0.5f, c.y + 0.5f, c.z + 0.5f) * 2.0f;
        // Being inside means that the cell is not solid, so a solid cell within the grid counts as
        // outside too. Being free is narrower: open and link cells pass, a closed one is inside
        // but not free.
        EXPECT_EQ(space.IsInside(centre), c.inside);
        EXPECT_EQ(space.IsFree(centre), c.free);
    }
    EXPECT_EQ(space.GetCellIndex({4, 0, 0}), 4);
    EXPECT_EQ(space.GetCellBytes()[1] & 3, 0) << "cell 4 is the low bits of the second byte";
}

// The grid spans (1, 2, 3) to (11, 10, 9). A point on the far corner gives (11 - 1) / 2 = 5 on x,
// one past the last cell, so the maximum faces belong to the outside.
TEST(CNavSpaceRecord, PointsFindTheirCellsClampedOrNotAndFarPointsDoNotWrap) {
    const std::unique_ptr<CNavSpace> space = NavSpaceBuilder({1, 2, 3}, 5, 4, 3, 2.0f).BuildSpace();
    ASSERT_NE(space, nullptr);
    // Small enough to stay within the neighbouring cell, yet large enough to survive float
    // rounding near 1 to 3. Its offset of -0.00005 cells must round down to -1; truncation towards
    // zero would put the point in cell 0.
    const float hair = 1e-4f;
    // Coordinates are 16 bits wide, and converting a float that does not fit its integer type is
    // undefined in C++. The result therefore has to saturate: 1e9 is about 5e8 cells along x and
    // must give 32767, not some wrapped cell that might lie in the grid.
    const float huge = std::numeric_limits<float>::max();
    const struct {
        const char* what;
        vector3df p;
        CellCoord unclamped;
        CellCoord clamped;
    } cases[] = {
        {"the origin", {1, 2, 3}, {0, 0, 0}, {0, 0, 0}},
        {"the minimum corner of cell (2, 0, 0)", {5, 2, 3}, {2, 0, 0}, {2, 0, 0}},
        {"a hair below the origin on x", {1 - hair, 2.5f, 3.5f}, {-1, 0, 0}, {0, 0, 0}},
        {"a hair below the origin on y", {1.5f, 2 - hair, 3.5f}, {0, -1, 0}, {0, 0, 0}},
        {"a hair below the origin on z", {1.5f, 2.5f, 3 - hair}, {0, 0, -1}, {0, 0, 0}},
        {"past the far corner", {11, 10, 9}, {5, 4, 3}, {4, 3, 2}},
        {"far away", {1e9f, -1e9f, 1e6f}, {32767, -32768, 32767}, {4, 0, 2}},
        {"the largest floats", {huge, -huge, huge}, {32767, -32768, 32767}, {4, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CellCoord cell;
        space->PointToCell(c.p, cell);
        EXPECT_EQ(cell, c.unclamped);
        space->PointToCellClamped(c.p, cell);
        EXPECT_EQ(cell, c.clamped);
    }
    EXPECT_FALSE(space->IsInside({1 - hair, 2.5f, 3.5f}));
    EXPECT_FALSE(space->IsFree({1e9f, 2.5f, 3.5f}));
    // A NaN compares false with everything, so a range check written the wrong way round would let
    // it through.
    EXPECT_FALSE(space->IsInside({std::nanf(""), 2.5f, 3.5f}));
}

// A search by halving relies on the links being in ascending cell order, which is why the loader
// refuses tables that are not. Three links make the search end on the first, the middle and the
// last entry.
TEST(CNavSpaceRecord, EveryLinkIsFoundByHalvingAndOtherCellsNameNoZone) {
    NavSpaceBuilder builder({0, 0, 0}, 10, 2, 2, 1.0f);
    builder.AddLink(aabbox3df({0, 0, 0}, {1, 1, 1}), 11)
        .AddLink(aabbox3df({9, 0, 0}, {10, 1, 1}), 12)
        .AddLink(aabbox3df({0, 1, 0}, {1, 2, 1}), 13);
    const std::unique_ptr<CNavSpace> space = builder.BuildSpace();
    ASSERT_NE(space, nullptr);
    ASSERT_EQ(space->GetLinkCount(), 3);
    EXPECT_EQ(space->FindLinkedZone({0, 0, 0}), 11);
    EXPECT_EQ(space->FindLinkedZone({9, 0, 0}), 12);
    EXPECT_EQ(space->FindLinkedZone({0, 1, 0}), 13);
    // These are neighbours of linked cells, the last cell of the grid and a cell outside it. The
    // search must end without a match and give -1, not the zone of the closest entry.
    for (const CellCoord cell : {CellCoord{1, 0, 0}, CellCoord{0, 0, 1}, CellCoord{9, 1, 1}, CellCoord{-1, 0, 0}}) {
        EXPECT_EQ(space->FindLinkedZone(cell), -1);
    }
    // An empty link table is valid, and the search must cope with having no entry to look at.
    const std::unique_ptr<CNavSpace> bare = NavSpaceBuilder({0, 0, 0}, 3, 3, 3, 1.0f).BuildSpace();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetLinkCount(), 0);
    EXPECT_EQ(bare->FindLinkedZone({0, 0, 0}), -1);
}

TEST(CNavSpaceRecord, RecordsThatDoNotHoldTogetherAreRefusedWithTheirReason) {
    NavSpaceBuilder builder({0, 0, 0}, 10, 2, 2, 1.0f);
    builder.AddLink(aabbox3df({2, 0, 0}, {3, 1, 1}), 4).AddLink(aabbox3df({7, 1, 1}, {8, 2, 2}), 5);
    const SNavSpaceRecord good = builder.Build();
    // Copies the good record, applies one change and writes the result, so each case differs from
    // a loadable record in a single respect. The id of 3 is what the expected log line names.
    const auto damaged = [&good](const std::function<void(SNavSpaceRecord&)>& damage) {
        SNavSpaceRecord record = good;
        record.id = 3;
        damage(record);
        return CNavSpaceWriter::WriteBody(record);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0x1000A has 10, the right dimension, in its low 16 bits, so a reader that kept just those
    // would miss the damage. 32767 cubed is about 3.5e13 and overflows 32 bits, while 1000 × 2 × 2
    // cells need 1000 bytes where the good grid has 10. A repeated link fails the order check
    // because the order is strict.
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"a negative dimension", damaged([](SNavSpaceRecord& r) { r.dimY = -2; }), "a dimension is outside 0 to 32767"},
        {"a dimension with high bits", damaged([](SNavSpaceRecord& r) { r.dimX = 0x1000A; }),
         "a dimension is outside 0 to 32767"},
        {"a dimension past 16-bit coordinates", damaged([](SNavSpaceRecord& r) { r.dimZ = 40000; }),
         "a dimension is outside 0 to 32767"},
        {"X × Y × Z past 2^31", damaged([](SNavSpaceRecord& r) { r.dimX = r.dimY = r.dimZ = 32767; }),
         "the grid has too many cells"},
        {"X × Y × Z past the bytes left", damaged([](SNavSpaceRecord& r) { r.dimX = 1000; }),
         "the cells run past the record"},
        {"a cell size of 0", damaged([](SNavSpaceRecord& r) { r.cellSize = 0.0f; }),
         "the cell size is not a number above 0"},
        {"a negative cell size", damaged([](SNavSpaceRecord& r) { r.cellSize = -1.0f; }),
         "the cell size is not a number above 0"},
        {"a cell size that is no number", damaged([nan](SNavSpaceRecord& r) { r.cellSize = nan; }),
         "the cell size is not a number above 0"},
        {"an endless cell size",
         damaged([](SNavSpaceRecord& r) { r.cellSize = std::numeric_limits<float>::infinity(); }),
         "the cell size is not a number above 0"},
        {"a link count past the bytes left", damaged([](SNavSpaceRecord& r) { r.linkCount = 3; }),
         "the links run past the record"},
        {"links out of order", damaged([](SNavSpaceRecord& r) { std::swap(r.links[0], r.links[1]); }),
         "the links are not in ascending cell order"},
        {"a link twice", damaged([](SNavSpaceRecord& r) { r.links[1] = r.links[0]; }),
         "the links are not in ascending cell order"},
        {"a link outside the grid", damaged([](SNavSpaceRecord& r) { r.links[1].cell.x = 10; }),
         "a link's cell is outside the grid"},
        {"a link below the grid", damaged([](SNavSpaceRecord& r) { r.links[0].cell.z = -1; }),
         "a link's cell is outside the grid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CNavSpace space;
        // Starts as true so that the false expected below can only come from the load.
        bool loaded = true;
        const std::string log = LoadSpaceBytes(space, c.bytes, loaded);
        EXPECT_FALSE(loaded);
        // The whole log is compared, so a second line or a different reason fails the case.
        EXPECT_EQ(log, std::string("[navigation] space 3 refused: ") + c.reason + "\n");
        EXPECT_EQ(space.GetCellCount(), 0);
        EXPECT_EQ(space.GetLinkCount(), 0);
        // Cell (0, 0, 0) is open in the good record. Reading it as solid shows that a refused
        // space keeps no grid.
        EXPECT_EQ(space.GetCellValue(0, 0, 0), CNavSpace::kSolid);
    }
    // Cut anywhere, the record is refused and nothing past it is read.
    const std::string whole = damaged([](SNavSpaceRecord&) {});
    // The cuts run from no bytes at all to one byte short of the whole record, so they fall inside
    // every field.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        CNavSpace space;
        bool loaded = true;
        const std::string log = LoadSpaceBytes(space, whole.substr(0, cut), loaded);
        EXPECT_FALSE(loaded);
        // Just the start of the line is checked, because the reason depends on where the cut falls
        // and a cut within the first four bytes leaves no complete id to print.
        EXPECT_EQ(log.rfind("[navigation] space ", 0), 0u) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
}

// The same space object is loaded three times, so anything a load fails to clear shows up in the
// next checks.
TEST(CNavSpaceRecord, ALoadReplacesWhatTheSpaceHeldAndARefusalEmptiesIt) {
    const std::string walled = CNavSpaceWriter::WriteBody(spaceshapes::WalledGap().Build());
    CNavSpace space;
    bool loaded = false;
    LoadSpaceBytes(space, NavHexBytes(kFiveCells), loaded);
    ASSERT_TRUE(loaded);
    LoadSpaceBytes(space, walled, loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(space.GetCellCount(), 300);
    // The link of the five-cell record must not survive into a grid that has none.
    EXPECT_EQ(space.GetLinkCount(), 0);
    EXPECT_EQ(space.GetCellValue(5, 8, 1), CNavSpace::kOpen);
    EXPECT_EQ(space.GetCellValue(5, 7, 1), CNavSpace::kSolid);
    // The 300 cells take 75 bytes after the 44 bytes of header, so cutting at 60 leaves 16 of
    // them. The header is sound and the refusal comes at the cells, where the grid held before
    // must be dropped as well.
    LoadSpaceBytes(space, walled.substr(0, 60), loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(space.GetCellCount(), 0);
    EXPECT_FALSE(space.IsInside({0.5f, 0.5f, 0.5f}));
}

} // namespace
