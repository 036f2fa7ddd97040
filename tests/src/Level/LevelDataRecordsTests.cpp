// The level's data records: their bytes field by field, their sizes, the device's choice of fog and far
// distance, and the level's fog defaults.
#include "Data/CDataStream.h"
#include "Device/DeviceOptions.h"
#include "Level/CLevel.h"
#include "Level/CTemplateMetaZone.h"
#include "Level/CTemplateZone.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentZoneFog.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Big-endian bytes as the data stream holds them.
class RecordBytes {
public:
    // Shifts from 24 down to 0 put the highest byte first: 900 is 0x00000384 and gives 00 00 03
    // 84. The cast to uint32_t keeps the shift free of the sign, and the cast to char keeps the
    // low eight bits, so -1 gives four FF bytes. Returning the object lets a record be written as
    // one chain in field order.
    RecordBytes& Int(int32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            m_bytes.push_back(static_cast<char>(static_cast<uint32_t>(value) >> shift));
        }
        return *this;
    }
    // Takes the float's bit pattern, not its rounded value, and sends it through Int for the byte
    // order: 1.0f is 0x3F800000 and gives 3F 80 00 00.
    RecordBytes& Float(float value) { return Int(std::bit_cast<int32_t>(value)); }
    RecordBytes& Byte(uint8_t value) {
        m_bytes.push_back(static_cast<char>(value));
        return *this;
    }
    RecordBytes& Color(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return Byte(r).Byte(g).Byte(b).Byte(a); }
    // A dictionary string: its index, -1 for the empty string.
    RecordBytes& String(int32_t index) { return Int(index); }
    // The reference lasts as long as the builder. The tests call this on a temporary chain, so
    // they copy the result into a std::string in the same statement; binding it to a reference
    // would leave it dangling.
    const std::string& Get() const { return m_bytes; }

private:
    std::string m_bytes;
};

// The record's bytes in a dictionary stream (after the 9-byte header, before the dictionary).
template <class Record> std::string WriteInDictionaryStream(const Record& record, int32_t contentLength = -1) {
    // A negative contentLength leaves the trailing length out, so the result is the record's body
    // alone. Zero or more appends four bytes after the body, the way a level file's loader expects
    // to find them.
    CDataStream stream(256);
    stream.WriteHeader(false);
    record::Write(stream, record);
    if (contentLength >= 0) {
        stream.WriteInt(contentLength);
    }
    // The length is passed explicitly because the body is full of zero bytes, at which a plain C
    // string would end.
    return std::string(stream.GetData() + 9, static_cast<size_t>(stream.GetPosition() - 9));
}

// Round trip through one stream. The body holds strings as indices, so the dictionary has to be
// written after the body and before the rewind, or the reader would have no texts to resolve them
// with. Reading then repeats the writing order: header first, record second. The overrun check is
// an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
template <class Record> Record ReadBack(const Record& record) {
    CDataStream stream(256);
    stream.WriteHeader(false);
    record::Write(stream, record);
    stream.WriteDictionary();
    stream.SetPosition(0);
    stream.ReadHeader();
    Record copy;
    record::Read(stream, copy);
    EXPECT_FALSE(stream.HasOverrun());
    return copy;
}

// The scale and the second placement flag are left at their defaults, which the expected bytes
// show as 1, 1, 1 and 0. The quality list and the zone string stay empty too, so the byte count
// below has no variable part.
CTemplateZone MakeZoneTemplate() {
    CTemplateZone zone;
    zone.base.id = 7;
    zone.base.position = {1, 2, 3};
    zone.base.rotation = {0, 0, 90};
    zone.base.visible = true;
    zone.levelSplit.splitMask = 3;
    zone.fog.enabled = true;
    zone.fog.color = {10, 20, 30, 40};
    zone.fog.fogNear = 5.0f;
    zone.fog.fogFar = 50.0f;
    zone.fog.fogDensity = 0.5f;
    return zone;
}

