// The orders of the game's render lists and the batching test of two materials.
#include "Render/RenderEntryOrders.h"
#include "SceneFrameTestScene.h"

#include "vantor/core/heapsort.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/SRenderPass.h"

#include "tests/vantor/video/MaterialTestShader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::scene::SDefaultNodeEntry;
using vantor::scene::SDrawLayerDistanceNodeEntry;
using vantor::scene::STransparentNodeEntry;
using vantor::video::CMaterial;
using vantor::video::CMaterialRenderer;
using vesk::test::FrameTestNode;

// Renderers of one technique of one pass over a shader that reads a parameter "Gloss" and a bone-matrix
// parameter "Bones" (which batching leaves out), each renderer with a render state of its own.
class OrderRenderers {
public:
    // The begin and end calls nest as renderer, technique, pass; endMaterialRenderer closes the
    // outermost and its result looks the finished renderer up. The counter gives every call a name
    // of its own, "order0", then "order1", so two calls with one stateWord still ask for separate
    // renderers.
    Ptr<CMaterialRenderer> make(uint32_t stateWord) {
        vantor::video::CMaterialRendererManager& manager = *m_driver->getMaterialRendererManager();
        vantor::video::detail::renderpass::SRenderState state;
        state.words[2] = stateWord;
        manager.beginMaterialRenderer(("order" + std::to_string(m_made++)).c_str(), true);
        manager.beginTechnique("main", true);
        manager.addRenderPass(m_shader.get(), state);
        manager.endTechnique(true, 0);
        return manager.getMaterialRenderer(manager.endMaterialRenderer());
    }

private:
    // Declared before m_shader because members are initialised in declaration order and the
    // shader's constructor takes this driver.
    Ptr<vantor::video::CNullDriver> m_driver{new vantor::video::CNullDriver(nullptr, {64, 64})};
    Ptr<vantor::video::IShader> m_shader{new vantor::testing::MaterialTestShader(
        m_driver.get(), "order",
        {vantor::testing::shaderParameter("Gloss", vantor::video::ESPS_SHININESS, vantor::video::ESPVT_FLOAT),
         vantor::testing::shaderParameter("Bones", vantor::video::ESPS_BONE_MATRICES, vantor::video::ESPVT_FLOAT)})};
    int m_made = 0;
};

// Entries are built from the bare pointer, so a test keeps the returned Ptr in a local or a vector
// for as long as it uses them.
Ptr<FrameTestNode> Node(const char* name) {
    return Ptr<FrameTestNode>(new FrameTestNode(name, nullptr, -1));
}

// Reads nothing but entry.node, so one template serves the solid, transparent and light lists.
// Names are joined by single spaces in list order; an empty list gives an empty string.
template <class Entry> std::string Names(const std::vector<Entry>& entries) {
    std::string names;
    for (const Entry& entry : entries) {
        names += (names.empty() ? "" : " ") + std::string(entry.node->getName());
    }
    return names;
}

