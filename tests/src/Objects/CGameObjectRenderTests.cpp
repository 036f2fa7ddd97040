// The game object's render side on hand-built scene trees: node flags, material packs, the render flags of
// the mesh record, animated materials (fade, scroll, fog), light links and the world box.
#include "Objects/CGameObject.h"

#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Objects/NodeGameDataFlags.h"
#include "Objects/Records/CComponentMesh.h"
#include "Render/CCoronaSceneNode.h"
#include "RenderTestScene.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CResFile.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::CEmptySceneNode;
using vantor::scene::ISceneNode;
using vantor::video::CMaterial;
using namespace vesk::test;

const float kWhite[4] = {1, 1, 1, 1};
const float kRed[4] = {1, 0, 0, 1};

// The fallback 0xDEAD keeps "no record" apart from "a record with no bits set", which reads as 0.
// A test that expects 0 therefore also proves that the record exists.
uint32_t NodeFlags(const ISceneNode& node) {
    const TGameData* data = GetNodeGameData(node);
    return data != nullptr ? data->flags : 0xDEADu;
}

// The flags are indexes into the record's flag array, not bit masks, while value goes into
// meshValue unchanged and is read as bits. MeshRecord(0x4, {1}) sets bit 0x4 of the value and
// switches on flags[1].
CComponentMesh MeshRecord(int32_t value, std::initializer_list<size_t> flags) {
    CComponentMesh record;
    record.fileName = "object.bdae";
    record.meshValue = value;
    for (size_t flag : flags) {
        record.flags[flag] = true;
    }
    return record;
}

// Members are built in the order of declaration and destroyed in reverse. The engine core
// therefore exists before the managers and nodes and outlives them, and the object goes first,
// while its tree and the level are still there. Keep core at the top and object at the bottom.
class GameObjectRenderTest : public ::testing::Test {
protected:
    // An object whose tree is the root with the given children, set up from the record like a level object.
    void Prepare(const CComponentMesh& record) {
        object.SetMesh(&record, root, 0);
        // Child positions reach the absolute transforms only through an update of the tree, so it
        // runs before Init and before a test's first Update, which measures distances to the
        // nodes.
        root->updateAbsolutePositionTree(true);
        object.Init(nullptr);
        // Update leaves the materials of an inactive object as they are, so without this call the
        // animation tests would see no change.
        object.SetActive(true);
    }

    ScopedEngineCore core;
    GlobalEventManager global;
    CLevel level;
    Ptr<ISceneNode> root{new CEmptySceneNode(0)};
    CGameObject object{1};
};

TEST_F(GameObjectRenderTest, NodeFlagsCreateRecordsOnlyWhenSettingAndOnlyOnMeshNodes) {
    const Ptr<TypedMeshNode> mesh = addMeshNode(*root, kNodeTypeMesh, "mesh", makeMesh({}));
    const Ptr<TypedMeshNode> light = addMeshNode(*mesh, kNodeTypeLight, "light", makeMesh({}));
    const Ptr<TypedMeshNode> skinned = addMeshNode(*light, kNodeTypeSkinnedMesh, "skinned", makeMesh({}));

    // Clearing a bit on a node that has no record must not create one, hence the null below.
    SetNodeGameDataFlags(mesh.get(), TGameData::SCREEN_COPY, false);
    EXPECT_EQ(GetNodeGameData(*mesh), nullptr);
    // The walk starts at the root but marks only the mesh and the skinned mesh. The root and the
    // light get no record, yet the light does not stop the descent to the node below it.
    SetNodeTreeGameDataFlags(root.get(), TGameData::GROUND_LAYER, true);
    EXPECT_EQ(NodeFlags(*mesh), TGameData::GROUND_LAYER);
    EXPECT_EQ(GetNodeGameData(*light), nullptr);
    EXPECT_EQ(NodeFlags(*skinned), TGameData::GROUND_LAYER); // found below a node of another kind
    EXPECT_EQ(GetNodeGameData(*root), nullptr);
    // Clearing the last bit keeps the record: the result is 0, not the 0xDEAD of a node without
    // one.
    SetNodeGameDataFlags(mesh.get(), TGameData::GROUND_LAYER, false);
    EXPECT_EQ(NodeFlags(*mesh), 0u);
}