// Pins the byte layout first, then the round trip of the parts that vary in length. The sizes add
// up as 42 for the placement, 4 for the split mask, 21 for the fog with its list count, 4 for the
// string index and 4 for the content length: 75.
TEST(LevelDataRecords, AZoneBodyIsItsPartsThenItsStringAndTheLoaderReadsItsLength) {
    const CTemplateZone zone = MakeZoneTemplate();
    const std::string expected = RecordBytes()
                                     .Int(7)
                                     .Float(1)
                                     .Float(2)
                                     .Float(3)
                                     .Float(0)
                                     .Float(0)
                                     .Float(90)
                                     .Float(1)
                                     .Float(1)
                                     .Float(1)
                                     .Byte(1)
                                     .Byte(0) // the placement, 42 bytes
                                     .Int(3)  // the split mask
                                     .Byte(1)
                                     .Color(10, 20, 30, 40)
                                     .Float(5)
                                     .Float(50)
                                     .Float(0.5f)
                                     .Int(0)     // the fog and its empty quality list
                                     .String(-1) // the zone string
                                     .Int(123)   // the content length that follows the body
                                     .Get();
    ASSERT_EQ(expected.size(), 75u);
    EXPECT_EQ(WriteInDictionaryStream(zone, 123), expected);
    // The record's own size leaves out the content length that follows it: 75 - 4 = 71.
    EXPECT_EQ(record::ByteSize(zone, record::EStrings::Dictionary), 71);

    CTemplateZone withString = zone;
    withString.zoneString = "hall";
    // A quality entry holds a flag, a colour, near and far but no density. The list and the string
    // were empty in the byte check, so this copy is what exercises their contents.
    withString.fog.qualitySettings = {{true, {1, 2, 3, 4}, 6.0f, 60.0f}};
    const CTemplateZone copy = ReadBack(withString);
    EXPECT_EQ(copy.base.id, 7);
    EXPECT_EQ(copy.base.rotation, vantor::core::vector3df(0, 0, 90));
    EXPECT_EQ(copy.levelSplit.splitMask, 3);
    EXPECT_EQ(copy.fog.color, (std::array<uint8_t, 4>{10, 20, 30, 40}));
    ASSERT_EQ(copy.fog.qualitySettings.size(), 1u);
    EXPECT_EQ(copy.fog.qualitySettings[0].fogFar, 60.0f);
    EXPECT_EQ(copy.zoneString, "hall");
}

// The numbers in value6, value9, value10 and value21 are their one-based places in the body. Seven
// fields take one byte and the other 29 take four, as empty lists are just a count and strings
// just an index: 7 + 29 * 4 = 123. Adding, removing or moving a field changes the expected chain
// and possibly this sum.
TEST(LevelDataRecords, ALevelPropertiesBodyReadsItsThirtySixFieldsInOrder) {
    CComponentLevelProperties properties;
    properties.id = 900;
    properties.fogColor = {1, 2, 3, 4};
    properties.fogNear = 10;
    properties.fogFar = 100;
    properties.fogDensity = 0.25f;
    properties.value6 = 6;
    properties.zFar = 700;
    properties.value9 = 9;
    properties.value10 = 10;
    properties.textureLodBias = -1;
    properties.lodMargin = 2;
    properties.tutorialFlagB = true;
    properties.value21 = 21;
    // Non-empty strings get dictionary indices in the order they are written, so "texts" becomes 0
    // and "script" 1. The empty strings around them are written as -1 and use up no index.
    properties.textTable = "texts";
    properties.hoverBikeAllowed = true;
    properties.rimColorA = {5, 6, 7, 8};
    properties.rimColorB = {9, 10, 11, 12};
    properties.levelScript = "script";
    properties.playerTemplate = -1;
    properties.firstTimeLimit = 3;
    properties.secondTimeLimit = 5;
    const std::string expected = RecordBytes()
                                     .Int(900)
                                     .Color(1, 2, 3, 4)
                                     .Float(10)
                                     .Float(100)
                                     .Float(0.25f)
                                     .Float(6)
                                     .Float(700)
                                     .Int(0) // quality settings
                                     .Float(9)
                                     .Float(10)
                                     .Float(-1)
                                     .Float(2)
                                     .Int(0) // LOD distances
                                     .Byte(0)
                                     .Byte(0)
                                     .Byte(1)
                                     .Byte(0)
                                     .Float(0)
                                     .Float(0)
                                     .Float(0)
                                     .Float(21)
                                     .String(0) // "texts"
                                     .Byte(1)
                                     .Byte(0)
                                     .Byte(0)
                                     .Int(0)     // achievements
                                     .String(-1) // rim texture
                                     .Color(5, 6, 7, 8)
                                     .Color(9, 10, 11, 12)
                                     .String(-1) // post-effect texture
                                     .String(1)  // "script"
                                     .Int(-1)
                                     .String(-1) // ambient music
                                     .String(-1) // music stream
                                     .Float(3)
                                     .Float(5)
                                     .Get();
    ASSERT_EQ(expected.size(), 123u);
    EXPECT_EQ(WriteInDictionaryStream(properties), expected);
    // In dictionary mode a string counts as its four-byte index whatever its text, so "texts" and
    // "script" add 8 bytes here, not their lengths.
    EXPECT_EQ(record::ByteSize(properties, record::EStrings::Dictionary), 123);

    // The lists are filled after the byte comparison, which expects them empty. With two entries
    // in each, checking the second one also shows that the first was read at its right size.
    properties.achievements = {{"first"}, {"second"}};
    properties.lodDistances = {{15.0f}, {30.0f}};
    const CComponentLevelProperties copy = ReadBack(properties);
    EXPECT_EQ(copy.textTable, "texts");
    EXPECT_EQ(copy.levelScript, "script");
    ASSERT_EQ(copy.achievements.size(), 2u);
    EXPECT_EQ(copy.achievements[1].name, "second");
    ASSERT_EQ(copy.lodDistances.size(), 2u);
    EXPECT_EQ(copy.lodDistances[1].distance, 30.0f);
    EXPECT_EQ(copy.secondTimeLimit, 5.0f);
}

