// The ".bdae" image: files worked out by hand from the format, the writer against them, refusal of
// every malformed header, relocation entry and offset, chunks, parents and mapping from memory.
#include "vantor/collada/CResFile.h"

#include "vantor/io/CMemoryReadFile.h"

#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/CBdaeWriter.h"
#include "tools/bdae/SampleDatabase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

namespace {

using namespace vantor::collada;
using tools::CBdaeWriter;
using tools::PatchWord;
using tools::ReadWord;
using vantor::Ptr;

// Little-endian words, with "BRES" and texts spelled out where they stand.
std::string Words(std::initializer_list<uint32_t> words) {
    std::string bytes;
    for (const uint32_t word : words) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<char>(word >> (8 * i)));
        }
    }
    return bytes;
}

// Positions in the header are file positions; the string section start and the root pointer are
// offsets and carry the base.
std::string Header(uint32_t totalSize, uint32_t relocations, uint32_t stringStart, uint32_t root,
                   uint32_t chunkSectionSize = 0, uint32_t chunkCount = 0, uint32_t separate = 0, uint32_t base = 0) {
    return "BRES" + Words({0, 60, totalSize, relocations, base, 60, stringStart + base, root + base, stringStart, 0,
                           chunkSectionSize, chunkCount, separate, 0});
}

// The smallest database: header, the relocation table (the header's table field, its root pointer,
// the root's version pointer), an empty parent name, the version string and the root block.
std::string SmallestFile() {
    std::string file = Header(296, 3, 72, 96);
    file += Words({24, 32, 96});                  // 60: relocation table
    file += Words({1, 0});                        // 72: parent name record, length 1 (no parent)
    file += Words({10}) + "0,0,0,844" + '\0';     // 80: version string, its characters at 84
    file += std::string(2, '\0');                 //     padding to a word
    file += Words({84}) + std::string(196, '\0'); // 96: root block, its version pointer
    return file;
}

// Two contiguous chunks: the root's geometry table (main data) names a mesh lying in chunk 0, whose
// vertex-data pointer names the second float of chunk 1.
std::string TwoChunkFile(uint32_t separate = 0) {
    std::string file = Header(444, 6, 84, 108, 120, 2, separate);
    file += Words({24, 32, 108, 244, 320, 364});              // 60: relocation table
    file += Words({1, 0});                                    // 84: no parent
    file += Words({10}) + "0,0,0,844" + std::string(3, '\0'); // 92: version, characters at 96
    std::string root = Words({96}) + std::string(196, '\0');  // 108: root block
    PatchWord(root, 132, 1);                                  // geometries: 1 record ...
    PatchWord(root, 136, 308);                                // ... at 308
    file += root;
    file += Words({0, 0, 0, 340});            // 308: geometry record, mesh = chunk 0's own position
    file += Words({92, 340, 12, 432});        // 324: chunk descriptors
    std::string mesh = std::string(88, '\0'); // 340: chunk 0 = kind mask 1, then the mesh
    PatchWord(mesh, 0, 8);                    // vertex count
    PatchWord(mesh, 20, 440);                 // vertex data: chunk 1, byte 8
    file += Words({1}) + mesh;
    const float values[] = {1.5f, 2.5f};
    uint32_t bits[2];
    std::memcpy(bits, values, sizeof bits);
    file += Words({2, bits[0], bits[1]}); // 432: chunk 1 = kind mask 2, two floats
    return file;
}

// A parent (base 0x80000000) with one clip "run" (0 to 700 ms), and a child (base 0) naming it whose
// clip table is the parent's.
constexpr uint32_t kParentBase = 0x80000000;

std::string ParentFile() {
    std::string file = Header(324, 5, 80, 112, 0, 0, 0, kParentBase);
    file += Words({24 + kParentBase, 32 + kParentBase, 112 + kParentBase, 172 + kParentBase, 312 + kParentBase});
    file += Words({1, 0});                                                 // 80: parent name record (not read)
    file += Words({10}) + "0,0,0,844" + std::string(3, '\0');              // 88: version, characters at 92
    file += Words({4}) + "run" + '\0';                                     // 104: clip name, characters at 108
    std::string root = Words({92 + kParentBase}) + std::string(196, '\0'); // 112: root block
    PatchWord(root, 56, 1);
    PatchWord(root, 60, 312 + kParentBase);
    file += root;
    file += Words({108 + kParentBase, 0, 700}); // 312: the clip
    return file;
}

