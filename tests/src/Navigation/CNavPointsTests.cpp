// A zone's navigation points: the 21-byte record, lookups by id once finalised, and the nearest point within a
// distance (strictly within; the highest id among equally near ones).
#include "Data/CDataStream.h"
#include "Navigation/CNavPoints.h"

#include "tools/navigation/CNavPointsWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vantor::core::vector3df;

TEST(CNavPoints, TheRecordsFixedBytesReadAsAPoint) {
    // id 258, (1.5, -2, 0), flag byte 7 (set), next id -1.
    const unsigned char bytes[] = {0x00, 0x00, 0x01, 0x02, 0x3F, 0xC0, 0x00, 0x00, 0xC0, 0x00, 0x00,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0xFF, 0xFF, 0xFF, 0xFF};
    std::string copy(reinterpret_cast<const char*>(bytes), sizeof bytes);
    CDataStream stream(copy.data(), static_cast<int>(copy.size()), false);
    const CNavPoints::SNavPoint point = CNavPoints::ReadPoint(stream);
    EXPECT_FALSE(stream.HasOverrun());
    EXPECT_EQ(stream.GetPosition(), 21);
    EXPECT_EQ(point.id, 258);
    EXPECT_EQ(point.position, vector3df(1.5f, -2.0f, 0.0f));
    EXPECT_TRUE(point.flag);
    EXPECT_EQ(point.nextId, -1);
    // The writer gives the same bytes back, the flag as 1.
    copy[16] = 1;
    EXPECT_EQ(CNavPointsWriter::WriteBody(point), copy);
}

TEST(CNavPoints, LookupsByIdWaitForFinalizeAndFindTheNearestStrictlyWithinReach) {
    CNavPoints points;
    for (const int32_t id : {30, 10, 20, 40}) {
        points.AddPoint({id, {static_cast<float>(id), 0, 0}, false, id + 10});
    }
    CNavPoints::SNavPoint found;
    EXPECT_FALSE(points.FindPoint(20, found)) << "not sorted yet";
    points.Finalize();
    ASSERT_TRUE(points.FindPoint(20, found));
    EXPECT_EQ(found.position.X, 20.0f);
    EXPECT_EQ(found.nextId, 30);
    for (const int32_t missing : {-1, 0, 25, 50}) {
        EXPECT_FALSE(points.FindPoint(missing, found)) << missing;
    }
    EXPECT_EQ(points.GetPoints().front().id, 10);

    // 25 lies 5 from both 20 and 30: the higher id wins; exactly at the maximum distance counts as out of reach.
    ASSERT_TRUE(points.FindNearestPoint({25, 0, 0}, 6.0f, found));
    EXPECT_EQ(found.id, 30);
    EXPECT_FALSE(points.FindNearestPoint({25, 0, 0}, 5.0f, found));
    ASSERT_TRUE(points.FindNearestPoint({11, 1, 0}, 100.0f, found));
    EXPECT_EQ(found.id, 10);

    // A point added later is found after the next Finalize.
    points.AddPoint({5, {5, 0, 0}, true, -1});
    EXPECT_FALSE(points.FindPoint(40, found));
    points.Finalize();
    EXPECT_TRUE(points.FindPoint(5, found));
    EXPECT_TRUE(points.FindPoint(40, found));
}

} // namespace