TEST(RenderEntryOrders, HigherKeysNearerSolidBandsAndFartherTransparentEntriesComeFirst) {
    const Ptr<FrameTestNode> a = Node("a");
    const Ptr<FrameTestNode> b = Node("b");
    // The fourth value is the key: b's 5 goes before a's 3 although a is listed first.
    std::vector<SDefaultNodeEntry> solid = {{a.get(), nullptr, nullptr, 3}, {b.get(), nullptr, nullptr, 5}};
    SortDefaultEntries(solid);
    EXPECT_EQ(Names(solid), "b a");
    // Within a key the nearer depth band first, whatever the creation order; the key before the band.
    solid = {{a.get(), nullptr, nullptr, 3, 2}, {b.get(), nullptr, nullptr, 3, 1}};
    SortDefaultEntries(solid);
    EXPECT_EQ(Names(solid), "b a");
    // Key and band pull apart here: b has the nearer band 1, but a's key 3 beats b's 2.
    solid = {{a.get(), nullptr, nullptr, 3, 2}, {b.get(), nullptr, nullptr, 2, 1}};
    SortDefaultEntries(solid);
    EXPECT_EQ(Names(solid), "a b") << "the key before the band";

    // With equal keys the distance decides, 9 before 4: back to front, so that blending lays
    // nearer surfaces over farther ones.
    std::vector<STransparentNodeEntry> transparent = {{a.get(), nullptr, nullptr, 0, 4.0f},
                                                      {b.get(), nullptr, nullptr, 0, 9.0f}};
    SortTransparentEntries(transparent);
    EXPECT_EQ(Names(transparent), "b a");
    transparent = {{a.get(), nullptr, nullptr, 1, 4.0f}, {b.get(), nullptr, nullptr, 0, 9.0f}};
    SortTransparentEntries(transparent);
    EXPECT_EQ(Names(transparent), "a b") << "the key before the distance";

    // Lights: the lower layer first, even when its distance is larger.
    a->setRenderingLayer(1);
    // No comparison is passed to heapsort, so this checks the entry type's own order. Layer 1 was
    // given to a only after the solid and transparent checks, which therefore ran with both nodes
    // on their initial layer.
    std::vector<SDrawLayerDistanceNodeEntry> lights = {{a.get(), nullptr, 1.0}, {b.get(), nullptr, 100.0}};
    vantor::core::heapsort(lights);
    EXPECT_EQ(Names(lights), "b a");
}

// Ties never depend on addresses: nodes without material, materials of equal keys and light records each go
// in the order they were made, whatever order the list held them in.
TEST(RenderEntryOrders, TiesGoInTheOrderOfCreation) {
    // Locals are destroyed in reverse order, so the engine, declared first, outlives the
    // renderers, nodes and materials below it.
    vesk::test::ScopedFrameEngine engine;
    OrderRenderers renderers;
    // One renderer for both materials leaves their creation as the tie-breaker. The order of the
    // declarations that follow is what the test measures, so they must not be rearranged.
    const Ptr<CMaterialRenderer> renderer = renderers.make(0);
    const Ptr<FrameTestNode> first = Node("first");
    const Ptr<FrameTestNode> second = Node("second");
    const Ptr<CMaterial> earlier = CMaterial::allocate(renderer, "earlier");
    const Ptr<CMaterial> later = CMaterial::allocate(renderer, "later");
    TGameDataLightMat earlierRecord;
    TGameDataLightMat laterRecord;

    // Listed against the order of creation, so a sort that merely kept ties in place would fail.
    std::vector<SDefaultNodeEntry> entries = {{second.get(), nullptr, nullptr, 0}, {first.get(), nullptr, nullptr, 0}};
    SortDefaultEntries(entries);
    EXPECT_EQ(Names(entries), "first second");

    // Nodes and materials disagree on purpose: the first node carries the later material. If nodes
    // were compared ahead of materials, that entry would precede the one with the earlier
    // material.
    entries = {{first.get(), nullptr, later.get(), 0},
               {second.get(), nullptr, earlier.get(), 0},
               {first.get(), nullptr, nullptr, 0}};
    SortDefaultEntries(entries);
    EXPECT_EQ(entries[0].material, nullptr) << "no material first";
    EXPECT_EQ(entries[1].material, earlier.get());
    // Both directions are asked, since a comparison that answered true to both would be no strict
    // order and could not drive a sort.
    EXPECT_TRUE(CompareMaterials(*earlier, *later));
    EXPECT_FALSE(CompareMaterials(*later, *earlier));

    // The light record decides before the material.
    earlier->setGameData(&laterRecord);
    later->setGameData(&earlierRecord);
    EXPECT_TRUE(CompareMaterials(*later, *earlier));
    // Made third, the copy must get a serial above laterRecord's instead of taking over the one of
    // earlierRecord.
    const TGameDataLightMat copy(earlierRecord);
    EXPECT_GT(copy.GetCreationSerial(), laterRecord.GetCreationSerial()) << "a copy is a record of its own";
}

