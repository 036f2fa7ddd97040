// The particle-effect library "effects.bin" as the effects manager reads it: names in file order, each
// effect found at its record, the reduced variants preferred on reduced particle quality, and damaged
// files refused without touching the library already read.
#include "Render/CEffectsManager.h"

#include "Data/CDataStream.h"
#include "Device/DeviceOptions.h"

#include "tests/vantor/CapturingLogSink.h"
#include "tools/render/EffectLibraryWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// The string's own size is passed, so the zero bytes inside a library do not cut it short.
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

// A library of one effect "ab" whose record lies at the offset of the block given.
std::string OneEffectLibrary(uint32_t offset, const std::string& block) {
    // "ab" has a literal of its own because a and b are hex digits: written straight after \x00
    // they would become part of that escape. The length 18 (four words of 4 bytes and 2 letters)
    // must be given since the text holds zero bytes.
    std::string bytes("\x14\x00\x02\x00"
                      "\x00\x00\x00\x00"
                      "\x01\x00\x00\x00"
                      "\x02\x00\x00\x00"
                      "ab",
                      18);
    // Appends the record offset and then the block size, lowest byte first like the header: an
    // offset of 9 becomes 09 00 00 00. The size is the block's real one, so a case built here can
    // be wrong in its offset or inside its block, but not in its size.
    for (const uint32_t word : {offset, static_cast<uint32_t>(block.size())}) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes += static_cast<char>(word >> shift & 0xFF);
        }
    }
    return bytes + block;
}

// A data block with a string dictionary: the 9-byte header, a 4-byte record, and a dictionary of one
// entry "s" at byte 13 (or at the table offset given).
std::string DictionaryBlock(char tableOffset = 13) {
    // Bytes 4 to 7 hold the table offset with the highest byte first, so the argument lands in
    // byte 7. The record fills bytes 9 to 12, and the dictionary is a count of 1, a length of 1
    // and the letter, which makes 22 bytes in all.
    return std::string("DICT\x00\x00\x00", 7) + tableOffset +
           std::string("\x00"
                       "rec!"
                       "\x00\x00\x00\x01"
                       "\x00\x00\x00\x01"
                       "s",
                       14);
}

TEST(CEffectsManagerTest, TheHeaderIsLittleEndianAndTheRecordsLieInTheDataBlock) {
    CEffectsManager manager;
    ASSERT_TRUE(LoadBytes(manager, kOneEffect));
    // The bytes 14 00 02 00 give 0x20014 with the lowest first; read the other way round they
    // would be 0x14000200.
    EXPECT_EQ(manager.GetVersion(), 0x20014u);
    ASSERT_EQ(manager.GetEffectCount(), 1);
    EXPECT_EQ(manager.GetEffectName(0), "ab");
    const std::unique_ptr<CDataStream> record = manager.FindEffect("ab");
    ASSERT_NE(record, nullptr);
    // The position counts from the start of the data block, not of the file, where the same byte
    // lies at 26 + 1 = 27.
    EXPECT_EQ(record->GetPosition(), 1);
    EXPECT_EQ(record->ReadByte(), 'y');
    EXPECT_EQ(manager.FindEffect("a"), nullptr);
    EXPECT_EQ(manager.FindEffect("AB"), nullptr) << "names compare case by case";
}

TEST(CEffectsManagerTest, ReducedParticleQualityPrefersTheLowVariant) {
    CEffectsManager manager;
    ASSERT_TRUE(LoadBytes(manager, tools::WriteEffectLibrary({"fire_low", "fire", "smoke"})));
    // The manager is not handed this object, yet its lookups below follow psLevel.
    DeviceOptions options;
    const int32_t fireLow = manager.FindEffect("fire_low")->GetPosition();
    const int32_t fire = manager.FindEffect("fire")->GetPosition();
    // The checks below tell the two effects apart by position alone, so they would prove nothing
    // if both records began at the same place.
    ASSERT_NE(fire, fireLow);
    options.psLevel = 1;
    EXPECT_EQ(manager.FindEffect("fire")->GetPosition(), fireLow);
    EXPECT_NE(manager.FindEffect("smoke"), nullptr) << "no variant: the effect itself";
    // Going back to 0 without loading again shows that the variant is picked at the lookup, not
    // when the library is read.
    options.psLevel = 0;
    EXPECT_EQ(manager.FindEffect("fire")->GetPosition(), fire);
}