std::string ChildFile() {
    std::string file = Header(308, 4, 76, 108);
    file += Words({24, 32, 108, 168});
    file += Words({12}) + "parent.bdae" + '\0';               // 76: parent name, characters at 80
    file += Words({10}) + "0,0,0,844" + std::string(3, '\0'); // 92: version, characters at 96
    std::string root = Words({96}) + std::string(196, '\0');  // 108: root block
    PatchWord(root, 56, 1);
    PatchWord(root, 60, 312 + kParentBase); // the parent's clip
    return file + root;
}

Ptr<CResFile> FromMemory(const std::string& bytes, bool mapFromMemory = false) {
    const Ptr<vantor::io::IReadFile> file =
        vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "memory.bdae", false);
    return Ptr<CResFile>(new CResFile("memory.bdae", file.get(), mapFromMemory));
}

TEST(ResFileImageTest, TheSmallestFileWorkedOutByHandLoadsAndIsWhatTheWriterWrites) {
    const std::string file = SmallestFile();
    ASSERT_EQ(file.size(), 296u);
    EXPECT_EQ(CBdaeWriter().write(), file);
    const Ptr<CResFile> loaded = FromMemory(file);
    ASSERT_TRUE(loaded->isLoaded()) << describeResImageError(loaded->getLoadError());
    EXPECT_STREQ(loaded->getRoot().get(SResRoot::version), "0,0,0,844");
    EXPECT_EQ(loaded->getRoot().get(SResRoot::tracks).size(), 0);
    // The header's table field is the first entry: never a pointer.
    const TResRef<SResFileHeader> header = CResRef(&loaded->getImage(), 0, 0).as<SResFileHeader>();
    EXPECT_FALSE(header.followPointer(SResFileHeader::relocationTableOffset.kOffset));
}

TEST(ResFileImageTest, PointersResolveIntoChunksFromTheMainDataAndFromChunks) {
    for (const uint32_t separate : {0u, 1u}) {
        for (const bool mapped : {false, true}) {
            const std::string bytes = TwoChunkFile(separate);
            const Ptr<CResFile> file = FromMemory(bytes, mapped);
            ASSERT_TRUE(file->isLoaded()) << describeResImageError(file->getLoadError());
            const TResRef<SMesh> mesh = file->getRoot().get(SResRoot::geometries)[0].get(SGeometry::mesh);
            // The chunk's own position stands for its data, past the kind mask.
            ASSERT_TRUE(mesh);
            EXPECT_EQ(mesh.segment(), SResFileImage::kFirstChunkSegment);
            EXPECT_EQ(mesh.offset(), 4u);
            EXPECT_EQ(mesh.get(SMesh::vertexCount), 8);
            const TResRef<SFloatValue> vertexData = mesh.get(SMesh::vertexData).as<SFloatValue>();
            ASSERT_TRUE(vertexData);
            EXPECT_EQ(vertexData.segment(), SResFileImage::kFirstChunkSegment + 1);
            EXPECT_EQ(vertexData.offset(), 8u);
            EXPECT_EQ(vertexData.get(SFloatValue::value), 2.5f);
            EXPECT_EQ(file->getImage().mapped, mapped);
        }
    }
}

TEST(ResFileImageTest, ContiguousChunksReachFromTheirOffsetToTheNextWhateverTheirSizesSay) {
    std::string bytes = TwoChunkFile();
    PatchWord(bytes, 324, 7);  // chunk 0's size
    PatchWord(bytes, 332, 99); // chunk 1's size
    const Ptr<CResFile> file = FromMemory(bytes);
    ASSERT_TRUE(file->isLoaded()) << describeResImageError(file->getLoadError());
    EXPECT_EQ(file->getImage().segments[SResFileImage::kFirstChunkSegment].size, 92u);
    EXPECT_EQ(file->getImage().segments[SResFileImage::kFirstChunkSegment + 1].size, 12u);
    const TResRef<SMesh> mesh = file->getRoot().get(SResRoot::geometries)[0].get(SGeometry::mesh);
    EXPECT_EQ(mesh.get(SMesh::vertexData).as<SFloatValue>().get(SFloatValue::value), 2.5f);
}