// After the 42 placement bytes come the member count 2, the ids 1 and 2, the split mask 1 and -1
// for the empty string, 20 bytes in all. A zone body has the split mask straight after the
// placement; here the member list stands between them.
TEST(LevelDataRecords, AMetaZoneBodyIsThePlacementMembersSplitMaskAndString) {
    CTemplateMetaZone metaZone;
    metaZone.base.id = 40;
    metaZone.metaZone.zones = {{1}, {2}};
    metaZone.levelSplit.splitMask = 1;
    RecordBytes placement;
    placement.Int(40);
    for (int i = 0; i < 3; ++i) {
        placement.Float(0);
    }
    for (int i = 0; i < 3; ++i) {
        placement.Float(0);
    }
    for (int i = 0; i < 3; ++i) {
        placement.Float(1);
    }
    // The template leaves visibility unset, so the 1 is its default; the scale of 1 above is
    // likewise a default.
    placement.Byte(1).Byte(0);
    const std::string expected = placement.Get() + RecordBytes().Int(2).Int(1).Int(2).Int(1).String(-1).Get();
    EXPECT_EQ(WriteInDictionaryStream(metaZone), expected);
}

TEST(LevelDataRecords, AListCountBeyondTheBytesLeftIsRefusedBeforeAnythingIsAllocated) {
    // The fixed fields are complete, and the last four bytes claim 2147483647 entries with nothing
    // behind them. The reader has to compare the count with the bytes left before sizing the list;
    // resizing first would ask for gigabytes.
    std::string bytes = RecordBytes().Byte(1).Color(1, 2, 3, 4).Float(1).Float(2).Float(3).Int(0x7FFFFFFF).Get();
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    CComponentZoneFog fog;
    fog.Read(stream);
    EXPECT_TRUE(stream.HasOverrun());
    EXPECT_TRUE(fog.qualitySettings.empty());
}

