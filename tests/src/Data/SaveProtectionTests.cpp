/*
 * Pins the bytes and numbers by which saves are protected: CRC-32, the block cipher with its
 * trailer, the scrambling of single integers, and the reading of the key from text. A cipher has
 * to be given a key by Init or InitFromBundle before it seals. SealStream then pads the stream to
 * whole 8-byte blocks, enciphers them in place and appends 8 trailer bytes, which CheckStream
 * tests without deciphering. The protection settings, the recorded cipher and the bundle settings
 * are shared by the whole process, so tests that change them have to put them back.
 */
#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "Data/CDataStream.h"
#include "Data/CSaveCipher.h"
#include "Data/Crc32.h"
#include "Data/ProtectValue.h"
#include "Data/SSaveProtectionSettings.h"
#include "Data/SaveSealKey.h"
#include "bkf/DebugOutput.h"
#include "tools/bundle/SampleSaveSealKey.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies from the first byte whatever the stream's position is, so the result still holds the old
// bytes after the stream is enciphered or deciphered in place.
Bytes StreamContents(const CDataStream& stream) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(stream.GetData());
    return Bytes(data, data + stream.GetSize());
}

// Shifts instead of copying the word's memory, so the result does not depend on the machine's byte
// order: 0x01234567 is stored as 67 45 23 01.
void StoreLittleEndian(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Installs settings for one test and puts the default back afterwards.
class SaveProtection : public testing::Test {
protected:
    // The settings outlive a test. Restoring them here, not at the end of a test body, also covers
    // a body that leaves early through a failed ASSERT.
    void TearDown() override { SetSaveProtectionSettings(SSaveProtectionSettings::Default()); }

    // The sample bundle's key, the one every save so far was sealed with.
    static SaveSealKey SampleKey() { return *ParseSaveSealKey(tools::kSampleSaveSealKey); }

    // Expects an empty stream and a cipher that already has its key. On success the stream holds
    // 24 bytes: the nine padded to 16, then the 8-byte trailer.
    static void SealNineBytes(const CSaveCipher& cipher, CDataStream& stream) {
        stream.WriteBytes("123456789", 9);
        EXPECT_TRUE(cipher.SealStream(stream));
    }
};

TEST(Crc32, IsTheStandardCrcAndZeroForNoBytes) {
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
    EXPECT_EQ(Crc32("abc", 0), 0u);
    // A negative length counts as no bytes. It must not turn into a huge unsigned count.
    EXPECT_EQ(Crc32("abc", -1), 0u);
    EXPECT_EQ(Crc32(nullptr, 0), 0u);
}

// Published TEA vectors; each block holds y and z as little-endian words.
TEST_F(SaveProtection, CipherIsTeaOnLittleEndianWords) {
    struct Case {
        SaveSealKey key;
        std::uint32_t plain[2];
        std::uint32_t cipher[2];
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0}, {0x41EA3A0A, 0x94BAA940}},
        {{0x00112233, 0x44556677, 0x8899AABB, 0xCCDDEEFF}, {0x01234567, 0x89ABCDEF}, {0x126C6B92, 0xC0653A3E}},
    };
    for (const Case& c : cases) {
        CSaveCipher cipher;
        cipher.Init(c.key);
        std::uint8_t block[16];
        for (int copy = 0; copy < 2; ++copy) { // two identical blocks: no chaining
            StoreLittleEndian(block + 8 * copy, c.plain[0]);
            StoreLittleEndian(block + 8 * copy + 4, c.plain[1]);
        }
        std::uint8_t expected[16];
        for (int copy = 0; copy < 2; ++copy) {
            StoreLittleEndian(expected + 8 * copy, c.cipher[0]);
            StoreLittleEndian(expected + 8 * copy + 4, c.cipher[1]);
        }
        // Process works in place, enciphering with true and deciphering with false, so the same
        // buffer goes through both directions.
        ASSERT_TRUE(cipher.Process(true, 16, block));
        EXPECT_EQ(std::memcmp(block, expected, 16), 0);
        ASSERT_TRUE(cipher.Process(false, 16, block));
        std::uint8_t plain[8];
        StoreLittleEndian(plain, c.plain[0]);
        StoreLittleEndian(plain + 4, c.plain[1]);
        EXPECT_EQ(std::memcmp(block, plain, 8), 0);
    }
}

