/*
 * Checks the binary form of component records by writing them to data streams and reading them
 * back, either through a record's own methods or through the factory that picks a record by
 * numeric id. Strings have two forms: a stream begun with a header holds a 4-byte index per string
 * and gets its dictionary after the data, while a stream without one holds the text inline. Some
 * tests compare sizes and stream positions, others feed hand-made bytes to pin field order, and
 * the rest cover short streams, bad counts, unknown ids and cloning. The factory's registrations
 * are shared by the whole process, so the fixture rebuilds them for each test.
 */
#include "Data/CDataStream.h"
#include "Objects/ComponentFactory.h"
#include "Objects/ComponentRecord.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentBuiltinBox.h"
#include "Objects/Records/CComponentBuiltinCollisionBox.h"
#include "Objects/Records/CComponentBuiltinCover.h"
#include "Objects/Records/CComponentBuiltinCylinder.h"
#include "Objects/Records/CComponentBuiltinEffect.h"
#include "Objects/Records/CComponentBuiltinGroup.h"
#include "Objects/Records/CComponentBuiltinNavMesh.h"
#include "Objects/Records/CComponentBuiltinSkyBox.h"
#include "Objects/Records/CComponentCarAI_Config.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentHealth_Config.h"
#include "Objects/Records/CComponentInteractive_Global.h"
#include "Objects/Records/CComponentMetaZone.h"
#include "Objects/Records/CComponentMotion.h"
#include "Objects/Records/CComponentPatrolPoint.h"
#include "Objects/Records/CComponentPowerUp.h"
#include "Objects/Records/CComponentRagdollsSettings.h"
#include "Objects/Records/CComponentSkin_Config.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/Records/CComponentWaypoint.h"
#include "Objects/Records/RegisterComponentRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

using record::EStrings;

class ComponentRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing first drops registrations left by another suite in the same process, so each
        // test starts from the component records alone.
        ClearComponentRegistrations();
        RegisterComponentRecords();
    }
    void TearDown() override { ClearComponentRegistrations(); }
};

// A dictionary stream holding the record, rewound to its first data byte.
std::unique_ptr<CDataStream> DictionaryStreamOf(const IComponentData& data) {
    // The 64 does not cap the record: the ragdoll case sends 154 bytes of data through this
    // writer.
    CDataStream writer(64);
    // The header has to come before the data because it puts the writer in dictionary mode;
    // without it strings go out inline. The dictionary can only follow once the record has been
    // written and its strings are known.
    writer.WriteHeader(false);
    data.Write(writer);
    writer.WriteDictionary();
    // The writer ends with this function, so the returned stream needs its own copy of the bytes.
    // Passing true hands the array to the stream; streams over borrowed memory pass false.
    auto* bytes = new char[static_cast<size_t>(writer.GetSize())];
    std::memcpy(bytes, writer.GetData(), static_cast<size_t>(writer.GetSize()));
    auto stream = std::make_unique<CDataStream>(bytes, writer.GetSize(), true);
    stream->ReadHeader();
    return stream;
}

// One row of the size table. The caller owns what make returns, and each call builds a new record
// whose lists already have the lengths that dictionaryBytes was counted for.
struct SizeCase {
    const char* name;
    std::function<IComponentData*()> make;
    int64_t dictionaryBytes; // worked out by hand from the record layouts
};

// Builds a record with lists inside lists, owned by the caller. The size table depends on the list
// lengths set here, and the clone test on the "spine" and -3 values. Changing a string's text
// leaves the dictionary size alone, but adding an element changes it.
CComponentRagdollsSettings* NestedRagdolls() {
    auto* settings = new CComponentRagdollsSettings;
    CContainerSkeleton skeleton;
    skeleton.bodyParts.resize(2);
    skeleton.bodyParts[1].bone = "spine";
    skeleton.joints.resize(1);
    settings->skeletons.push_back(skeleton);
    settings->deaths = {{7, -3}, {8, 0}};
    return settings;
}

