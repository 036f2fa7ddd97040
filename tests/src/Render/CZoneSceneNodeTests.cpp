// The zone node's batches: static objects merged and taken out of the graph, objects shown, hidden and moved by
// id, and the LOD sets' levels chosen and stepped by camera distance.
#include "Render/CBatchSegNodeMap.h"
#include "Render/CZoneSceneNode.h"

#include "tests/vantor/scene/BatchMeshTestScene.h"

#include "vantor/os/Timer.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
namespace scene = vantor::scene;
namespace video = vantor::video;

// A quad node with a scene database's property text.
class ZoneTestQuadNode : public scene::CMeshSceneNode {
public:
    ZoneTestQuadNode(const Ptr<scene::IMesh>& mesh, std::string properties)
        : CMeshSceneNode(mesh, 0), m_properties(std::move(properties)) {}
    const char* getUserProperties() const override { return m_properties.empty() ? nullptr : m_properties.c_str(); }

private:
    std::string m_properties;
};

struct ZoneSceneNodeTest : ::testing::Test {
    ZoneSceneNodeTest() {
        camera = new scene::CCameraSceneNode(100, {0.5f, 0.5f, -20.0f}, {0.5f, 0.5f, 100.0f});
        world.manager->getRootSceneNode()->addChild(camera);
        world.manager->setActiveCamera(camera);
        zone = new CZoneSceneNode(5, &frusta);
        world.manager->getRootSceneNode()->addChild(zone);
    }
    ~ZoneSceneNodeTest() override { zone->removeAll(); }

    // A named quad at (x, 0, 5) under the parent (the zone when none), with an optional property text.
    Ptr<scene::ISceneNode> quad(const char* name, float x, scene::ISceneNode* parent = nullptr,
                                const std::string& properties = {}, bool dynamic = false) {
        const Ptr<scene::CMeshSceneNode> source = world.addQuad(x, 0, 5, material, 0, dynamic);
        const Ptr<scene::ISceneNode> node(new ZoneTestQuadNode(source->getMesh(), properties));
        source->remove();
        node->setName(name);
        (parent != nullptr ? parent : zone.get())->addChild(node);
        return node;
    }

    // An object: an empty node with the id under the zone.
    Ptr<scene::ISceneNode> object(int32_t id) {
        const Ptr<scene::ISceneNode> node(new scene::CEmptySceneNode(id));
        zone->addChild(node);
        return node;
    }

    // The frame's drawn index count.
    uint32_t frameIndices() {
        vantor::os::Timer::tick();
        world.driver->draws.clear();
        world.manager->onAnimate(0.0f, false);
        world.manager->drawAll(nullptr, false, true);
        uint32_t indices = 0;
        for (const auto& draw : world.driver->draws) {
            indices += draw.indexCount;
        }
        return indices;
    }

    void placeCamera(float z) {
        camera->setPosition({0.0f, 0.0f, z});
        camera->updateAbsolutePosition();
        zone->onAnimate(0.0f);
    }

    // Which of the set's levels 0 to 9 have every segment of their range visible.
    std::vector<bool> shownLevels(const CZoneSceneNode::LodSet& set) {
        const CZoneSceneNode::BatchGroup& group = zone->GetGroup(set.group);
        std::vector<bool> shown;
        for (const CZoneSceneNode::LodLevel& level : set.levels) {
            bool visible = !level.IsEmpty();
            for (uint32_t i = level.start; i < level.end; ++i) {
                visible = visible && group.batchNode->getBatchMesh()->getSegment(group.segments[i]).isVisible();
            }
            shown.push_back(visible);
        }
        return shown;
    }

    vantor::testing::BatchMeshScene world;
    Ptr<video::CMaterial> material = world.opaque();
    Ptr<scene::CCameraSceneNode> camera;
    std::vector<scene::SViewFrustum> frusta;
    Ptr<CZoneSceneNode> zone;
};

