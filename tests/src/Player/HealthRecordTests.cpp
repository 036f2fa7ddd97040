// The health data (type 17) and the per-object health configuration (type 18), pinned byte by byte.
#include "Data/CDataStream.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentHealth_Config.h"
#include "Objects/Records/RegisterComponentRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Big-endian fields of a stream without a dictionary; strings inline: their length in bytes (four per
// character), then each character as a 32-bit little-endian value.
const std::vector<uint8_t> kHealthBytes = {
    0x42, 0xC8, 0x00, 0x00,                         // maxHealth 100
    0x01,                                           // keepCorpse
    0x43, 0x16, 0x00, 0x00,                         // multiplayerHealth 150
    0xFF, 0xFF, 0xFF, 0xFF,                         // flashDuration -1
    0x00, 0x00, 0x00, 0xFA,                         // hurtCooldown 250
    0x00, 0x00, 0x00, 0x01,                         // hurtAnimations: one
    0x00, 0x00, 0x00, 0x04, 0x61, 0x00, 0x00, 0x00, //   name "a"
    0x3F, 0xC0, 0x00, 0x00,                         //   speed 1.5
    0x00, 0x00, 0x00, 0x00,                         // hurtSoundFiles
    0x00, 0x00, 0x00, 0x00,                         // extraAnimations
    0x00, 0x00, 0x00, 0x00,                         // deathAnimations
    0x00, 0x00, 0x00, 0x00,                         // deathSoundFiles
    0x00, 0x00, 0x00, 0x00,                         // headShotDeathSoundFiles
    0x00, 0x00, 0x00, 0x00,                         // hurtPointFile
    0x00, 0x00, 0x00, 0x00,                         // hurtPointMaterialName
    0x00, 0x00, 0x00, 0x00,                         // deathFadeFile
    0x00, 0x00, 0x00, 0x00,                         // deathFadeMaterialName
    0x00, 0x00, 0x00, 0x00,                         // flashFile
    0x00, 0x00, 0x00, 0x00,                         // flashMaterialName
    0x00, 0x00, 0x00, 0x00,                         // materialNodes
    0x00, 0x00, 0x00, 0x01,                         // powerUps: one
    0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x02, //   template 7, weight 2
    0x00, 0x00, 0x00, 0x01,                         // hitEffects: one
    0x00, 0x00, 0x00, 0x00,                         //   effect ""
    0x00, 0x00, 0x00, 0x03, 0x01, 0x00,             //   type 3, whenAlive, not whenDead
    0x00, 0x00, 0x00, 0x00,                         // deathSoundFile
};

// Seventeen bytes: 0x42480000 is 50.0f, and 0x0384 is 900. The flag takes a single byte, so the
// fields after it are not aligned to four.
const std::vector<uint8_t> kConfigBytes = {
    0x42, 0x48, 0x00, 0x00,                         // maxHealth 50
    0x01,                                           // ownPowerUps
    0x00, 0x00, 0x00, 0x01,                         // powerUps: one
    0x00, 0x00, 0x03, 0x84, 0x00, 0x00, 0x00, 0x03, //   template 900, weight 3
};

// The record whose written form is kHealthBytes. Fields not set here must keep empty defaults,
// because the pinned bytes expect a zero count or zero length for each of them. A new field or a
// changed default in the record shows up as a mismatch there.
CComponentHealth PinnedHealth() {
    CComponentHealth data;
    data.maxHealth = 100.0f;
    data.keepCorpse = true;
    data.multiplayerHealth = 150.0f;
    data.flashDuration = -1;
    data.hurtCooldown = 250;
    data.hurtAnimations = {{"a", 1.5f}};
    data.powerUps = {{7, 2}};
    data.hitEffects = {{"", 3, true, false}};
    return data;
}

// Returns what the record writes as an independent byte vector. The copy is made before the local
// stream is destroyed, so no pointer into its storage escapes. The health record comes to 111
// bytes, more than the 64 given to the stream, so it also exercises writing past that size.
std::vector<uint8_t> Written(const IComponentData& record) {
    CDataStream stream(64);
    record.Write(stream);
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.GetData());
    return {bytes, bytes + stream.GetSize()};
}

// Registrations are global to the process, so the fixture clears them on both sides of each test:
// before, to start from a known set, and after, so that none reach other tests. The factory test
// depends on the registration in SetUp; the other two construct their records directly.
class HealthRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearComponentRegistrations();
        RegisterComponentRecords();
    }
    void TearDown() override { ClearComponentRegistrations(); }

    // Reads the bytes into the record as the object library's reader does.
    static void ReadInto(IComponentData& record, const std::vector<uint8_t>& bytes, int& consumed) {
        // The pinned arrays are const while the stream is given a mutable char buffer, hence the
        // copy. It is declared before the stream and so outlives it.
        std::vector<char> copy(bytes.begin(), bytes.end());
        CDataStream stream(copy.data(), static_cast<int>(copy.size()), false);
        record.Read(stream);
        // The end position goes back to the caller, which compares it with the array's size: a
        // smaller value means that a field was skipped. Reading beyond the end is caught by the
        // overrun check.
        consumed = stream.GetPosition();
        EXPECT_FALSE(stream.HasOverrun());
    }
};

