// The animated object's data record: its fields in stream order, nested filter lists, and its place among the
// declared records.
#include "Objects/Records/CComponentAnimated.h"

#include "Data/CDataStream.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/RegisterComponentRecords.h"

#include "tools/objects/SampleComponentRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The byte field written just before flagB is left at its default, and the second filter gets no
// nodes, so the record also covers a false flag and an empty nested list. The floats have exact
// binary forms (1.25, 0.5), so they can be compared without a tolerance.
CComponentAnimated TwoFiltersOfThreeAndNoNodes() {
    CComponentAnimated data;
    data.animationFile = "soldier.bdae";
    data.defaultClip = "idle";
    data.defaultSpeed = 1.25f;
    data.defaultLoop = true;
    data.treeFile = "soldier.xml";
    data.flagB = true;
    data.filters.resize(2);
    data.filters[0].nodes = {{"spine", 0.5f}, {"neck", 1.0f}, {"head", 2.0f}};
    data.saveState = true;
    data.returnToPool = true;
    return data;
}

TEST(CComponentAnimatedTest, FieldsAreReadInStreamOrder) {
    const CComponentAnimated data = TwoFiltersOfThreeAndNoNodes();
    CDataStream writer(64);
    data.Write(writer);
    CDataStream reader(writer.GetData(), writer.GetSize(), false);
    vantor::core::stringc text;
    reader.ReadString(&text);
    EXPECT_EQ(text, "soldier.bdae");
    reader.ReadString(&text);
    EXPECT_EQ(text, "idle");
    EXPECT_EQ(reader.ReadFloat(), 1.25f);
    EXPECT_EQ(reader.ReadByte(), 1);
    reader.ReadString(&text);
    EXPECT_EQ(text, "soldier.xml");
    // The field before flagB was left unset and flagB is true, so the pair reads 0 then 1 and a
    // swap of the two would show.
    EXPECT_EQ(reader.ReadByte(), 0);
    EXPECT_EQ(reader.ReadByte(), 1);
    // The filter count, 2, comes first; the 3 after it is the node count of filter 0, followed
    // directly by its name and float pairs.
    EXPECT_EQ(reader.ReadInt(), 2);
    EXPECT_EQ(reader.ReadInt(), 3);
    for (const char* name : {"spine", "neck", "head"}) {
        reader.ReadString(&text);
        EXPECT_EQ(text, name);
        reader.ReadFloat();
    }
    // Filter 1 has no nodes but still writes its own count.
    EXPECT_EQ(reader.ReadInt(), 0);
    EXPECT_EQ(reader.ReadByte(), 1);
    EXPECT_EQ(reader.ReadByte(), 0);
    EXPECT_EQ(reader.ReadByte(), 1);
    // Ending exactly at the written size shows that Write adds nothing beyond the fields read
    // above.
    EXPECT_EQ(reader.GetPosition(), writer.GetSize());
    EXPECT_FALSE(reader.HasOverrun());
}

TEST(CComponentAnimatedTest, RoundTripsThroughTheDataFactoryAndJoinsTheSamples) {
    // Registrations outlive a single test, so they are cleared before registering and again at the
    // end.
    ClearComponentRegistrations();
    RegisterComponentRecords();
    const CComponentAnimated data = TwoFiltersOfThreeAndNoNodes();
    CDataStream writer(64);
    // The header must come before the record and the dictionary after it; the reader takes the
    // header before the factory reads the fields.
    writer.WriteHeader(false);
    data.Write(writer);
    writer.WriteDictionary();
    CDataStream reader(writer.GetData(), writer.GetSize(), false);
    reader.ReadHeader();
    const std::unique_ptr<IComponentData> read(CreateComponentData(COMPONENT_ANIMATED, reader));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(RecordsEqual(*read, data));
    const auto* animated = ComponentDataCast<CComponentAnimated>(read.get());
    ASSERT_NE(animated, nullptr);
    EXPECT_EQ(animated->filters[0].nodes[2].name, "head");
    EXPECT_TRUE(animated->filters[1].nodes.empty());

    const std::vector<int32_t> samples = GetSampleRecordTypeIds();
    EXPECT_NE(std::find(samples.begin(), samples.end(), COMPONENT_ANIMATED), samples.end());
    ClearComponentRegistrations();
}

} // namespace