// Two static objects (one of two quads) and a dynamic one: the static ones leave the graph and their segments keep
// no node, yet all is drawn through the batch; hiding by id hides exactly that object's segments, an unknown id
// changes nothing, and materials come per segment.
TEST_F(ZoneSceneNodeTest, StaticObjectsLeaveTheGraphAndDrawThroughTheBatchAndAreShownAndHiddenById) {
    const Ptr<scene::ISceneNode> first = object(11);
    quad("a", 0, first.get());
    quad("b", 2, first.get());
    const Ptr<scene::ISceneNode> second = object(4);
    quad("c", 4, second.get());
    const Ptr<scene::ISceneNode> moving = quad("d", 6, nullptr, {}, true);
    moving->setID(9);
    zone->AddBatchObject(first, false);
    zone->AddBatchObject(second, false);
    zone->AddBatchObject(moving, true);
    zone->BuildBatches();

    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(moving->getParent(), zone.get());
    const CZoneSceneNode::BatchGroup& statics = zone->GetGroup(CZoneSceneNode::kStaticGroup);
    ASSERT_NE(statics.batchNode, nullptr);
    EXPECT_EQ(statics.batchNode->getParent(), zone.get());
    ASSERT_EQ(statics.segments.size(), 3u);
    for (const uint32_t segment : statics.segments) {
        EXPECT_EQ(statics.batchNode->getBatchMesh()->getExtraData(segment)->sourceNode, nullptr);
    }
    EXPECT_NE(zone->GetGroup(CZoneSceneNode::kDynamicGroup).batchNode, nullptr);
    // The dynamic quad draws itself and through its batch.
    moving->setVisible(false);
    EXPECT_EQ(frameIndices(), 4u * 6u);

    zone->SetBatchObjectVisible(11, false, nullptr, false);
    EXPECT_EQ(frameIndices(), 2u * 6u);
    zone->SetBatchObjectVisible(77, false, nullptr, false);
    zone->SetBatchObjectVisible(4, false, nullptr, true);
    EXPECT_EQ(frameIndices(), 2u * 6u);
    zone->SetBatchObjectVisible(11, true, nullptr, false);
    EXPECT_EQ(frameIndices(), 4u * 6u);

    std::vector<Ptr<video::CMaterial>> materials;
    zone->GetBatchObjectMaterials(11, materials, false);
    zone->GetBatchObjectMaterials(12, materials, false);
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_NE(materials[0], nullptr);
    EXPECT_EQ(materials[0], materials[1]);

    // Objects added after the build are ignored.
    zone->AddBatchObject(object(30), false);
    EXPECT_TRUE(zone->GetGroup(CZoneSceneNode::kStaticGroup).nodes.empty());
}

// A dynamic object moved and updated is rewritten where it now is; updated while its node is hidden, or with update
// false, its segments are hidden.
TEST_F(ZoneSceneNodeTest, UpdateBatchObjectRewritesAMovedDynamicObjectOrHidesIt) {
    const Ptr<scene::ISceneNode> moving = quad("d", 0, nullptr, {}, true);
    moving->setID(3);
    zone->AddBatchObject(moving, true);
    zone->BuildBatches();
    const CZoneSceneNode::BatchGroup& group = zone->GetGroup(CZoneSceneNode::kDynamicGroup);
    ASSERT_EQ(group.segments.size(), 1u);
    CGameBatchMesh& mesh = *group.batchNode->getBatchMesh();
    const uint32_t segment = group.segments[0];

    moving->setPosition({3.0f, 1.0f, 0.0f});
    moving->updateAbsolutePosition();
    zone->UpdateBatchObject(3, true);
    mesh.updateBoundingBox();
    const scene::CMeshBuffer& buffer = *mesh.getBufferForSegment(segment);
    const video::SVertexStream& positions = *buffer.getVertexStreams()->findStream(video::EVA_POSITION);
    ASSERT_NE(positions.buffer->getClientData(), nullptr);
    float xyz[3];
    std::memcpy(xyz,
                positions.buffer->getClientData() + positions.offset +
                    mesh.getSegment(segment).vertexStart * positions.stride,
                12);
    EXPECT_EQ(vector3df(xyz[0], xyz[1], xyz[2]), vector3df(3.0f, 1.0f, 5.0f));
    EXPECT_TRUE(mesh.getSegment(segment).isVisible());

    zone->UpdateBatchObject(3, false);
    EXPECT_FALSE(mesh.getSegment(segment).isVisible());
    zone->UpdateBatchObject(3, true);
    EXPECT_TRUE(mesh.getSegment(segment).isVisible());
    moving->setVisible(false);
    zone->UpdateBatchObject(3, true);
    EXPECT_FALSE(mesh.getSegment(segment).isVisible());
    zone->UpdateBatchObject(99, true);

    // Shown with its node given, the segments follow the node's parts; the node itself stays hidden.
    moving->setVisible(true);
    zone->SetBatchObjectVisible(3, true, moving.get(), true);
    EXPECT_TRUE(mesh.getSegment(segment).isVisible());
    EXPECT_FALSE(moving->isVisible());
}