// A string costs 4 bytes here whatever its text, so default-made records have a fixed size and
// only list lengths change it.
const SizeCase kSizeCases[] = {
    {"base", [] { return new CComponentBase; }, 42},
    {"meta zone, no zones", [] { return new CComponentMetaZone; }, 4},
    {"meta zone, three zones",
     [] {
         // A 4-byte count and three 4-byte zones: 4 + 3 x 4 = 16.
         auto* r = new CComponentMetaZone;
         r->zones.resize(3);
         return r;
     },
     16},
    {"waypoint", [] { return new CComponentWaypoint; }, 35},
    {"patrol point, two links",
     [] {
         // An int (4), a vector (12), a count (4) and two 4-byte links make 28.
         auto* r = new CComponentPatrolPoint;
         r->links.resize(2);
         return r;
     },
     28},
    {"motion, four clip pairs", [] { return new CComponentMotion; }, 37},
    {"collision, one link",
     [] {
         auto* r = new CComponentCollision;
         r->links.resize(1);
         return r;
     },
     25},
    {"power-up", [] { return new CComponentPowerUp; }, 28},
    {"builtin box", [] { return new CComponentBuiltinBox; }, 60},
    {"builtin cylinder", [] { return new CComponentBuiltinCylinder; }, 45},
    {"builtin nav mesh (empty)", [] { return new CComponentBuiltinNavMesh; }, 0},
    {"builtin effect", [] { return new CComponentBuiltinEffect; }, 14},
    {"builtin collision box", [] { return new CComponentBuiltinCollisionBox; }, 40},
    {"builtin cover, two points",
     [] {
         auto* r = new CComponentBuiltinCover;
         r->coverPoints.resize(2);
         return r;
     },
     60},
    {"builtin group", [] { return new CComponentBuiltinGroup; }, 2},
    {"car AI configuration", [] { return new CComponentCarAI_Config; }, 5},
    {"health configuration, two power-ups",
     [] {
         auto* r = new CComponentHealth_Config;
         r->powerUps.resize(2);
         return r;
     },
     25},
    // Name and count, then one index per skin.
    {"skin configuration, three skins",
     [] {
         auto* r = new CComponentSkin_Config;
         r->SkinList.resize(3);
         return r;
     },
     20},
    // Capsule 36 (two floats, two vectors, a string), button nodes 8, buttons 9; 3 counts, 8 strings, 5 bools.
    {"interactive configuration, one of each list",
     [] {
         // One entry in each list makes every element layout count once; the sum comes to 102
         // bytes.
         auto* r = new CComponentInteractive_Global;
         r->capsules.resize(1);
         r->buttonNodes.resize(1);
         r->buttons.resize(1);
         return r;
     },
     36 + 8 + 9 + 12 + 32 + 5},
    // One skeleton of two 45-byte bodies and one 28-byte joint (130), then two deaths.
    {"ragdoll settings, nested lists", [] { return NestedRagdolls(); }, 154},
};

// The expected sizes are literals and not results of ByteSize, so a layout mistake shared by the
// writer and the reader still shows up as a wrong number.
TEST_F(ComponentRecordTest, ByteSizesMatchTheLayoutsAndWhatTheReaderConsumes) {
    for (const SizeCase& test : kSizeCases) {
        SCOPED_TRACE(test.name);
        const std::unique_ptr<IComponentData> written(test.make());
        // The factory returns null for an id that is not registered. Checking first tells a
        // missing registration apart from a failed read.
        ASSERT_TRUE(IsComponentDataRegistered(static_cast<uint32_t>(written->GetTypeId())));

        const std::unique_ptr<CDataStream> stream = DictionaryStreamOf(*written);
        // Taken after the header, so the difference below counts the record's data alone.
        const int start = stream->GetPosition();
        const std::unique_ptr<IComponentData> read(
            CreateComponentData(static_cast<uint32_t>(written->GetTypeId()), *stream));
        ASSERT_NE(read, nullptr);
        // Position and overrun are separate checks: a read that runs out of bytes stops at the end
        // of the stream, and then only the flag tells that something was missing.
        EXPECT_EQ(stream->GetPosition() - start, test.dictionaryBytes);
        EXPECT_FALSE(stream->HasOverrun());
    }
}