TEST(RenderEntryOrders, MaterialsOfOneRenderStateDrawTogetherAndOneMaterialByRenderData) {
    vesk::test::ScopedFrameEngine engine;
    OrderRenderers renderers;
    const Ptr<CMaterial> red = CMaterial::allocate(renderers.make(1), "red");
    const Ptr<CMaterial> blue = CMaterial::allocate(renderers.make(2), "blue");
    // Shares red's renderer and so its render state, while blue's state word is 2 instead of 1.
    const Ptr<CMaterial> red2 = CMaterial::allocate(red->getMaterialRenderer(), "red2");
    std::vector<Ptr<FrameTestNode>> nodes;
    std::vector<SDefaultNodeEntry> entries;
    const CMaterial* materials[] = {red.get(), blue.get(), red2.get(), blue.get(), red.get(), red.get()};
    // Counts down from 6, so the list starts as red:6 blue:5 red2:4 blue:3 red:2 red:1 and each
    // material's entries must be reversed. The values are plain numbers cast to pointers and are
    // not dereferenced here.
    uintptr_t renderData = 6;
    for (const CMaterial* material : materials) {
        nodes.push_back(Node(material->getName()));
        entries.push_back(
            {nodes.back().get(), reinterpret_cast<void*>(renderData--), const_cast<CMaterial*>(material), 0});
    }
    SortDefaultEntries(entries);
    // Each material's entries are together, by render data (the node's sort value) ascending, and red's two
    // materials of one render state next to each other.
    std::string order;
    for (const SDefaultNodeEntry& entry : entries) {
        order += std::string(entry.material->getName()) + ":" +
                 std::to_string(reinterpret_cast<uintptr_t>(entry.renderData)) + " ";
    }
    // Which of the two states goes first is left open, so it is read from the result. Everything
    // else is fixed either way: red's entries stay ahead of red2's because red was made earlier.
    const bool redFirst = entries[0].material != blue.get();
    EXPECT_EQ(order, redFirst ? "red:1 red:2 red:6 red2:4 blue:3 blue:5 " : "blue:3 blue:5 red:1 red:2 red:6 red2:4 ");
}

TEST(RenderEntryOrders, HeapSortAgreesWithAStandardSortOfTheSameOrder) {
    vesk::test::ScopedFrameEngine engine;
    OrderRenderers renderers;
    std::vector<Ptr<CMaterial>> materials;
    // Four states with two materials each, plus the null added below, make nine choices.
    for (uint32_t state = 0; state < 4; ++state) {
        const Ptr<CMaterialRenderer> renderer = renderers.make(state);
        materials.push_back(CMaterial::allocate(renderer, "a"));
        materials.push_back(CMaterial::allocate(renderer, "b"));
    }
    materials.push_back(nullptr);
    // The fixed seed yields the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<Ptr<FrameTestNode>> nodes;
    std::vector<SDefaultNodeEntry> solid;
    std::vector<STransparentNodeEntry> transparent;
    for (int i = 0; i < 300; ++i) {
        nodes.push_back(Node("n"));
        CMaterial* material = materials[random() % materials.size()].get();
        const auto key = static_cast<int32_t>(random() % 3);
        // The index serves as render data that no other entry has, which lets the final loop
        // identify entries. With 300 entries over 9 materials and 3 keys, just 27 combinations,
        // many tie on both and reach the later criteria.
        solid.push_back({nodes.back().get(), reinterpret_cast<void*>(uintptr_t(i)), material, key});
        transparent.push_back({nodes.back().get(), reinterpret_cast<void*>(uintptr_t(i)), material, key,
                               static_cast<float>(random() % 4)});
    }
    std::vector<SDefaultNodeEntry> expectedSolid = solid;
    // Neither std::sort nor a heapsort keeps equal elements in place, so the two results can match
    // position by position only if the comparison tells any two entries apart. A new criterion
    // must keep that property.
    std::sort(expectedSolid.begin(), expectedSolid.end(), DefaultEntryDrawsFirst);
    SortDefaultEntries(solid);
    std::vector<STransparentNodeEntry> expectedTransparent = transparent;
    std::sort(expectedTransparent.begin(), expectedTransparent.end(), TransparentEntryDrawsFirst);
    SortTransparentEntries(transparent);
    for (std::size_t i = 0; i < solid.size(); ++i) {
        EXPECT_EQ(solid[i].renderData, expectedSolid[i].renderData) << i;
        EXPECT_EQ(transparent[i].renderData, expectedTransparent[i].renderData) << i;
    }
}

