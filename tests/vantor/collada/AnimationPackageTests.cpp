// Animation packages: library paths relative to the package's database, clip references resolved against its
// animation set (duplicates, unknown names, paths too long), controllers made by type, and graph slots.
#include "vantor/collada/CAnimationPackage.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CResFile.h"

#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/AnimationPackageDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vantor::collada;
using tools::CBdaeWriter;
using vantor::Ptr;

// Writes three small clip libraries and a package database, then constructs the package "hero" and
// checks what its clip references, controllers and graph slots became. Hero() describes the
// package, WritePackage() stores it beside an animation set and loads the result, and
// WriteLibrary() makes the files which that set names. The expected indices follow from positions:
// a library's place in the set and a clip's place in its file. Changing the order of either list
// therefore changes the numbers the tests must expect.
class AnimationPackageTest : public tests::DatabaseTest {
protected:
    // A database whose only content is its clips.
    void WriteLibrary(const std::string& name, const std::vector<std::string>& clipNames) {
        CBdaeWriter writer;
        auto clips = writer.addTable<SAnimationClip>(static_cast<int32_t>(clipNames.size()));
        for (size_t i = 0; i < clipNames.size(); ++i) {
            writer.set(clips[static_cast<int32_t>(i)], SAnimationClip::name, clipNames[i]);
            writer.set(clips[static_cast<int32_t>(i)], SAnimationClip::end, 1000);
        }
        writer.set(writer.root(), SResRoot::clips, clips);
        WriteData(name, writer.write());
    }

    // "chars/pkg.bdae": the animation set "hero" over chars/walk.bdae, chars/aim.bdae and shared.bdae, and the
    // package.
    CColladaDatabase WritePackage(const tools::SPackageDescription& package) {
        WriteLibrary("chars/walk.bdae", {"idle", "walk", "run"});
        WriteLibrary("chars/aim.bdae", {"up", "down"});
        WriteLibrary("shared.bdae", {"wave", "nod"});
        CBdaeWriter writer;
        auto sets = writer.addTable<SAnimationSetRecord>(1);
        writer.set(sets[0], SAnimationSetRecord::name, "hero");
        // This order fixes the library indices 0, 1 and 2. The paths are relative to chars/, so
        // the last one leads up to shared.bdae.
        const char* libraries[] = {"walk.bdae", "aim.bdae", "../shared.bdae"};
        auto names = writer.addTable<SStringEntry>(3);
        for (int32_t i = 0; i < 3; ++i) {
            writer.set(names[i], SStringEntry::text, libraries[i]);
        }
        writer.set(sets[0], SAnimationSetRecord::libraries, names);
        writer.set(writer.root(), SResRoot::animationSets, sets);
        tools::writeAnimationPackages(writer, {package});
        WriteData("chars/pkg.bdae", writer.write());
        return CColladaDatabase(Load("chars/pkg.bdae"));
    }

    // The clip references line up one for one with the expected rows of the first test.
    // "locomotion" is listed twice, and "run" exists only in walk.bdae, its first entry.
    static tools::SPackageDescription Hero() {
        tools::SPackageDescription package;
        package.name = "hero";
        package.libraries = {{"locomotion", "walk.bdae"},
                             {"aim", "aim.bdae"},
                             {"locomotion", "aim.bdae"},
                             {"shared", "../shared.bdae"},
                             {"lost", "missing.bdae"},
                             {"long", std::string(1100, 'x')}};
        package.clipReferences = {{"locomotion", "run"}, {"aim", "down"},   {"shared", "nod"},   {"nobody", "walk"},
                                  {"aim", "sprint"},     {"lost", "up"},     {"long", "idle"}};
        tools::SControllerDescription turn;
        turn.name = "turn";
        turn.type = 0;
        turn.axes = {1, 0, 0, 0, 0, 1};
        turn.vertices = {{0, {}, 0.25f}, {1, {}, 0.75f}};
        turn.segments = {{0, 1}};
        tools::SControllerDescription unknown = turn;
        unknown.name = "later";
        unknown.type = 7;
        tools::SControllerDescription broken = turn;
        broken.name = "broken";
        // The package has seven clip references, 0 to 6, so 99 names none of them.
        broken.vertices[1].clipReference = 99;
        package.controllers = {unknown, turn, broken};
        package.graphCount = 3;
        return package;
    }
};

