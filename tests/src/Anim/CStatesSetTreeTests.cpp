// The state-tree file: layers get their starting states, nodes their weights, filters and blender records, and
// damaged elements are skipped with the rest of the file still built.
#include "Anim/CStatesSetComponent.h"
#include "Anim/CustomSceneNodeAnimatorMixer.h"

#include "tests/src/Anim/StatesSetTestWorld.h"
#include "tests/vantor/CapturingLogSink.h"

#include "vantor/collada/CSceneNodeAnimatorBlender.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using tests::State;
using vantor::core::vector3df;

// Every node type over its own layers.
constexpr const char* kEveryNode = R"(<root name="top" type="blend">
  <node name="mix" type="mixer"><animator name="m0"/><animator name="m1"/></node>
  <node name="add" type="additive"><animator name="ad0"/><animator name="ad1"/><animator name="ad2"/></node>
  <node name="dir" type="directional"><animator name="d0"/><animator name="d1"/></node>
  <node name="circ" type="circular"><animator name="c0"/><animator name="c1"/></node>
  <node name="master" type="directional_master"><node name="dir2" type="directional"><animator/><animator/></node></node>
  <node name="mesh" type="mesh"><animator name="e0"/><animator name="e1"/><animator name="e2"/></node>
  <node name="plane" type="blend2d"><animator name="p0"/><animator name="p1"/><animator name="p2"/><animator/></node>
</root>)";

// Each test loads an animator tree and a state tree over the same six states and reads back the
// records the set built. The states idle, a, b and c loop, while fire and reload play once; a, b
// and c last 300 ms and fire 500, and the expected times below rest on these numbers.
class StatesSetTreeTest : public tests::StatesSetWorldTest {
protected:
    // The values are the row numbers of the table in Load, so both lists must keep the same order.
    // State names in the files are matched without regard to case: FIRE and B find the states fire
    // and b.
    enum Row { IDLE, FIRE, RELOAD, A, B, C };

    CStatesSetComponent& Load(const std::string& animatorTree, const std::string& stateTree) {
        return MakeWithStateTree(Table({State("idle", {{"idle", 1.0f}}, true), State("fire", {{"fire", 1.0f}}),
                                        State("reload", {{"reload", 1.0f}}), State("a", {{"a", 1.0f}}, true),
                                        State("b", {{"b", 1.0f}}, true), State("c", {{"c", 1.0f}}, true)}),
                                 Clips(), animatorTree, stateTree);
    }
    float Weight(const char* node, int input) const {
        // The cast gives null for a node whose animator is not a blender, and the result is used
        // at once, so the name passed in must be that of a blending node.
        const auto* blender = dynamic_cast<vantor::collada::CSceneNodeAnimatorBlender*>(
            animation->GetNode(animation->FindNode(node))->animator);
        return blender->getBlender().getWeight(static_cast<uint32_t>(input));
    }
    size_t BlenderCount() {
        return states->GetMeshBlenders().size() + states->GetBlend2Ds().size() + states->GetDirectionals().size() +
               states->GetCirculars().size() + states->GetDirectionalMasters().size() + states->GetMixers().size() +
               states->GetAdditives().size() + states->GetTransitionals().size();
    }
};

TEST_F(StatesSetTreeTest, AnimatorElementsStartLayerStatesThatInitKeeps) {
    // The file's states are applied first and Init runs after them: fire on layer 1 survives,
    // while layer 0 is put back to the default although the file asked for reload. The name nope
    // matches no layer and is passed over.
    Load(R"(<root name="top" type="blend"><animator name="l0"/><animator name="l1"/><animator name="l2"/></root>)",
         R"(<statetree><animator name="l1" state="FIRE"/><animator name="l0" state="reload"/>
            <animator name="nope" state="idle"/><animator name="l2" state="unknown"/></statetree>)");
    EXPECT_EQ(BlenderCount(), 0u);
    EXPECT_EQ(states->GetRootSide(), -1);
    // Init kept layer 1's state; layer 0 went back to the default state.
    EXPECT_EQ(states->GetCurrentState(1), FIRE);
    EXPECT_EQ(animation->GetLayer(1)->clip, Clip("fire"));
    EXPECT_EQ(states->GetCurrentState(0), IDLE);
    // An unknown state switches nothing, yet the layer is the tree's.
    EXPECT_EQ(states->GetCurrentState(2), -1);
    for (int layer = 0; layer < 3; ++layer) {
        EXPECT_EQ(states->GetLayerRecord(layer)->flags & 1u, 1u) << layer;
    }
}

