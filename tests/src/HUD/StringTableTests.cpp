#include "HUD/CStringTable.h"

#include "tools/strtab/StringTableWriter.h"
#include "vantor/io/CMemoryReadFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tools::StringTableFiles;
using tools::WriteStringTable;

// "Hello", "World", "ok": three texts of 15 bytes, the offsets file counting 3 with the values 6, 12, 15.
const std::string kTexts("Hello\0World\0ok\0", 15);
const std::string kOffsets("\x03\x00\x06\x00\x0C\x00\x0F\x00", 8);
// Two keys: "STR_MENU_OK" (11 bytes) and "STR_A " (6 bytes).
const std::string kKeys("\x02\x00\x0B\x00STR_MENU_OK\x06\x00STR_A ", 23);

int Load(CStringTable& table, const std::string& texts, const std::string& offsets, const std::string& keys) {
    // The files read the strings in place: the strings outlive them.
    const auto open = [](const std::string& bytes, const char* name) {
        return vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), name, false);
    };
    return table.Load(*open(texts, "t.bin"), *open(offsets, "t.off"), *open(keys, "t_map.bin"));
}

int Load(CStringTable& table, const StringTableFiles& files) {
    return Load(table, files.texts, files.offsets, files.keys);
}

// Everything the table hands out, to compare a table before and after a refused load.
std::vector<std::string> Contents(const CStringTable& table) {
    std::vector<std::string> contents{std::to_string(table.GetTextSize())};
    for (int index = 0; index < table.GetStringCount(); ++index) {
        contents.emplace_back(table.GetString(index));
    }
    for (int index = 0; index < table.GetKeyCount(); ++index) {
        char key[64];
        table.GetKeyName(index, key, sizeof(key));
        contents.emplace_back(key);
    }
    return contents;
}

// The writer makes the files byte for byte as the game reads them; it refuses what they cannot state.
TEST(StringTableTest, TheWriterMakesTheThreeFiles) {
    const StringTableFiles files = WriteStringTable({"Hello", "World", "ok"}, {"STR_MENU_OK", "STR_A "});
    EXPECT_EQ(files.texts, kTexts);
    EXPECT_EQ(files.offsets, kOffsets);
    EXPECT_EQ(files.keys, kKeys);
    EXPECT_EQ(WriteStringTable({"a"}, {}).keys, std::string("\x00\x00", 2));
    EXPECT_THROW(WriteStringTable({}, {}), std::invalid_argument);
    EXPECT_THROW(WriteStringTable(std::vector<std::string>(0x8000, "a"), {}), std::invalid_argument);
    EXPECT_THROW(WriteStringTable({std::string("a\0b", 3)}, {}), std::invalid_argument);
    EXPECT_THROW(WriteStringTable({"a"}, {std::string(0x8000, 'k')}), std::invalid_argument);
}

TEST(StringTableTest, TextsComeByIndexFromTheOffsets) {
    CStringTable table;
    ASSERT_EQ(Load(table, kTexts, kOffsets, kKeys), 0);
    ASSERT_EQ(table.GetStringCount(), 3);
    EXPECT_STREQ(table.GetString(0), "Hello");
    EXPECT_STREQ(table.GetString(1), "World");
    EXPECT_STREQ(table.GetString(2), "ok");
    EXPECT_STREQ(table.GetString(-1), "");
    EXPECT_STREQ(table.GetString(3), "");

    // A second set continues the numbering, its texts placed after the first set's 15 bytes.
    ASSERT_EQ(Load(table, WriteStringTable({"Bonjour", "Salut"}, {"STR_HI"})), 0);
    EXPECT_EQ(table.GetStringCount(), 5);
    EXPECT_EQ(table.GetTextSize(), 15u + 14u);
    EXPECT_STREQ(table.GetString(3), "Bonjour");
    EXPECT_STREQ(table.GetString(4), "Salut");
    EXPECT_EQ(table.GetString(3), table.GetString(0) + 15) << "one contiguous buffer";
    EXPECT_EQ(table.GetIndexByKey("HI"), 2) << "the keys are numbered on their own";
}