// {LOD0, LOD2}: level 1 takes level 2's range and position; a level 1 node below level 0 puts its segments into
// level 0's range too; a name with "LOD" followed by neither digit nor "D" makes no set.
TEST_F(ZoneSceneNodeTest, LodSetsTakeTheirRangesFromTheNamedNodes) {
    const Ptr<scene::ISceneNode> tree = object(1);
    const Ptr<scene::ISceneNode> fine = quad("treeLOD0", 0, tree.get());
    quad("treeLOD2", 2, tree.get())->setPosition({7.0f, 0.0f, 0.0f});
    const Ptr<scene::ISceneNode> rock = object(2);
    const Ptr<scene::ISceneNode> rockFine = quad("rockLOD0", 4, rock.get());
    quad("rockLOD1", 6, rockFine.get());
    quad("bushLODx", 8, rock.get());
    zone->AddBatchObject(tree, false);
    zone->AddBatchObject(rock, false);
    zone->BuildBatches();

    const std::vector<CZoneSceneNode::LodSet>& sets = zone->GetLodSets();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_TRUE(zone->IsLodOn());
    const CZoneSceneNode::LodSet& treeSet = sets[0];
    EXPECT_EQ(treeSet.name, "tree");
    EXPECT_EQ(treeSet.levels[0].end - treeSet.levels[0].start, 1);
    EXPECT_FALSE(treeSet.levels[2].IsEmpty());
    EXPECT_TRUE(treeSet.levels[1].SameRange(treeSet.levels[2]));
    EXPECT_EQ(treeSet.levels[1].position, vector3df(7.0f, 0.0f, 0.0f));
    EXPECT_TRUE(treeSet.levels[3].IsEmpty());

    const CZoneSceneNode::LodSet& rockSet = sets[1];
    EXPECT_EQ(rockSet.name, "rock");
    EXPECT_EQ(rockSet.levels[0].end - rockSet.levels[0].start, 2);
    EXPECT_EQ(rockSet.levels[1].end - rockSet.levels[1].start, 1);
    EXPECT_GE(rockSet.levels[1].start, rockSet.levels[0].start);
    EXPECT_LE(rockSet.levels[1].end, rockSet.levels[0].end);
    const CZoneSceneNode::BatchObjInfo& rockInfo = zone->GetGroup(0).infos[1];
    EXPECT_EQ(rockInfo.end - rockInfo.start, 3);
}

// Levels 0 to 3 switched at 10, 20 and 30 units (no margin): the first choice, a jump from level 0 to beyond level
// 3 passing 1 and 2 in one frame, a distance equal to a bound keeping the level, and a second build making every
// set choose afresh.
TEST_F(ZoneSceneNodeTest, LevelsAreChosenThenSteppedAcrossSeveralBoundsInOneFrame) {
    const Ptr<scene::ISceneNode> tree = object(1);
    quad("treeLOD0", 0, tree.get(), "lod_dist=10");
    quad("treeLOD1", 0, tree.get(), "lod_dist=20");
    quad("treeLOD2", 0, tree.get(), "lod_dist=30");
    quad("treeLOD3", 0, tree.get());
    zone->AddBatchObject(tree, false);
    zone->BuildBatches();
    ASSERT_EQ(zone->GetLodSets().size(), 1u);
    const CZoneSceneNode::LodSet& set = zone->GetLodSets()[0];
    ASSERT_NE(set.ownTable, nullptr);
    EXPECT_EQ(set.table[1], 100.0f);
    EXPECT_EQ(set.table[10], 100.0f);
    EXPECT_EQ(set.table[12], 900.0f);

    const auto only = [](int level) {
        std::vector<bool> shown(kLodLevelCount, false);
        shown[level] = true;
        return shown;
    };
    struct Step {
        float cameraDistance;
        int level;
    };
    // The set's position is the origin; the camera moves along z.
    const Step steps[] = {{1.0f, 0}, {10.0f, 0}, {35.0f, 3}, {25.0f, 2}, {20.0f, 2}, {19.0f, 1}, {10.0f, 1}, {5.0f, 0}};
    for (const Step& step : steps) {
        placeCamera(step.cameraDistance);
        EXPECT_EQ(set.currentLevel, step.level) << step.cameraDistance;
        EXPECT_EQ(shownLevels(set), only(step.level)) << step.cameraDistance;
    }

    placeCamera(25.0f);
    zone->BuildBatches();
    EXPECT_EQ(set.currentLevel, -1);
    zone->onAnimate(0.0f);
    EXPECT_EQ(set.currentLevel, 2);
}

// Ten levels switched every unit: however far the camera goes, the level stops at 9.
TEST_F(ZoneSceneNodeTest, TheLevelNeverRisesAboveNine) {
    const Ptr<scene::ISceneNode> tree = object(1);
    for (int level = 0; level < kLodLevelCount; ++level) {
        const std::string name = "treeLOD" + std::to_string(level);
        quad(name.c_str(), 0, tree.get(), "lod_dist=" + std::to_string(level + 1));
    }
    zone->AddBatchObject(tree, false);
    zone->BuildBatches();
    const CZoneSceneNode::LodSet& set = zone->GetLodSets()[0];
    placeCamera(0.5f);
    EXPECT_EQ(set.currentLevel, 0);
    placeCamera(1e6f);
    EXPECT_EQ(set.currentLevel, 9);
    placeCamera(1e7f);
    EXPECT_EQ(set.currentLevel, 9);
}

} // namespace