TEST_F(StatesSetTreeTest, NodesBuildTheirRecordsWeightsAndFilters) {
    animationFilters.resize(1);
    animationFilters[0].nodes = {{"bone", 0.0f}};
    // An element for the same node may repeat, and each repetition adds a record: two for top and
    // two for add. The element called other adds none, though it names top as well.
    Load(kEveryNode, R"(<statetree>
      <node name="top" time="250"><weight index="1" value="0.25"/></node>
      <node name="top"/>
      <node name="add"/><node name="add"/>
      <node name="mix"><filter index="1" value="0.9" isAdditive="true"/><triangle v1="0,0" v2="1,0" v3="0,1"/></node>
      <node name="dir"><default_direction v="0, 2, 0"/><direction state="a" angle="0"/>
        <direction state="B" angle="90"/><direction state="nothing" angle="180"/></node>
      <node name="circ"><direction state="c" angle="45"/></node>
      <node name="master"><directional child="dir" speed="1.5"/></node>
      <node name="mesh"><triangle v1="0,0" v2="2,0" v3="0,2" s1="a" s2="b" s3="none"/></node>
      <other name="top"/>
    </statetree>)");

    const auto& transitionals = states->GetTransitionals();
    ASSERT_EQ(transitionals.size(), 2u);
    EXPECT_EQ(transitionals[0].duration, 250);
    EXPECT_EQ(transitionals[0].configuredDuration, 250);
    EXPECT_EQ(transitionals[1].configuredDuration, 0);
    // With two records of one name this search returns the first, whereas FindAdditive below
    // returns the last.
    EXPECT_EQ(states->FindTransitional("top"), 0);
    EXPECT_FLOAT_EQ(Weight("top", 1), 0.25f);

    ASSERT_EQ(states->GetAdditives().size(), 2u);
    EXPECT_EQ(states->GetAdditives()[1].children.size(), 3u);
    EXPECT_EQ(states->FindAdditive("add"), 1);

    // The filter reached the mixer, additive; a triangle under a mixer is ignored.
    ASSERT_EQ(states->FindMixer("mix"), 0);
    const auto* mixer = dynamic_cast<CustomSceneNodeAnimatorMixer*>(animation->GetNode(animation->FindNode("mix"))->animator);
    EXPECT_TRUE(mixer->getBlender().isAdditive());

    // The directional's forward is normalised and its first pair chosen.
    ASSERT_EQ(states->GetDirectionals().size(), 1u);
    const auto& directional = states->GetDirectionals()[0];
    EXPECT_EQ(directional.forward, vector3df(0, 1, 0));
    EXPECT_NEAR(directional.side.X, 1.0f, 1e-6f);
    ASSERT_EQ(directional.directions.size(), 3u);
    EXPECT_EQ(directional.directions[1].stateRow, B);
    // An unknown state name keeps its entry, with row -1, so the list still has all the angles of
    // the file. The corner s3 of the mesh triangle is treated alike.
    EXPECT_EQ(directional.directions[2].stateRow, -1);
    EXPECT_FLOAT_EQ(directional.directions[1].angle, 90.0f);
    // Forward itself reads as 360 degrees (the side keeps cos 90's rounding): wholly the first entry, as the
    // upper neighbour of the last. Init then cleared the records of layers the file did not name, not the clips.
    EXPECT_FLOAT_EQ(Weight("dir", 1), 1.0f);
    EXPECT_EQ(animation->GetLayer(animation->FindLayer("d1"))->clip, Clip("a"));
    EXPECT_EQ(states->GetCurrentState(animation->FindLayer("d1")), -1);
    // The circular node is read, not blended.
    ASSERT_EQ(states->FindCircular("circ"), 0);
    EXPECT_EQ(states->GetCurrentState(animation->FindLayer("c0")), -1);

    // The master's child takes its reference duration from its first direction state ("a", 300 ms).
    ASSERT_EQ(states->GetDirectionalMasters().size(), 1u);
    ASSERT_EQ(states->GetDirectionalMasters()[0].children.size(), 1u);
    const auto& child = states->GetDirectionalMasters()[0].children[0];
    EXPECT_EQ(child.directional, 0);
    EXPECT_FLOAT_EQ(child.speedThreshold, 1.5f);
    EXPECT_EQ(child.referenceDuration, 300);

    const auto& mesh = states->GetMeshBlenders();
    ASSERT_EQ(mesh.size(), 1u);
    EXPECT_EQ(mesh[0].layer2, animation->FindLayer("e2"));
    ASSERT_EQ(mesh[0].triangles.size(), 1u);
    EXPECT_FLOAT_EQ(mesh[0].triangles[0].v2x, 2.0f);
    EXPECT_EQ(mesh[0].triangles[0].s2, B);
    EXPECT_EQ(mesh[0].triangles[0].s3, -1);
}