TEST_F(GameObjectRenderTest, PacksSwapEveryBufferAndSkipExcludedSubtrees) {
    const Ptr<CMaterial> first = makeAnimatedMaterial(kWhite);
    const Ptr<CMaterial> second = makeAnimatedMaterial(kWhite);
    const Ptr<TypedMeshNode> shown = addMeshNode(*root, kNodeTypeMesh, "Body", makeMesh({first, second}));
    const Ptr<ISceneNode> hidden(new CEmptySceneNode(0));
    hidden->setName("Weapon");
    root->addChild(hidden);
    const Ptr<TypedMeshNode> below = addMeshNode(*hidden, kNodeTypeMesh, "Barrel", makeMesh({first}));
    object.AttachSceneNode(root);

    const Ptr<CMaterial> red = makeAnimatedMaterial(kRed);
    // The exclusion name is written in lower case while the node is called "Weapon", so matching
    // ignores case. It covers the whole subtree, which is why "Barrel" is left out as well.
    EXPECT_EQ(object.AddMaterialPack(nullptr, {"weapon"}), -1);
    EXPECT_EQ(object.GetMaterialPackCount(), 0); // a null material changes nothing
    // The first added pack gets index 1 because index 0 holds the materials the meshes came with.
    // The refused call above built neither of them.
    ASSERT_EQ(object.AddMaterialPack(red, {"weapon"}), 1);
    ASSERT_EQ(object.GetMaterialNodes().size(), 1u);
    // A pack stores one entry per mesh buffer, so the single replacement material appears twice
    // for the two buffers of "Body".
    EXPECT_EQ(object.GetMaterialNodes()[0].packs[1].size(), 2u);

    // The second argument sets or clears SCREEN_COPY on the affected nodes along with the swap.
    object.SelectMaterialPack(1, true);
    EXPECT_EQ(shown->getMesh()->getMaterial(0), red);
    EXPECT_EQ(shown->getMesh()->getMaterial(1), red);
    EXPECT_EQ(below->getMesh()->getMaterial(0), first);
    EXPECT_EQ(NodeFlags(*shown), TGameData::SCREEN_COPY);
    object.SelectMaterialPack(1, false); // the current pack: not even the bit changes
    EXPECT_EQ(NodeFlags(*shown), TGameData::SCREEN_COPY);

    object.SetMaterialFloat(1, "FadeFactor", 0.25f);
    // An unknown parameter name and a null name are both ignored, so the fade stays at 0.25 and
    // does not become 0.5.
    object.SetMaterialFloat(1, "NoSuchParameter", 0.5f);
    object.SetMaterialFloat(1, nullptr, 0.5f);
    object.SetMaterialTechnique(1, "main_LMB");
    EXPECT_FLOAT_EQ(floatParameter(*red, AP_FADE), 0.25f);
    EXPECT_EQ(red->getTechnique(), 1);
    EXPECT_FLOAT_EQ(floatParameter(*first, AP_FADE), 0.0f);

    // Clearing puts the original materials back buffer by buffer and takes the SCREEN_COPY bit
    // away. The node's record survives with flags 0.
    object.ClearMaterialPacks();
    EXPECT_EQ(shown->getMesh()->getMaterial(0), first);
    EXPECT_EQ(shown->getMesh()->getMaterial(1), second);
    EXPECT_EQ(NodeFlags(*shown), 0u);
    EXPECT_TRUE(object.GetMaterialNodes().empty());
    // Without an added pack, InitMaterials records just the originals, which makes a count of 1.
    object.InitMaterials({});
    EXPECT_EQ(object.GetMaterialPackCount(), 1);
}