// An inline string is a 4-byte length and 4 bytes per character, so "sky" takes 4 + 3 x 4 = 16
// bytes against 4 for a dictionary index.
TEST_F(ComponentRecordTest, InlineStringsCountFourBytesPerCharacter) {
    CComponentBuiltinSkyBox sky;
    sky.fileName = "sky";
    EXPECT_EQ(record::ByteSize(static_cast<const CComponentBuiltinSkyBox&>(sky), EStrings::Dictionary), 4);
    EXPECT_EQ(record::ByteSize(static_cast<const CComponentBuiltinSkyBox&>(sky), EStrings::Inline), 16);

    // No header is written, so the string goes out inline and the stream's size must equal the
    // inline ByteSize.
    CDataStream stream(64);
    sky.Write(stream);
    EXPECT_EQ(stream.GetSize(), 16);
}

TEST_F(ComponentRecordTest, NestedRecordsRoundTripThroughWriterAndReader) {
    CComponentStateSet states;
    states.defaultState = 2;
    states.stateTreeFile = "soldier.xml";
    // State 0 keeps its defaults and the test values go into state 1. A reader that takes too many
    // or too few bytes for the first state therefore spoils the values checked later.
    states.states.resize(2);
    states.states[1].name = "Run";
    states.states[1].playFlags = 0x41;
    states.states[1].animations.resize(1);
    states.states[1].animations[0].clip = "run_fwd";
    states.states[1].animations[0].soundTracks.resize(1);
    states.states[1].animations[0].soundTracks[0].events.resize(1);
    states.states[1].animations[0].soundTracks[0].events[0].sounds = {{"step1"}, {"step2"}};
    states.states[1].animations[0].effectTracks.resize(1);
    states.states[1].animations[0].effectTracks[0].events.resize(1);
    states.states[1].animations[0].effectTracks[0].events[0].levelEffect = true;
    states.states[1].triggers.resize(1);
    states.states[1].triggers[0].values = {1, 2, 3, 4, 5};

    // The same record goes through both string forms; the header and the dictionary are written
    // only for the first.
    for (const bool dictionary : {true, false}) {
        SCOPED_TRACE(dictionary ? "dictionary" : "inline");
        CDataStream writer(64);
        if (dictionary) {
            writer.WriteHeader(false);
        }
        states.Write(writer);
        // Must be taken before WriteDictionary, which moves the writer past the end of the
        // record's data.
        const int dataEnd = writer.GetPosition();
        if (dictionary) {
            writer.WriteDictionary();
        }
        // Borrows the writer's buffer, so the writer has to outlive the reader; declaring it
        // earlier in the same scope ensures that.
        CDataStream reader(writer.GetData(), writer.GetSize(), false);
        // Also called for the inline stream, which has no header. The two position checks below
        // can both hold there only if this call leaves the position at 0.
        reader.ReadHeader();
        const int start = reader.GetPosition();
        CComponentStateSet read;
        CComponentStateSet::Load(read, reader);
        EXPECT_EQ(reader.GetPosition(), dataEnd);
        EXPECT_EQ(reader.GetPosition() - start, record::ByteSize(static_cast<const CComponentStateSet&>(states),
                                                                 dictionary ? EStrings::Dictionary : EStrings::Inline));
        // Stops the test on a wrong count, because the lines below index states[1] without a
        // bounds check.
        ASSERT_EQ(read.states.size(), 2u);
        EXPECT_EQ(read.defaultState, 2);
        EXPECT_EQ(read.stateTreeFile, "soldier.xml");
        EXPECT_EQ(read.states[1].name, "Run");
        EXPECT_EQ(read.states[1].playFlags, 0x41);
        // The at() calls throw on a list that came back too short, which fails the test instead of
        // reading past the list's end.
        const CContainerStateAnimation& animation = read.states[1].animations.at(0);
        EXPECT_EQ(animation.clip, "run_fwd");
        ASSERT_EQ(animation.soundTracks.at(0).events.at(0).sounds.size(), 2u);
        EXPECT_EQ(animation.soundTracks[0].events[0].sounds[1].name, "step2");
        EXPECT_TRUE(animation.effectTracks.at(0).events.at(0).levelEffect);
        EXPECT_EQ(read.states[1].triggers.at(0).values[4], 5);
    }
}