TEST_F(SaveProtection, ProcessRefusesPartialBlocksAndLeavesThemAlone) {
    CSaveCipher cipher;
    cipher.Init(SampleKey());
    // -8 divides evenly by 8, so a remainder test alone would let it through, and 12 is whole
    // 4-byte words but not whole 8-byte blocks.
    for (int length : {-8, 1, 7, 9, 12}) {
        std::uint8_t buffer[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        const Bytes before(buffer, buffer + 16);
        EXPECT_FALSE(cipher.Process(true, length, buffer)) << length;
        EXPECT_EQ(Bytes(buffer, buffer + 16), before) << length;
    }
    // Zero blocks is a success, not a refusal, and the pointer may then be null.
    EXPECT_TRUE(cipher.Process(true, 0, nullptr));
}

TEST_F(SaveProtection, SealingNoDataGivesTheZeroCrcAndTheZeroWord) {
    CSaveCipher cipher;
    cipher.Init(SampleKey());
    CDataStream stream(1024);
    ASSERT_TRUE(cipher.SealStream(stream));
    // No data needs no padding, so just the trailer is written: the CRC of no bytes, which is 0,
    // and the zero word. The key has no influence on these eight bytes.
    EXPECT_EQ(StreamContents(stream), Bytes(8, 0));
    EXPECT_TRUE(cipher.CheckStream(stream));
}

TEST_F(SaveProtection, SealingNineBytesGivesSixteenEncipheredAndTheTrailer) {
    CSaveCipher cipher;
    cipher.Init(SampleKey());
    CDataStream stream(16);
    SealNineBytes(cipher, stream);
    // 9 rounds up to 16, and 4 bytes of CRC and 4 zero bytes follow: 24, more than the 16 the
    // stream was made with.
    ASSERT_EQ(stream.GetSize(), 24);
    EXPECT_EQ(stream.GetPosition(), 24);
    const Bytes sealed = StreamContents(stream);
    // The CRC is taken over the enciphered bytes, so it has to be computed before the stream is
    // deciphered further down.
    const std::uint32_t crc = Crc32(sealed.data(), 16);
    // The CRC is stored high byte first, unlike the little-endian words inside the cipher blocks.
    EXPECT_EQ(Bytes(sealed.begin() + 16, sealed.end()),
              (Bytes{static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
                     static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc), 0, 0, 0, 0}));

    ASSERT_TRUE(cipher.CheckStream(stream));
    EXPECT_EQ(StreamContents(stream), sealed) << "checking leaves the stream alone";
    ASSERT_TRUE(cipher.Process(false, 16, stream.GetData()));
    // The explicit length keeps the seven padding zeros. Without it the string would end after the
    // nine digits.
    const std::string expected("123456789\0\0\0\0\0\0\0", 16);
    EXPECT_EQ(std::string(stream.GetData(), 16), expected);
}

TEST_F(SaveProtection, EveryChangedBitFailsTheCheckExceptInTheZeroWord) {
    CSaveCipher cipher;
    cipher.Init(SampleKey());
    CDataStream sealed(16);
    SealNineBytes(cipher, sealed);
    for (int byte = 0; byte < 24; ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            // Each turn needs a fresh copy so that exactly one bit differs. Nothing here deletes
            // the array: the true passed to the stream hands it over.
            char* copy = new char[24];
            std::memcpy(copy, sealed.GetData(), 24);
            copy[byte] = static_cast<char>(copy[byte] ^ (1 << bit));
            CDataStream changed(copy, 24, true);
            // Bytes 0 to 15 are data and 16 to 19 the CRC, where one flipped bit makes the two
            // disagree. Bytes 20 to 23 are the zero word, which the check does not look at.
            EXPECT_EQ(cipher.CheckStream(changed), byte >= 20) << "byte " << byte << " bit " << bit;
        }
    }
}

