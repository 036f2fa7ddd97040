// The online stand-in's back-end storage file: the bytes it writes, the records they read back as, and files that
// are not storage files refused with their reason and no records.
#include "tools/online/StandInStorageFile.h"

#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using tools::online::ParseStorageFileText;
using tools::online::StorageFileText;

TEST(StandInStorageFileTest, RecordsAreWrittenAsLengthsNameAndDataAndReadBack) {
    // Data may hold any byte, a line end and a NUL among them.
    const std::map<std::string, std::string> records{{"kelvo:bob/key1_01", std::string("a\nb\0c", 5)},
                                                     {"kelvo:bob/match_0", ""}};
    const std::string text = StorageFileText(records);
    EXPECT_EQ(text, std::string("stand-in storage 1\n17 5\nkelvo:bob/key1_01a\nb\0c\n17 0\nkelvo:bob/match_0\n", 70));
    std::map<std::string, std::string> read;
    std::string why;
    ASSERT_TRUE(ParseStorageFileText(text, read, why)) << why;
    EXPECT_EQ(read, records);
    ASSERT_TRUE(ParseStorageFileText("stand-in storage 1\n", read, why)) << why;
    EXPECT_TRUE(read.empty());

    // The file is written whole and read back; a missing file holds no records.
    const tests::TempSandbox sandbox;
    const auto file = sandbox.Root() / "storage";
    ASSERT_TRUE(tools::online::ReadStorageFile(file, read, why)) << why;
    EXPECT_TRUE(read.empty());
    ASSERT_TRUE(tools::online::WriteStorageFile(file, records));
    ASSERT_TRUE(tools::online::ReadStorageFile(file, read, why)) << why;
    EXPECT_EQ(read, records);
}

TEST(StandInStorageFileTest, ATextThatIsNoStorageFileIsRefusedWithItsReasonAndNoRecords) {
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "does not start with"},
        {"stand-in storage 2\n", "does not start with"},
        {"stand-in storage 1\n3\nk/a", "not two counts"},
        {"stand-in storage 1\n3 x\nk/a\n", "not two counts"},
        {"stand-in storage 1\n3 -1\nk/a\n", "not two counts"},
        {"stand-in storage 1\n99999999999999999999 1\nk/a\n", "not two counts"},
        {"stand-in storage 1\n3 1000\nk/ab\n", "past the file"},
        {"stand-in storage 1\n3 2\nk/ab\n", "past the file"},
        {"stand-in storage 1\n3 0\nkey\n", "has no owner"},
        {"stand-in storage 1\n3 0\n/ke\n", "has no owner"},
        {"stand-in storage 1\n3 0\nk/aX\n", "does not end its line"},
    };
    for (const auto& entry : cases) {
        std::map<std::string, std::string> read{{"left/over", "x"}};
        std::string why;
        EXPECT_FALSE(ParseStorageFileText(entry.text, read, why)) << entry.text;
        EXPECT_NE(why.find(entry.reason), std::string::npos) << entry.text << ": " << why;
        EXPECT_TRUE(read.empty()) << entry.text;
    }
}

} // namespace
