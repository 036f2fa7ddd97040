/*
 * Pins the byte layout of the weapon upgrades' saved stream and checks how CWeaponUpgrades loads,
 * saves and refuses it. Expected streams are built by hand from Word and Byte, then compared with
 * what WriteStream, Save or SaveCredits produced. The fixture binds two fresh records before a
 * test starts; LoadBytes feeds bytes from memory, while WriteFile and SavedStream go through the
 * save file in the sandbox. Before a reload the tests change or clear the balance, journal or
 * records, so that a matching value must have come from the file.
 */
#include "Data/CDataStream.h"
#include "Data/ProtectValue.h"
#include "Player/CWeaponUpgrades.h"
#include "Save/SaveFileContainer.h"
#include "SandboxGameFixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace gametest {
namespace {

// Big-endian 32-bit word, as the data stream writes numbers.
std::string Word(uint32_t value) {
    // Each cast keeps the low eight bits of the shifted value, so Word(45) gives the bytes 0, 0,
    // 0, 45.
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}
std::string Byte(int value) {
    return std::string(1, static_cast<char>(value));
}
uint32_t FileBalance(int32_t credits) {
    // The balance is stored as ProtectValue returns it, unlike the earned credits, which are a
    // plain word. Expected streams use the same call, so these tests pin where the balance stands,
    // not what ProtectValue makes of it.
    return static_cast<uint32_t>(ProtectValue(credits, true));
}

// 1234 credits, 5 earned, two records (the first bought) and the pick-ups of level "L1": 7 with bits 0 and 2,
// 9 with all three.
const std::string kWithLevel = std::string("DICT") + Word(45) + Byte(0) + Word(FileBalance(1234)) + Word(5) + Word(2) +
                               Byte(1) + Byte(0) + Word(1) + Word(0) + Word(2) + Word(7) + Byte(5) + Word(9) + Byte(7) +
                               Word(1) + Word(2) + "L1";

class WeaponUpgradesFileTest : public SandboxGameTest {
protected:
    void SetUp() override {
        SandboxGameTest::SetUp();
        upgrades = CWeaponUpgrades::Get();
        ASSERT_NE(upgrades, nullptr);
        BindRecords(2);
    }
    void BindRecords(size_t count) {
        // Replaces all records with default ones, so no bought flag set earlier remains in the
        // library. The count matters to a load: kWithLevel holds two flags, and they are restored
        // when two records are bound.
        library.upgrades.assign(count, CContainerUpgrade{});
        upgrades->BindRecords(&library, {}, {});
    }
    std::string Written() {
        upgrades->WriteStream();
        const CDataStream& stream = upgrades->GetStream();
        // The size is passed explicitly because the stream contains zero bytes, which would end a
        // C string early.
        return {stream.GetData(), static_cast<size_t>(stream.GetSize())};
    }
    // Loads the bytes as a read file's stream.
    bool LoadBytes(const std::string& bytes, int mode = 0) {
        // The stream is built over a writable buffer, so the const argument is copied; the copy is
        // declared first and therefore outlives the stream. Mode 0 loads everything, mode 1 the
        // balance and the delivery journal without the earned credits, bought flags or levels.
        std::string copy = bytes;
        CDataStream stream(copy.data(), static_cast<int>(copy.size()), false);
        return upgrades->Load(stream, mode);
    }
    // The saved stream of the file on disk (without the seal), or "" when it is refused.
    std::string SavedStream() {
        CDataStream stream(16);
        if (!ReadSaveFile(CWeaponUpgrades::kFileName, CWeaponUpgrades::kFileFormat, stream)) {
            return "";
        }
        // The last 8 bytes read are the seal. Padding to a multiple of 8 stays in the result, so
        // callers compare a prefix of the expected length.
        return {stream.GetData(), static_cast<size_t>(stream.GetSize() - 8)};
    }
    // Seals whatever bytes it is given, so a test can store content that is itself malformed under
    // a valid seal.
    void WriteFile(const std::string& streamBytes) {
        CDataStream stream(16);
        stream.WriteBytes(streamBytes.data(), static_cast<int>(streamBytes.size()));
        ASSERT_TRUE(WriteSaveFile(CWeaponUpgrades::kFileName, CWeaponUpgrades::kFileFormat, stream));
    }
    bool KeptAside() const {
        for (const auto& entry : std::filesystem::directory_iterator(sandbox.Documents())) {
            // A result of 0 means the name begins with this text; whatever follows it is accepted.
            if (entry.path().filename().string().find("a6.dat.damaged") == 0) {
                return true;
            }
        }
        return false;
    }

