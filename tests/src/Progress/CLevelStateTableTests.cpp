// The level state table's record: its bytes worked out by hand, the keep flag, reads that add to the map, and
// counts the bytes cannot hold.
#include "Progress/CLevelStateTable.h"

#include "Data/CDataStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes two capital digits per byte, high half first. The cast matters where char is signed: the
// byte FF would otherwise be -1 and index in front of the digit table.
std::string Hex(const CDataStream& stream) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (int at = 0; at < stream.GetSize(); ++at) {
        const auto c = static_cast<unsigned char>(stream.GetData()[at]);
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// The bytes come by value, so the stream reads from a buffer that lives until Read has returned.
bool ReadBytes(CLevelStateTable& table, std::vector<char> bytes, bool keep) {
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    return table.Read(stream, keep);
}

std::vector<char> Written(const CLevelStateTable& table) {
    CDataStream stream(256);
    table.Write(stream);
    return std::vector<char>(stream.GetData(), stream.GetData() + stream.GetSize());
}

TEST(CLevelStateTable, WritesBigEndianInKeyOrderAndReadsBack) {
    CLevelStateTable table;
    EXPECT_EQ(CLevelStateTable::Get(), &table);
    table.Counters() = {1, 2, 3, 4, 5, 6, 7, 0x01020304};
    // The keys are given out of order, and the map sorts them: 2 is written before 9. The value
    // 258 is 0x102 and -1 is written as FFFFFFFF.
    table.Entries() = {{9, -1}, {2, 258}};
    table.Extras() = {0x7FFFFFFF, 16};
    CDataStream stream(256);
    table.Write(stream);
    EXPECT_EQ(Hex(stream), "00000001" "00000002" "00000003" "00000004" "00000005" "00000006" "00000007" "01020304"
                           "00000002"
                           "00000002" "00000102"
                           "00000009" "FFFFFFFF"
                           "7FFFFFFF" "00000010");
    const std::vector<char> bytes = Written(table);
    // Emptied first, so the values checked below can only come from the bytes.
    table.Reset();
    EXPECT_TRUE(table.Entries().empty());
    EXPECT_EQ(table.Counters()[7], 0);
    ASSERT_TRUE(ReadBytes(table, bytes, false));
    EXPECT_EQ(table.Counters()[7], 0x01020304);
    EXPECT_EQ(table.Entries(), (std::map<int32_t, int32_t>{{2, 258}, {9, -1}}));
    EXPECT_EQ(table.Extras()[0], 0x7FFFFFFF);
}

// The saved state differs from the target in counter 7 and entry 1, which makes visible what the
// read overwrites, what it adds and what it leaves.
TEST(CLevelStateTable, TheKeepFlagLeavesTheLastCounterAndEntriesAreAdded) {
    CLevelStateTable saved;
    saved.Counters()[7] = 70;
    saved.Counters()[0] = 10;
    saved.Entries() = {{1, 100}};
    const std::vector<char> bytes = Written(saved);
    saved.Reset();
    // The bytes of a reset table: eight zero counters, no entries and two extras.
    const std::vector<char> empty = Written(saved);

    CLevelStateTable table;
    table.Counters()[7] = 5;
    table.Entries() = {{1, 1}, {3, 3}};
    ASSERT_TRUE(ReadBytes(table, bytes, true));
    EXPECT_EQ(table.Counters()[7], 5) << "kept";
    EXPECT_EQ(table.Counters()[0], 10);
    EXPECT_EQ(table.Entries(), (std::map<int32_t, int32_t>{{1, 100}, {3, 3}})) << "the read adds and overwrites";
    // Without the keep flag counter 7 takes the stored 0, but the entries read before remain. A
    // caller that wants exactly the saved state has to call Reset first.
    ASSERT_TRUE(ReadBytes(table, empty, false));
    EXPECT_EQ(table.Counters()[7], 0);
    EXPECT_EQ(table.Entries().size(), 2u) << "zero entries keep the map";
}

TEST(CLevelStateTable, ACountTheBytesCannotHoldFailsAndChangesNothing) {
    CLevelStateTable table;
    table.Entries() = {{4, 4}};
    table.Counters()[0] = 9;
    // 44 bytes: the counters, a count of 10^9, nothing else but the extras' room.
    CDataStream stream(64);
    // Nonzero counters, so a read that stored them before checking the count would turn counter 0
    // from 9 into 1.
    for (int i = 0; i < 8; ++i) {
        stream.WriteInt(i + 1);
    }
    // At 8 bytes per entry this asks for 8,000,000,000 bytes, more than a 32-bit product can hold,
    // so the check must not overflow.
    stream.WriteInt(1000000000);
    stream.WriteInt(0);
    stream.WriteInt(0);
    std::vector<char> bytes(stream.GetData(), stream.GetData() + stream.GetSize());
    EXPECT_FALSE(ReadBytes(table, bytes, false));
    // The fixed part is 44 bytes: 32 for the counters, 4 for the count and 8 for the extras. At 40
    // the last extra is missing.
    bytes.resize(40);
    EXPECT_FALSE(ReadBytes(table, bytes, false)) << "cut inside the fixed part";
    // A negative count, and one entry more than the bytes hold.
    CDataStream other(64);
    for (int i = 0; i < 8; ++i) {
        other.WriteInt(0);
    }
    other.WriteInt(-1);
    other.WriteInt(0);
    other.WriteInt(0);
    EXPECT_FALSE(ReadBytes(table, std::vector<char>(other.GetData(), other.GetData() + other.GetSize()), false));
    // One check after all the refused reads: neither the map nor the counters took anything from
    // them.
    EXPECT_EQ(table.Entries(), (std::map<int32_t, int32_t>{{4, 4}}));
    EXPECT_EQ(table.Counters()[0], 9);
}

} // namespace