TEST(CEffectsManagerTest, VersionBoundsAndLookupsByPlainAndLowNames) {
    // Both ends of the range are accepted: 0x20006 and 0x20014 load, while the versions one below
    // and one above do not.
    const struct {
        uint32_t version;
        bool loads;
    } versions[] = {{0x20005, false}, {0x20006, true}, {0x20014, true}, {0x20015, false}};
    for (const auto& v : versions) {
        CEffectsManager manager;
        EXPECT_EQ(LoadBytes(manager, tools::WriteEffectLibrary({"x"}, v.version)), v.loads) << std::hex << v.version;
    }
    CEffectsManager manager;
    ASSERT_TRUE(LoadBytes(manager, tools::WriteEffectLibrary({})));
    EXPECT_EQ(manager.FindEffect("x"), nullptr) << "an empty library finds nothing";

    // Replaces the empty library. Indices follow the list: smoke 0, smoke_low 1, spark_low 2 and
    // the two dups 3 and 4.
    ASSERT_TRUE(LoadBytes(manager, tools::WriteEffectLibrary({"smoke", "smoke_low", "spark_low", "dup", "dup"})));
    DeviceOptions options;
    EXPECT_EQ(manager.FindEffectIndex("smoke"), 0);
    EXPECT_EQ(manager.FindEffectIndex("spark"), -1) << "only a variant: nothing at full quality";
    EXPECT_EQ(manager.FindEffectIndex("dup"), 3) << "the first of repeated names";
    options.psLevel = 1;
    EXPECT_EQ(manager.FindEffectIndex("smoke"), 1);
    // The variant is enough at reduced quality, even with no plain spark; dup has no variant and
    // falls back to its own first entry.
    EXPECT_EQ(manager.FindEffectIndex("spark"), 2);
    EXPECT_EQ(manager.FindEffectIndex("dup"), 3);
    // Names must match whole: smoke_lo is just the beginning of smoke_low.
    EXPECT_EQ(manager.FindEffectIndex("smoke_lo"), -1);
}

TEST(CEffectsManagerTest, EveryLookupHandsOutAReaderOfItsOwn) {
    CEffectsManager manager;
    ASSERT_TRUE(LoadBytes(manager, tools::WriteEffectLibrary({"fire", "smoke"})));
    const std::unique_ptr<CDataStream> fire = manager.FindEffect("fire");
    const std::unique_ptr<CDataStream> smoke = manager.FindEffect("smoke");
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(smoke, nullptr);
    const int fireStart = fire->GetPosition();
    EXPECT_NE(smoke->GetPosition(), fireStart);
    smoke->ReadInt();
    EXPECT_EQ(fire->GetPosition(), fireStart) << "one reader's reads leave the other where it was";
    EXPECT_TRUE(fire->IsReadOnly());
}

