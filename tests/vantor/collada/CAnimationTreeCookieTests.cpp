// Tree cookies: an animation set bound to the nodes, cameras, lights, morph targets and materials of a scene, the
// channel lists its filter and override let through, the filters and track weights that refer to it, and the
// animator that makes one when it is attached and lets its targets go when it is detached.
#include "vantor/collada/CAnimationTreeCookie.h"

#include "vantor/collada/CAnimationTrackWeights.h"
#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CMorphingMesh.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/IParticleSystemSceneNode.h"
#include "vantor/collada/animation_track/CMaterialApplicatorInfo.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CNullDriver.h"

#include "tests/vantor/collada/AnimationFixture.h"
#include "tests/vantor/collada/TestAnimator.h"
#include "tests/vantor/collada/TestParticleSystemNode.h"
#include "tools/bdae/MeshDatabase.h"
#include "tools/bdae/SkinDatabase.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace vantor::collada;
using vantor::IWeakReference;
using vantor::Ptr;
namespace core = vantor::core;
namespace scene = vantor::scene;
namespace video = vantor::video;
using detail::CAnimationFilter;
using tests::SamplerKeys;
using tests::TrackOf;

// Material renderers that know "diffuseColor", whatever the effect.
class CColorRendererFactory : public CColladaFactory {
public:
    // Ignores its arguments and returns a new renderer with a single four-float parameter. A
    // material track that names another parameter therefore finds nothing to bind to, which the
    // "gloss" channel relies on.
    Ptr<video::CMaterialRenderer> createMaterialRenderer(const CColladaDatabase&, video::IVideoDriver*,
                                                         TResRef<SEffect>, const char*, const char*,
                                                         CRootSceneNode*) override {
        return Ptr<video::CMaterialRenderer>(new video::CMaterialRenderer(
            "colored",
            {video::SShaderParameterDef("diffuseColor", video::ESPS_NONE, video::ESPVT_FLOAT4, 1, 0xFFFFFFFF)}));
    }
};

// Builds a type 114 track that runs from four zeros at 0 to four ones at 1000. The name joins
// target and parameter, so two tracks on one material stay distinct: "hull-diffuseColor" and
// "hull-gloss".
tools::STrackDescription ParameterOf(const std::string& target, const std::string& parameter) {
    tools::STrackDescription track = TrackOf(target, SamplerKeys(114, {0, 1000}, {0, 0, 0, 0, 1, 1, 1, 1}, 4));
    track.name = target + "-" + parameter;
    track.parameter = parameter;
    return track;
}

// A scene of the nodes "hero" (a mesh with the material "hull"), "hip", "arm", "knee" and "leg", the light
// "lamp" and the camera "eye", animated by a track on each (the four angle types on the four limbs), a track of a
// node that is not there, a parameter the material's renderer lacks and an emitter parameter.
class CAnimationTreeCookieTest : public tests::AnimationTest {
protected:
    // The order matters: the database file must be written before it is opened, and the scene and
    // the animation set are then both made from that one database. A failed ASSERT here keeps the
    // test body from running, while TearDown() still runs and copes with members that are null.
    void SetUp() override {
        AnimationTest::SetUp();
        driver = new video::CNullDriver(nullptr, {64, 64});
        tools::SMeshDatabaseSource source;
        source.meshes = {tools::MakeGridMesh("quad", 1, 2.0f)};
        source.materials = {{"hull"}};
        source.lights = {{"lamp"}};
        source.cameras = {{"eye"}};
        const auto node = [](const char* id) {
            tools::SNodeSource made;
            made.id = id;
            return made;
        };
        tools::SNodeSource hero = node("hero");
        // The mesh, material, light and camera numbers of a node are indices into the source's
        // tables, and each table here has one entry, at 0.
        hero.mesh = 0;
        hero.materials = {0};
        tools::SNodeSource lamp = node("lamp");
        lamp.light = 0;
        tools::SNodeSource eye = node("eye");
        eye.camera = 0;
        source.nodes = {hero, node("hip"), node("arm"), node("knee"), node("leg"), lamp, eye};
        // Twelve tracks in all: two on "hero", four on the limbs, one each on "eye" and "lamp",
        // two on "hull", and one each for "ghost" and "spray", which the scene does not hold.
        source.animation = tests::AnimationOf(
            {tests::PositionTrackOf("hero"), TrackOf("hero", SamplerKeys(5, {0, 1000}, {0, 0, 0, 1, 0, 0, 0, 1}, 4)),
             tests::SingleFloatTrackOf("hip", 6), tests::SingleFloatTrackOf("arm", 7),
             tests::SingleFloatTrackOf("knee", 8), tests::SingleFloatTrackOf("leg", 9),
             TrackOf("eye", SamplerKeys(14, {0, 1000}, {0.5f, 1})), TrackOf("lamp", SamplerKeys(20, {0, 1000}, {1, 2})),
             ParameterOf("hull", "diffuseColor"), ParameterOf("hull", "gloss"), tests::PositionTrackOf("ghost"),
             TrackOf("spray", SamplerKeys(40, {0, 1000}, {0, 1}))});
        WriteData("scene.bdae", tools::WriteMeshDatabase(source));
        // The fixture's factory goes in with the file, so that constructScene() gives the material
        // the renderer defined above. The factory has to stay alive as long as the database uses
        // it.
        database.emplace("scene.bdae", &factory);
        root = database->constructScene(driver.get());
        ASSERT_NE(root, nullptr);
        set = new CAnimationSet;
        // Has to be set before compile(), since the tests also ask for the channels that find no
        // target.
        set->setKeepUnresolvedChannels(true);
        set->addAnimationDatabase(*database);
        set->compile();
        // The tests loop over a literal 12. Checking the count here keeps those loops from running
        // past the channels.
        ASSERT_EQ(set->getChannelCount(), 12u);
    }
    // Releases in the reverse order of SetUp(): the set, the scene, the database and then the
    // driver, before the base fixture cleans up.
    void TearDown() override {
        set = nullptr;
        root = nullptr;
        database.reset();
        driver = nullptr;
        AnimationTest::TearDown();
    }