// The record starts with five links and the stream holds two. Reading must shrink the list and
// overwrite the old 99, not append to what is there.
TEST_F(ComponentRecordTest, ReadingAgainResizesEveryListToTheNewCounts) {
    CComponentPatrolPoint point;
    point.links.resize(5);
    point.links[0].patrolPointId = 99;

    CDataStream stream(64);
    // Stream order of a patrol point: id, position, link count, then one int per link.
    stream.WriteInt(1);
    stream.WriteVector3(1, 2, 3);
    stream.WriteCount(2);
    stream.WriteInt(10);
    stream.WriteInt(11);
    // Writing and reading share one position, so the stream must be rewound before it is read.
    stream.SetPosition(0);
    point.Read(stream);
    ASSERT_EQ(point.links.size(), 2u);
    EXPECT_EQ(point.links[0].patrolPointId, 10);
    EXPECT_EQ(point.links[1].patrolPointId, 11);
}

// A list that does not fit is dropped whole, without keeping the one zone that would fit. Three
// zones need 12 bytes and 4 are left. For 0x7FFFFFFF the size is 0x1FFFFFFFC, which cut to 32 bits
// is -4 and would pass a plain "fits in what is left" comparison, so a bound check must not
// multiply in 32 bits.
TEST_F(ComponentRecordTest, ACountTheStreamCannotHoldReadsAsAnEmptyListAndAnOverrun) {
    for (const int count : {-1, 3, 0x7FFFFFFF}) {
        SCOPED_TRACE(count);
        CDataStream stream(64);
        stream.WriteCount(count);
        stream.WriteInt(5); // room for one zone only
        stream.SetPosition(0);
        CComponentMetaZone zones;
        zones.Read(stream);
        EXPECT_TRUE(zones.zones.empty());
        EXPECT_TRUE(stream.HasOverrun());
    }
}

TEST_F(ComponentRecordTest, BoolsReadAnyNonZeroByteAsTrueAndRawBytesKeepTheirValue) {
    CDataStream stream(64);
    // 0x80 has its lowest bit clear, so a reader that tested only that bit would give false.
    stream.WriteByte(0x80);
    stream.WriteByte(0);
    stream.SetPosition(0);
    CComponentBuiltinGroup group;
    group.Read(stream);
    EXPECT_TRUE(group.flag1);
    EXPECT_FALSE(group.flag2);

    CDataStream plane(64);
    for (int i = 0; i < 12; ++i) {
        plane.WriteByte(0);
    }
    // Offsets 12 to 15 of this record are raw bytes. Reading them as bools and writing them back
    // would turn 0xFE and 2 into 1.
    plane.WriteByte(0xFE);
    plane.WriteByte(2);
    plane.WriteByte(0);
    plane.WriteByte(1);
    plane.SetPosition(0);
    const std::unique_ptr<IComponentData> read(CreateComponentData(167, plane));
    ASSERT_NE(read, nullptr);
    CDataStream out(16);
    read->Write(out);
    // GetData gives plain chars, which may be signed; without the cast 0xFE would compare as -2
    // and fail.
    EXPECT_EQ(static_cast<uint8_t>(out.GetData()[12]), 0xFE);
    EXPECT_EQ(out.GetData()[13], 2);
}

