// What a database builds beyond single records: its textures, effects from records, whole scenes with their
// flags, scenes of other files, node subtrees and node instances.
#include "vantor/collada/CColladaDatabase.h"

#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/scene/ISceneNodeAnimator.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CNullDriver.h"

#include "tests/support/MemoryTexture.h"
#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/CBdaeWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vantor::collada;
using tools::CBdaeWriter;
using vantor::Ptr;
using vantor::scene::ISceneNode;

// Stands in for a real animator set. It moves nothing and only keeps the file name it was given,
// so building a scene needs no working animation.
class SceneAnimator : public vantor::scene::ISceneNodeAnimator {
public:
    explicit SceneAnimator(std::string of) : database(std::move(of)) {}
    void animateNode(ISceneNode*, float) override {}
    Ptr<ISceneNodeAnimator> createClone() override { return nullptr; }
    std::string database;
};

// An attachment known only by its UID: a test that finds "marker" on a root knows the object came
// from the node "piece".
class AttachedMarker : public IRootAttachment {
public:
    const char* getUID() const override { return "marker"; }
    void onAttachToRoot(CRootSceneNode*) override {}
};

// Records what the scene construction asks of it: textures by image id, animators by file, effects by name.
class RecordingFactory : public CColladaFactory {
public:
    // The request is recorded before the texture is made, so the list keeps the order of the
    // calls. The driver goes unused, which lets the tests pass a null one, and the 1 by 1 memory
    // texture is enough for a non-null result.
    Ptr<vantor::video::ITexture> getTexture(const CColladaDatabase&, vantor::video::IVideoDriver*,
                                            TResRef<SImage> image) override {
        textures.push_back(image.get(SImage::id));
        vantor::video::STextureDesc desc;
        desc.width = desc.height = 1;
        return Ptr<vantor::video::ITexture>(new vantor::testing::MemoryTexture(desc));
    }
    // Leaves two traces of one call: the file name in the list and the animator returned. The
    // tests compare both, which shows that an animator asked for also reaches the root.
    Ptr<vantor::scene::ISceneNodeAnimator> createAnimatorSet(const CColladaDatabase& database) override {
        animators.push_back(database.getFileName());
        return Ptr<vantor::scene::ISceneNodeAnimator>(new SceneAnimator(database.getFileName()));
    }
    // Decides whether the scene of another file, reached through a node instance, brings its own
    // animator. Tests that count animators for the scene flags turn it off.
    bool shouldLoadNodeAnimations() override { return nodeAnimations; }
    Ptr<vantor::video::CMaterialRenderer> createMaterialRenderer(const CColladaDatabase&, vantor::video::IVideoDriver*,
                                                                 TResRef<SEffect> effect, const char* effectName,
                                                                 const char*, CRootSceneNode*) override {
        // The suffix shows whether a record came with the name: "lit" with its record is stored as
        // "lit+record", an empty reference with an empty name as "".
        effects.push_back(std::string(effectName) + (effect ? "+record" : ""));
        return Ptr<vantor::video::CMaterialRenderer>(new vantor::video::CMaterialRenderer(effectName, {}));
    }
    // The node "piece" hands the root it is built under an attached object.
    Ptr<ISceneNode> createNode(const CColladaDatabase& database, const TResRef<SNode>& record,
                               CRootSceneNode* root) override {
        // The root can be null, so it is tested before use. For an instanced node it is the root
        // of the instance, not that of the scene, and the instance test relies on this to watch
        // the object move up.
        if (root != nullptr && std::string(record.get(SNode::id)) == "piece") {
            root->addAttachedObject(Ptr<IRootAttachment>(new AttachedMarker));
        }
        // The base class still builds the node itself; this override only adds the marker
        // beforehand.
        return CColladaFactory::createNode(database, record, root);
    }

    std::vector<std::string> textures;
    std::vector<std::string> animators;
    std::vector<std::string> effects;
    bool nodeAnimations = true;
};

// A node record with its id, a name, the identity transformation and visible.
void SetNode(CBdaeWriter& writer, CBdaeWriter::TRecord<SNode> node, const std::string& id) {
    // Name and id differ on purpose: lookups such as constructNodeSubtree take the id "frame",
    // while the built node is checked by "name of frame".
    tools::SetIdentityNode(writer, node, id, "name of " + id);
}

