// Every record type through the object library: its size as the record layouts give it, a library
// holding one template of each that loads with every field equal, and records cut short.
#include "Data/CDataStream.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/objects/SampleComponentRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct RecordBytes {
    int32_t typeId;
    // The bytes of the record in a dictionary stream (strings 4 bytes) when every list, nested ones too,
    // holds one element; worked out by hand from the record layouts.
    int64_t bytes;
};

// The records of the AI, player, table, multiplayer, level, interactive, vehicle and menu components.
const RecordBytes kRecords[] = {
    // AI and enemies
    {32, 6 * 4},
    {34, 2},
    {36, 1},
    {39, 4 + 2},
    {64, 0},
    {66, 4 + 4 + 4},
    {76, 2 * 4 + 4},
    {77, 4 + 2 * 4 + 3 * 4 + 4 + 1},
    {79, 4},
    {81, 4},
    {84, 4},
    {85, 9 * 4 + 1 + 6 * 4 + (4 + 4)},
    {86, 4},
    {87, 6 * 4 + 4 + 26 * 4 + 2},
    {88, 4},
    // int, two strings, 19 floats; one element: string, 9 floats, int, 10 floats, 10 ints, float, 3 ints
    {89, 4 + 2 * 4 + 19 * 4 + 4 + (4 + 9 * 4 + 4 + 10 * 4 + 10 * 4 + 4 + 3 * 4)},
    // One sound set: its key and seven lists of one name
    {90, 4 + 4 + 7 * (4 + 4)},
    // Player, controls and vehicles
    {47, 110},
    {48, 7 * 4 + 4 + 2 * 4},
    {49, 4},
    {50, 5 * 4 + 4 + 4},
    {51, 4 + 3 * 4},
    {53, 4},
    {54, 3 * 4},
    {55, 2 * 4},
    {56, 0},
    {57, 173},
    {60, 4 + 4 + 8 * 4},
    // A car's physics: 80 numbers and three lists of one 4-byte element
    {94, 80 * 4 + 3 * (4 + 4)},
    // Game tables and menu parts
    {10, 4 + 4 + 1},
    // Four ints; one text: string, six ints, four bytes, bool, four bytes
    {11, 4 * 4 + 4 + (4 + 6 * 4 + 4 + 1 + 4)},
    // The eleven leading fields and the count (48), one definition: four strings, six ints
    {15, 48 + (4 * 4 + 6 * 4)},
    {16, 4 + (13 * 4 + 3 * 4 + 4)},
    {58, 15 * 4 + 4 + 4 + 4 + 4 * 4 + (4 + 4) + 4 + 4 + 4 + 4 * 4},
    {61, 7 * (4 + 4)},
    // Three strings, the colour-mask nodes, the aim-assist levels, a sound, the slot count, the weapons
    {70, 3 * 4 + (4 + 4) + (4 + 4 * 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 * 4) + 4 + 4 + (4 + 4 + 3 + 4)},
    {73, 2 * 4 + (4 + 7 * 4 + 1) + (4 + 9 * 4 + 2)},
    // Multiplayer progression
    {117, 140},
    {125, 2 * 4 + 4 + (6 * 4 + 4 + 5 * 4 + 4 + 1 + 4 + 4)},
    {126, 2 * 4 + 4 + (6 * 4 + 2 * 4 + 5 * 4 + 4 + 1)},
    {127, 2 * 4 + 4 + (6 * 4 + 2 * 4 + 4 + 1)},
    {128, 2 * 4 + 4 + (7 * 4 + 2 * 4 + 4 + 1)},
    {129, 2 * 4 + 4 + (3 * 4 + 4 + 4 + 1 + 4)},
    {130, 4 + (5 * 4 + 1 + 2 * 4)},
    {131, 4 + (4 * 4 + 1 + 4)},
    {132, 4 + 4},
    {133, 4 + (4 + 4)},
    {134, 4 + 4},
    {157, 4 + (4 * 4 + 2 * 4)},
    // Another participant's avatar and the weapon model in its hands
    {43, 5 * 4 + (4 + 4) + 4 * 4},
    {44, 17 * 4 + 4 + (4 + (4 + 4 + 4 + 4 + 4 + 1 + 1 + (4 + 4) + (4 + 4))) + (4 + 4) + 6 * 4},
    // Multiplayer match objects
    {93, 4 + 4 + (5 * 4 + 3 + 4)},
    {102, 8},
    {103, 8},
    {118, 536},
    {119, 6 * (4 + 2 * 4)},
    {120, 5 * 4 + 4},
    {121, 4},
    {135, 4 + 4},
    {139, 0},
    {155, 4 + 4 + 4 + 4 + 4},
    {156, 4},
    {158, 8},
    {160, 4 + (4 + 4 + 1 + 4) + (4 + 4 + 1 + 4) + 10 * 4 + 4 + 4},
    {162, (4 + 4) + (4 + 4)},
    // Level, lighting and effects
    // Cinematic: settings (18); one game track (int, four ints); one sound track (int, int, string,
    // bool); one script track (int, int, string); one camera track (string; two ints, six floats); one
    // animated object: id, clip, position, rotation, scale, script and sound tracks
    {65, 18 + (4 + 4 + 4 + 4 * 4) + (4 + 4 + 13) + (4 + 4 + 12) + (4 + 4 + 4 + 8 * 4) +
             (4 + 4 + (4 + 20) + (4 + 4 + 4 + 20) + (4 + 4 + 4 + 24) + (4 + 4 + 4 + 20) + (4 + 4 + 12) +
              (4 + 4 + 17))},
    {92, 4 + (4 + 4 + 7 * 4 + 3 * 4 + 3)},
    {114, 9},
    {136, 25},
    {137, 0},
    {138, 20},
    {145, 4 + (4 + 4 + 1 + 1)},
    {147, 4 + 4 + 1 + 4 + 3 * 4 + 1 + 4},
    {148, 4},
    {149, 4 + 4},
    {154, 1 + 4 + 1 + 3 * 4},
    {163, 4 + 3 * 4 + 5 + (4 + 4)},
    {164, 52},
    // Interactive objects and AI
    {97, 4 + 3 * 4},
    {99, 4 + 4 + 4 + 4},
    {100, 8},
    {104, 13},
    {115, 4 + 4 + 4},
    {116, 4 + (4 + 4 + 4 + 4 + 4 + 4 + 1 + 1 + 4)},
    {122, 12},
    {124, 4 + 4},
    {152, 0},
    {159, 4 + 4 + 3 * 4 + 4 + 4 + 4 + 2 * 4 + 4},
    // Two floats; one group: one NPC kind, one event (int, float, one sound)
    {165, 2 * 4 + 4 + ((4 + 4) + (4 + (4 + 4 + (4 + 4))))},
    // Vehicles and physics
    {95, 2 * 4 + 2 * 4},
    {96, 5},
    // Three ints, mass, 19 floats, an int; one wheel (int, bool, two strings, seven floats); one gear
    // (float, three ints); a float and two ints
    {150, 3 * 4 + 4 + 19 * 4 + 4 + (4 + 4 + 1 + 2 * 4 + 7 * 4) + (4 + 4 + 3 * 4) + 4 + 4 + 4},
    {151, 8},
    {161, 4 + 2 * 4},
    {143, 3 + 4 * 4 + 4 + 4 + 4 + 4 + 4 + 1 + 4 * 4 + 1 + 4 + 1 + 4 + 4},
    {144, 1},
    {142, 1 + 4 + 1 + 17 * 4 + 4 + 1},
    // One skeleton: int, one body part (three ints, two strings, six floats, bool), one joint; one death
    {140, 4 + (4 + (4 + 3 * 4 + 2 * 4 + 6 * 4 + 1) + (4 + 4 * 4 + 3 * 4)) + (4 + 2 * 4)},
    // The base-record header (int, nine floats, bool), two ints, one damage factor, a bool, an int, a string
    {153, 4 + 9 * 4 + 1 + 2 * 4 + (4 + 4 + 4) + 1 + 4 + 4},
    // Menus
    {105, 4 + 4},
    {106, 8},
    {107, 4 + 4},
    {108, 4 + (4 + 6 * 4)},
    {109, 4 + 4},
    {110, 4 + 4 + 4},
    {111, 4 + 4},
    {112, 9},
    {113, 8},
};

class ComponentRecordLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearComponentRegistrations();
        RegisterComponentRecords();
    }
    void TearDown() override { ClearComponentRegistrations(); }

    static std::unique_ptr<CGameObjectManager> Load(const std::string& bytes) {
        std::vector<char> copy(bytes.begin(), bytes.end());
        CDataStream stream(copy.data(), static_cast<int>(copy.size()), false);
        return std::make_unique<CGameObjectManager>(0, stream);
    }
};

// The base record after each record: whatever reads out of step lands in it.
CComponentBase Sentinel(int32_t typeId) {
    CComponentBase base;
    base.id = 100000 + typeId;
    base.position = {1.5f, -2.5f, 3.5f};
    base.savesTransform = true;
    return base;
}

TEST_F(ComponentRecordLibraryTest, EveryRecordTakesTheBytesOfItsLayout) {
    for (const RecordBytes& test : kRecords) {
        SCOPED_TRACE(test.typeId);
        const std::unique_ptr<IComponentData> sample = MakeSampleRecord(test.typeId);
        ASSERT_NE(sample, nullptr);
        ASSERT_EQ(sample->GetTypeId(), test.typeId);
        CDataStream writer(64);
        writer.WriteHeader(false);
        const int start = writer.GetPosition();
        sample->Write(writer);
        EXPECT_EQ(writer.GetPosition() - start, test.bytes);
    }
}