// A length that is not whole blocks plus the trailer is refused even when the word at size - 8
// matches the CRC of what precedes it.
TEST_F(SaveProtection, CheckRefusesLengthsThatAreNotWholeBlocks) {
    CSaveCipher cipher;
    cipher.Init(SampleKey());
    // 0, 4 and 7 are too short for a trailer. 12 and 20 leave 4 and 12 bytes before it, which are
    // not whole blocks.
    for (int size : {0, 4, 7, 12, 20}) {
        std::vector<char> bytes(static_cast<std::size_t>(size), 'k');
        if (size >= 8) {
            // With size 12 the CRC of the first 4 bytes goes to offsets 4 to 7, high byte first,
            // so a refusal can come from the length alone.
            const std::uint32_t crc = Crc32(bytes.data(), size - 8);
            for (int i = 0; i < 4; ++i) {
                bytes[static_cast<std::size_t>(size - 8 + i)] = static_cast<char>(crc >> (24 - 8 * i));
            }
        }
        CDataStream stream(bytes.data(), size, false);
        EXPECT_FALSE(cipher.CheckStream(stream)) << size;
    }
}

TEST_F(SaveProtection, StreamsThatCannotBeSealedAreLeftAlone) {
    CSaveCipher cipher;
    cipher.Init(SampleKey());

    char memory[9] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // Sealing would need 24 bytes, but this stream works on nine bytes that belong to the caller.
    // The refusal has to come before anything is padded or enciphered.
    CDataStream view(memory, 9, false);
    EXPECT_FALSE(cipher.SealStream(view));
    EXPECT_EQ(std::string(memory, 9), "123456789");
    EXPECT_EQ(view.GetSize(), 9);

    CDataStream broken(16);
    broken.WriteBytes("123456789", 9);
    broken.EndBlock(); // no block open: a write error
    // An earlier write error makes the stream unfit for sealing, and the nine bytes written before
    // it stay plain and unpadded.
    EXPECT_FALSE(cipher.SealStream(broken));
    EXPECT_EQ(std::string(broken.GetData(), static_cast<std::size_t>(broken.GetSize())), "123456789");
}

TEST_F(SaveProtection, InitMakesTheCipherTheProcessWideOne) {
    {
        CSaveCipher cipher;
        cipher.Init(SampleKey());
        EXPECT_EQ(CSaveCipher::GetInstance(), &cipher);
    }
    // The cipher's destructor withdraws it, so no pointer to the dead object is left behind.
    EXPECT_EQ(CSaveCipher::GetInstance(), nullptr);
}

TEST_F(SaveProtection, UnprotectUndoesProtectInBothSchemes) {
    for (bool inMemory : {true, false}) {
        // The values include both ends of the int range and negative numbers, where a signed right
        // shift in the rotation would drag the sign bit along.
        for (int value : {0, 1, -1, 42, 0x12345678, INT_MIN, INT_MAX}) {
            EXPECT_EQ(UnprotectValue(ProtectValue(value, inMemory), inMemory), value);
        }
    }
}

TEST_F(SaveProtection, ProtectRotatesLeftThenXors) {
    SSaveProtectionSettings settings = SSaveProtectionSettings::Default();
    // The first number is the XOR mask, the second the rotation. 1 rotated by 4 is 0x10, and with
    // 0xF0 that gives 0xE0; XOR first would give 0xF10. 0x80000001 rotates to 0x18, as the top bit
    // wraps round, and becomes 0xE8.
    settings.memoryScheme = {0x000000F0u, 4};
    settings.saveScheme = {0xFFFFFFFFu, 31};
    SetSaveProtectionSettings(settings);
    EXPECT_EQ(ProtectValue(1, true), 0x000000E0);
    EXPECT_EQ(ProtectValue(static_cast<int>(0x80000001u), true), static_cast<int>(0x000000E8u));
    // Rotating 2 left by 31 equals one step right, so it becomes 1, and XOR with all ones gives
    // 0xFFFFFFFE.
    EXPECT_EQ(ProtectValue(2, false), static_cast<int>(0xFFFFFFFEu));
    EXPECT_EQ(UnprotectValue(static_cast<int>(0xFFFFFFFEu), false), 2);
}