TEST_F(GameObjectRenderTest, MeshRecordChoosesOneAnimationAndTheBatching) {
    // The mode is the third argument of SetMesh, and the last two fields are the expected batching
    // answers. The flag lists live as long as the array because Case is a plain aggregate; a
    // constructor taking the list would leave them dangling.
    struct Case {
        int32_t value;
        std::initializer_list<size_t> flags;
        int32_t mode;
        uint32_t renderFlags;
        bool batched;
        bool kind2;
    };
    // The rows show which request wins. A fade bit (0x4 or 0x8) beats both flag 0 and the 0x80
    // fog, flag 0 beats the fog, and in the last row the fog is left on its own. Scrolling from
    // flag 1 is added on top of a fade. Mode 1 batches the fade-out and screen copy rows but not
    // the fog row, and mode 2 gives the second kind of batching instead.
    const Case cases[] = {
        {0x4, {0}, 0, CGameObject::RF_FADE_IN, false, false},
        {0x8 | 0x80, {1}, 1, CGameObject::RF_FADE_OUT | CGameObject::RF_TEXTURE_SCROLL, true, false},
        {0x80, {0, 6}, 2, CGameObject::RF_LIGHT_LINK_KEY, false, true},
        {0x80, {0}, 1, CGameObject::RF_SCREEN_COPY, true, false},
        {0x80, {2}, 1, CGameObject::RF_HEIGHT_FOG, false, false},
    };
    for (const Case& c : cases) {
        CGameObject probe(2);
        const CComponentMesh record = MeshRecord(c.value, c.flags);
        probe.SetMesh(&record, Ptr<ISceneNode>(new CEmptySceneNode(0)), c.mode);
        EXPECT_EQ(probe.GetRenderFlags(), c.renderFlags) << c.value;
        EXPECT_EQ(probe.IsBatchedIntoZone(), c.batched) << c.value;
        EXPECT_EQ(probe.IsBatchableKind2(), c.kind2) << c.value;
    }
    CGameObject noMesh(3);
    // Flag 9 makes SetMesh drop the mesh altogether: no node is kept, and the 0x4 that would
    // otherwise ask for a fade-in sets nothing.
    const CComponentMesh skipped = MeshRecord(0x4, {9});
    noMesh.SetMesh(&skipped, root, 0);
    EXPECT_EQ(noMesh.GetRenderFlags(), 0u);
    EXPECT_FALSE(noMesh.GetSceneNode());
}

TEST_F(GameObjectRenderTest, SharedFadeMaterialIsClonedAndScrollsWithItsSource) {
    const Ptr<CMaterial> shared = makeAnimatedMaterial(kWhite);
    const Ptr<TypedMeshNode> nearNode = addMeshNode(*root, kNodeTypeMesh, "a", makeMesh({shared}), {0, 5.5f, 0});
    const Ptr<TypedMeshNode> farNode = addMeshNode(*root, kNodeTypeMesh, "b", makeMesh({shared}), {0, 20, 0});
    Prepare(MeshRecord(0x4, {1}));

    ASSERT_EQ(object.GetAnimatedMaterials().size(), 2u);
    // Two nodes at different distances need different fade values, which one material cannot hold.
    // The first node met keeps the shared material and the second gets the copy.
    const Ptr<CMaterial> clone = farNode->getMesh()->getMaterial(0);
    EXPECT_NE(clone, shared);
    // The source is the index of the entry the material was cloned from, here the first one.
    EXPECT_EQ(object.GetAnimatedMaterials()[1].source, 0);

    // With the default range of 1 to 10, the near node gives (5.5 - 1) / 9 = 0.5, and the far one
    // at 20 is clamped to 1. The scroll moves by 0.02 for this second, and the clone shows the
    // same offset as its source, so the two textures stay in step.
    object.Update(1000);
    EXPECT_FLOAT_EQ(floatParameter(*shared, AP_FADE), 0.5f);
    EXPECT_FLOAT_EQ(floatParameter(*clone, AP_FADE), 1.0f);
    EXPECT_FLOAT_EQ(floatParameter(*shared, AP_TEX_Y), 0.02f);
    EXPECT_FLOAT_EQ(floatParameter(*clone, AP_TEX_Y), 0.02f);

    object.SetActive(false); // an inactive object stands still
    object.Update(1000);
    EXPECT_FLOAT_EQ(floatParameter(*shared, AP_TEX_Y), 0.02f);
}