// The floats fill bytes 0 to 11 and the ints bytes 12 to 39. Checking the last float and the first
// int pins the border between them, and values[6] with position 40 pins the end.
TEST_F(ComponentRecordTest, CollisionBoxReadsThreeFloatsBeforeItsSevenInts) {
    CDataStream stream(64);
    stream.WriteFloat(1.5f);
    stream.WriteFloat(2.5f);
    stream.WriteFloat(3.5f);
    for (int i = 0; i < 7; ++i) {
        stream.WriteInt(100 + i);
    }
    stream.SetPosition(0);
    const std::unique_ptr<IComponentData> data(CreateComponentData(175, stream));
    // Borrowed from data, which must stay alive while box is used. The cast's result is checked
    // for null before any field is read.
    const auto* box = ComponentDataCast<CComponentBuiltinCollisionBox>(data.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->sizeZ, 3.5f);
    EXPECT_EQ(box->values[0], 100);
    EXPECT_EQ(box->values[6], 106);
    EXPECT_EQ(stream.GetPosition(), 40);
}

// The bytes of a plain stream: big-endian numbers, and strings inline as a byte count and one 32-bit
// little-endian word per character.
std::string Bytes(std::initializer_list<int> values) {
    // Takes ints so that values such as 0xFF can be listed without a narrowing error, and appends
    // them one by one so that zero bytes are kept instead of ending the string.
    std::string bytes;
    for (const int value : values) {
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// The 135 bytes can be checked against the size table: 102 for one entry per list, 9 for the
// second button, and 4 for each of the six one-character strings, 102 + 9 + 24 = 135.
TEST_F(ComponentRecordTest, InteractiveConfigurationReadsItsFieldsInStreamOrder) {
    const std::string bytes = Bytes({
        0,    0,    0,    1,                                                      // one capsule:
        0x40, 0,    0,    0,    0x3F, 0,    0, 0,                                 //   length 2, radius 0.5
        0x3F, 0x80, 0,    0,    0x40, 0,    0, 0, 0x40, 0x40, 0, 0,               //   position (1, 2, 3)
        0,    0,    0,    0,    0x42, 0xB4, 0, 0, 0,    0,    0, 0,               //   rotation (0, 90, 0)
        0,    0,    0,    4,    'n',  0,    0, 0,                                 //   node "n"
        0,    0,    0,    4,    'u',  0,    0, 0,                                 // use node "u"
        0,    0,    0,    0,    0,    0,    0, 0,                                 // pressed and used nodes empty
        0,    0,    0,    1,    0,    0,    0, 0, 0,    0,    0, 4, 'p', 0, 0, 0, // one button node pair: "", "p"
        0,    0,    0,    4,    'e',  0,    0, 0, 0,    0,    0, 0,               // enter sound "e", exit sound empty
        0,    0,    0,    0,    0,    0,    0, 4, 'r',  0,    0, 0,               // use sound empty, release sound "r"
        1,    0,    2,                                                            // tool use, station use, station flag
        0,    0,    0,    4,    'a',  0,    0, 0,                                 // attach node "a"
        0,                                                                        // notify network
        0,    0,    0,    2,                                                      // two 2-D buttons:
        0,    0,    0,    7,    0,    0,    0, 8, 1,                              //   frames 7 and 8, enabled
        0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0, 0, 0,                              //   frames -1 and 0, disabled
        1,                                                                        // use on enter
    });
    // Guards the table itself: a byte added or dropped by an edit fails here and not as a
    // confusing field mismatch further down.
    ASSERT_EQ(bytes.size(), 135u);
    // The constructor takes a non-const pointer, hence the cast. The stream borrows the string's
    // memory, so bytes must outlive it.
    CDataStream stream(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), false);
    const std::unique_ptr<IComponentData> data(CreateComponentData(69, stream));
    const auto* config = ComponentDataCast<CComponentInteractive_Global>(data.get());
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(stream.GetPosition(), 135);
    EXPECT_FALSE(stream.HasOverrun());
    ASSERT_EQ(config->capsules.size(), 1u);
    const CContainerCapsule_& capsule = config->capsules[0];
    // Exact comparison works because 2 and 0.5 have exact binary forms.
    EXPECT_EQ(capsule.length, 2.0f);
    EXPECT_EQ(capsule.radius, 0.5f);
    EXPECT_EQ(capsule.position, vantor::core::vector3df(1, 2, 3));
    EXPECT_EQ(capsule.rotation, vantor::core::vector3df(0, 90, 0));
    EXPECT_EQ(capsule.node, "n");
    EXPECT_EQ(config->useNode, "u");
    EXPECT_TRUE(config->usePressedNode.empty());
    ASSERT_EQ(config->buttonNodes.size(), 1u);
    EXPECT_EQ(config->buttonNodes[0].pressedNode, "p");
    EXPECT_EQ(config->enterSound, "e");
    EXPECT_EQ(config->releaseSound, "r");
    // Neighbouring flags differ (1, 0, 2), so a swap of stationUse with either of them is caught;
    // the 2 also shows that non-zero bytes other than 1 count as true.
    EXPECT_TRUE(config->toolUse);
    EXPECT_FALSE(config->stationUse);
    EXPECT_TRUE(config->stationFlag);
    EXPECT_EQ(config->attachNode, "a");
    EXPECT_FALSE(config->notifyNetwork);
    ASSERT_EQ(config->buttons.size(), 2u);
    EXPECT_EQ(config->buttons[0].frame, 7);
    EXPECT_EQ(config->buttons[0].pressedFrame, 8);
    EXPECT_TRUE(config->buttons[0].enabled);
    // Four 0xFF bytes must come back as -1, so frames are signed.
    EXPECT_EQ(config->buttons[1].frame, -1);
    EXPECT_FALSE(config->buttons[1].enabled);
    EXPECT_TRUE(config->useOnEnter);
}

TEST_F(ComponentRecordTest, SkinConfigurationIsANameThenAListOfNames) {
    const std::string bytes = Bytes({
        0,    0, 0, 8, 'h', 0, 0, 0, 'i', 0, 0, 0, // skin name "hi"
        0,    0, 0, 2,                             // two skins:
        0,    0, 0, 4, 'b', 0, 0, 0,               //   "b"
        0,    0, 0, 0,                             //   ""
        0x55,                                      // not part of the record
    });
    CDataStream stream(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), false);
    const std::unique_ptr<IComponentData> data(CreateComponentData(45, stream));
    const auto* skin = ComponentDataCast<CComponentSkin_Config>(data.get());
    ASSERT_NE(skin, nullptr);
    // 12 bytes of name, 4 of count, 8 for "b" and 4 for the empty string make 28. The 0x55 at
    // offset 28 must be left unread.
    EXPECT_EQ(stream.GetPosition(), 28);
    EXPECT_EQ(skin->SkinName, "hi");
    ASSERT_EQ(skin->SkinList.size(), 2u);
    EXPECT_EQ(skin->SkinList[0].SkinEntry, "b");
    EXPECT_TRUE(skin->SkinList[1].SkinEntry.empty());
}