    CWeaponUpgrades* upgrades = nullptr;
    // Bound by address, so a test can set a record's bought flag here directly and see it in the
    // written stream.
    CComponentUpgradesManager library;
};

TEST_F(WeaponUpgradesFileTest, TheStreamIsPinnedByteForByte) {
    upgrades->SetCredits(1234);
    upgrades->AddCredits(5);
    // AddCredits raises both the balance and the earned count, to 1239 and 5. Setting the balance
    // back to 1234 leaves the 5, which shows that the two are kept apart.
    upgrades->SetCredits(1234);
    library.upgrades[0].bought = true;
    upgrades->BindRecords(nullptr, {}, {});
    upgrades->BindRecords(&library, {}, {});
    // The word after "DICT" is the offset where the string table starts: 4 + 4 + 1 + 4 + 4 + 4 + 2
    // flag bytes + 4 = 27. With no levels there are no names, so the table is just a zero count.
    EXPECT_EQ(Written(), std::string("DICT") + Word(27) + Byte(0) + Word(FileBalance(1234)) + Word(5) + Word(2) +
                             Byte(1) + Byte(0) + Word(0) + Word(0));

    // A file with a level's pick-ups reads and writes back as it was.
    ASSERT_TRUE(LoadBytes(kWithLevel));
    ASSERT_EQ(upgrades->GetLevelStates().size(), 1u);
    EXPECT_EQ(upgrades->GetLevelStates()[0].levelName, "L1");
    EXPECT_EQ(upgrades->GetLevelStates()[0].objectIds, (std::vector<int32_t>{7, 9}));
    EXPECT_EQ(upgrades->GetLevelStates()[0].flags, (std::vector<uint8_t>{5, 7}));
    EXPECT_EQ(upgrades->GetCredits(), 1234);
    EXPECT_EQ(upgrades->GetEarned(), 5);
    EXPECT_TRUE(upgrades->IsItemFlagSet(0));
    EXPECT_FALSE(upgrades->IsItemFlagSet(1));
    EXPECT_EQ(Written(), kWithLevel);
}

TEST_F(WeaponUpgradesFileTest, SaveThenLoadRoundTripsAndCreditsOnlyModeKeepsTheRest) {
    ASSERT_TRUE(LoadBytes(kWithLevel));
    ASSERT_TRUE(upgrades->Save());
    const std::string file = ReadDocument("a6.dat");
    EXPECT_EQ(SavedStream().substr(0, kWithLevel.size()), kWithLevel);

    upgrades->SetCredits(1);
    upgrades->ResetEarned();
    // The records are unbound and replaced so that flag 0 starts clear; otherwise the check after
    // the mode 1 load could not tell a skipped flag from a restored one.
    upgrades->BindRecords(nullptr, {}, {});
    BindRecords(2);
    ASSERT_TRUE(upgrades->LoadFile(1));
    EXPECT_EQ(upgrades->GetCredits(), 1234);
    EXPECT_EQ(upgrades->GetEarned(), 0);
    EXPECT_FALSE(upgrades->IsItemFlagSet(0));

    ASSERT_TRUE(upgrades->LoadFile(0));
    EXPECT_EQ(upgrades->GetEarned(), 5);
    EXPECT_TRUE(upgrades->IsItemFlagSet(0));
    ASSERT_TRUE(upgrades->Save());
    // Saving the same state again must give the same file, byte for byte.
    EXPECT_EQ(ReadDocument("a6.dat"), file);
}

TEST_F(WeaponUpgradesFileTest, SaveCreditsRewritesOnlyTheBalanceOrMakesAMinimalFile) {
    upgrades->SetCredits(77);
    ASSERT_TRUE(upgrades->SaveCredits());
    // With no file on disk the stream holds no record flags, although two records are bound. The
    // data then ends at 4 + 4 + 1 + 4 * 4 = 25.
    const std::string fresh = std::string("DICT") + Word(25) + Byte(0) + Word(FileBalance(77)) + Word(0) + Word(0) +
                              Word(0) + Word(0);
    EXPECT_EQ(SavedStream().substr(0, fresh.size()), fresh);

    // Written straight to disk, so the object in memory knows nothing of the 5 earned credits, the
    // bought record or the level; SaveCredits has to carry them over from the file.
    WriteFile(kWithLevel);
    upgrades->SetCredits(500);
    ASSERT_TRUE(upgrades->SaveCredits());
    std::string expected = kWithLevel;
    expected.replace(9, 4, Word(FileBalance(500)));
    const std::string saved = SavedStream();
    EXPECT_EQ(saved.substr(0, expected.size()), expected);
    // The 55 bytes of kWithLevel round up to (55 + 7) / 8 * 8 = 56.
    EXPECT_EQ(saved.size(), (expected.size() + 7) / 8 * 8); // nothing grows from save to save
}

// The transactions of the delivered purchases follow the levels, written in the same save as the balance they
// raised; they read back with the balance, and a list that runs past its data refuses the file.
TEST_F(WeaponUpgradesFileTest, TheDeliveredPurchasesAreSavedWithTheBalance) {
    WriteFile(kWithLevel);
    upgrades->SetCredits(1334);
    upgrades->GetDeliveryJournal().Add("7");
    ASSERT_TRUE(upgrades->SaveCredits());
    // kWithLevel's data with the new balance, one entry (dictionary index 1), and "7" joins the string table.
    std::string withJournal = kWithLevel.substr(0, 45);
    // The entry count and one index add 8 bytes to the data, which moves the string table from 45
    // to 53.
    withJournal.replace(4, 4, Word(53));
    withJournal.replace(9, 4, Word(FileBalance(1334)));
    // No pending count is written when nothing is pending: the string table follows the delivered
    // list directly.
    withJournal += Word(1) + Word(1) + Word(2) + Word(2) + "L1" + Word(1) + "7";
    EXPECT_EQ(SavedStream().substr(0, withJournal.size()), withJournal);

    upgrades->SetCredits(0);
    upgrades->GetDeliveryJournal().Replace({});
    ASSERT_TRUE(upgrades->LoadFile(1));
    EXPECT_EQ(upgrades->GetCredits(), 1334);
    EXPECT_EQ(upgrades->GetDeliveryJournal().Entries(), (std::vector<std::string>{"7"}));
    ASSERT_TRUE(LoadBytes(withJournal));
    EXPECT_EQ(Written(), withJournal) << "a whole save keeps the list";

    std::string overrun = withJournal;
    // Two entries would take bytes 49 to 56, but the data ends at 53. The string table's bytes
    // there must not be read as an index.
    overrun.replace(45, 4, Word(2)); // two entries, one there
    upgrades->GetDeliveryJournal().Replace({});
    EXPECT_FALSE(LoadBytes(overrun));
    EXPECT_TRUE(upgrades->GetDeliveryJournal().Entries().empty());
}

// A coin purchase waiting for the back end follows the delivered ones with the balance its write sets; it reads
// back whole, becomes a delivered entry once marked, and a pending list that runs past its data refuses the file.
TEST_F(WeaponUpgradesFileTest, TheCoinPurchasesWaitingForTheBackEndAreSavedWithTheJournal) {
    WriteFile(kWithLevel);
    // The 150 is the balance belonging to this purchase, separate from the 1234 in the file's own
    // balance field.
    const PendingCoinDelivery pending{"8", "coins.100", 100, 150, "consumable"};
    // The strings are numbered in the order they are first written, so "8" has index 2 after "7"
    // but index 1 when alone. The delivered count is written even when it is 0, since the pending
    // list comes after it.
    const struct {
        const char* name;
        std::vector<std::string> delivered;
        // The journal's bytes after the levels; its strings join the table after "L1".
        std::string journal;
        std::string strings;
    } cases[] = {
        {"with a delivered one",
         {"7"},
         Word(1) + Word(1) + Word(1) + Word(2) + Word(3) + Word(100) + Word(150) + Word(4),
         Word(5) + Word(2) + "L1" + Word(1) + "7" + Word(1) + "8" + Word(9) + "coins.100" + Word(10) + "consumable"},
        {"alone",
         {},
         Word(0) + Word(1) + Word(1) + Word(2) + Word(100) + Word(150) + Word(3),
         Word(4) + Word(2) + "L1" + Word(1) + "8" + Word(9) + "coins.100" + Word(10) + "consumable"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        upgrades->SetCredits(1234);
        upgrades->GetDeliveryJournal().Replace(entry.delivered);
        upgrades->GetDeliveryJournal().ReplacePending({pending});
        ASSERT_TRUE(upgrades->SaveCredits());
        std::string expected = kWithLevel.substr(0, 45) + entry.journal;
        // Patched before the strings are appended, while the size is still the end of the data: 45
        // + 32 = 77 with a delivered entry, 45 + 28 = 73 without.
        expected.replace(4, 4, Word(static_cast<uint32_t>(expected.size())));
        expected += entry.strings;
        EXPECT_EQ(SavedStream().substr(0, expected.size()), expected);

        upgrades->GetDeliveryJournal().Replace({});
        upgrades->GetDeliveryJournal().ReplacePending({});
        ASSERT_TRUE(upgrades->LoadFile(1));
        EXPECT_EQ(upgrades->GetDeliveryJournal().Entries(), entry.delivered);
        EXPECT_EQ(upgrades->GetDeliveryJournal().Pending(), (std::vector<PendingCoinDelivery>{pending}));
        ASSERT_TRUE(upgrades->GetDeliveryJournal().FindPending("8").has_value());
        EXPECT_EQ(upgrades->GetDeliveryJournal().FindPending("8")->balance, 150);

        std::string overrun = expected;
        // The pending count follows the delivered count and its indices, at 45 + 4 * 2 = 53 with
        // one delivered entry and at 49 with none.
        overrun.replace(45 + 4 * (entry.delivered.size() + 1), 4, Word(2)); // two pending entries, one there
        upgrades->GetDeliveryJournal().ReplacePending({});
        EXPECT_FALSE(LoadBytes(overrun));
        EXPECT_TRUE(upgrades->GetDeliveryJournal().Pending().empty());
    }

    upgrades->GetDeliveryJournal().ReplacePending({pending});
    upgrades->GetDeliveryJournal().MarkDelivered("8");
    EXPECT_FALSE(upgrades->GetDeliveryJournal().FindPending("8").has_value());
    EXPECT_TRUE(upgrades->GetDeliveryJournal().Holds("8"));
}

// Flags for two records cannot be matched to three, so the load succeeds but drops the flags and
// the levels.
TEST_F(WeaponUpgradesFileTest, AnotherRecordCountRestoresOnlyTheCredits) {
    BindRecords(3);
    ASSERT_TRUE(LoadBytes(kWithLevel));
    EXPECT_EQ(upgrades->GetCredits(), 1234);
    EXPECT_EQ(upgrades->GetEarned(), 5);
    EXPECT_FALSE(upgrades->IsItemFlagSet(0));
    EXPECT_TRUE(upgrades->GetLevelStates().empty());
    // Offset 17 is the record count, followed by one flag byte for each of the three records.
    EXPECT_EQ(Written().substr(17, 7), Word(3) + Byte(0) + Byte(0) + Byte(0));
}

TEST_F(WeaponUpgradesFileTest, BoughtFlagsReadBeforeTheFirstLevelStartWaitForIt) {
    upgrades->BindRecords(nullptr, {}, {});
    ASSERT_TRUE(LoadBytes(kWithLevel));
    EXPECT_EQ(Written(), kWithLevel); // kept as read, not lost by a save before the level starts
    BindRecords(2);
    EXPECT_TRUE(upgrades->IsItemFlagSet(0));
}

// A load must check the whole stream before it changes anything. The state is set once and not
// reset between the cases, so a value leaked by one refused stream would also show in those after
// it.
TEST_F(WeaponUpgradesFileTest, DamagedStreamsChangeNothing) {
    upgrades->SetCredits(42);
    std::vector<std::string> damaged;
    // Cuts kWithLevel at every length from 0 to 54, so a stream that lacks just the last byte of
    // the level's name is refused too.
    for (size_t size = 0; size < kWithLevel.size(); ++size) {
        damaged.push_back(kWithLevel.substr(0, size));
    }
    std::string counts = kWithLevel;
    counts.replace(17, 4, Word(0x7fffffff)); // record count past the end
    damaged.push_back(counts);
    counts = kWithLevel;
    counts.replace(23, 4, Word(0x10000000)); // entry count past the end
    damaged.push_back(counts);
    counts = kWithLevel;
    // Offset 31 is the id count of the first level, after its name index at 27; 0xfffffffe reads
    // as -2.
    counts.replace(31, 4, Word(0xfffffffe)); // negative id count
    damaged.push_back(counts);
    counts = kWithLevel;
    counts.replace(13, 4, Word(0xffffff00)); // negative earned credits
    damaged.push_back(counts);
    counts = kWithLevel;
    counts.replace(9, 4, Word(FileBalance(-3))); // negative balance
    damaged.push_back(counts);
    for (const std::string& bytes : damaged) {
        EXPECT_FALSE(LoadBytes(bytes)) << bytes.size();
        EXPECT_EQ(upgrades->GetCredits(), 42);
        EXPECT_EQ(upgrades->GetEarned(), 0);
        EXPECT_FALSE(upgrades->IsItemFlagSet(0));
        EXPECT_TRUE(upgrades->GetLevelStates().empty());
    }
}

TEST_F(WeaponUpgradesFileTest, ADamagedFileIsLoggedAndKeptAsideAndTheStateStays) {
    // The two cases fail at different stages: the first has a valid seal over content that stops
    // inside the record count, the second has complete content that its seal no longer fits.
    const struct {
        const char* what;
        std::function<void()> damage;
    } cases[] = {
        {"cut content", [this] { WriteFile(kWithLevel.substr(0, 20)); }},
        {"bad seal",
         [this] {
             WriteFile(kWithLevel);
             std::string file = ReadDocument("a6.dat");
             // Flips one bit, so the byte is sure to differ. The file is then written back
             // directly, without WriteSaveFile, which would seal it anew.
             file[12] ^= 0x10;
             sandbox.Write("Documents/a6.dat", file);
         }},
    };
    for (const auto& c : cases) {
        // Empties the folder so that the damaged copy kept by the previous case cannot satisfy
        // KeptAside for this one.
        std::filesystem::remove_all(sandbox.Documents());
        std::filesystem::create_directories(sandbox.Documents());
        upgrades->SetCredits(42);
        c.damage();
        // Starts as true, so the check below passes only if LoadFile really returned false.
        bool loaded = true;
        const std::string log = LogOf([&] { loaded = upgrades->LoadFile(0); });
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_NE(log.find("a6.dat"), std::string::npos) << c.what;
        EXPECT_EQ(upgrades->GetCredits(), 42) << c.what;
        // The damaged file must be gone under its own name, that is, moved and not copied.
        EXPECT_FALSE(DocumentExists("a6.dat")) << c.what;
        EXPECT_TRUE(KeptAside()) << c.what;
    }
}

} // namespace
} // namespace gametest
