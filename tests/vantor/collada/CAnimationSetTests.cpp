// Animation sets: the tracks of several libraries compile into one sorted channel list, each library's source of
// every channel (its track, a rest value of its scene, or none) and the packed value layout.
#include "vantor/collada/CAnimationSet.h"

#include "bkf/DebugOutput.h"
#include "vantor/collada/STrackRecord.h"

#include "tests/vantor/collada/AnimationFixture.h"
#include "tests/vantor/collada/SizedTrackSet.h"
#include "tools/bdae/MeshDatabase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vantor::collada;
using tests::SamplerKeys;
using tests::TrackOf;
using vantor::Ptr;

// Writes small animation databases, combines them into a CAnimationSet and compares the resulting
// channels and bindings with what the tracks call for. Library stores and loads one database under
// a given name; Compile adds databases in vector order, so a database's place in the vector is its
// library index in getBinding, and compiles once they are all in. Channels turns the outcome into
// "type name" strings, and several tests check that list before they address a channel by its
// index. Tests of addChannel, addAnimationLibrary, constructAnimationSet and the value layout
// drive a set without Compile.
class CAnimationSetTest : public tests::AnimationTest {
protected:
    // Also leaves the file behind under its name, so a test may ignore the returned database and
    // have a set open the file by name.
    CColladaDatabase Library(const char* name, std::vector<tools::STrackDescription> tracks) {
        return LoadAnimation(tests::AnimationOf(std::move(tracks)), name);
    }
    // Leaving keepUnresolved false gives the strict result, in which a channel stays only if each
    // library has a track or a rest value for it.
    Ptr<CAnimationSet> Compile(const std::vector<CColladaDatabase>& libraries, bool keepUnresolved = false) {
        Ptr<CAnimationSet> set(new CAnimationSet);
        set->setKeepUnresolvedChannels(keepUnresolved);
        for (const CColladaDatabase& library : libraries) {
            set->addAnimationDatabase(library);
        }
        set->compile();
        return set;
    }
    // Keeps the set's own order and does not sort, so comparing the list checks the channel order
    // as well as its content.
    static std::vector<std::string> Channels(const CAnimationSet& set) {
        std::vector<std::string> names;
        for (uint32_t c = 0; c < set.getChannelCount(); ++c) {
            names.push_back(std::to_string(set.getChannel(c).type) + " " + set.getChannel(c).targetName);
        }
        return names;
    }
};

// A whole position (type 1) and a single component of it (type 3) meet on "hero". They share one
// channel, which takes its type and class from the first library's track.
TEST_F(CAnimationSetTest, CompatibleTypesOfOneTargetAreOneChannelDrivenByEachLibrarysTrack) {
    const CColladaDatabase whole = Library("whole.bdae", {tests::PositionTrackOf("hero")});
    const CColladaDatabase height = Library("height.bdae", {tests::SingleFloatTrackOf("hero", 3)});
    const Ptr<CAnimationSet> set = Compile({whole, height});
    ASSERT_EQ(Channels(*set), (std::vector<std::string>{"1 hero"}));
    EXPECT_EQ(set->getTrack(0), whole.getTrackRecord(0)->trackClass);
    EXPECT_EQ(set->getBinding(0, 0).kind, CAnimationSet::EBK_TRACK);
    // Pointers are compared: the binding refers to the database's own record, not to a copy of it.
    EXPECT_EQ(set->getBinding(0, 0).getTrack(), whole.getTrackRecord(0));
    // The second library's own track, evaluated through its own class.
    EXPECT_EQ(set->getBinding(1, 0).getTrack(), height.getTrackRecord(0));
    EXPECT_EQ(set->getLibraryCount(), 2u);
}

