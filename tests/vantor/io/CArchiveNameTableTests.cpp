/*
 * Checks the archive name table against a plain model. The main test adds the same random keys to
 * the table and to a vector, sorts both, and requires each lookup to give the position that
 * SortedSearch finds in the sorted vector. The other tests fix the rules for splitting stored
 * names and folding looked-up names, and the answers of an empty table. In all of them names are
 * added first, then sort is called, then find.
 */
#include "vantor/io/CArchiveNameTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using vantor::io::CArchiveNameTable;

// What a lookup must answer: the first position, in byte order, of a key equal to the folded name.
int32_t SortedSearch(const std::vector<std::string>& sortedKeys, std::string name, bool ignoreCase, bool ignorePaths) {
    if (ignorePaths) {
        const std::size_t separator = name.find_last_of("/\\");
        if (separator != std::string::npos) {
            name.erase(0, separator + 1);
        }
    }
    if (ignoreCase) {
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    }
    const auto found = std::lower_bound(sortedKeys.begin(), sortedKeys.end(), name);
    return found != sortedKeys.end() && *found == name ? static_cast<int32_t>(found - sortedKeys.begin()) : -1;
}

// The alphabet mixes both cases, both separators and characters that sort before, between and
// after the letters. Subtracting 1 from its size leaves out the terminating zero.
std::string RandomName(std::mt19937& generator, std::size_t length) {
    static const char letters[] = "aAbBzZ09._-/\\~";
    std::string name;
    for (std::size_t i = 0; i < length; ++i) {
        name += letters[generator() % (sizeof letters - 1)];
    }
    return name;
}

// Keys as a reader stores them (folded, without separators), looked up by names with any case and any
// folders: the hash index answers as a search of the sorted keys does, duplicates and long names
// (beyond the lookup's stack buffer) included.
TEST(CArchiveNameTable, LookupsAnswerAsASearchOfTheSortedKeys) {
    // The fixed seed gives the same names on each run, so a failure can be repeated.
    std::mt19937 generator(7);
    for (const bool ignoreCase : {false, true}) {
        for (const bool ignorePaths : {false, true}) {
            std::vector<std::string> keys;
            for (int i = 0; i < 3000; ++i) {
                // Every fiftieth key is drawn with up to 600 characters, the others with up to 12.
                std::string key = RandomName(generator, 1 + generator() % (i % 50 == 0 ? 600 : 12));
                // With ignorePaths set, a name ending in a separator becomes an empty key, so
                // empty keys and duplicates also arise by chance.
                keys.push_back(CArchiveNameTable::lookupKey(key, ignoreCase, ignorePaths).c_str());
            }
            keys.push_back(keys[5]); // a duplicate
            keys.push_back("");      // an empty name
            CArchiveNameTable table(ignoreCase, ignorePaths);
            for (const std::string& key : keys) {
                table.add(key);
            }
            // order[i] is the position at which the key now at i was added. A caller can use it to
            // bring data kept beside the names into the same order.
            const std::vector<uint32_t> order = table.sort();
            std::vector<std::string> sorted = keys;
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(table.size(), static_cast<int32_t>(sorted.size()));
            for (int32_t i = 0; i < table.size(); ++i) {
                ASSERT_EQ(table.key(i), sorted[static_cast<std::size_t>(i)]);
                ASSERT_EQ(keys[order[static_cast<std::size_t>(i)]], sorted[static_cast<std::size_t>(i)]);
            }
            for (int i = 0; i < 6000; ++i) {
                // Half the names are stored keys dressed up with folders and upper case, half are random.
                std::string name = i % 2 == 0 ? keys[generator() % keys.size()] : RandomName(generator, 1 + i % 9);
                // These are half of the stored-key lookups. No stored key contains "Some", so with
                // ignorePaths off they must all miss; with it on, the folder is stripped and the
                // case setting decides.
                if (i % 4 == 0) {
                    std::transform(name.begin(), name.end(), name.begin(),
                                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
                    name = "Some\\Folder/" + name;
                }
                ASSERT_EQ(table.find(name.c_str()), SortedSearch(sorted, name, ignoreCase, ignorePaths))
                    << name << " case " << ignoreCase << " paths " << ignorePaths;
            }
        }
    }
}

// A stored name splits only at '/', so "a\b.txt" has no path. With ignorePaths off the simple name
// keeps the folders, and the path is still filled in.
TEST(CArchiveNameTable, StoredNamesSplitAtSlashesAndLookupsAtBothSeparators) {
    const struct {
        const char* stored;
        bool ignorePaths;
        const char* simpleName;
        const char* path;
    } splits[] = {
        {"a/b/c.txt", true, "c.txt", "a/b/"}, {"a/b/c.txt", false, "a/b/c.txt", "a/b/"},
        {"a\\b.txt", true, "a\\b.txt", ""},   {"plain", true, "plain", ""},
        {"dir/", true, "", "dir/"},           {"", true, "", ""},
    };
    for (const auto& c : splits) {
        vantor::core::stringc simpleName;
        vantor::core::stringc path;
        CArchiveNameTable::splitStoredName(c.stored, c.ignorePaths, simpleName, path);
        EXPECT_EQ(simpleName, c.simpleName) << c.stored;
        EXPECT_EQ(path, c.path) << c.stored;
    }
    EXPECT_EQ(CArchiveNameTable::lookupKey("Data\\Menus/Title.PNG", true, true), "title.png");
    EXPECT_EQ(CArchiveNameTable::lookupKey("Data\\Menus/Title.PNG", false, true), "Title.PNG");
    EXPECT_EQ(CArchiveNameTable::lookupKey("Data\\Menus/Title.PNG", true, false), "data\\menus/title.png");
    // Only A to Z fold.
    EXPECT_EQ(CArchiveNameTable::lookupKey("\xC4@[`{", true, false), "\xC4@[`{");
}

TEST(CArchiveNameTable, AnEmptyTableFindsNothing) {
    CArchiveNameTable table(true, true);
    EXPECT_TRUE(table.sort().empty());
    EXPECT_EQ(table.size(), 0);
    EXPECT_EQ(table.find("a"), -1);
    // The empty name isn't special: it is found only if it was added.
    EXPECT_EQ(table.find(""), -1);
    EXPECT_EQ(table.find(nullptr), -1);
}

} // namespace