TEST(StringTableTest, ReloadReplacesAndClearEmpties) {
    CStringTable table;
    ASSERT_EQ(Load(table, WriteStringTable({"one", "two"}, {"STR_ONE"})), 0);
    const StringTableFiles other = WriteStringTable({"three"}, {});
    const auto texts = vantor::io::createMemoryReadFile(other.texts.data(), 6, "o.bin", false);
    const auto offsets = vantor::io::createMemoryReadFile(other.offsets.data(), 4, "o.off", false);
    const auto keys = vantor::io::createMemoryReadFile(other.keys.data(), 2, "o_map.bin", false);
    ASSERT_EQ(table.Reload(*texts, *offsets, *keys), 0);
    EXPECT_EQ(Contents(table), (std::vector<std::string>{"6", "three"}));
    table.Clear();
    EXPECT_EQ(Contents(table), (std::vector<std::string>{"0"}));
}

// A texts file of 0xFFFF bytes or more cannot be addressed by 16-bit values: its texts are found by their 0 bytes,
// whatever the offsets file says.
TEST(StringTableTest, ALargeTextsFileIsWalkedByItsZeroBytes) {
    const std::vector<std::string> texts = {std::string(40000, 'a'), "middle", std::string(29991, 'b')};
    StringTableFiles files = WriteStringTable(texts, {});
    ASSERT_EQ(files.texts.size(), 70000u);
    std::fill(files.offsets.begin() + 2, files.offsets.end(), '\x01'); // values 257: wrong on purpose
    CStringTable table;
    ASSERT_EQ(Load(table, files), 0);
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(table.GetString(index), texts[static_cast<size_t>(index)]) << index;
    }
}

TEST(StringTableTest, KeysAreFoundExactlyWithTheirPrefix) {
    CStringTable table;
    ASSERT_EQ(Load(table, WriteStringTable({"a", "b", "c", "d"},
                                           {"STR_BACK", "STR_MENU_OK", "STR_XSTR_MENU_OK", "STR_MENU_OK"})),
              0);
    const struct {
        const char* key;
        int index;
    } cases[] = {
        {"MENU_OK", 1}, {"STR_MENU_OK", 1}, {"XSTR_MENU_OK", 2}, {"menu_ok", -1}, {"STR_menu_ok", -1},
        {"STR", -1},    {"", -1},           {nullptr, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table.GetIndexByKey(c.key), c.index) << (c.key != nullptr ? c.key : "null");
    }
}

// Thousands of keys over two file sets: every key is found at its first index (the second set numbers on
// and its repeats of the first set's keys keep the first index), a key holding a 0 byte is found by its part
// before it, and near misses of listed keys (one byte changed, one short, one more) are not found.
TEST(StringTableTest, ManyKeysAreFoundAtTheirFirstIndexAndNearMissesAreNot) {
    constexpr int kPerSet = 1500;
    std::vector<std::string> first;
    std::vector<std::string> second;
    for (int i = 0; i < kPerSet; ++i) {
        first.push_back("STR_MENU_ITEM_" + std::to_string(i) + "_LABEL");
        second.push_back(i % 5 == 0 ? first[static_cast<size_t>(i)] : "STR_HUD_" + std::to_string(i * 31));
    }
    second.back() = std::string("STR_CUT\0TAIL", 12);
    CStringTable table;
    ASSERT_EQ(Load(table, WriteStringTable(std::vector<std::string>(kPerSet, "t"), first)), 0);
    ASSERT_EQ(Load(table, WriteStringTable(std::vector<std::string>(kPerSet, "t"), second)), 0);
    for (int i = 0; i < kPerSet; ++i) {
        const std::string& key = first[static_cast<size_t>(i)];
        ASSERT_EQ(table.GetIndexByKey(key.c_str()), i) << key;
        ASSERT_EQ(table.GetIndexByKey(key.substr(4).c_str()), i) << key << " without its prefix";
        if (i % 5 != 0 && i + 1 < kPerSet) {
            const std::string& later = second[static_cast<size_t>(i)];
            ASSERT_EQ(table.GetIndexByKey(later.c_str()), kPerSet + i) << later;
        }
        std::string changed = key;
        changed[changed.size() / 2] ^= 0x20;
        for (const std::string& miss : {changed, key.substr(0, key.size() - 1), key + "S"}) {
            ASSERT_EQ(table.GetIndexByKey(miss.c_str()), -1) << miss;
        }
    }
    EXPECT_EQ(table.GetIndexByKey("STR_CUT"), 2 * kPerSet - 1);
    EXPECT_EQ(table.GetIndexByKey("STR_CUT\x01TAIL"), -1);
}