// Only the first library animates "ghost", and the test takes that channel through its three
// outcomes: dropped by default, kept with an empty binding when the flag is set, and kept with a
// rest value when the other library's scene has the node.
TEST_F(CAnimationSetTest, AChannelSomeLibraryCannotDriveIsDroppedUnlessKept) {
    const CColladaDatabase both =
        Library("both.bdae", {tests::PositionTrackOf("hero"), tests::PositionTrackOf("ghost")});
    const CColladaDatabase heroOnly = Library("hero.bdae", {tests::PositionTrackOf("hero")});
    EXPECT_EQ(Channels(*Compile({both, heroOnly})), (std::vector<std::string>{"1 hero"}));

    const Ptr<CAnimationSet> kept = Compile({both, heroOnly}, true);
    ASSERT_EQ(Channels(*kept), (std::vector<std::string>{"1 ghost", "1 hero"}));
    // Arguments are library, then channel: "ghost" sorts before "hero", so library 1 lacks a
    // source for channel 0 and has a track for channel 1.
    EXPECT_EQ(kept->getBinding(1, 0).kind, CAnimationSet::EBK_NONE);
    EXPECT_EQ(kept->getBinding(1, 0).source, nullptr);
    EXPECT_EQ(kept->getBinding(1, 1).kind, CAnimationSet::EBK_TRACK);

    // A library whose scene has the node drives the channel with the node's rest position.
    tools::SMeshDatabaseSource scene;
    tools::SNodeSource ghost;
    ghost.id = "ghost";
    ghost.position = {1, 2, 3};
    scene.nodes = {ghost};
    // The scene's animation leaves "ghost" out, so the node's position is the one source this
    // library can offer for it.
    scene.animation = tests::AnimationOf({tests::PositionTrackOf("hero")});
    WriteData("scene.bdae", tools::WriteMeshDatabase(scene));
    const CColladaDatabase withScene("scene.bdae");
    // The keep flag stays off here, so "ghost" survives only because a rest value counts as a
    // source.
    const Ptr<CAnimationSet> resolved = Compile({both, withScene});
    ASSERT_EQ(Channels(*resolved), (std::vector<std::string>{"1 ghost", "1 hero"}));
    const CAnimationSet::SBinding& rest = resolved->getBinding(1, 0);
    ASSERT_EQ(rest.kind, CAnimationSet::EBK_REST_VALUE);
    // The rest value comes as untyped bytes; copying them into floats avoids any assumption about
    // their alignment.
    float position[3];
    std::memcpy(position, rest.getRestValue(), sizeof(position));
    EXPECT_EQ(position[0], 1.0f);
    EXPECT_EQ(position[2], 3.0f);
    // A rest binding has no track, so code that evaluates bindings must look at the kind, or test
    // for null, first.
    EXPECT_EQ(rest.getTrack(), nullptr);
}

// The tracks are given out of order. Type ranks first and as a number, so "z" of type 1 precedes
// "b" of type 5, and 5 precedes 24. Names compare by character code, which puts "Z" before "a".
TEST_F(CAnimationSetTest, ChannelsAreOrderedByTypeThenByName) {
    const CColladaDatabase library =
        Library("order.bdae",
                {TrackOf("b", SamplerKeys(5, {0, 1000}, {0, 0, 0, 1, 0, 0, 0, 1}, 4)), tests::PositionTrackOf("z"),
                 tests::PositionTrackOf("a"), TrackOf("a", SamplerKeys(24, {0, 1000}, {1, 0})),
                 TrackOf("Z", SamplerKeys(24, {0, 1000}, {1, 0}))});
    EXPECT_EQ(Channels(*Compile({library})), (std::vector<std::string>{"1 a", "1 z", "5 b", "24 Z", "24 a"}));
}