TEST_F(GameObjectRenderTest, FadeFollowsTheDistanceAlongTheNodeAxis) {
    struct Case {
        int32_t value;
        float distance;
        float fade;
    };
    // Fading in (0x4) computes (distance - 1) / 9 and fading out (0x8) computes (10 - distance) /
    // 9, both clamped to 0..1. At 5.5 both give 0.5, and at 10.5 the fade-out would be slightly
    // negative and becomes 0. The nodes sit at negative y, so only the size of the offset matters.
    const Case cases[] = {{0x4, 1.0f, 0.0f}, {0x4, 5.5f, 0.5f}, {0x4, 10.0f, 1.0f},
                          {0x8, 1.0f, 1.0f}, {0x8, 5.5f, 0.5f}, {0x8, 10.5f, 0.0f}};
    for (const Case& c : cases) {
        // Declared before the probe, so it is destroyed after it at the end of each round.
        GlobalEventManager caseGlobal;
        const Ptr<ISceneNode> tree(new CEmptySceneNode(0));
        const Ptr<CMaterial> material = makeAnimatedMaterial(kWhite);
        // Along the node's own y axis only: the offset across it does not count.
        addMeshNode(*tree, kNodeTypeMesh, "m", makeMesh({material}), {7, -c.distance, 0});
        CGameObject probe(2);
        const CComponentMesh record = MeshRecord(c.value, {});
        probe.SetMesh(&record, tree, 0);
        tree->updateAbsolutePositionTree(true);
        probe.Init(nullptr);
        probe.SetActive(true);
        // The fade depends on the distance and not on elapsed time, so one short step is enough to
        // reach the final value.
        probe.Update(16);
        EXPECT_FLOAT_EQ(floatParameter(*material, AP_FADE), c.fade) << c.value << " at " << c.distance;
    }
}

TEST_F(GameObjectRenderTest, FadeDistancesComeFromTheFirstTextThatNamesThem) {
    const Ptr<TypedMeshNode> outer = addMeshNode(*root, kNodeTypeMesh, "outer", makeMesh({}));
    outer->setUserText("fadeFar=20.5");
    addMeshNode(*outer, kNodeTypeMesh, "inner", makeMesh({}))->setUserText("fadeNear=3 fadeFar=4");
    // The search stops descending at the first node whose text names either key. The near distance
    // keeps its default of 1 although the inner text says 3, and the far one is 20.5, not 4.
    object.ReadFadeDistances(root.get());
    EXPECT_FLOAT_EQ(object.GetFadeNear(), 1.0f); // the inner text lies below a match
    EXPECT_FLOAT_EQ(object.GetFadeFar(), 20.5f);
}