// Saves move between devices and builds: the default schemes and the sample bundle's key must never
// change. These values, sealed before the key moved into the bundle, pin them.
TEST_F(SaveProtection, DefaultSettingsStayTheSame) {
    CSaveCipher cipher;
    cipher.Init(SampleKey());
    CDataStream stream(16);
    SealNineBytes(cipher, stream);
    const Bytes expectedSeal = {0x50, 0x1F, 0xC8, 0x28, 0x3E, 0x58, 0x88, 0xCE, 0x89, 0xC9, 0x3F, 0xF7,
                                0xE9, 0xED, 0x26, 0x92, 0x5B, 0x0F, 0x48, 0x9B, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(StreamContents(stream), expectedSeal);
    // The same number differs between the two schemes, so a value must be unprotected with the
    // flag it was protected with.
    EXPECT_EQ(ProtectValue(1000, true), static_cast<int>(0x3C71B372u));
    EXPECT_EQ(ProtectValue(1000, false), static_cast<int>(0xAA697A4Du));
}

TEST(SaveSealKeyText, IsExactlyThirtyTwoHexDigits) {
    // Each group of eight digits is one word, in reading order and with its first digit highest.
    // Upper and lower case are equal.
    const SaveSealKey words = {0x0123ABCDu, 0xFFFFFFFFu, 0u, 0x89abcdefu};
    EXPECT_EQ(ParseSaveSealKey("0123ABCDffffffff0000000089abcdef"), words);
    // Covers no text, 31 and 33 digits, a letter past f, and texts of the right length with a
    // sign, a 0x prefix or a space, which common number parsers would accept.
    for (const char* bad : {"", "0123ABCDffffffff0000000089abcde", "0123ABCDffffffff0000000089abcdef0",
                            "0123ABCDffffffff0000000089abcdeg", "+123ABCDffffffff0000000089abcdef",
                            "0x23ABCDffffffff0000000089abcdef", "0123ABCD ffffffff0000000089abcde"}) {
        EXPECT_EQ(ParseSaveSealKey(bad), std::nullopt) << bad;
    }
}

// The key is the bundle's: with a valid one the cipher seals as before; without one (or with a malformed
// one) no cipher is recorded, so saves are neither sealed nor opened, and a log line says so without the
// value.
TEST_F(SaveProtection, InitFromBundleTakesTheBundlesKeyOrRecordsNoCipher) {
    ServerConfigStore& store = ServerConfigStore::Instance();
    // An empty entry stands for a setting that is absent. The next has 31 digits, and the third
    // has the right length but characters that are not hex.
    for (const char* setting : {"", "0123456789ABCDEF0123456789ABCDE", "NOT-A-KEY-NOT-A-KEY-NOT-A-KEY-00", tools::kSampleSaveSealKey}) {
        SCOPED_TRACE(setting);
        store.ClearBundleSettings();
        if (*setting != '\0') {
            store.SetBundleSetting("SaveSealKey", setting);
        }
        // Compares addresses, not text, which works because the loop list holds this very pointer.
        const bool valid = setting == tools::kSampleSaveSealKey;
        // The log line can be captured only while debug output is on. The previous state is kept
        // so that it can be restored after the capture.
        const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
        testing::internal::CaptureStdout();
        {
            CSaveCipher cipher;
            EXPECT_EQ(cipher.InitFromBundle(), valid);
            // Asked before the reference cipher below is given its key, because Init records that
            // one in turn.
            EXPECT_EQ(CSaveCipher::GetInstance(), valid ? &cipher : nullptr);
            if (valid) {
                CSaveCipher reference;
                reference.Init(SampleKey());
                CDataStream fromBundle(16);
                CDataStream fromKey(16);
                SealNineBytes(cipher, fromBundle);
                SealNineBytes(reference, fromKey);
                EXPECT_EQ(StreamContents(fromBundle), StreamContents(fromKey));
            }
        }
        const std::string log = testing::internal::GetCapturedStdout();
        bkf::SetDebugOutputEnabled(wasEnabled);
        EXPECT_EQ(log.find("SaveSealKey is missing or not 32 hex digits: saves are neither sealed nor opened") !=
                      std::string::npos,
                  !valid)
            << log;
        EXPECT_EQ(log.find("NOT-A-KEY"), std::string::npos) << "the value stays out of the log";
    }
    // The store is a singleton, so a key left in it would reach later tests.
    store.ClearBundleSettings();
}

} // namespace
