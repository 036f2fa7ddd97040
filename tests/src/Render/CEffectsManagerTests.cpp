// The particle-effect library "effects.bin" as the effects manager reads it: names in file order, each
// effect found at its record, the reduced variants preferred on reduced particle quality, and damaged
// files refused without touching the library already read.
#include "Render/CEffectsManager.h"

#include "Data/CDataStream.h"
#include "Device/DeviceOptions.h"

#include "tools/render/EffectLibraryWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

bool LoadBytes(CEffectsManager& manager, const std::string& bytes) {
    return manager.LoadLibrary(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Version 0x20014, an unused word, one effect "ab" whose record is at offset 1 of a 3-byte block.
const std::string kOneEffect("\x14\x00\x02\x00"
                             "\x00\x00\x00\x00"
                             "\x01\x00\x00\x00"
                             "\x02\x00\x00\x00"
                             "ab"
                             "\x01\x00\x00\x00"
                             "\x03\x00\x00\x00"
                             "xyz",
                             29);

TEST(CEffectsManagerTest, TheHeaderIsLittleEndianAndTheRecordsLieInTheDataBlock) {
    CEffectsManager manager;
    ASSERT_TRUE(LoadBytes(manager, kOneEffect));
    EXPECT_EQ(manager.GetVersion(), 0x20014u);
    ASSERT_EQ(manager.GetEffectCount(), 1);
    EXPECT_EQ(manager.GetEffectName(0), "ab");
    CDataStream* record = manager.FindEffect("ab");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetPosition(), 1);
    EXPECT_EQ(record->ReadByte(), 'y');
    EXPECT_EQ(manager.FindEffect("a"), nullptr);
    EXPECT_EQ(manager.FindEffect("AB"), nullptr) << "names compare case by case";
}

TEST(CEffectsManagerTest, ReducedParticleQualityPrefersTheLowVariant) {
    CEffectsManager manager;
    ASSERT_TRUE(LoadBytes(manager, tools::WriteEffectLibrary({"fire_low", "fire", "smoke"})));
    DeviceOptions options;
    const int32_t fireLow = manager.FindEffect("fire_low")->GetPosition();
    const int32_t fire = manager.FindEffect("fire")->GetPosition();
    ASSERT_NE(fire, fireLow);
    options.psLevel = 1;
    EXPECT_EQ(manager.FindEffect("fire")->GetPosition(), fireLow);
    EXPECT_NE(manager.FindEffect("smoke"), nullptr) << "no variant: the effect itself";
    options.psLevel = 0;
    EXPECT_EQ(manager.FindEffect("fire")->GetPosition(), fire);
}

TEST(CEffectsManagerTest, DamagedLibrariesAreRefusedAndTheLibraryStaysAsItWas) {
    std::string hugeCount = kOneEffect;
    hugeCount[8] = '\xFF';
    hugeCount[11] = '\x7F';
    std::string longName = kOneEffect;
    longName[12] = '\x40';
    std::string offsetPastBlock = kOneEffect;
    offsetPastBlock[18] = '\x04';
    std::string blockPastEnd = kOneEffect;
    blockPastEnd[22] = '\x04';
    std::string negativeBlock = kOneEffect;
    negativeBlock[25] = '\x80';
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"an older version", tools::WriteEffectLibrary({"x"}, CEffectsManager::kOldestVersion - 1)},
        {"a newer version", tools::WriteEffectLibrary({"x"}, CEffectsManager::kNewestVersion + 1)},
        {"a count the file cannot hold", hugeCount},
        {"a name longer than the file", longName},
        {"an offset past the block", offsetPastBlock},
        {"a block longer than the file", blockPastEnd},
        {"a block of 2 GiB or more", negativeBlock},
    };
    CEffectsManager manager;
    ASSERT_TRUE(LoadBytes(manager, tools::WriteEffectLibrary({"kept"})));
    for (const auto& c : cases) {
        EXPECT_FALSE(LoadBytes(manager, c.bytes)) << c.what;
    }
    for (size_t size = 0; size < kOneEffect.size(); ++size) {
        EXPECT_FALSE(LoadBytes(manager, kOneEffect.substr(0, size))) << "cut after " << size << " bytes";
    }
    ASSERT_EQ(manager.GetEffectCount(), 1);
    EXPECT_EQ(manager.GetEffectName(0), "kept");
    EXPECT_NE(manager.FindEffect("kept"), nullptr);
    EXPECT_TRUE(LoadBytes(manager, tools::WriteEffectLibrary({})));
    EXPECT_EQ(manager.GetEffectCount(), 0);
}

} // namespace