// Type and target name alone do not identify a channel. Six tracks on two targets must give six
// channels, told apart by parameter for colours and textures and by component for morph targets.
TEST_F(CAnimationSetTest, EachMaterialParameterAndMorphTargetIsAChannelOfItsOwn) {
    tools::STrackDescription color = TrackOf("hull", SamplerKeys(114, {0, 1000}, {0, 0, 0, 0, 1, 1, 1, 1}, 4));
    color.parameter = "diffuseColor";
    tools::STrackDescription specular = color;
    // The copy gets its own track name but keeps target and type, so the two colours must be
    // separated by their parameter.
    specular.name = "hull-specular";
    specular.parameter = "specular";
    tools::STrackDescription first = TrackOf("face", SamplerKeys(18, {0, 1000}, {0, 1}));
    tools::STrackDescription second = first;
    second.name = "face-second";
    second.component = 1;
    const CColladaDatabase library =
        Library("parameters.bdae", {color, specular, first, second, tests::TextureTransformOf("hull", "texture0"),
                                    tests::TextureTransformOf("hull", "texture1")});
    // A second library animates only the second texture: its channel binds that track, not the first texture's.
    const CColladaDatabase secondTexture = Library("texture1.bdae", {tests::TextureTransformOf("hull", "texture1")});
    // Unresolved channels are kept because the second library drives just one of the six; without
    // the flag the other five would be dropped.
    const Ptr<CAnimationSet> set = Compile({library, secondTexture}, true);
    ASSERT_EQ(Channels(*set),
              (std::vector<std::string>{"18 face", "18 face", "114 hull", "114 hull", "115 hull", "115 hull"}));
    // Channels of one type and name keep no order among themselves.
    EXPECT_EQ(set->getChannel(0).component + set->getChannel(1).component, 1);
    // One side is wrapped in a string so that the texts are compared and not the pointers.
    EXPECT_NE(std::string(set->getChannel(2).parameterName), set->getChannel(3).parameterName);
    // The textures occupy channels 4 and 5 in either order. Once one index is known, 9 minus it
    // gives the other: 9 - 4 = 5 and 9 - 5 = 4.
    const uint32_t texture1 = std::string(set->getChannel(4).parameterName) == "texture1" ? 4 : 5;
    ASSERT_STREQ(set->getChannel(texture1).parameterName, "texture1");
    EXPECT_EQ(set->getBinding(1, 9 - texture1).kind, CAnimationSet::EBK_NONE);
    EXPECT_EQ(set->getBinding(1, texture1).getTrack(), secondTexture.getTrackRecord(0));
    // Record 5 is the sixth description passed to Library, so records keep the order of the
    // descriptions.
    EXPECT_EQ(set->getBinding(0, texture1).getTrack(), library.getTrackRecord(5));
    // The database's own lookup by target matches texture transforms by the target name alone.
    EXPECT_EQ(library.findAnimationTrackByTarget("hull", 117, 0, "texture1"), library.getAnimationTrack(4));
    EXPECT_EQ(library.findAnimationTrackByTarget("hull", 115, 0, nullptr), library.getAnimationTrack(4));
    // "face" has tracks, but of type 18, which is outside the texture transform group 115 to 119,
    // so nothing is found.
    EXPECT_FALSE(library.findAnimationTrackByTarget("face", 115, 0, "texture0"));
}

// Checks addChannel directly on an uncompiled set, then the whole compile path, where the
// classless track is passed over and the other track of the same target still gets its channel.
TEST_F(CAnimationSetTest, ATrackWithoutAClassAddsNoChannel) {
    // Type 21 has no class; type 20 has one.
    const CColladaDatabase library = Library("classless.bdae", {TrackOf("lamp", SamplerKeys(21, {0, 1000}, {0, 1})),
                                                                TrackOf("lamp", SamplerKeys(20, {0, 1000}, {0, 1}))});
    const Ptr<CAnimationSet> set(new CAnimationSet);
    EXPECT_EQ(set->addChannel(*library.getTrackRecord(0)), -1);
    EXPECT_EQ(set->addChannel(*library.getTrackRecord(1)), 0);
    EXPECT_EQ(set->addChannel(*library.getTrackRecord(1)), 0); // the channel it matches
    EXPECT_EQ(Channels(*Compile({library})), (std::vector<std::string>{"20 lamp"}));
}