TEST(ResFileImageTest, ReleasingChunkDataFreesSeparateChunksByKindAndContiguousChunksWhole) {
    const Ptr<CResFile> separate = FromMemory(tools::WriteSampleDatabase("", true));
    ASSERT_TRUE(separate->isLoaded());
    const TResRef<SMesh> mesh = separate->getRoot().get(SResRoot::geometries)[0].get(SGeometry::mesh);
    const CResRef vertexData = mesh.get(SMesh::vertexData);
    const CResRef skin = separate->getRoot().get(SResRoot::controllers)[0].get(SController::data);
    ASSERT_TRUE(vertexData);
    ASSERT_TRUE(skin);
    separate->releaseChunkData(kGeometryChunk);
    EXPECT_FALSE(vertexData);
    EXPECT_FALSE(mesh.get(SMesh::vertexData));
    EXPECT_TRUE(skin);
    EXPECT_TRUE(mesh); // the mesh record lies in the main data
    separate->releaseChunkData(kControllerChunk);
    EXPECT_FALSE(skin);

    const Ptr<CResFile> contiguous = FromMemory(tools::WriteSampleDatabase("", false));
    const CResRef skinData = contiguous->getRoot().get(SResRoot::controllers)[0].get(SController::data);
    ASSERT_TRUE(skinData);
    contiguous->releaseChunkData(kGeometryChunk);
    EXPECT_FALSE(skinData);
}

class ResFileParentTest : public tests::DatabaseTest {};

TEST_F(ResFileParentTest, AChildWorkedOutByHandPointsIntoItsParentWorkedOutByHand) {
    CBdaeWriter parentWriter;
    parentWriter.setBase(kParentBase);
    const auto clips = parentWriter.addTable<SAnimationClip>(1);
    parentWriter.set(clips[0], SAnimationClip::name, "run");
    parentWriter.set(clips[0], SAnimationClip::end, 700);
    parentWriter.set(parentWriter.root(), SResRoot::clips, clips);
    EXPECT_EQ(parentWriter.write(), ParentFile());
    EXPECT_EQ(parentWriter.storedOffset(clips[0]), 312 + kParentBase);
    CBdaeWriter childWriter;
    childWriter.setParentName("parent.bdae");
    childWriter.setForeign(childWriter.root(), SResRoot::clips, 1, 312 + kParentBase);
    EXPECT_EQ(childWriter.write(), ChildFile());

    WriteData("parent.bdae", ParentFile());
    WriteData("child.bdae", ChildFile());
    const Ptr<CResFile> child = Load("child.bdae");
    ASSERT_NE(child, nullptr);
    const TResRef<SAnimationClip> run = child->getRoot().get(SResRoot::clips)[0];
    EXPECT_STREQ(run.get(SAnimationClip::name), "run");
    EXPECT_EQ(run.get(SAnimationClip::end), 700);
    ASSERT_NE(child->getParent(), nullptr);
    EXPECT_EQ(run.image(), &child->getParent()->getImage());
    EXPECT_EQ(run.segment(), SResFileImage::kMainSegment);
    EXPECT_EQ(run.offset(), 312u - 80u);
}

// The header's string-section start of a parent (byte 28) may hold the position with the base, as our
// writer stores it, or the plain position; a start that gives no whole records in either form is refused.
TEST_F(ResFileParentTest, AParentsStringSectionStartIsReadInEitherForm) {
    std::string plain = ParentFile();
    PatchWord(plain, 28, 80);
    WriteData("parent.bdae", plain);
    WriteData("child.bdae", ChildFile());
    const Ptr<CResFile> child = Load("child.bdae");
    ASSERT_NE(child, nullptr);
    EXPECT_STREQ(child->getRoot().get(SResRoot::clips)[0].get(SAnimationClip::name), "run");

    const struct {
        const char* what;
        uint32_t stored;
        bool loads;
    } forms[] = {
        {"with the base", 80 + kParentBase, true},       {"plain", 80, true},
        {"neither: a record's second word", 84, false},  {"neither: past the root", 120, false},
        {"neither: the base alone", kParentBase, false},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        std::string file = ParentFile();
        PatchWord(file, 28, form.stored);
        const Ptr<CResFile> parent = FromMemory(file);
        EXPECT_EQ(parent->isLoaded(), form.loads) << describeResImageError(parent->getLoadError());
        if (form.loads) {
            EXPECT_STREQ(parent->getRoot().get(SResRoot::clips)[0].get(SAnimationClip::name), "run");
        } else {
            EXPECT_EQ(parent->getLoadError(), EResImageError::BadStringSection);
        }
    }
}