TEST_F(StatesSetTreeTest, PositionsGetSyncTimesInOrderAndQuadsTheirCentre) {
    // The first position decides the names of the sync points, so ghost in the second one has no
    // place and is dropped. The indices of blendTri and blendQuad count positions from 0 in the
    // order read, not by idx: 1, 2, 3 means b, c and the unknown one. Semicolons, commas and
    // blanks all separate them.
    Load(kEveryNode, R"(<statetree><node name="plane">
      <blendPos idx="1" pos="0,0" s="a"><sync name="step" time="100"/></blendPos>
      <blendPos idx="2" pos="1,0" s="b"><sync name="step" time="50"/><sync name="ghost" time="7"/></blendPos>
      <blendPos idx="3" pos="0,1" s="c"><sync name="step" time="0"/></blendPos>
      <blendPos idx="4" pos="1,1" s="none"/>
      <blendTri indices="1; 2 , 3"/>
      <blendQuad indices="0 1 3 2"/>
    </node></statetree>)");
    ASSERT_EQ(states->FindBlend2D("plane"), 0);
    const auto& plane = states->GetBlend2Ds()[0];
    EXPECT_EQ(plane.layers[2], animation->FindLayer("p2"));
    // The first position was not idx 0: the blend is not cyclic and has "_START_", "_END_", then "step".
    EXPECT_EQ(plane.cyclic, 0);
    EXPECT_EQ(plane.syncCount, 3);
    EXPECT_EQ(plane.currentTriangle, -1);
    ASSERT_EQ(plane.positions.size(), 5u);
    struct Expected {
        int32_t row;
        std::vector<int32_t> times;
        std::vector<int32_t> order;
    };
    // The times stand in the order of the sync names, and order lists their indices by rising
    // time. For a, the times 0, 300 and 100 give 0, 2, 1. Equal times keep the order of the names:
    // c has 0 twice, and index 0 comes before index 2.
    const Expected expected[] = {{A, {0, 300, 100}, {0, 2, 1}},
                                 {B, {0, 300, 50}, {0, 2, 1}},
                                 {C, {0, 300, 0}, {0, 2, 1}},
                                 // An unknown state: no clip, so "_END_" stands at -1.
                                 {-1, {0, -1, 0}, {1, 0, 2}}};
    for (size_t i = 0; i < 4; ++i) {
        const auto* sync = plane.positions[i].GetSync();
        ASSERT_NE(sync, nullptr) << i;
        EXPECT_EQ(plane.positions[i].stateRow, expected[i].row) << i;
        EXPECT_EQ(sync->times, expected[i].times) << i;
        EXPECT_EQ(sync->order, expected[i].order) << i;
    }
    const auto& centre = plane.positions[4];
    // The quad adds a fifth position in the middle of its corners: for x that is (0 + 1 + 1 + 0) /
    // 4 = 0.5, and y comes out the same. It has no state of its own, only the corners it was made
    // from.
    ASSERT_NE(centre.GetCorners(), nullptr);
    EXPECT_EQ(*centre.GetCorners(), (CStatesSetComponent::TBlender2DCorners{0, 1, 3, 2}));
    EXPECT_FLOAT_EQ(centre.x, 0.5f);
    EXPECT_FLOAT_EQ(centre.y, 0.5f);
    EXPECT_EQ(centre.stateRow, -1);
    // The quad becomes four triangles that share the new position 4, one for each side of the ring
    // 0, 1, 3, 2. The corners are listed going round the square; in the order 0, 1, 2, 3 two of
    // the sides would be its diagonals.
    const std::vector<std::array<int32_t, 3>> triangles = {{1, 2, 3}, {4, 0, 1}, {4, 1, 3}, {4, 3, 2}, {4, 2, 0}};
    ASSERT_EQ(plane.triangles.size(), triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        EXPECT_EQ(plane.triangles[i].i0, triangles[i][0]) << i;
        EXPECT_EQ(plane.triangles[i].i1, triangles[i][1]) << i;
        EXPECT_EQ(plane.triangles[i].i2, triangles[i][2]) << i;
    }
}