TEST(CEffectsManagerTest, DamagedLibrariesAreRefusedAndTheLibraryStaysAsItWas) {
    // The count is the word at byte 8. These two bytes make it 0x7F0000FF, still positive as a
    // signed number but far more entries than 29 bytes can hold.
    std::string hugeCount = kOneEffect;
    hugeCount[8] = '\xFF';
    hugeCount[11] = '\x7F';
    std::string longName = kOneEffect;
    longName[12] = '\x40';
    std::string maximalName = kOneEffect;
    // As a signed number this length is -1, and adding it to a position wraps around, so a check
    // that adds before it compares would let it pass.
    maximalName.replace(12, 4, "\xFF\xFF\xFF\xFF");
    std::string blockPastEnd = kOneEffect;
    // The block size is the word at byte 22: 4 is claimed where 3 bytes remain. Setting its top
    // byte to 0x80 below gives 0x80000003, which is negative as a signed number.
    blockPastEnd[22] = '\x04';
    std::string negativeBlock = kOneEffect;
    negativeBlock[25] = '\x80';
    // In the plain 3-byte block the offsets 0 to 2 are good. In the dictionary block a record may
    // start from byte 9, after the header, up to byte 12, before the table at 13. Cutting that
    // block to 21 of its 22 bytes loses the entry's one letter.
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"an older version", tools::WriteEffectLibrary({"x"}, CEffectsManager::kOldestVersion - 1), "unknown version"},
        {"a newer version", tools::WriteEffectLibrary({"x"}, CEffectsManager::kNewestVersion + 1), "unknown version"},
        {"a count the file cannot hold", hugeCount, "effect count"},
        {"a name longer than the file", longName, "effect entry"},
        {"name length 0xFFFFFFFF", maximalName, "effect entry"},
        {"an offset past the block", OneEffectLibrary(4, "xyz"), "record offset"},
        {"an offset at the block's end", OneEffectLibrary(3, "xyz"), "record offset"},
        {"an offset inside the stream header", OneEffectLibrary(4, DictionaryBlock()), "record offset"},
        {"an offset at the dictionary", OneEffectLibrary(13, DictionaryBlock()), "record offset"},
        {"a dictionary past the block", OneEffectLibrary(9, DictionaryBlock(40)), "damaged string dictionary"},
        {"a dictionary cut short", OneEffectLibrary(9, DictionaryBlock().substr(0, 21)), "damaged string dictionary"},
        {"a block longer than the file", blockPastEnd, "data block"},
        {"a block of 2 GiB or more", negativeBlock, "data block"},
    };
    // One manager goes through every case, so a refusal that had already replaced part of the
    // library would show in the checks after the loops.
    CEffectsManager manager;
    ASSERT_TRUE(LoadBytes(manager, tools::WriteEffectLibrary({"kept"})));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new sink per case keeps the message of an earlier case from satisfying this one.
        vantor::testing::ScopedCapturingLogSink log;
        EXPECT_FALSE(manager.LoadLibrary(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), "fx.bin"));
        EXPECT_TRUE(
            log->contains(std::string("CEffectsManager: effect library \"fx.bin\" refused (") + c.reason + ")\n"));
    }
    // Tries the lengths 0 to 28, so the cut falls once at each byte of the header, the entry and
    // the block.
    for (size_t size = 0; size < kOneEffect.size(); ++size) {
        EXPECT_FALSE(LoadBytes(manager, kOneEffect.substr(0, size))) << "cut after " << size << " bytes";
    }
    ASSERT_EQ(manager.GetEffectCount(), 1);
    EXPECT_EQ(manager.GetEffectName(0), "kept");
    // A second manager, because the first must still hold "kept" for the check further down.
    CEffectsManager withDictionary;
    ASSERT_TRUE(LoadBytes(withDictionary, OneEffectLibrary(9, DictionaryBlock())));
    const std::unique_ptr<CDataStream> record = withDictionary.FindEffect("ab");
    ASSERT_NE(record, nullptr);
    // The stream reads its integers highest byte first, unlike the library header: r, e, c, ! are
    // 72 65 63 21.
    EXPECT_EQ(record->ReadInt(), 0x72656321) << "the record right after the stream header";
    EXPECT_NE(manager.FindEffect("kept"), nullptr);
    // An empty library is a valid file, not a damaged one, so it does replace what was loaded.
    EXPECT_TRUE(LoadBytes(manager, tools::WriteEffectLibrary({})));
    EXPECT_EQ(manager.GetEffectCount(), 0);
}

} // namespace
