/*
 * Exercises the checksum registry on small list files written into a sandbox bundle. Load takes
 * two formats, chosen by its flag: with false a list of bare names, whose entries are untracked
 * and start at checksum 0, and with true name and number pairs, whose entries are tracked. Verify,
 * Set and Append then work on the loaded entries by name. Tracked entries are the ones that Append
 * changes and that reach the save file.
 */
#include "FileStreamFixture.h"

#include <zlib.h>

namespace {

using bkf::CrcRegistry;
using tests::FileStreamTest;

using CrcRegistryTest = FileStreamTest;

// The order of loading decides: shared.bin comes from the bare list first, so the later pair with
// 1234 neither changes its checksum nor makes it tracked.
TEST_F(CrcRegistryTest, TheFirstEntryForANameWins) {
    sandbox.Write("Vesk3.app/data.crc", "a.bin\nshared.bin\n");
    sandbox.Write("Vesk3.app/data.dyn.crc", "shared.bin 1234\nb.bin 99\n");
    ASSERT_TRUE(CrcRegistry::Load("data.crc", false));
    ASSERT_TRUE(CrcRegistry::Load("data.dyn.crc", true));
    bool tracked = true;
    EXPECT_EQ(CrcRegistry::GetChecksum("shared.bin", &tracked), 0u);
    EXPECT_FALSE(tracked);
    EXPECT_EQ(CrcRegistry::GetChecksum("b.bin", &tracked), 99u);
    EXPECT_TRUE(tracked);
    EXPECT_TRUE(CrcRegistry::IsRegistered("a.bin"));
    EXPECT_FALSE(CrcRegistry::IsRegistered("c.bin"));
}

// Numbers from -2147483648 to 4294967295 are taken and stored as 32 bits, so -1 and 4294967295
// both become 0xFFFFFFFF. A bad number drops its name as well, and reading goes on with the next
// pair. An unknown name also yields checksum 0, which is why the table checks registration
// separately.
TEST_F(CrcRegistryTest, ChecksumListsTakeSignedAndUnsignedNumbersAndSkipMalformedPairs) {
    sandbox.Write("Vesk3.app/list.dyn.crc", "  neg -1\tbig 4294967295\n"
                                            "bad 12x  over 4294967296 low -2147483649\n"
                                            "min -2147483648 ok 7 \n\n lonely");
    ASSERT_TRUE(CrcRegistry::Load("list.dyn.crc", true));
    struct Case {
        const char* name;
        bool registered;
        uint32_t checksum;
    } const cases[] = {
        {"neg", true, 0xFFFFFFFFu}, {"big", true, 0xFFFFFFFFu}, {"min", true, 0x80000000u}, {"ok", true, 7},
        {"bad", false, 0},          {"over", false, 0},         {"low", false, 0},          {"lonely", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CrcRegistry::IsRegistered(c.name), c.registered) << c.name;
        EXPECT_EQ(CrcRegistry::GetChecksum(c.name), c.checksum) << c.name;
    }
    EXPECT_FALSE(CrcRegistry::Load("missing.crc", false));
}

TEST_F(CrcRegistryTest, VerifyingComparesTheContentsCrcWithTheEntry) {
    sandbox.Write("Vesk3.app/names.crc", "zero.bin");
    ASSERT_TRUE(CrcRegistry::Load("names.crc", false));
    const char data[] = "content";
    // A name without an entry passes. An entry of 0 is no wildcard: it is compared like any other
    // value, so it fails for seven bytes and matches empty data, whose CRC is 0.
    EXPECT_TRUE(CrcRegistry::Verify("unregistered.bin", data, 7));
    EXPECT_FALSE(CrcRegistry::Verify("zero.bin", data, 7));
    EXPECT_TRUE(CrcRegistry::Verify("zero.bin", data, 0));

    CrcRegistry::Set("zero.bin", static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data), 7)), false);
    EXPECT_TRUE(CrcRegistry::Verify("zero.bin", data, 7));
    // Set changes existing entries and does not create one for an unknown name.
    CrcRegistry::Set("unregistered.bin", 5, true);
    EXPECT_FALSE(CrcRegistry::IsRegistered("unregistered.bin"));
}

// Append feeds the stored checksum back in as the running CRC, so pieces of 400 and 600 bytes give
// the same result as all 1000 at once, provided they arrive in order and the entry starts at 0.
TEST_F(CrcRegistryTest, AppendingContinuesATrackedChecksumAndSavesTrackedEntries) {
    const std::string content = Pattern(1000);
    sandbox.Write("Vesk3.app/w.dyn.crc", "z.bin 0\nw.bin 0\n");
    sandbox.Write("Vesk3.app/u.crc", "u.bin\n");
    ASSERT_TRUE(CrcRegistry::Load("w.dyn.crc", true));
    ASSERT_TRUE(CrcRegistry::Load("u.crc", false));
    CrcRegistry::SetSavePath("registry.sav");

    CrcRegistry::Append("w.bin", content.data(), 400);
    CrcRegistry::Append("w.bin", content.data() + 400, 600);
    CrcRegistry::Append("u.bin", content.data(), 10); // not tracked: unchanged
    const uint32_t whole = CrcRegistry::Checksum(content.data(), content.size());
    EXPECT_EQ(CrcRegistry::GetChecksum("w.bin"), whole);
    EXPECT_EQ(CrcRegistry::GetChecksum("u.bin"), 0u);
    // The untracked u.bin is left out, and w.bin precedes z.bin although the loaded list names
    // z.bin first.
    EXPECT_EQ(sandbox.Read("Vesk3.app/registry.sav"), "w.bin " + std::to_string(whole) + "\nz.bin 0\n");
}

} // namespace