TEST_F(CAnimationSetTest, LibrariesAreAddedOncePerFileAndAMissingOneIsReported) {
    Library("first.bdae", {tests::PositionTrackOf("hero")});
    Library("second.bdae", {tests::PositionTrackOf("hero")});
    const Ptr<CAnimationSet> set(new CAnimationSet);
    // The call returns the previous setting, which is put back after the capture so that later
    // tests are not affected.
    const bool debugOutput = bkf::SetDebugOutputEnabled(true);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(set->addAnimationLibrary("missing.bdae"), -1);
    EXPECT_EQ(set->addAnimationLibrary("first.bdae"), 0);
    EXPECT_EQ(set->addAnimationLibrary("second.bdae"), 1);
    // The missing file now yields 1, the index of the last library held, where it gave -1 on the
    // empty set.
    EXPECT_EQ(set->addAnimationLibrary("missing.bdae"), 1);
    // Adding a known file again returns its first index and leaves the count at two.
    EXPECT_EQ(set->addAnimationLibrary("first.bdae"), 0);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(debugOutput);
    EXPECT_EQ(set->getLibraryCount(), 2u);
    const std::string message = "ERROR: CAnimationSet::addAnimationLibrary: Unable to add url: missing.bdae\n";
    const std::size_t first = printed.find(message);
    // Must stop the test on failure, because the next search starts from this position and npos
    // plus a length would wrap to a small number.
    ASSERT_NE(first, std::string::npos) << printed;
    // The search resumes behind the first message, so each of the two failed calls has to print
    // its own.
    EXPECT_NE(printed.find(message, first + message.size()), std::string::npos) << printed;
}

// The libraries a set record lists lie in the folder of the database that holds it (a database at the top names
// them as they stand).
TEST_F(CAnimationSetTest, ASetRecordOfADatabaseBuildsACompiledSetOfItsLibraries) {
    for (const std::string folder : {"", "anims/"}) {
        SCOPED_TRACE("in \"" + folder + "\"");
        tools::SAnimationDescription moves = tests::AnimationOf({});
        // The record gives bare file names in both rounds; for "anims/" the libraries are found
        // only if the database's folder is put in front.
        moves.sets = {{"moves", {"walk.bdae", "run.bdae"}}};
        WriteData(folder + "moves.bdae", tools::WriteAnimationDatabase(moves));
        WriteData(folder + "walk.bdae",
                  tools::WriteAnimationDatabase(tests::AnimationOf({tests::PositionTrackOf("hero")})));
        WriteData(folder + "run.bdae", tools::WriteAnimationDatabase(tests::AnimationOf(
                                           {tests::PositionTrackOf("hero"), tests::PositionTrackOf("ghost")})));
        const CColladaDatabase database((folder + "moves.bdae").c_str());
        const Ptr<CAnimationSet> set = database.constructAnimationSet("moves");
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->getLibraryCount(), 2u);
        // Opening the same path again gives the same file, so equality shows which file the set
        // really loaded.
        EXPECT_EQ(set->getLibrary(0).getFile(), CColladaDatabase((folder + "walk.bdae").c_str()).getFile());
        // "ghost" is animated by run.bdae alone. Its absence shows that the set comes back
        // compiled, with unresolved channels dropped.
        EXPECT_EQ(Channels(*set), (std::vector<std::string>{"1 hero"}));
        EXPECT_EQ(database.constructAnimationSet("jumps"), nullptr);
    }
}

TEST_F(CAnimationSetTest, EachLibrarysRangeComesFromItsWholeAnimation) {
    tools::SAnimationDescription animation = tests::AnimationOf({tests::PositionTrackOf("hero")});
    // The start is not 0, so a duration taken from the end alone would be 1200 and fail; 1200 -
    // 200 gives 1000.
    animation.wholeAnimation = {"all", 200, 1200};
    const Ptr<CAnimationSet> set = Compile({LoadAnimation(animation, "range.bdae")});
    EXPECT_EQ(set->getStartTime(0), 200.0f);
    EXPECT_EQ(set->getEndTime(0), 1200.0f);
    EXPECT_EQ(set->getDuration(0), 1000.0f);
}