TEST_F(ComponentRecordTest, AFixedSizeRecordCutShortKeepsTheFieldsBeforeTheCutAndZerosTheRest) {
    // Three floats and seven ints, read with one bound check when they all fit.
    CComponentBuiltinCollisionBox box;
    // All the fields get non-zero values, so a zero after reading means that the field was cut
    // off.
    box.sizeX = 1.5f;
    box.sizeY = 2.5f;
    box.sizeZ = 3.5f;
    for (int i = 0; i < 7; ++i) {
        box.values[static_cast<size_t>(i)] = 100 + i;
    }
    CDataStream writer(64);
    box.Write(writer);
    // The loop below uses 40 as the full length, so a different size has to end the test here.
    ASSERT_EQ(writer.GetSize(), 40);
    // Tries each possible cut, including those in the middle of a field.
    for (int length = 0; length <= 40; ++length) {
        SCOPED_TRACE(length);
        CDataStream stream(writer.GetData(), length, false);
        CComponentBuiltinCollisionBox read;
        read.Read(stream);
        EXPECT_EQ(read.sizeX, length >= 4 ? 1.5f : 0.0f);
        EXPECT_EQ(read.sizeZ, length >= 12 ? 3.5f : 0.0f);
        for (int i = 0; i < 7; ++i) {
            // Value i ends at byte 12 + 4 x (i + 1) = 16 + 4 x i. With length 18, value 0 (ending
            // at 16) is kept and value 1 (ending at 20) is zero.
            EXPECT_EQ(read.values[static_cast<size_t>(i)], length >= 16 + 4 * i ? 100 + i : 0);
        }
        EXPECT_EQ(stream.HasOverrun(), length < 40);
        // The bytes of a half-present field are used up too: at length 18 the position ends at 18,
        // not 16.
        EXPECT_EQ(stream.GetPosition(), length);
    }
}