struct SMalformed {
    const char* name;
    void (*damage)(std::string& file);
    EResImageError expected;
    bool twoChunks = false;
};

const SMalformed kMalformed[] = {
    {"magic", [](std::string& f) { f[0] = 'X'; }, EResImageError::NotAnImage},
    {"relocated flag", [](std::string& f) { PatchWord(f, 4, 0x80000000); }, EResImageError::RelocatedOnDisk},
    {"header size", [](std::string& f) { PatchWord(f, 8, 64); }, EResImageError::BadHeaderSize},
    {"total size", [](std::string& f) { PatchWord(f, 12, 300); }, EResImageError::BadTotalSize},
    {"cut short", [](std::string& f) { f.resize(f.size() - 4); }, EResImageError::BadTotalSize},
    {"relocation count", [](std::string& f) { PatchWord(f, 16, 0x40000000); }, EResImageError::BadSectionSizes},
    {"trailing size", [](std::string& f) { PatchWord(f, 56, 0xFFFFFFF0); }, EResImageError::BadSectionSizes},
    {"chunk count without chunks", [](std::string& f) { PatchWord(f, 48, 1); }, EResImageError::BadSectionSizes},
    {"parent name offset", [](std::string& f) { PatchWord(f, 36, 294); }, EResImageError::BadParentName},
    {"parent name length", [](std::string& f) { PatchWord(f, 72, 0x7FFFFFFF); }, EResImageError::BadParentName},
    {"parent name unterminated", [](std::string& f) { PatchWord(f, 72, 5); }, EResImageError::BadParentName},
    {"entry unaligned", [](std::string& f) { PatchWord(f, 68, 98); }, EResImageError::EntryUnaligned},
    {"entry past the file", [](std::string& f) { PatchWord(f, 68, 400); }, EResImageError::EntryOutside},
    {"entry at the end", [](std::string& f) { PatchWord(f, 68, 296); }, EResImageError::EntryOutside},
    {"entry in the table", [](std::string& f) { PatchWord(f, 68, 64); }, EResImageError::EntryInRelocationTable},
    {"entry twice", [](std::string& f) { PatchWord(f, 68, 32); }, EResImageError::EntryTwice},
    {"target in the table", [](std::string& f) { PatchWord(f, 96, 64); }, EResImageError::TargetOutside},
    {"target at the end", [](std::string& f) { PatchWord(f, 96, 296); }, EResImageError::TargetOutside},
    {"target in a missing parent", [](std::string& f) { PatchWord(f, 96, 0x80000010); },
     EResImageError::TargetInMissingParent},
    {"first entry not the table field", [](std::string& f) { PatchWord(f, 60, 28); },
     EResImageError::FirstEntryNotTableField},
    {"root not relocated", [](std::string& f) { PatchWord(f, 64, 100); }, EResImageError::NoRootBlock},
    {"string without its zero", [](std::string& f) { PatchWord(f, 80, 9); }, EResImageError::BadStringSection},
    {"string past the root", [](std::string& f) { PatchWord(f, 80, 13); }, EResImageError::BadStringSection},
    {"string length 0", [](std::string& f) { PatchWord(f, 80, 0); }, EResImageError::BadStringSection},
    {"string section past the root", [](std::string& f) { PatchWord(f, 28, 100); }, EResImageError::BadStringSection},
    {"pointer into a string", [](std::string& f) { PatchWord(f, 96, 86); }, EResImageError::TargetInsideString},
    {"pointer at a string's length", [](std::string& f) { PatchWord(f, 96, 80); }, EResImageError::TargetInsideString},
    {"table without records", [](std::string& f) { PatchWord(f, 96 + 56, 1); }, EResImageError::TableOutside},
    {"root past the main data", [](std::string& f) { PatchWord(f, 32, 200); }, EResImageError::NoRootBlock},
    {"chunk offsets", [](std::string& f) { PatchWord(f, 336, 434); }, EResImageError::BadChunkDescriptors, true},
    {"first chunk offset", [](std::string& f) { PatchWord(f, 328, 344); }, EResImageError::BadChunkDescriptors, true},
    {"separate chunk sizes",
     [](std::string& f) {
         PatchWord(f, 52, 1);
         PatchWord(f, 324, 96);
     },
     EResImageError::BadChunkDescriptors, true},
    {"main data into a chunk's middle", [](std::string& f) { PatchWord(f, 320, 344); }, EResImageError::TargetOutside,
     true},
    {"chunk into the descriptors", [](std::string& f) { PatchWord(f, 364, 328); }, EResImageError::TargetOutside, true},
    {"entry past the last chunk", [](std::string& f) { PatchWord(f, 80, 444); }, EResImageError::EntryOutside, true},
};