// Compares whole byte vectors, so order, width and byte order are all checked at once. Swapping
// two fields of equal width fails as soon as their values differ.
TEST_F(HealthRecordTest, BothRecordsWriteTheirFieldsInOrder) {
    EXPECT_EQ(Written(PinnedHealth()), kHealthBytes);
    CComponentHealth_Config config;
    config.maxHealth = 50.0f;
    config.ownPowerUps = true;
    config.powerUps = {{900, 3}};
    EXPECT_EQ(Written(config), kConfigBytes);
}

TEST_F(HealthRecordTest, ReadingFillsEveryFieldAndACountOfZeroEmptiesAReusedList) {
    CComponentHealth reused;
    // Stale entries are planted in lists that the bytes give as empty or shorter. A reader that
    // appended, or that returned early on a zero count, would leave some of them in place.
    reused.hurtSoundFiles = {{"old"}, {"older"}};
    reused.materialNodes = {{"node"}};
    reused.powerUps = {{1, 1}, {2, 2}, {3, 3}};
    int consumed = 0;
    ReadInto(reused, kHealthBytes, consumed);
    EXPECT_EQ(consumed, static_cast<int>(kHealthBytes.size()));
    EXPECT_EQ(reused.maxHealth, 100.0f);
    EXPECT_TRUE(reused.keepCorpse);
    EXPECT_EQ(reused.flashDuration, -1);
    EXPECT_EQ(reused.hurtCooldown, 250);
    ASSERT_EQ(reused.hurtAnimations.size(), 1u);
    EXPECT_EQ(reused.hurtAnimations[0].name, "a");
    EXPECT_EQ(reused.hurtAnimations[0].speed, 1.5f);
    EXPECT_TRUE(reused.hurtSoundFiles.empty());
    EXPECT_TRUE(reused.materialNodes.empty());
    // Three entries were there before and the bytes hold one, so both the size and the first entry
    // must come from the stream: template 7, not the old 1.
    ASSERT_EQ(reused.powerUps.size(), 1u) << "a smaller count shrinks the list";
    EXPECT_EQ(reused.powerUps[0].templateId, 7);
    ASSERT_EQ(reused.hitEffects.size(), 1u);
    EXPECT_EQ(reused.hitEffects[0].type, 3);
    EXPECT_TRUE(reused.hitEffects[0].whenAlive);
    EXPECT_FALSE(reused.hitEffects[0].whenDead);

    CComponentHealth_Config config;
    config.powerUps = {{5, 5}, {6, 6}};
    // The same check for the configuration: two entries shrink to one, and all 17 bytes are
    // consumed.
    ReadInto(config, kConfigBytes, consumed);
    EXPECT_EQ(consumed, static_cast<int>(kConfigBytes.size()));
    EXPECT_EQ(config.maxHealth, 50.0f);
    ASSERT_EQ(config.powerUps.size(), 1u);
    EXPECT_EQ(config.powerUps[0].templateId, 900);
    EXPECT_EQ(config.powerUps[0].weight, 3);
}

TEST_F(HealthRecordTest, TheFactoryBuildsBothForTheirTypeIdsAndACopyKeepsTheList) {
    std::vector<char> copy(kConfigBytes.begin(), kConfigBytes.end());
    CDataStream stream(copy.data(), static_cast<int>(copy.size()), false);
    // Type id 18 selects the configuration record, which the factory fills from the stream. The
    // caller owns the result, as it does the clone below, so both go straight into a unique_ptr.
    const std::unique_ptr<IComponentData> read(CreateComponentData(18, stream));
    const auto* config = ComponentDataCast<CComponentHealth_Config>(read.get());
    ASSERT_NE(config, nullptr);
    const std::unique_ptr<IComponentData> clone(read->Clone());
    // The clone is reached through the base interface, so the cast also confirms that Clone keeps
    // the concrete type and does not merely copy the base part.
    const auto* cloned = ComponentDataCast<CComponentHealth_Config>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->maxHealth, 50.0f);
    EXPECT_TRUE(cloned->ownPowerUps);
    ASSERT_EQ(cloned->powerUps.size(), 1u);
    EXPECT_EQ(cloned->powerUps[0].templateId, 900);

    // Type id 17 without a stream: only the type of the result is checked, not its field values.
    const std::unique_ptr<IComponentData> empty(CreateEmptyComponentData(17));
    EXPECT_NE(ComponentDataCast<CComponentHealth>(empty.get()), nullptr);
}

} // namespace