TEST_F(ComponentRecordLibraryTest, ALibraryOfEveryRecordLoadsWithEveryFieldEqual) {
    // Two elements per list, so the readers also step from one element to the next.
    CObjectLibraryWriter writer;
    std::vector<std::unique_ptr<IComponentData>> samples;
    for (const RecordBytes& test : kRecords) {
        samples.push_back(MakeSampleRecord(test.typeId, 2));
        writer.AddTemplate(1000 + test.typeId).Add(*samples.back(), true).Add(Sentinel(test.typeId), true);
    }
    for (const bool dictionary : {true, false}) {
        SCOPED_TRACE(dictionary ? "dictionary" : "inline");
        const auto library = Load(writer.Build(dictionary));
        ASSERT_TRUE(library->IsLoaded());
        for (const auto& sample : samples) {
            const int32_t typeId = sample->GetTypeId();
            SCOPED_TRACE(typeId);
            const IComponentData* read = library->GetComponentData(1000 + typeId, typeId);
            ASSERT_NE(read, nullptr);
            EXPECT_TRUE(RecordsEqual(*read, *sample));
            const auto* base = ComponentDataCast<CComponentBase>(library->GetComponentData(1000 + typeId, 0));
            ASSERT_NE(base, nullptr);
            EXPECT_EQ(base->id, 100000 + typeId);
            EXPECT_EQ(base->position, Sentinel(typeId).position);
            EXPECT_TRUE(base->savesTransform);
        }
    }
}

TEST_F(ComponentRecordLibraryTest, EveryDeclaredRecordHasASampleAndReadsBackEqual) {
    // Guards the samples that the library and fuzz seeds are built from: a declared record without one
    // would escape both.
    const std::vector<int32_t> ids = GetSampleRecordTypeIds();
    for (uint32_t id = 0; id < 182; ++id) {
        SCOPED_TRACE(id);
        const bool sampled = std::find(ids.begin(), ids.end(), static_cast<int32_t>(id)) != ids.end();
        EXPECT_EQ(sampled, IsComponentDataRegistered(id));
    }
    for (const int32_t id : ids) {
        SCOPED_TRACE(id);
        const std::unique_ptr<IComponentData> sample = MakeSampleRecord(id, 3);
        CDataStream stream(64);
        sample->Write(stream);
        const int end = stream.GetPosition();
        stream.SetPosition(0);
        const std::unique_ptr<IComponentData> read(CreateComponentData(static_cast<uint32_t>(id), stream));
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(RecordsEqual(*read, *sample));
        EXPECT_EQ(stream.GetPosition(), end);
        EXPECT_FALSE(stream.HasOverrun());
        // The comparison sees a difference wherever there is a field to differ in.
        const std::unique_ptr<IComponentData> empty(CreateEmptyComponentData(static_cast<uint32_t>(id)));
        EXPECT_EQ(RecordsEqual(*empty, *sample), end == 0);
    }
}

TEST_F(ComponentRecordLibraryTest, ARecordCutShortLeavesTheLibraryEmpty) {
    for (const RecordBytes& test : kRecords) {
        SCOPED_TRACE(test.typeId);
        // Inline strings, so that no dictionary lies between the records and the end of the file.
        const std::unique_ptr<IComponentData> sample = MakeSampleRecord(test.typeId);
        CObjectLibraryWriter writer;
        writer.AddTemplate(7).Add(*sample, true);
        const std::string bytes = writer.Build(false);
        CDataStream inlineRecord(64);
        sample->Write(inlineRecord);
        const size_t recordStart = bytes.size() - static_cast<size_t>(inlineRecord.GetSize());
        for (size_t length = recordStart; length < bytes.size(); ++length) {
            SCOPED_TRACE(length);
            const auto library = Load(bytes.substr(0, length));
            EXPECT_FALSE(library->IsLoaded());
            EXPECT_EQ(library->GetTemplate(7), nullptr);
        }
        EXPECT_NE(Load(bytes)->GetComponentData(7, test.typeId), nullptr);
    }
}

} // namespace