TEST(CAnimationSetChannelTypes, CompatibleTypesAreThoseOfOneGroup) {
    struct Case {
        uint32_t existing, candidate;
        bool compatible;
    };
    // Pairs such as 4 and 5, 13 and 14 or 103 and 104 straddle the border between two groups.
    // Types 120 and 200 belong to no group and so do not match even themselves, while 0, 18 and
    // 114 do.
    for (const Case& c :
         {Case{1, 3, true},      Case{4, 1, true},           Case{5, 9, true},     Case{6, 8, true},
          Case{10, 13, true},    Case{25, 29, true},         Case{99, 103, true},  Case{104, 108, true},
          Case{109, 113, true},  Case{115, 119, true},       Case{18, 18, true},   Case{114, 114, true},
          Case{0, 0, true},      Case{4, 5, false},          Case{13, 14, false},  Case{103, 104, false},
          Case{114, 115, false}, Case{14, 15, false},        Case{119, 119, true}, Case{120, 120, false},
          Case{200, 200, false}, Case{1, 0xFFFFFFFFu, false}}) {
        SCOPED_TRACE(::testing::Message() << c.existing << " and " << c.candidate);
        EXPECT_EQ(CAnimationSet::areChannelTypesCompatible(c.existing, c.candidate), c.compatible);
    }
}

// CSizedSet supplies the value sizes, so the layout can be tested with sizes that the tracks
// themselves would not have.
TEST_F(CAnimationSetTest, ValuesAreLaidOutInWholeWordsAndWhatDoesNotFitIsDropped) {
    const CColladaDatabase library = Library("sizes.bdae", {tests::PositionTrackOf("a"), tests::PositionTrackOf("b"),
                                                            tests::PositionTrackOf("c"), tests::PositionTrackOf("d")});
    const Ptr<CAnimationSet> set(new tests::CSizedSet({6, 4, 300, 3}));
    set->addAnimationDatabase(library);
    set->compile();
    // "c" needs 300 bytes, more than a size of the layout holds: dropped, never wrapped.
    EXPECT_EQ(Channels(*set), (std::vector<std::string>{"1 a", "1 b", "1 d"}));
    // Sizes round up to a multiple of 4: 6 becomes 8, 4 stays and 3 becomes 4. Offsets are the
    // running sum, 0, 8 and 8 + 4 = 12, and the dropped "c" takes no room.
    EXPECT_EQ(set->getValueSizes(), (std::vector<uint8_t>{8, 4, 4}));
    EXPECT_EQ(set->getValueOffsets(), (std::vector<uint16_t>{0, 8, 12}));
    // Counted before the larger set below is compiled, as that one drops a channel too.
    EXPECT_EQ(CountLogged("does not fit the value layout"), 1);

    // 262 channels of 252 bytes: the last starts past 65,535 bytes and is dropped.
    std::vector<tools::STrackDescription> many;
    for (int i = 0; i < 262; ++i) {
        // Counting from 1000 keeps each number at four digits, so the order by name is also the
        // order of creation.
        many.push_back(tests::PositionTrackOf("n" + std::to_string(1000 + i)));
    }
    // 252 is the largest multiple of 4 that fits a size of one byte.
    const Ptr<CAnimationSet> large(new tests::CSizedSet({252}));
    large->addAnimationDatabase(Library("many.bdae", many));
    large->compile();
    ASSERT_EQ(large->getChannelCount(), 261u);
    // Channel 260 starts at 260 * 252 = 65,520, which a 16-bit offset holds; the next would start
    // at 65,772.
    EXPECT_EQ(large->getValueOffsets().back(), 260 * 252);
    EXPECT_STREQ(large->getChannel(260).targetName, "n1260");
}

} // namespace