TEST(RenderEntryOrders, MaterialsBatchWhenStatesKeysRecordsAndComparedParametersAgree) {
    vesk::test::ScopedFrameEngine engine;
    OrderRenderers renderers;
    const Ptr<CMaterialRenderer> renderer = renderers.make(0);
    // Lives outside the loop, so it outlasts each material b that points to it.
    TGameDataLightMat record;
    // Each row after the first differs from it in one column, so a wrong answer points to a single
    // criterion. Material a stays the fixed side: gloss 1, state word 0, no record.
    const struct {
        const char* what;
        float gloss;
        float bones;
        bool otherState;
        bool withRecord;
        bool batchable;
    } cases[] = {
        {"equal values", 1, 0, false, false, true},
        {"another gloss", 2, 0, false, false, false},
        {"other bones, which batching leaves out", 1, 5, false, false, true},
        {"another render state", 1, 0, true, false, false},
        {"another light record", 1, 0, false, true, false},
    };
    for (const auto& c : cases) {
        // These IDs come from the shared renderer but are also used on b when make(9) supplied its
        // renderer; that works because both are built over the same shader, and the asserts stop
        // the test if a value is not taken.
        const uint16_t gloss = renderer->getParameterID("Gloss");
        const uint16_t bones = renderer->getParameterID("Bones");
        // New materials for every row, so no value or record carries over from the row before.
        const Ptr<CMaterial> a = CMaterial::allocate(renderer, "a");
        ASSERT_TRUE(a->setParameterFloat(gloss, 0, 1.0f));
        const Ptr<CMaterial> b = CMaterial::allocate(c.otherState ? renderers.make(9) : renderer, "b");
        ASSERT_TRUE(b->setParameterFloat(gloss, 0, c.gloss));
        ASSERT_TRUE(b->setParameterFloat(bones, 0, c.bones));
        if (c.withRecord) {
            b->setGameData(&record);
        }
        EXPECT_EQ(AreSegmentsBatchable(*a, 0, *b, 0, kBatchingSkipMaskLow, 0), c.batchable) << c.what;
    }
}

TEST(RenderEntryOrders, KeysFollowChangesOfStateAndParameters) {
    vesk::test::ScopedFrameEngine engine;
    OrderRenderers renderers;
    const Ptr<CMaterialRenderer> renderer = renderers.make(0);
    const Ptr<CMaterial> material = CMaterial::allocate(renderer, "m");
    const uint32_t state = GetTechniqueStateKey(*material, 0);
    // A changed copy of the pass state is set back through the renderer, not the material. The key
    // was read before that, so a stale value kept from the first call would show up as equal.
    vantor::video::detail::renderpass::SRenderState changed = renderer->getPass(0, 0)->renderState;
    changed.words[2] = 77;
    renderer->setRenderState(0, 0, changed);
    EXPECT_NE(GetTechniqueStateKey(*material, 0), state);
    // The renderer has technique 0 alone; index 1 must give the all-ones key.
    EXPECT_EQ(GetTechniqueStateKey(*material, 1), 0xFFFFFFFFu) << "no such technique";

    // Read after the state change, so Gloss is all that differs between the two parameter keys.
    const uint32_t parameters = GetParameterKey(*material, 0);
    ASSERT_TRUE(material->setParameterFloat(renderer->getParameterID("Gloss"), 0, 3.0f));
    EXPECT_NE(GetParameterKey(*material, 0), parameters);
}

} // namespace