TEST_F(GameObjectRenderTest, FogMovesFromTheReadValuesToTheTargetAndResetsWithAlphaZero) {
    const Ptr<CMaterial> material = makeAnimatedMaterial(kWhite);
    material->setParameterVector3(AP_FOG_Z, 0, vector3df(1, 2, 3));
    const float color[4] = {0.2f, 0.4f, 0.6f, 0.9f};
    material->setParameterVector4(AP_FOG_COLOR, 0, color);
    addMeshNode(*root, kNodeTypeMesh, "m", makeMesh({material}));
    // Setting up reads the material's own fog values as the starting point and writes the colour
    // back with alpha 0, so the 0.9 from above is gone.
    Prepare(MeshRecord(0x80, {}));

    const auto fogColor = [&material] {
        float value[4] = {};
        material->getParameterVector4(AP_FOG_COLOR, 0, value);
        return std::array<float, 4>{value[0], value[1], value[2], value[3]};
    };
    const auto fogZ = [&material] {
        vector3df value;
        material->getParameterVector3(AP_FOG_Z, 0, value);
        return value;
    };
    EXPECT_EQ(fogColor(), (std::array<float, 4>{0.2f, 0.4f, 0.6f, 0.0f}));

    // The colour has red in its lowest byte and alpha in its highest, so 0xFF0000FF is opaque red.
    // Halfway through, z goes from 1 to 6 on the way to 11, and red from 0.2 to 0.6. Alpha is not
    // blended: it already has the target's 1.0, not 0.5.
    object.ChangeFog(0xFF0000FFu, vector3df(11, 22, 33), false, 1000);
    object.Update(500);
    EXPECT_FLOAT_EQ(fogZ().X, 6.0f);
    EXPECT_FLOAT_EQ(fogZ().Z, 18.0f);
    EXPECT_FLOAT_EQ(fogColor()[0], 0.6f);
    EXPECT_FLOAT_EQ(fogColor()[1], 0.2f);
    EXPECT_FLOAT_EQ(fogColor()[3], 1.0f);
    // The time now adds up to 1100 of 1000 ms, so the blend has to stop at the target and not run
    // past it.
    object.Update(600);
    object.Update(600); // the transition is over: the targets stay
    EXPECT_FLOAT_EQ(fogZ().Y, 22.0f);
    EXPECT_FLOAT_EQ(fogColor()[0], 1.0f);
    EXPECT_FLOAT_EQ(fogColor()[1], 0.0f);

    // A duration of 0 writes the colour without waiting for an Update, and the true argument
    // leaves the fog vector at its last target. The second lowest byte is green, and the highest
    // byte of 0 gives alpha 0.
    object.ChangeFog(0x0000FF00u, vector3df(0, 0, 0), true, 0); // at once, colour only
    EXPECT_FLOAT_EQ(fogZ().Y, 22.0f);
    EXPECT_EQ(fogColor(), (std::array<float, 4>{0.0f, 1.0f, 0.0f, 0.0f}));

    // A second Init goes back to the values read the first time, not to those the material holds
    // now.
    object.Init(nullptr);
    EXPECT_FLOAT_EQ(fogZ().Y, 2.0f);
    EXPECT_EQ(fogColor(), (std::array<float, 4>{0.2f, 0.4f, 0.6f, 0.0f}));
}

TEST_F(GameObjectRenderTest, LightLinksShareOneRecordPerLightListAndCloneWhereListsDiffer) {
    const Ptr<CMaterial> shared = makeAnimatedMaterial(kWhite);
    addMeshNode(*root, kNodeTypeLight, "lamp", makeMesh({}));
    addMeshNode(*root, kNodeTypeLight, "torch", makeMesh({}));
    const Ptr<TypedMeshNode> first = addMeshNode(*root, kNodeTypeMesh, "first", makeMesh({shared}));
    // The text yields a single light: the repeated lamp counts once, the carriage return is not
    // taken as part of the name, a name without a light node is dropped, and the prio line is no
    // link.
    first->setUserText("prio=high\nlight=lamp\r\nlight=lamp\nlight=nothing");
    // A mesh node without a text takes its pivot parent's.
    const Ptr<TypedMeshNode> pivot = addMeshNode(*root, vantor::collada::ESNT_COLLADA_NODE, "wall_PIVOT", makeMesh({}));
    pivot->setUserText("light=lamp");
    const Ptr<TypedMeshNode> second = addMeshNode(*pivot, kNodeTypeMesh, "second", makeMesh({shared}));
    const Ptr<TypedMeshNode> third = addMeshNode(*root, kNodeTypeMesh, "third", makeMesh({shared}));
    third->setUserText("light=torch");
    // Flag 5 turns on the light links. Preparing the object also registers the lamp and the torch
    // with the level, in tree order, and the checks below rely on that order.
    Prepare(MeshRecord(0, {5}));

    ASSERT_EQ(level.GetLightNodes().size(), 2u);
    EXPECT_EQ(NodeFlags(*level.GetLightNodes()[0]), TGameData::LEVEL_LIGHT);
    // The cast is not checked at run time; it holds because light linking attaches this type of
    // record to the material.
    const auto* record = static_cast<TGameDataLightMat*>(shared->getGameData());
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->lights.size(), 1u);
    EXPECT_EQ(record->lights[0], level.GetLightNodes()[0].get());
    EXPECT_EQ(first->getMesh()->getMaterial(0), shared);
    EXPECT_EQ(second->getMesh()->getMaterial(0), shared); // the same list keeps the one record
    // The shared material already carries the lamp's list, so the torch needs a copy with a record
    // of its own. Writing into the shared one would change the lighting of the first two meshes.
    const Ptr<CMaterial> torchMaterial = third->getMesh()->getMaterial(0);
    ASSERT_NE(torchMaterial, shared);
    const auto* torchRecord = static_cast<TGameDataLightMat*>(torchMaterial->getGameData());
    ASSERT_NE(torchRecord, nullptr);
    ASSERT_EQ(torchRecord->lights.size(), 1u);
    EXPECT_EQ(torchRecord->lights[0], level.GetLightNodes()[1].get());
}