// A key is copied cut to the buffer with its 0 byte, one trailing blank dropped.
TEST(StringTableTest, AKeyIsCopiedCutToTheBufferWithoutItsTrailingBlank) {
    CStringTable table;
    ASSERT_EQ(Load(table, WriteStringTable({"1", "2", "3", "4"}, {"STR_MENU_OK ", "STR_BACK", "STR_TWO  ", "STR_A"})),
              0);
    const struct {
        int index;
        size_t size;
        const char* copied;
    } cases[] = {
        {0, 32, "STR_MENU_OK"},
        {1, 32, "STR_BACK"},
        {1, 9, "STR_BACK"},
        {1, 5, "STR_"},
        {1, 6, "STR_B"},
        {2, 32, "STR_TWO "},
        {0, 12, "STR_MENU_OK"},
        {0, 1, ""},
        {4, 32, ""},
        {-1, 32, ""},
        {3, 4, "STR"},
        // A cut that ends on a blank loses it too.
        {2, 9, "STR_TWO"},
    };
    for (const auto& c : cases) {
        char buffer[40];
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        table.GetKeyName(c.index, buffer, c.size);
        EXPECT_EQ(std::string(buffer), c.copied) << c.index << " into " << c.size;
        EXPECT_EQ(buffer[c.size], 'x') << "nothing written beyond the buffer";
    }
    char untouched = 'x';
    table.GetKeyName(0, &untouched, 0);
    EXPECT_EQ(untouched, 'x');
}

// The offsets file's last value is not used: whatever it holds, the table loads its texts and keys.
TEST(StringTableTest, TheLastOffsetValueIsNotRead) {
    for (const uint16_t last : {0x0000, 0x000F, 0x0010, 0x0100, 0x8000, 0xFFFF}) {
        std::string offsets = kOffsets;
        offsets[6] = static_cast<char>(last & 0xFF);
        offsets[7] = static_cast<char>(last >> 8);
        CStringTable table;
        ASSERT_EQ(Load(table, kTexts, offsets, kKeys), 0) << last;
        EXPECT_EQ(Contents(table), (std::vector<std::string>{"15", "Hello", "World", "ok", "STR_MENU_OK", "STR_A"}))
            << last;
        EXPECT_EQ(table.GetIndexByKey("MENU_OK"), 0) << last;
        EXPECT_STREQ(table.GetString(table.GetIndexByKey("STR_A ")), "World") << last;
    }
}

// A texts file whose last text has no 0 byte still ends: the table's buffer ends in one.
TEST(StringTableTest, AnUnendedLastTextEndsAtTheBuffersEnd) {
    CStringTable table;
    ASSERT_EQ(Load(table, std::string("one\0two", 7), std::string("\x02\x00\x04\x00\x07\x00", 6), ""), 0);
    EXPECT_STREQ(table.GetString(1), "two");
    EXPECT_EQ(table.GetKeyCount(), 0) << "an empty keys file adds no key";
}

// Every refused file set leaves the table as it was: no texts, offsets or keys of it stay.
TEST(StringTableTest, BadFilesFailAndChangeNothing) {
    CStringTable table;
    ASSERT_EQ(Load(table, kTexts, kOffsets, kKeys), 0);
    const std::vector<std::string> before = Contents(table);

    struct Case {
        std::string what, texts, offsets, keys;
    };
    std::vector<Case> cases = {
        {"count 0", kTexts, std::string("\x00\x00", 2), kKeys},
        {"count -2", kTexts, std::string("\xFE\xFF\x06\x00\x0C\x00", 6), kKeys},
        {"an offset of the size + 1", kTexts, std::string("\x03\x00\x06\x00\x10\x00\x0F\x00", 8), kKeys},
        {"key length -1", kTexts, kOffsets, std::string("\x01\x00\xFF\xFFSTR_A", 9)},
        {"a key past the end", kTexts, kOffsets, std::string("\x01\x00\x09\x00STR_A", 9)},
        {"keys cut after their count", kTexts, kOffsets, std::string("\x02\x00\x05\x00STR_A", 9)},
        {"fewer large texts than counted", std::string(0x10000, 'z'), std::string("\x02\x00\x00\x00\x00\x00", 6), ""},
    };
    for (size_t cut = 0; cut < kOffsets.size(); ++cut) {
        cases.push_back({"offsets cut at " + std::to_string(cut), kTexts, kOffsets.substr(0, cut), kKeys});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(Load(table, c.texts, c.offsets, c.keys), -1) << c.what;
        EXPECT_EQ(Contents(table), before) << c.what;
    }
}

} // namespace