// A node instance (kind 10) of "#" + id in the file (empty: this database).
void SetNodeInstance(CBdaeWriter& writer, CBdaeWriter::TRecord<SNode> node, const std::string& file,
                     const std::string& id) {
    const auto instances = writer.addTable<SInstance>(1);
    const auto data = writer.add<SNodeInstance>();
    if (!file.empty()) {
        // The field is written only for another file; left unset, the reference is looked up in
        // the database that holds the instance.
        writer.set(data, SNodeInstance::externalFile, file);
    }
    // The reference is a fragment, so "part" is stored as "#part", also when the node lies in
    // another file.
    writer.set(data, SNodeInstance::reference, "#" + id);
    // Kind and data belong together: the kind says that the place stored next holds an
    // SNodeInstance.
    writer.set(instances[0], SInstance::kind, kNodeInstance);
    writer.set(instances[0], SInstance::data, data.place);
    writer.set(node, SNode::instances, instances);
}

// "main.bdae": images "grass" and "stone", an effect "lit", one track, and the scene "Main" of the nodes
// "frame" (child "part"), "holder" (an instance of "part") and "visitor" (an instance of "piece" in
// "other.bdae"). "other.bdae": the scene of "piece" (child "bolt") and one track.
std::pair<std::string, std::string> MainAndOtherDatabases() {
    CBdaeWriter main;
    const auto images = main.addTable<SImage>(2);
    main.set(images[0], SImage::id, "grass");
    main.set(images[0], SImage::fileName, "grass.png");
    main.set(images[1], SImage::id, "stone");
    main.set(images[1], SImage::fileName, "stone.png");
    main.set(main.root(), SResRoot::images, images);
    const auto effects = main.addTable<SEffect>(1);
    main.set(effects[0], SEffect::id, "lit");
    main.set(main.root(), SResRoot::effects, effects);
    // One track is enough for the database to count as animated. Without any, as in "still.bdae",
    // the animator flag has no effect.
    const auto tracks = main.addTable<SAnimation>(1);
    main.set(tracks[0], SAnimation::name, "spin");
    main.set(main.root(), SResRoot::tracks, tracks);
    const auto nodes = main.addTable<SNode>(3);
    const auto children = main.addTable<SNode>(1);
    SetNode(main, nodes[0], "frame");
    // "part" hangs below "frame" and is not a node of the scene's top level, so the instance in
    // "holder" also tests that a reference finds nested nodes.
    main.set(nodes[0], SNode::children, children);
    SetNode(main, children[0], "part");
    SetNode(main, nodes[1], "holder");
    SetNodeInstance(main, nodes[1], "", "part");
    SetNode(main, nodes[2], "visitor");
    SetNodeInstance(main, nodes[2], "other.bdae", "piece");
    tools::AddVisualScene(main, nodes, "main", "Main");

    CBdaeWriter other;
    const auto otherTracks = other.addTable<SAnimation>(1);
    other.set(otherTracks[0], SAnimation::name, "turn");
    other.set(other.root(), SResRoot::tracks, otherTracks);
    const auto pieces = other.addTable<SNode>(1);
    const auto bolts = other.addTable<SNode>(1);
    SetNode(other, pieces[0], "piece");
    other.set(pieces[0], SNode::children, bolts);
    SetNode(other, bolts[0], "bolt");
    tools::AddVisualScene(other, pieces, "other", "Other");
    // The order matters to SetUp, which unpacks the pair as main first and other second.
    return {main.write(), other.write()};
}

class SceneConstructionTest : public tests::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        const auto [main, other] = MainAndOtherDatabases();
        WriteData("main.bdae", main);
        // The name must match the one stored in the instance of "visitor", or that instance would
        // not find its file.
        WriteData("other.bdae", other);
    }

    // Walks the direct children only, in sibling order. A child without a name gives an empty
    // string, since a std::string must not be built from null.
    static std::vector<std::string> ChildNames(const ISceneNode& node) {
        std::vector<std::string> names;
        for (const ISceneNode* child = node.getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            names.push_back(child->getName() != nullptr ? child->getName() : "");
        }
        return names;
    }
    // Gives the first direct child of that name, or null when there is none; it does not search
    // deeper, so callers assert the result before using it.
    static const ISceneNode* Child(const ISceneNode& node, const std::string& name) {
        for (const ISceneNode* child = node.getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            if (child->getName() != nullptr && child->getName() == name) {
                return child;
            }
        }
        return nullptr;
    }

    // GoogleTest makes a new fixture for each test, so the lists start empty and nodeAnimations
    // starts true. Within one test they add up until cleared.
    RecordingFactory factory;
};