// Level 0 means the record's own values and level n means entry n - 1, so with two entries level 2
// is the last that picks one. Levels outside the list, here 3 and -1, fall back to the record's
// own values instead of the nearest entry.
TEST(LevelDataRecords, TheDeviceTakesTheQualityEntryOfItsViewDistanceLevel) {
    CComponentZoneFog fog;
    fog.enabled = false;
    fog.color = {1, 1, 1, 1};
    fog.fogNear = 10;
    fog.fogFar = 100;
    fog.fogDensity = 0.75f;
    fog.qualitySettings = {{true, {2, 2, 2, 2}, 20, 200}, {true, {3, 3, 3, 3}, 30, 300}};
    CComponentLevelProperties properties;
    properties.fogColor = {1, 1, 1, 1};
    properties.fogNear = 10;
    properties.fogFar = 100;
    properties.zFar = 1000;
    properties.qualitySettings = {{{2, 2, 2, 2}, 20, 200, 2000}, {{3, 3, 3, 3}, 30, 300, 3000}};

    struct Case {
        int level;
        bool enabled;
        uint8_t color;
        float fogNear;
        float fogFar;
        float zFar;
    };
    const Case cases[] = {
        {0, false, 1, 10, 100, 1000}, {1, true, 2, 20, 200, 2000},   {2, true, 3, 30, 300, 3000},
        {3, false, 1, 10, 100, 1000}, {-1, false, 1, 10, 100, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const CComponentZoneFog::SSetting zone = fog.ForViewDistanceLevel(c.level);
        EXPECT_EQ(zone.enabled, c.enabled);
        // One channel is enough, as the four bytes of a colour are equal within each setting and
        // differ between settings.
        EXPECT_EQ(zone.color[0], c.color);
        EXPECT_EQ(zone.fogNear, c.fogNear);
        EXPECT_EQ(zone.fogFar, c.fogFar);
        EXPECT_EQ(zone.fogDensity, 0.75f) << "the density is always the zone fog's own";
        const CComponentLevelProperties::SSetting level = properties.ForViewDistanceLevel(c.level);
        EXPECT_EQ(level.color[0], c.color);
        EXPECT_EQ(level.fogNear, c.fogNear);
        EXPECT_EQ(level.fogFar, c.fogFar);
        EXPECT_EQ(level.zFar, c.zFar);
    }
}

TEST(LevelDataRecords, TheLevelsFogDefaultsFollowItsPropertiesAndTheDevice) {
    // Nothing hands this object to the level, yet changing it further down changes the level's
    // answers, so the two meet through shared state. Declared first, it is destroyed after the
    // level.
    DeviceOptions options;
    CLevel level;
    // Without properties the level answers with built-in values: white, 50 to 250, and no hover
    // bike.
    EXPECT_EQ(level.GetDefaultFogColor(), vantor::video::SColor(255, 255, 255, 255));
    EXPECT_EQ(level.GetDefaultFogNear(), 50.0f);
    EXPECT_EQ(level.GetDefaultFogFar(), 250.0f);
    EXPECT_FALSE(level.IsHoverBikeAllowed());

    auto properties = std::make_unique<CComponentLevelProperties>();
    properties->fogColor = {1, 2, 3, 4};
    properties->fogNear = 10;
    properties->fogFar = 100;
    properties->hoverBikeAllowed = true;
    properties->qualitySettings = {{{5, 6, 7, 8}, 20, 200, 2000}};
    // The record moves into the level and the local pointer is null afterwards, so its fields must
    // be set before this call.
    level.SetLevelProperties(std::move(properties));
    EXPECT_EQ(level.GetDefaultFogColor(), vantor::video::SColor(1, 2, 3, 4));
    EXPECT_EQ(level.GetDefaultFogFar(), 100.0f);
    EXPECT_TRUE(level.IsHoverBikeAllowed());
    options.cameraFar = 1.0f; // "Camera Far settings": view-distance level 1
    // The properties are not set again: the getters follow the option as it stands when they are
    // called. Level 1 takes entry 0, hence 20 and 200 in place of 10 and 100.
    EXPECT_EQ(level.GetDefaultFogColor(), vantor::video::SColor(5, 6, 7, 8));
    EXPECT_EQ(level.GetDefaultFogNear(), 20.0f);
    EXPECT_EQ(level.GetDefaultFogFar(), 200.0f);
}

TEST(LevelDataRecords, AMetaZoneWithoutMembersIsStillAZone) {
    CLevel level;
    CTemplateMetaZone record;
    record.base.id = 41;
    auto* metaZone = new CZone;
    // The template gives the zone its id, so this comes before AddZone; OnLevelLoaded follows once
    // the zone is in the manager, and the lookup by 41 comes last.
    metaZone->InitFromMetaZoneTemplate(record);
    level.GetZoneManager()->AddZone(metaZone);
    level.GetZoneManager()->OnLevelLoaded();
    EXPECT_EQ(level.GetZoneManager()->FindZone(41), metaZone);
    // Being a meta zone comes from the template it was set up with, not from having members, so an
    // empty list must not turn it into a plain zone.
    EXPECT_TRUE(metaZone->IsMetaZone());
    EXPECT_TRUE(metaZone->GetMemberZoneIds().empty());
    EXPECT_EQ(metaZone->GetSceneNode()->getID(), 41);
}

} // namespace