TEST_F(StatesSetTreeTest, ALoopingFirstPositionMakesACyclicBlend) {
    Load(kEveryNode, R"(<statetree>
      <node name="plane"><blendPos idx="0" pos="0,0" s="a"/><blendPos idx="1" pos="1,0" s="fire"/></node>
      <node name="plane"><blendPos idx="0" pos="0,0" s="b"><sync name="x" time="40"/><sync name="y" time="20"/>
        </blendPos></node>
    </statetree>)");
    ASSERT_EQ(states->GetBlend2Ds().size(), 2u);
    // No sync names: one sync point at the clip's length.
    const auto& bare = states->GetBlend2Ds()[0];
    // The blend is cyclic because its first position is idx 0 and plays a looping state. The state
    // fire in the second position plays once and does not change that.
    EXPECT_EQ(bare.cyclic, 1);
    EXPECT_EQ(bare.syncCount, 1);
    EXPECT_EQ(bare.positions[1].GetSync()->times, (std::vector<int32_t>{500}));
    EXPECT_EQ(bare.positions[1].GetSync()->order, (std::vector<int32_t>{0}));
    const auto& named = states->GetBlend2Ds()[1];
    EXPECT_EQ(named.syncCount, 2);
    // A cyclic blend gets no start and end points, only those the file names. The order goes by
    // time here too: y at 20 comes before x at 40.
    EXPECT_EQ(named.positions[0].GetSync()->times, (std::vector<int32_t>{40, 20}));
    EXPECT_EQ(named.positions[0].GetSync()->order, (std::vector<int32_t>{1, 0}));
}

TEST_F(StatesSetTreeTest, OnlyAFirstSimpleBlenderRootSteersToggleTransition) {
    const char* tree =
        R"(<root name="SimpleBlenderRoot" type="blend"><animator name="l0"/><animator name="l1"/></root>)";
    Load(tree, R"(<statetree><node name="SimpleBlenderRoot" time="100"/></statetree>)");
    ASSERT_EQ(states->GetRootSide(), 0);
    // ToggleTransition puts the state on the other side and blends over to it, so the sides
    // alternate: 0 to 1 with direction 1, then 1 to 0 with direction -1. The step of 100 ms equals
    // the configured time and completes the first blend.
    states->ToggleTransition(FIRE);
    EXPECT_EQ(states->GetRootSide(), 1);
    EXPECT_EQ(states->GetCurrentState(1), FIRE);
    EXPECT_EQ(states->GetTransitionDirection(0), 1);
    Step(100);
    EXPECT_FLOAT_EQ(Weight("SimpleBlenderRoot", 1), 1.0f);
    states->ToggleTransition(RELOAD);
    EXPECT_EQ(states->GetRootSide(), 0);
    EXPECT_EQ(states->GetCurrentState(0), RELOAD);
    EXPECT_EQ(states->GetTransitionDirection(0), -1);

    // Here the node of that name is neither the root of the tree nor the first in the file, and no
    // root side is set.
    Load(R"(<root name="top" type="blend"><node name="SimpleBlenderRoot" type="blend"><animator/><animator/></node>
            <animator/></root>)",
         R"(<statetree><node name="top"/><node name="SimpleBlenderRoot"/></statetree>)");
    EXPECT_EQ(states->GetRootSide(), -1);
}