    // The channel of that type and target.
    uint32_t ChannelOf(uint32_t type, const char* target, const char* parameter = nullptr) const {
        // Returns the first match in channel order. The parameter is compared only when one is
        // given, and it is needed for "hull", whose two channels share type 114 and the target
        // name.
        for (uint32_t c = 0; c < set->getChannelCount(); ++c) {
            const CAnimationSet::SChannelDescriptor& channel = set->getChannel(c);
            if (channel.type == type && std::string(channel.targetName) == target &&
                (parameter == nullptr || std::string(channel.parameterName) == parameter)) {
                return c;
            }
        }
        // ADD_FAILURE() marks the test as failed without leaving it, so an index must still be
        // returned. Channel 0 exists in this fixture, which lets the caller go on without reading
        // out of range.
        ADD_FAILURE() << "no channel " << type << " " << target;
        return 0;
    }
    // Gives the bare address for comparison with getTarget(). The temporary Ptr is gone on return,
    // so the result is good only while the scene holds the node.
    void* Node(const char* uid) const { return root->getSceneNodeFromUID(uid).get(); }

    // Declared ahead of the database and so destroyed after it.
    CColorRendererFactory factory;
    Ptr<video::CNullDriver> driver;
    // Optional because the file exists only once SetUp() has written it, and because TearDown()
    // must close it before the driver goes.
    std::optional<CColladaDatabase> database;
    Ptr<CRootSceneNode> root;
    Ptr<CAnimationSet> set;
};