TEST_F(SceneConstructionTest, TexturesOfTheImagesAreBuiltInTableOrder) {
    const CColladaDatabase database("main.bdae", &factory);
    // An empty image reference gives null before the factory is asked, which the empty list on the
    // next line confirms.
    EXPECT_EQ(database.constructTexture(nullptr, TResRef<SImage>()), nullptr);
    EXPECT_TRUE(factory.textures.empty());
    std::vector<Ptr<vantor::video::ITexture>> textures;
    database.loadImages(nullptr, &textures);
    EXPECT_EQ(factory.textures, (std::vector<std::string>{"grass", "stone"}));
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_NE(textures[0], nullptr);
    // The vector is optional. The second load asks the factory for both images again, so the count
    // goes from 2 to 4.
    database.loadImages(nullptr);
    EXPECT_EQ(factory.textures.size(), 4u);
}

TEST_F(SceneConstructionTest, AnEffectRecordBuildsItsRendererAndNoRecordThePinkOne) {
    const Ptr<vantor::video::CNullDriver> driver(new vantor::video::CNullDriver(nullptr, {64, 64}));
    const CColladaDatabase database("main.bdae", &factory);
    EXPECT_NE(database.constructEffectFromRecord(driver.get(), database.findEffect("lit")), nullptr);
    // A missing record is no failure: the factory is still asked, with an empty name and no
    // record, and a renderer comes back.
    EXPECT_NE(database.constructEffectFromRecord(driver.get(), TResRef<SEffect>()), nullptr);
    EXPECT_EQ(factory.effects, (std::vector<std::string>{"lit+record", ""}));
}

TEST_F(SceneConstructionTest, SceneFlagsLoadTheImagesAndAddTheDatabasesAnimator) {
    // Each row gives the flags and how many textures and animators they must yield. The value 3
    // sets both flags, so its row joins the two rows before it.
    const struct {
        uint32_t flags;
        size_t textures;
        size_t animators;
    } cases[] = {{0, 0, 0},
                 {CColladaDatabase::kSceneLoadingImages, 2, 0},
                 {CColladaDatabase::kSceneWithAnimator, 0, 1},
                 {3, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        factory.textures.clear();
        factory.animators.clear();
        // Otherwise the instance in "visitor" would ask for the animator of "other.bdae", and the
        // row for flags 0 would record one animator instead of none.
        factory.nodeAnimations = false;
        // The database is a temporary that is gone after this statement, so the checks below also
        // need a scene that outlives it.
        const Ptr<CRootSceneNode> root = CColladaDatabase("main.bdae", &factory).constructScene(nullptr, c.flags);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(factory.textures.size(), c.textures);
        EXPECT_EQ(root->getAnimators().size(), c.animators);
        EXPECT_EQ(factory.animators.size(), c.animators);
    }
    // A database without animation gets no animator, and the factory is not asked.
    factory.animators.clear();
    // A database with no tables at all still gives a root, so the missing animator can't be
    // mistaken for a failed construction.
    CBdaeWriter still;
    WriteData("still.bdae", still.write());
    const Ptr<CRootSceneNode> root = CColladaDatabase("still.bdae", &factory).constructScene(nullptr, 1);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->getAnimators().empty());
    EXPECT_TRUE(factory.animators.empty());
}

TEST_F(SceneConstructionTest, AFileGivesItsSceneItsNodeSubtreesAndItsAnimator) {
    factory.nodeAnimations = false;
    const Ptr<CRootSceneNode> scene = CColladaDatabase::constructSceneFromFile(nullptr, "main.bdae", 1, &factory);
    ASSERT_NE(scene, nullptr);
    EXPECT_STREQ(scene->getName(), "Main");
    EXPECT_EQ(scene->getAnimators().size(), 1u);
    // A file that can't be opened gives null rather than an empty scene.
    EXPECT_EQ(CColladaDatabase::constructSceneFromFile(nullptr, "missing.bdae"), nullptr);

    // Only the subtree of the node, under a root of its own.
    const Ptr<CRootSceneNode> frame = CColladaDatabase::constructNodeSubtree(nullptr, "main.bdae", "frame", &factory);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(ChildNames(*frame), std::vector<std::string>{"name of frame"});
    EXPECT_EQ(ChildNames(*frame->getFirstChild()), std::vector<std::string>{"name of part"});
    EXPECT_TRUE(frame->isBuilt());
    // Two ways to fail, both giving null: the file exists without such a node, or the file itself
    // is missing.
    EXPECT_EQ(CColladaDatabase::constructNodeSubtree(nullptr, "main.bdae", "nowhere", &factory), nullptr);
    EXPECT_EQ(CColladaDatabase::constructNodeSubtree(nullptr, "missing.bdae", "frame", &factory), nullptr);

    // The scene built above already recorded "main.bdae"; without clearing, the exact comparison
    // below would find two entries.
    factory.animators.clear();
    EXPECT_NE(CColladaDatabase::constructAnimator("other.bdae", &factory), nullptr);
    EXPECT_EQ(factory.animators, std::vector<std::string>{"other.bdae"});
    EXPECT_EQ(CColladaDatabase::constructAnimator("missing.bdae", &factory), nullptr);
}