TEST_F(GameObjectRenderTest, CoronasTakeTheKeysTheirPivotTextNames) {
    struct Case {
        const char* text;
        float minDistance;
        float maxDistance;
        float minScale;
    };
    // A key the text leaves out keeps its default: 25 for the minimum distance, 50 for the maximum
    // and 0.5 for the scale. The second text puts coronasMinScale before coronasMin, so a reader
    // that matched only the beginning of a key would take 0.2 as the distance.
    const Case cases[] = {{"coronasMax=80", 25.0f, 80.0f, 0.5f},
                          {"coronasMinScale=0.2\ncoronasMin=5", 5.0f, 50.0f, 0.2f}};
    for (const Case& c : cases) {
        const Ptr<CCoronaSceneNode> corona(
            new CCoronaSceneNode(vantor::collada::CColladaDatabase(Ptr<vantor::collada::CResFile>()), {}));
        root->addChild(corona);
        addMeshNode(*corona, vantor::collada::ESNT_COLLADA_NODE, "glow_PIVOT", makeMesh({}))->setUserText(c.text);
        object.ReadCoronaSettings(root.get());
        EXPECT_FLOAT_EQ(corona->getMinDistance(), c.minDistance) << c.text;
        EXPECT_FLOAT_EQ(corona->getMaxDistance(), c.maxDistance) << c.text;
        EXPECT_FLOAT_EQ(corona->getMinScale(), c.minScale) << c.text;
        // The root is shared by the rounds, so the corona is detached to leave the next round with
        // only its own.
        corona->remove();
    }
}

TEST_F(GameObjectRenderTest, WorldBoxIsTheNodeBoxMovedNotRotated) {
    addMeshNode(*root, kNodeTypeMesh, "m", makeMesh({makeAnimatedMaterial(kWhite)}));
    const Ptr<ISceneNode> mesh = root->getSceneNodeFromName("m");
    object.SetPosition(vector3df(10, 0, 0));
    object.SetRotation(0, 0, 90);
    // Without a node the box starts at the object's position.
    EXPECT_EQ(object.GetWorldBoundingBox().MinEdge, vector3df(10, 0, 0)); // no node yet
    object.AttachSceneNode(mesh);
    // The mesh box runs from (-1, -1, 0) to (1, 1, 0), and adding the position (10, 0, 0) gives
    // the edges below. The position was set before the node was attached and still counts.
    const vantor::core::aabbox3df box = object.GetWorldBoundingBox();
    EXPECT_EQ(box.MinEdge, vector3df(9, -1, 0));
    EXPECT_EQ(box.MaxEdge, vector3df(11, 1, 0));
}

} // namespace