TEST_F(StatesSetTreeTest, DamagedElementsAreSkippedAndTheRestBuilt) {
    vantor::testing::ScopedCapturingLogSink log;
    Load(kEveryNode, R"(<statetree>
      <node name="mesh"><triangle v1="1,x" v2="2,0" v3="0,2" s1="a"/><triangle v1="0,0" v2="2,0" v3="0,2"/></node>
      <node name="dir"><default_direction v="2"/><direction state="a" angle="ten"/><direction state="b" angle="10"/>
        </node>
      <node name="plane"><blendPos idx="1" pos="0,0" s="a"/><blendPos idx="2" pos="1" s="b"/>
        <blendPos idx="3" pos="1,0" s="b"><sync name="_END_" time="soon"/></blendPos>
        <blendQuad indices="0 1 2 3"/><blendTri indices="0 1 5"/><blendTri indices="0 1 x"/><blendTri indices="0 1 1"/>
      </node>
      <node name="master"><directional child="mix" speed="1"/><directional child="dir" speed="fast"/>
        <directional child="dir" speed="2"/></node>
      <node name="top" time="1,5"/>
      <node name="top"><weight index="one" value="1"/><weight index="1" value="0.5"/></node>
      <node name="nowhere"/>
      <animator name="nolayer" state="idle"/>
    </statetree>)");
    EXPECT_EQ(states->GetMeshBlenders()[0].triangles.size(), 1u);
    // A direction without a readable vector keeps the zero forward.
    ASSERT_EQ(states->GetDirectionals().size(), 1u);
    EXPECT_EQ(states->GetDirectionals()[0].forward, vector3df(0, 0, 0));
    EXPECT_EQ(states->GetDirectionals()[0].directions.size(), 1u);
    const auto& plane = states->GetBlend2Ds()[0];
    // Losing the position with the short vector moves the later one up: idx 3 is now position 1.
    // It also leaves the quad 0 1 2 3 pointing past the end, so the quad is skipped too and adds
    // no centre.
    ASSERT_EQ(plane.positions.size(), 2u);
    // The malformed sync time left "_END_" at the clip's length.
    EXPECT_EQ(plane.positions[1].GetSync()->times, (std::vector<int32_t>{0, 300}));
    ASSERT_EQ(plane.triangles.size(), 1u);
    // Repeated indices are accepted: 0 1 1 is the triangle that remains, since 5 is out of range
    // and x is not a number.
    EXPECT_EQ(plane.triangles[0].i2, 1);
    ASSERT_EQ(states->GetDirectionalMasters()[0].children.size(), 1u);
    EXPECT_FLOAT_EQ(states->GetDirectionalMasters()[0].children[0].speedThreshold, 2.0f);
    // A node with an unreadable time gets no record at all, while an unreadable weight costs only
    // that weight: the second top element still has its record and the value 0.5.
    ASSERT_EQ(states->GetTransitionals().size(), 1u);
    EXPECT_FLOAT_EQ(Weight("top", 1), 0.5f);
    int skipped = 0;
    for (const auto& message : log->messages) {
        // Messages are told apart only by the word "skipped", so each element left out must log
        // exactly one text that contains it; a second message or another wording breaks the total.
        skipped += message.text.find("skipped") != std::string::npos ? 1 : 0;
    }
    // Triangle, vector, angle, position, sync time, quad, two triangles, two master children, time, weight,
    // node and layer.
    EXPECT_EQ(skipped, 14);
}

TEST_F(StatesSetTreeTest, AFileThatCannotBeReadLeavesNoBlenders) {
    // The second text breaks off after a node that could be read, and the third has the wrong root
    // element. No part of either is used: there are no blenders, and layer 1 is not marked as the
    // tree's.
    for (const char* text : {"", "<statetree><node name=\"top\" time=\"10\">", "<tree><node name=\"top\"/></tree>"}) {
        Load(R"(<root name="top" type="blend"><animator name="l0"/><animator name="l1"/></root>)", text);
        EXPECT_EQ(BlenderCount(), 0u) << text;
        EXPECT_EQ(states->GetLayerRecord(1)->flags, 0u) << text;
    }
    CComponentStateSet table = Table({State("idle", {{"idle", 1.0f}}, true)});
    table.stateTreeFile = "missing.xml";
    Make(table);
    EXPECT_EQ(BlenderCount(), 0u);
}

} // namespace