TEST(ResFileImageTest, EveryMalformedHeaderEntryAndOffsetIsRefused) {
    for (const SMalformed& c : kMalformed) {
        std::string file = c.twoChunks ? TwoChunkFile() : SmallestFile();
        c.damage(file);
        for (const bool mapped : {false, true}) {
            const Ptr<CResFile> loaded = FromMemory(file, mapped);
            EXPECT_FALSE(loaded->isLoaded()) << c.name;
            EXPECT_EQ(loaded->getLoadError(), c.expected)
                << c.name << ": " << describeResImageError(loaded->getLoadError());
            EXPECT_FALSE(loaded->getRoot()) << c.name;
        }
    }
}

TEST(ResFileImageTest, EntriesAmongTheChunkDescriptorsAreSkippedAndAFieldNotListedReadsAsNull) {
    std::string file = TwoChunkFile();
    PatchWord(file, 80, 328); // the vertex-data entry now names a descriptor word
    const Ptr<CResFile> loaded = FromMemory(file);
    ASSERT_TRUE(loaded->isLoaded()) << describeResImageError(loaded->getLoadError());
    const TResRef<SMesh> mesh = loaded->getRoot().get(SResRoot::geometries)[0].get(SGeometry::mesh);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(ReadWord(file, 364), 440u);      // the offset is still stored ...
    EXPECT_FALSE(mesh.get(SMesh::vertexData)); // ... but not a pointer
}

TEST(ResFileImageTest, ATableThatRunsPastItsBlockRefusesTheFile) {
    // A root table, a material's parameters, an effect's parameter list and a scene's nodes: a count that
    // reaches past the block, or a negative one, would read as an empty table; the file is refused instead.
    CBdaeWriter writer;
    const auto clips = writer.addTable<SAnimationClip>(2);
    writer.set(writer.root(), SResRoot::clips, clips);
    const auto materials = writer.addTable<SMaterial>(1);
    writer.set(materials[0], SMaterial::parameters, writer.addTable<SMaterialParameter>(1));
    writer.set(writer.root(), SResRoot::materials, materials);
    const auto effects = writer.addTable<SEffect>(1);
    writer.set(effects[0], SEffect::programmableParameters, writer.addTable<SEffectParameter>(1));
    writer.set(writer.root(), SResRoot::effects, effects);
    tools::AddVisualScene(writer, writer.addTable<SNode>(1), "scene", "scene");
    const std::string bytes = writer.write();
    ASSERT_TRUE(FromMemory(bytes)->isLoaded());
    const uint32_t scenes = ReadWord(bytes, writer.filePosition(writer.root()) + SResRoot::visualScenes.kPointerOffset);
    const uint32_t counts[] = {
        writer.filePosition(writer.root()) + SResRoot::clips.kCountOffset,
        writer.filePosition(materials[0]) + SMaterial::parameters.kCountOffset,
        writer.filePosition(effects[0]) + SEffect::programmableParameters.kCountOffset,
        scenes + SVisualScene::nodes.kCountOffset,
    };
    for (const uint32_t count : counts) {
        for (const uint32_t value : {1000u, 0xFFFFFFFFu}) {
            std::string damaged = bytes;
            PatchWord(damaged, count, value);
            const Ptr<CResFile> file = FromMemory(damaged);
            EXPECT_FALSE(file->isLoaded()) << count << " " << value;
            EXPECT_EQ(file->getLoadError(), EResImageError::TableOutside) << count << " " << value;
        }
    }
}

} // namespace
