/*
 * Checks collision mesh files held as byte strings: how their file name comes from the scene
 * file's, how groups are read, and what damaged input gives. Byte strings go through Read into a
 * list of SColTriGroup, and the writer turns such a list back into bytes. One fixed string pins
 * the format on its own; the dictionary test depends on reader and writer agreeing with each
 * other.
 */
#include "Objects/CollisionMeshFile.h"

#include "Data/CDataStream.h"

#include "tools/objects/CollisionMeshWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantor::core::triangle3df;
using vantor::core::vector3df;

// The stream takes a pointer to writable bytes, so the const string is copied first. The copy has
// to live until ReadCollisionMesh returns, which is why it is declared before the stream.
bool Read(const std::string& bytes, std::vector<SColTriGroup>& groups) {
    std::vector<char> copy(bytes.begin(), bytes.end());
    CDataStream stream(copy.data(), static_cast<int>(copy.size()), false);
    return ReadCollisionMesh(stream, groups);
}

// Puts the most significant byte first, so 0x3F800000, the float 1, becomes 3F 80 00 00.
std::string Word(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// One group "ab" with one triangle (1,0,0) (0,2,0) (0,0,1) of surface type 19, worked out byte by byte:
// big-endian counts and floats, the name inline as its byte count (4 per character) and one
// little-endian 32-bit word per character.
const std::string kOneTriangleFile = Word(1) + Word(8) + std::string("a\0\0\0b\0\0\0", 8) + Word(1) + Word(0x3F800000) +
                                     Word(0) + Word(0) + Word(0) + Word(0x40000000) + Word(0) + Word(0) + Word(0) +
                                     Word(0x3F800000) + std::string("\x13", 1);

TEST(CollisionMeshFile, NameComesFromTheSceneFile) {
    const struct {
        const char* mesh;
        const char* collision;
    } cases[] = {
        {"props/crate.bdae", "props/crate.col"},
        {"a.bdae.bak", "a.col"},
        {"crate", "crate"},
        {"abcd", "abcd"},
        {".bdae", ".col"},
        {"x.bdaex.bdae", "x.col"},
    };
    // The name is cut at the first ".bdae" and all that follows is dropped, so "x.bdaex.bdae"
    // gives "x.col". Names without ".bdae" come back unchanged, with no extension added.
    for (const auto& c : cases) {
        EXPECT_EQ(CollisionMeshFileName(c.mesh), c.collision) << c.mesh;
    }
}

TEST(CollisionMeshFile, ReadsAPinnedFileAndTheWriterMakesTheSameBytes) {
    std::vector<SColTriGroup> groups;
    ASSERT_TRUE(Read(kOneTriangleFile, groups));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].name, "ab");
    ASSERT_EQ(groups[0].triangles.size(), 1u);
    EXPECT_EQ(groups[0].triangles[0], triangle3df(vector3df(1, 0, 0), vector3df(0, 2, 0), vector3df(0, 0, 1)));
    EXPECT_EQ(groups[0].surfaceTypes, std::vector<int8_t>{19});
    EXPECT_EQ(groups[0].shootThroughCount, 1);

    // Compares whole files, so a change of byte order or name encoding made in reader and writer
    // alike still fails here.
    EXPECT_EQ(WriteCollisionMesh(groups), kOneTriangleFile);
}

TEST(CollisionMeshFile, DictionaryFilesNameTheirGroupsThroughTheDictionary) {
    SColTriGroup floor = MakeFloorGroup("floor", 2.0f, 0.5f, 3);
    SColTriGroup glass = MakeFloorGroup("glass", 1.0f, 1.0f, 18);
    // Changing one entry lets the comparison of the whole list below notice types that land on the
    // wrong triangle.
    glass.surfaceTypes[0] = 2;
    std::vector<SColTriGroup> groups;
    ASSERT_TRUE(Read(WriteCollisionMesh({floor, glass}, true), groups));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].name, "floor");
    EXPECT_EQ(groups[0].triangles, floor.triangles);
    EXPECT_EQ(groups[0].shootThroughCount, 0);
    EXPECT_EQ(groups[1].name, "glass");
    EXPECT_EQ(groups[1].surfaceTypes, glass.surfaceTypes);
    EXPECT_EQ(groups[1].shootThroughCount, 3);
}

TEST(CollisionMeshFile, DamagedFilesGiveNoGroups) {
    // A count of zero or less is a valid file without groups, while a negative triangle count is
    // damage. The cut at 10 bytes leaves the group count, the name's byte count and 2 of its 8
    // bytes. Dropping 3 bytes takes the surface type and half of the last float.
    const struct {
        const char* what;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"no groups", Word(0), true},
        {"a negative group count", Word(0xFFFFFFFF), true},
        {"a group count beyond the bytes", Word(0x10000000), false},
        {"a triangle count beyond the bytes", Word(1) + Word(0) + Word(0x7FFFFFFF), false},
        {"a negative triangle count", Word(1) + Word(0) + Word(0xFFFFFFFE), false},
        {"cut inside a triangle", kOneTriangleFile.substr(0, kOneTriangleFile.size() - 3), false},
        {"cut inside the name", kOneTriangleFile.substr(0, 10), false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        // Starts with one group, so the list is only empty afterwards if the reader cleared it,
        // also when it fails.
        std::vector<SColTriGroup> groups(1);
        EXPECT_EQ(Read(c.bytes, groups), c.valid) << c.what;
        EXPECT_TRUE(groups.empty()) << c.what;
    }
}

} // namespace