// The constructor alone binds the targets here; no separate bindTargets() call is made. Each
// channel is then looked up by type and name and its bound address compared with the object found
// through the scene.
TEST_F(CAnimationTreeCookieTest, EveryChannelIsBoundToTheObjectItAnimates) {
    const Ptr<CAnimationTreeCookie> cookie(new CAnimationTreeCookie(root.get(), set));
    const Ptr<video::CMaterial> hull = root->getMaterialInstanceByName("hull", nullptr);
    ASSERT_NE(hull, nullptr);
    struct Case {
        uint32_t type;
        const char* target;
        const char* parameter;
        void* expected; // null: nothing bound
    };
    // Targets are untyped pointers, so the expected address must come from the type that is bound:
    // the camera node as CCameraSceneNode, the light object rather than its node, and the material
    // instance rather than "hero", which wears it.
    const Case cases[] = {
        {1, "hero", nullptr, Node("hero")},
        {5, "hero", nullptr, Node("hero")},
        // Every angle type binds its node.
        {6, "hip", nullptr, Node("hip")},
        {7, "arm", nullptr, Node("arm")},
        {8, "knee", nullptr, Node("knee")},
        {9, "leg", nullptr, Node("leg")},
        {14, "eye", nullptr, static_cast<scene::CCameraSceneNode*>(root->findCamera("eye").get())},
        {20, "lamp", nullptr, root->findLight("lamp")->getLight().get()},
        {114, "hull", "diffuseColor", hull.get()},
        // Not found: no target and no applicator info.
        {114, "hull", "gloss", nullptr},
        {1, "ghost", nullptr, nullptr},
        {40, "spray", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.target);
        const uint32_t channel = ChannelOf(c.type, c.target, c.parameter);
        EXPECT_EQ(cookie->getTarget(channel), c.expected);
        // Only the bound material channel has applicator info. It is left out here and examined
        // after the loop; every other case must have none.
        if (c.type != 114 || c.expected == nullptr) {
            EXPECT_EQ(cookie->getApplicatorInfo(channel), nullptr);
        }
    }
    // The scene has what the bound cases name.
    for (const char* uid : {"hero", "hip", "arm", "knee", "leg"}) {
        // A missing node would give null on both sides of the comparison above and pass unnoticed,
        // so the nodes themselves are checked too.
        EXPECT_NE(Node(uid), nullptr) << uid;
    }
    // The cast gives null both when there is no info and when it is of another kind, so the one
    // assertion below covers both.
    const auto* info = dynamic_cast<const animation_track::CMaterialApplicatorInfo*>(
        cookie->getApplicatorInfo(ChannelOf(114, "hull", "diffuseColor")));
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->getParameterName(), "diffuseColor");
    EXPECT_EQ(info->getParameterId(), hull->getMaterialRenderer()->getParameterID("diffuseColor"));

    // The layout is the set's.
    EXPECT_EQ(cookie->getChannelCount(), 12u);
    // Values are packed in channel order without gaps: each offset equals the sum of the sizes
    // before it, the first is 0, and the final sum is the total size.
    uint32_t total = 0;
    for (uint32_t c = 0; c < 12; ++c) {
        EXPECT_EQ(cookie->getValueOffset(c), total);
        EXPECT_EQ(cookie->getValueSize(c), set->getValueSizes()[c]);
        total += cookie->getValueSize(c);
    }
    EXPECT_EQ(cookie->getTotalValueSize(), total);
}

TEST_F(CAnimationTreeCookieTest, AMorphWeightChannelBindsItsMorphTargetsWeight) {
    // One triangle with two morph targets, which lift it by 1 and by 2 along Z. The normals and
    // the starting weights play no part in the check.
    tools::SMorphDescription morph;
    morph.basePositions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    morph.baseNormals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    morph.targetPositions = {{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}};
    morph.targetNormals = {morph.baseNormals, morph.baseNormals};
    morph.weights = {0.5f, 0.25f};
    WriteData("face.bdae", tools::WriteMorphDatabase(morph));
    CColladaDatabase face("face.bdae");
    const Ptr<CRootSceneNode> faceRoot = face.constructScene(driver.get());
    ASSERT_NE(faceRoot, nullptr);
    CMorphingMesh* mesh = faceRoot->findMorphingMesh("face-morph");
    ASSERT_NE(mesh, nullptr);

    tools::STrackDescription second = TrackOf("face-morph", SamplerKeys(18, {0, 1000}, {0, 1}));
    // The component counts morph targets from 0, so 1 means the second one. Its slot in the mesh
    // is one higher, 1 + 1 = 2, because slot 0 belongs to the base.
    second.component = 1;
    const Ptr<CAnimationSet> weights(new CAnimationSet);
    weights->setKeepUnresolvedChannels(true);
    weights->addAnimationDatabase(LoadAnimation(tests::AnimationOf({second}), "weights.bdae"));
    weights->compile();
    const Ptr<CAnimationTreeCookie> cookie(new CAnimationTreeCookie(faceRoot.get(), weights));
    // The second target's weight: the mesh keeps its base first.
    EXPECT_EQ(cookie->getTarget(0), mesh->getTargetWeightSlot(2));
}