TEST_F(SceneConstructionTest, NodeInstancesBuildTheNodeOfThisOrAnotherFileUnderARootOfItsOwn) {
    for (const bool nodeAnimations : {true, false}) {
        SCOPED_TRACE(nodeAnimations);
        factory.nodeAnimations = nodeAnimations;
        // Flags 0 keep the animator of "main.bdae" out, so an animator found below can come only
        // from the instance.
        const Ptr<CRootSceneNode> scene = CColladaDatabase("main.bdae", &factory).constructScene(nullptr, 0);
        ASSERT_NE(scene, nullptr);
        // "holder" holds a root with a copy of "part"; "visitor" a root with "piece" and its "bolt" from the
        // other file, with that file's animator when the factory asks for node animations.
        const ISceneNode* holder = Child(*scene, "name of holder");
        ASSERT_NE(holder, nullptr);
        ASSERT_NE(holder->getFirstChild(), nullptr);
        EXPECT_EQ(holder->getFirstChild()->getType(), ESNT_COLLADA_ROOT);
        EXPECT_EQ(ChildNames(*holder->getFirstChild()), std::vector<std::string>{"name of part"});
        const ISceneNode* visitor = Child(*scene, "name of visitor");
        ASSERT_NE(visitor, nullptr);
        ASSERT_NE(visitor->getFirstChild(), nullptr);
        // This is the instance's root, one level above "piece"; the animator of the other file
        // sits here and not on the scene's root.
        const ISceneNode& visiting = *visitor->getFirstChild();
        EXPECT_EQ(ChildNames(visiting), std::vector<std::string>{"name of piece"});
        EXPECT_EQ(ChildNames(*visiting.getFirstChild()), std::vector<std::string>{"name of bolt"});
        EXPECT_EQ(visiting.getAnimators().size(), nodeAnimations ? 1u : 0u);
        // The instance's root handed its first attached object to the scene's root.
        ASSERT_EQ(scene->getAttachedObjects().size(), 1u);
        EXPECT_STREQ(scene->getAttachedObjects()[0]->getUID(), "marker");
    }
}

TEST_F(SceneConstructionTest, ANodeInstanceThatContainsItselfOrNamesNoNodeIsLoggedAndLeftOut) {
    CBdaeWriter writer;
    const auto nodes = writer.addTable<SNode>(2);
    SetNode(writer, nodes[0], "loop");
    // The node refers to itself, so following the reference without a check would never end.
    SetNodeInstance(writer, nodes[0], "", "loop");
    SetNode(writer, nodes[1], "lost");
    SetNodeInstance(writer, nodes[1], "", "nothing");
    tools::AddVisualScene(writer, nodes, "main", "Main");
    WriteData("loop.bdae", writer.write());
    const Ptr<CRootSceneNode> scene = CColladaDatabase("loop.bdae", &factory).constructScene(nullptr, 0);
    ASSERT_NE(scene, nullptr);
    // The loop builds one copy of itself, whose own instance is refused.
    const ISceneNode* loop = Child(*scene, "name of loop");
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(loop->getFirstChild(), nullptr);
    // Two steps down: the first child is the instance's root, and its first child is the copy of
    // "loop".
    const ISceneNode* copy = loop->getFirstChild()->getFirstChild();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFirstChild(), nullptr);
    EXPECT_EQ(CountLogged("node instance \"loop\" contains itself"), 1);
    // Only the instance is dropped; the node that carried it stays in the scene, without children.
    ASSERT_NE(Child(*scene, "name of lost"), nullptr);
    EXPECT_EQ(Child(*scene, "name of lost")->getFirstChild(), nullptr);
    EXPECT_EQ(CountLogged("node instance \"nothing\" not found"), 1);
}

} // namespace