TEST_F(ComponentRecordTest, IdsAboveTheTableGiveNullWithoutReading) {
    CDataStream stream(64);
    stream.WriteInt(1);
    stream.SetPosition(0);
    // 182 is the first id past the table, whose last is 181, and 0xFFFFFFFF is what an id of -1
    // becomes when cast to unsigned.
    for (const uint32_t id : {182u, 1000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(CreateComponentData(id, stream), nullptr);
        EXPECT_EQ(stream.GetPosition(), 0);
    }
}

// An empty record is still an object with its own type id, unlike the null given for an unknown
// one. The waiting int shows that nothing is read, and the one stream serves all the ids because
// its position stays at 0.
TEST_F(ComponentRecordTest, EmptyRecordsAreMadeAndConsumeNothing) {
    CDataStream stream(64);
    stream.WriteInt(1);
    stream.SetPosition(0);
    for (const uint32_t id : {56u, 64u, 137u, 139u, 152u, 170u, 171u, 172u, 177u, 178u}) {
        SCOPED_TRACE(id);
        const std::unique_ptr<IComponentData> data(CreateComponentData(id, stream));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetTypeId(), static_cast<int32_t>(id));
        EXPECT_EQ(stream.GetPosition(), 0);
    }
}

TEST_F(ComponentRecordTest, AnUndeclaredRecordGivesNullAndLeavesTheStream) {
    // Id 7 lies within the table, so the null below comes from the missing registration and not
    // from the range check.
    ClearComponentRegistrations();
    CDataStream stream(64);
    stream.WriteInt(1);
    stream.SetPosition(0);
    EXPECT_EQ(CreateComponentData(7, stream), nullptr);
    EXPECT_EQ(stream.GetPosition(), 0);
}

TEST_F(ComponentRecordTest, CloneCopiesStringsAndNestedLists) {
    const std::unique_ptr<CComponentRagdollsSettings> original(NestedRagdolls());
    const std::unique_ptr<IComponentData> copy(original->Clone());
    const auto* settings = ComponentDataCast<CComponentRagdollsSettings>(copy.get());
    ASSERT_NE(settings, nullptr);
    // Changed after cloning, so the copy still holding "spine" shows that the nested lists and
    // their strings are its own and not shared with the original.
    original->skeletons[0].bodyParts[1].bone = "changed";
    EXPECT_EQ(settings->skeletons.at(0).bodyParts.at(1).bone, "spine");
    EXPECT_EQ(settings->deaths.at(0).value, -3);
}

} // namespace