TEST_F(CAnimationTreeCookieTest, ListsFollowTheFilterAndTheOverride) {
    // The lists depend on the set, the filter and the override but not on bound targets, so a
    // cookie without a scene is enough.
    const Ptr<CAnimationTreeCookie> cookie(new CAnimationTreeCookie(nullptr, set));
    EXPECT_TRUE(cookie->isDirty());
    cookie->rebuildLists();
    EXPECT_FALSE(cookie->isDirty());
    std::vector<uint16_t> every;
    for (uint16_t c = 0; c < 12; ++c) {
        every.push_back(c);
    }
    EXPECT_EQ(cookie->getAllList().getIndices(), every);
    EXPECT_TRUE(cookie->getOverrideList().getIndices().empty());
    EXPECT_TRUE(cookie->getRestList().getIndices().empty());
    // Mode 2 without an override walks the all list.
    cookie->setMode(CAnimationTreeCookie::EM_REST);
    // The addresses are compared, not the contents: the active list is one of the cookie's own
    // three lists and no copy.
    EXPECT_EQ(&cookie->getActiveList(), &cookie->getAllList());

    // Channels 1 to 5 pass the filter; the override covers 0 to 2.
    const Ptr<CAnimationFilter> filter(new CAnimationFilter(cookie.get(), CAnimationFilter::EIS_NONE));
    for (uint32_t c = 1; c <= 5; ++c) {
        filter->enableTarget(c);
    }
    const Ptr<CAnimationFilter> covered(new CAnimationFilter(cookie.get(), CAnimationFilter::EIS_NONE));
    // The override receives an empty filter, and no bit of it is set directly here. Channels
    // become covered through setRoutine(), even when the routine is null.
    const Ptr<CAnimationChannelOverride> channelOverride(new CAnimationChannelOverride(covered, nullptr));
    for (uint32_t c = 0; c <= 2; ++c) {
        channelOverride->setRoutine(c, nullptr, 1);
    }
    cookie->setFilter(filter);
    cookie->setOverride(channelOverride);
    EXPECT_TRUE(cookie->isDirty());
    cookie->rebuildLists();
    // The filter comes first and the override splits what is left. Of the covered channels 0, 1
    // and 2, channel 0 fails the filter and lands in no list; 1 and 2 go to the override list, and
    // 3, 4 and 5 to the rest.
    EXPECT_EQ(cookie->getAllList().getIndices(), (std::vector<uint16_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(cookie->getOverrideList().getIndices(), (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(cookie->getRestList().getIndices(), (std::vector<uint16_t>{3, 4, 5}));
    // The mode is still EM_REST from before. The same mode that fell back to the all list now
    // selects the rest list, because an override is set.
    EXPECT_EQ(&cookie->getActiveList(), &cookie->getRestList());
    cookie->setMode(CAnimationTreeCookie::EM_OVERRIDE);
    EXPECT_EQ(&cookie->getActiveList(), &cookie->getOverrideList());
    cookie->setMode(CAnimationTreeCookie::EM_ALL);
    EXPECT_EQ(&cookie->getActiveList(), &cookie->getAllList());

    // A change to the filter's bits is seen once the cookie is marked.
    filter->enableTarget(0);
    // The cookie is clean at this point, so this call keeps the old lists and the count stays at
    // 5. Code that edits the bits of a filter already in use must call markDirty() itself; the
    // next rebuild then sees channels 0 to 5, six in all.
    cookie->rebuildLists();
    EXPECT_EQ(cookie->getAllList().getIndices().size(), 5u);
    cookie->markDirty();
    cookie->rebuildLists();
    EXPECT_EQ(cookie->getAllList().getIndices().size(), 6u);
}

TEST_F(CAnimationTreeCookieTest, FiltersAndWeightsFindTheChannelsOfANode) {
    const Ptr<tests::CTestAnimator> animator(new tests::CTestAnimator(set));
    // Attaching creates the cookie. Filters and weights built from the animator take their
    // channels from it, so they have to be made after this call.
    root->addAnimator(animator);
    ASSERT_NE(animator->getTreeCookie(), nullptr);
    const uint32_t position = ChannelOf(1, "hero");
    const uint32_t rotation = ChannelOf(5, "hero");

    const Ptr<CAnimationFilter> filter(new CAnimationFilter(*animator, CAnimationFilter::EIS_NONE));
    // Channels are matched by the object they are bound to. The position and the rotation of
    // "hero" share one node, so both are enabled, while the material channels stay off although
    // "hero" wears that material.
    filter->enableTargetNode(root->getSceneNodeFromUID("hero").get());
    for (uint32_t c = 0; c < 12; ++c) {
        EXPECT_EQ(filter->isTargetEnabled(c), c == position || c == rotation) << c;
    }

    const Ptr<CAnimationTrackWeights> weights(new CAnimationTrackWeights(*animator));
    // New weights start at 1 for every channel, so the filter for ones holds them all and the
    // other two are empty.
    EXPECT_EQ(weights->getWeights(), std::vector<float>(12, 1.0f));
    EXPECT_FALSE(weights->getOneFilter()->isEmpty());
    EXPECT_TRUE(weights->getZeroFilter()->isEmpty());
    EXPECT_TRUE(weights->getPartialFilter()->isEmpty());
    // A weight given to a node reaches both of its channels and moves them from the filter for
    // ones to the filter for zeros.
    weights->SetTargetWeight(root->getSceneNodeFromUID("hero").get(), 0.0f);
    for (uint32_t c = 0; c < 12; ++c) {
        const bool hero = c == position || c == rotation;
        EXPECT_EQ(weights->getWeight(c), hero ? 0.0f : 1.0f) << c;
        EXPECT_EQ(weights->getZeroFilter()->isTargetEnabled(c), hero) << c;
        EXPECT_EQ(weights->getOneFilter()->isTargetEnabled(c), !hero) << c;
    }
    root->removeAnimator(animator);
}

TEST_F(CAnimationTreeCookieTest, TrackWeightsSortChannelsIntoOneZeroAndPartialFilters) {
    const Ptr<tests::CTestAnimator> animator(new tests::CTestAnimator(set));
    root->addAnimator(animator);
    const Ptr<CAnimationTrackWeights> weights(new CAnimationTrackWeights(*animator));
    // 0.5 is neither 0 nor 1, so every channel moves to the partial filter.
    weights->SetAllWeights(0.5f);
    for (uint32_t c = 0; c < 12; ++c) {
        EXPECT_TRUE(weights->getPartialFilter()->isTargetEnabled(c));
        EXPECT_FALSE(weights->getOneFilter()->isTargetEnabled(c));
        EXPECT_FALSE(weights->getZeroFilter()->isTargetEnabled(c));
    }
    // Setting one track takes its channel out of the filter it was in and puts it into the
    // matching one, so a channel is in one of the three at a time. Channel 5, not touched, keeps
    // 0.5.
    weights->SetTrackWeight(3, 1.0f);
    weights->SetTrackWeight(4, 0.0f);
    EXPECT_TRUE(weights->getOneFilter()->isTargetEnabled(3));
    EXPECT_FALSE(weights->getPartialFilter()->isTargetEnabled(3));
    EXPECT_TRUE(weights->getZeroFilter()->isTargetEnabled(4));
    EXPECT_FALSE(weights->getPartialFilter()->isTargetEnabled(4));
    EXPECT_EQ(weights->getWeight(3), 1.0f);
    EXPECT_EQ(weights->getWeight(4), 0.0f);
    EXPECT_EQ(weights->getWeight(5), 0.5f);
    root->removeAnimator(animator);
}

// Weights and filters that outlive their cookie see it gone and change nothing.
TEST_F(CAnimationTreeCookieTest, WeightsAndFiltersOfADestroyedCookieDoNothing) {
    Ptr<CAnimationTreeCookie> cookie(new CAnimationTreeCookie(root.get(), set));
    const Ptr<tests::CTestAnimator> animator(new tests::CTestAnimator(set));
    root->addAnimator(animator);
    const Ptr<CAnimationTrackWeights> weights(new CAnimationTrackWeights(*animator));
    const Ptr<CAnimationFilter> filter(new CAnimationFilter(*animator, CAnimationFilter::EIS_NONE));
    // Taken while the cookie still lives, so that its end can be observed afterwards without
    // keeping it alive.
    const Ptr<IWeakReference> reference = weights->getCookieReference();
    // Detaching alone would not end the cookie, as the animator holds on to it until the next
    // attach. Hence the removal followed by a second addAnimator().
    root->removeAnimator(animator);
    // A new cookie replaces the animator's when it is attached again; the old one goes.
    root->addAnimator(animator);
    // Null here also shows that neither the weights nor the filter owns the cookie; a counted
    // reference in either would have kept it.
    EXPECT_EQ(reference->getTarget(), nullptr);
    EXPECT_FALSE(filter->isCookieAlive());
    EXPECT_EQ(filter->getCookie(), nullptr);

    // With a living cookie these two calls would leave 0.25 on most channels and 0 on those of
    // "hero". The weights keep the 1.0 they started with.
    weights->SetAllWeights(0.25f);
    weights->SetTargetWeight(root->getSceneNodeFromUID("hero").get(), 0.0f);
    EXPECT_EQ(weights->getWeights(), std::vector<float>(12, 1.0f));
    filter->enableAll();
    filter->enableTargetNode(root->getSceneNodeFromUID("hero").get());
    filter->invert();
    EXPECT_TRUE(filter->isEmpty());
    root->removeAnimator(animator);
}

// Detaching forgets the targets: the animator, still holding its cookie, writes nothing into a scene freed since;
// attached to another scene it binds and writes that one.
TEST_F(CAnimationTreeCookieTest, ADetachedAnimatorNeverWritesTheSceneItLeft) {
    const Ptr<tests::CTestAnimator> animator(new tests::CTestAnimator(set));
    root->addAnimator(animator);
    // Holding the first cookie keeps its memory in use, so the later check that the animator has a
    // different cookie cannot be fooled by a reused address.
    const Ptr<CAnimationTreeCookie> firstCookie = animator->getTreeCookie();
    EXPECT_NE(firstCookie->getTarget(ChannelOf(1, "hero")), nullptr);
    root->removeAnimator(animator);
    EXPECT_EQ(animator->getTreeCookie(), firstCookie); // kept until replaced
    for (uint32_t c = 0; c < 12; ++c) {
        EXPECT_EQ(firstCookie->getTarget(c), nullptr) << c;
    }
    root = nullptr; // the scene goes, nodes, light, camera and material with it
    // No channel has a target any more, so nothing is applied, yet the animator's time still moves
    // on to 500.
    animator->animateNode(nullptr, 500);
    EXPECT_TRUE(animator->applied.empty());

    // The same database builds a second scene with the same names, so the unchanged set can bind
    // to it.
    const Ptr<CRootSceneNode> second = database->constructScene(driver.get());
    ASSERT_NE(second, nullptr);
    second->addAnimator(animator);
    EXPECT_NE(animator->getTreeCookie(), firstCookie);
    // The time adds to the 500 passed while detached: 500 + 250 = 750. The expected position
    // belongs to three quarters of the track, not to one quarter.
    animator->animateNode(second.get(), 250); // the track at 750 ms of 0..1000
    EXPECT_FALSE(animator->applied.empty());
    const core::vector3df& position = second->getSceneNodeFromUID("hero")->getPosition();
    EXPECT_FLOAT_EQ(position.X, 7.5f);
    EXPECT_FLOAT_EQ(position.Z, 22.5f);
    // Detaches the animator before the local scene is released at the end of the test.
    second->removeAnimators();
}

// 33 channels of one cookie: two mask words, whose bits past the channels stay clear whatever is done.
class CAnimationFilterTest : public tests::AnimationTest {
protected:
    // One channel more than a 32-bit word holds. The names run from "light10" to "light42", all
    // different, so each track gets a channel of its own.
    void SetUp() override {
        AnimationTest::SetUp();
        std::vector<tools::STrackDescription> tracks;
        for (int i = 0; i < 33; ++i) {
            tracks.push_back(TrackOf("light" + std::to_string(10 + i), SamplerKeys(20, {0, 1000}, {0, 1})));
        }
        set = new CAnimationSet;
        set->addAnimationDatabase(LoadAnimation(tests::AnimationOf(tracks), "lights.bdae"));
        set->setKeepUnresolvedChannels(true);
        set->compile();
        ASSERT_EQ(set->getChannelCount(), 33u);
        // No scene is needed: a filter takes only the channel count from the cookie to size its
        // mask.
        cookie = new CAnimationTreeCookie(nullptr, set);
    }
    void TearDown() override {
        cookie = nullptr;
        set = nullptr;
        AnimationTest::TearDown();
    }

    // Copies the mask words into a vector, so that a whole mask can be compared and printed at
    // once. It is a snapshot and does not follow later changes.
    static std::vector<uint32_t> Words(const detail::CAnimationFilterBase& filter) {
        return std::vector<uint32_t>(filter.getMask(), filter.getMask() + filter.getMaskWordCount());
    }

    Ptr<CAnimationSet> set;
    Ptr<CAnimationTreeCookie> cookie;
};

TEST_F(CAnimationFilterTest, BitsPastTheChannelsStayClear) {
    CAnimationFilter filter(cookie.get(), CAnimationFilter::EIS_NONE);
    filter.grab(); // on the stack: never released through its count
    // Channel c is bit c % 32 of word c / 32, so channel 32 is bit 0 of the second word. 33
    // channels need two words of four bytes, 8 in all.
    EXPECT_EQ(filter.getMaskByteSize(), 8u);
    EXPECT_TRUE(filter.isEmpty());
    filter.enableAll();
    EXPECT_EQ(Words(filter), (std::vector<uint32_t>{0xFFFFFFFFu, 1u}));
    // Inverting a full mask empties it.
    filter.invert();
    // A plain complement of the second word would give 0xFFFFFFFE and the filter would no longer
    // count as empty; the 31 bits without a channel must be masked off.
    EXPECT_EQ(Words(filter), (std::vector<uint32_t>{0u, 0u}));
    EXPECT_TRUE(filter.isEmpty());
    filter.invert();
    EXPECT_EQ(Words(filter), (std::vector<uint32_t>{0xFFFFFFFFu, 1u}));
    filter.disableTarget(32);
    filter.disableTarget(0);
    // Channel 32 was the sole bit of the second word, which becomes 0, and clearing channel 0
    // turns the first word into 0xFFFFFFFE.
    EXPECT_EQ(Words(filter), (std::vector<uint32_t>{0xFFFFFFFEu, 0u}));
    filter.disableAll();
    filter.enableTarget(32);
    EXPECT_TRUE(filter.isTargetEnabled(32));
    // Index 33 still falls inside the second word but names no channel, so it reads as disabled.
    EXPECT_FALSE(filter.isTargetEnabled(33));
    EXPECT_FALSE(filter.isEmpty());
}

TEST_F(CAnimationFilterTest, FiltersCombineWordByWord) {
    const Ptr<CAnimationFilter> some(new CAnimationFilter(cookie.get(), CAnimationFilter::EIS_NONE));
    some->enableTarget(1);
    some->enableTarget(2);
    some->enableTarget(32);
    const Ptr<CAnimationFilter> others(new CAnimationFilter(cookie.get(), CAnimationFilter::EIS_ALL));
    others->disableTarget(2);
    // The first words are 0x6 (channels 1 and 2) and 0xFFFFFFFB (all but 2), whose common bits are
    // 0x2. Channel 32 is set in both, so the second word stays 1.
    others->intersect(*some);
    EXPECT_EQ(Words(*others), (std::vector<uint32_t>{0x2u, 1u}));
    const Ptr<CAnimationFilter> copy(new CAnimationFilter(*some));
    EXPECT_TRUE(copy->equals(*some));
    EXPECT_EQ(copy->getCookie(), cookie.get());
    copy->assign(*others);
    EXPECT_TRUE(copy->equals(*others));
    copy->copyMask(*some);
    EXPECT_TRUE(copy->equals(*some));

    // A filter of a set with fewer channels meets only the words it has.
    const Ptr<CAnimationTreeCookie> empty(new CAnimationTreeCookie(nullptr, Ptr<CAnimationSet>()));
    const Ptr<CAnimationFilter> none(new CAnimationFilter(empty.get(), CAnimationFilter::EIS_ALL));
    // Even without channels the mask has one word, but no bit of it stands for a channel, so
    // EIS_ALL still gives an empty filter.
    EXPECT_EQ(none->getMaskByteSize(), 4u);
    EXPECT_TRUE(none->isEmpty());
    // The copy holds {0x6, 1} before this and is empty after it, so the second word, which the
    // shorter mask lacks, is cleared as well and not left as it was.
    copy->intersect(*none);
    EXPECT_TRUE(copy->isEmpty());
}

using tests::CTestParticleSystemNode;

// A track of one component (0 to 2) of a three-float emitter parameter.
tools::STrackDescription ComponentOf(const std::string& target, int32_t type, int32_t component) {
    tools::STrackDescription track = TrackOf(target, SamplerKeys(type, {0, 1000}, {0, 1}));
    track.targetInfo = true;
    // The mask has one bit per component: 1, 2 or 4 for components 0, 1 and 2. The default value
    // holds three floats to match the component count.
    track.componentMask = 1 << component;
    track.componentCount = 3;
    track.defaultValue = tools::FloatBytes({0, 0, 0});
    return track;
}

// Emitter-parameter channels of the system "Spray" (vector group 59 to 62, gated 67 and 89) and one of a system
// the scene does not hold.
class EmitterParameterChannelTest : public tests::AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        tools::SMeshDatabaseSource source;
        tools::SNodeSource base;
        base.id = "base";
        source.nodes = {base};
        source.animation = tests::AnimationOf({
            TrackOf("dust", SamplerKeys(35, {0, 1000}, {0, 1})),
            TrackOf("Spray", SamplerKeys(59, {0, 1000}, {0, 0, 0, 1, 1, 1}, 3)),
            ComponentOf("Spray", 60, 0),
            ComponentOf("Spray", 61, 1),
            ComponentOf("Spray", 62, 2),
            TrackOf("Spray", SamplerKeys(67, {0, 1000}, {0, 0, 0, 1, 1, 1}, 3)),
            TrackOf("Spray", SamplerKeys(89, {0, 1000}, {0, 1})),
        });
        WriteData("emitters.bdae", tools::WriteMeshDatabase(source));
        database.emplace("emitters.bdae");
        // No driver is needed, as the scene consists of one plain node.
        root = database->constructScene(nullptr);
        ASSERT_NE(root, nullptr);
        set = new CAnimationSet;
        set->setKeepUnresolvedChannels(true);
        set->addAnimationDatabase(*database);
        set->compile();
        // The particle system does not come from the database; it is added to the scene by hand.
        // That has to happen before a test makes its cookie, because the constructor looks the
        // systems up.
        system = new CTestParticleSystemNode("spray");
        for (const char* name : {"TargetSize", "SizeScale", "SizeScaleOverLife", "SpinScale", "SpinScaleOverLife"}) {
            system->parameters[name] = {0, 0, 0, 0};
        }
        // A first element other than 0 switches a gate on. The spin gate starts on and the size
        // gate off, so one test sees both outcomes.
        system->parameters["SpinScaleOverLife"][0] = 1;
        root->addParticleSystem(system);
    }
    void TearDown() override {
        system = nullptr;
        set = nullptr;
        root = nullptr;
        database.reset();
        AnimationTest::TearDown();
    }

    // The type alone identifies a channel here, since the seven tracks have seven different types.
    uint32_t ChannelOf(uint32_t type) const {
        for (uint32_t c = 0; c < set->getChannelCount(); ++c) {
            if (set->getChannel(c).type == type) {
                return c;
            }
        }
        ADD_FAILURE() << "no channel of type " << type;
        return 0;
    }

    std::optional<CColladaDatabase> database;
    Ptr<CRootSceneNode> root;
    Ptr<CAnimationSet> set;
    Ptr<CTestParticleSystemNode> system;
};

TEST_F(EmitterParameterChannelTest, ChannelsBindToTheNamedParameterOfTheSystemIgnoringCase) {
    const Ptr<CAnimationTreeCookie> cookie(new CAnimationTreeCookie(root.get(), set));
    void* targetSize = system->getParameter("TargetSize");
    // The four types of the vector group share one storage; the node's UID differs from the target in case.
    for (const uint32_t type : {59u, 60u, 61u, 62u}) {
        EXPECT_EQ(cookie->getTarget(ChannelOf(type)), targetSize) << type;
        EXPECT_EQ(cookie->getApplicatorInfo(ChannelOf(type)), nullptr);
    }
    // No system of that name: nothing bound.
    EXPECT_EQ(cookie->getTarget(ChannelOf(35)), nullptr);
    // Gated: "SpinScaleOverLife" is on, "SizeScaleOverLife" off.
    EXPECT_EQ(cookie->getTarget(ChannelOf(89)), system->getParameter("SpinScale"));
    // The parameter "SizeScale" itself exists, so it is the gate alone that keeps this channel
    // unbound.
    EXPECT_EQ(cookie->getTarget(ChannelOf(67)), nullptr);

    // Once the gate is on the size scale binds; switched off again, binding forgets the earlier target.
    system->parameters["SizeScaleOverLife"][0] = 1;
    // The gate is read when targets are bound, so a changed gate takes effect only after another
    // bindTargets(). The same cookie can be bound again and again.
    cookie->bindTargets(root.get());
    EXPECT_EQ(cookie->getTarget(ChannelOf(67)), system->getParameter("SizeScale"));
    system->parameters["SizeScaleOverLife"][0] = 0;
    cookie->bindTargets(root.get());
    EXPECT_EQ(cookie->getTarget(ChannelOf(67)), nullptr);
}

TEST_F(EmitterParameterChannelTest, UnbindingForgetsTheParametersSoTheSystemMayGoFirst) {
    const Ptr<CAnimationTreeCookie> cookie(new CAnimationTreeCookie(root.get(), set));
    ASSERT_NE(cookie->getTarget(ChannelOf(59)), nullptr);
    // Has to come before the system is released, because the cookie keeps plain addresses into the
    // parameters and does not own them.
    cookie->unbindTargets();
    // The system and the scene go; nothing the cookie keeps points into them (the sanitizer sees a read).
    system = nullptr;
    // The scene also holds the system, so the system is freed only once both references are gone.
    root = nullptr;
    // The channel count comes from the set, which is still alive, so the cookie can be walked
    // after the scene has gone.
    for (uint32_t c = 0; c < cookie->getChannelCount(); ++c) {
        EXPECT_EQ(cookie->getTarget(c), nullptr);
    }
}

} // namespace