TEST_F(AnimationPackageTest, APackageResolvesItsClipsAgainstItsAnimationSet) {
    const CColladaDatabase database = WritePackage(Hero());
    ASSERT_EQ(database.getAnimationPackages().size(), 1);
    const Ptr<CAnimationPackage> package = database.constructAnimationPackage("hero");
    ASSERT_NE(package, nullptr);
    EXPECT_STREQ(package->getId(), "hero");
    EXPECT_EQ(package->getDatabase().getFile(), database.getFile());
    ASSERT_NE(package->getAnimationSet(), nullptr);
    // These are the set's three libraries; the package's own six library entries add none.
    ASSERT_EQ(package->getAnimationSet()->getLibraryCount(), 3u);

    struct Expected {
        const char* what;
        int32_t library;
        int32_t clip;
    };
    // Row i belongs to clip reference i of Hero(). After a fallback to library 0 the clip name
    // still counts: "walk" of the unknown "nobody" gives clip 1 of walk.bdae, while "up" of "lost"
    // is not in that file and gives clip 0.
    const Expected expected[] = {
        {"a library beside the database", 0, 2},
        {"the first of two libraries of one name", 1, 1},
        {"a library in the parent folder", 2, 1},
        {"an unknown library: library 0", 0, 1},
        {"an unknown clip: clip 0", 1, 0},
        {"a library the set does not hold: library 0", 0, 0},
        {"a path too long for its buffer: library 0", 0, 0},
    };
    ASSERT_EQ(package->getClipReferences().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].what);
        EXPECT_EQ(package->getClipReferences()[i].libraryIndex, expected[i].library);
        EXPECT_EQ(package->getClipReferences()[i].clipIndex, expected[i].clip);
    }
    // "idle" is clip 0 of library 0, so the last row would look the same for a genuine match; the
    // message shows that the path was refused.
    EXPECT_EQ(CountLogged("the path of library \"long\" does not fit"), 1);

    // Type 7 is skipped and the broken controller is not made; the circular one blends the resolved clips.
    ASSERT_EQ(package->getControllers().size(), 1u);
    IParametricController* turn = package->findController("turn");
    ASSERT_NE(turn, nullptr);
    SWeightedClip out[IParametricController::kMaxWeightedClips];
    // The vertices sit at 0.25 and 0.75 and use clip references 0 and 1. The direction lands
    // midway between them, at 0.5, so each clip gets half the weight: "run" as (0, 2) and "down"
    // as (1, 1).
    ASSERT_EQ(turn->getClipWeights({-1, 0, 0}, out), 2u);
    EXPECT_EQ(out[0].libraryIndex, 0);
    EXPECT_EQ(out[0].clipIndex, 2);
    EXPECT_FLOAT_EQ(out[0].weight, 0.5f);
    EXPECT_EQ(out[1].libraryIndex, 1);
    EXPECT_EQ(out[1].clipIndex, 1);

    // A graph count of 3 gives three slots, all of them null.
    ASSERT_EQ(package->getGraphs().size(), 3u);
    for (const auto& graph : package->getGraphs()) {
        EXPECT_EQ(graph, nullptr);
    }
    EXPECT_EQ(database.constructAnimationPackage("villain"), nullptr);
}

TEST_F(AnimationPackageTest, AGraphCountNoPackageCouldUseIsRefused) {
    tools::SPackageDescription package = Hero();
    package.graphCount = 0xFFFFFFFFu;
    // The database is a temporary that is gone after this statement, so the checks below use the
    // package without it. The refused count, the largest 32-bit value, leaves the graph list empty
    // but does not stop the package from being built.
    const Ptr<CAnimationPackage> built = WritePackage(package).constructAnimationPackage("hero");
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(built->getGraphs().empty());
    EXPECT_EQ(CountLogged("4294967295 animation graphs refused"), 1);
}

} // namespace
