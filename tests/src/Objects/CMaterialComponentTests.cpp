// The behaviours that restyle an object's materials: the material behaviour that level scripts drive (names,
// techniques, parameters, float animations), the colour mask, and the collection of a tree's materials by
// name they stand on.
#include "Objects/CColorMaskComponent.h"
#include "Objects/CMaterialComponent.h"

#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentColorMask.h"
#include "Render/CollectNodeMaterials.h"
#include "LooksTestScene.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::CEmptySceneNode;
using vantor::scene::ISceneNode;
using vantor::video::CMaterial;
using vantor::video::SColor;
using namespace vesk::test;

float Glow(const CMaterial& material) {
    return floatParameter(material, LP_GLOW);
}

// Keeps order and repeats, so comparing the result checks the order of the materials too.
std::vector<std::string> Names(const std::vector<Ptr<CMaterial>>& materials) {
    std::vector<std::string> names;
    for (const Ptr<CMaterial>& material : materials) {
        names.emplace_back(material->getName());
    }
    return names;
}

TEST(CollectNodeMaterialsTest, TakesTheStaticMeshNodesOfTheTreeByNameTheLaterWinning) {
    ScopedEngineCore core;
    const Ptr<ISceneNode> root(new CEmptySceneNode(0));
    const Ptr<CMaterial> door = makeLooksMaterial("door");
    const Ptr<CMaterial> secondDoor = makeLooksMaterial("door");
    const Ptr<CMaterial> frame = makeLooksMaterial("frame");
    const Ptr<CMaterial> skin = makeLooksMaterial("skin");
    const Ptr<TypedMeshNode> mesh = addMeshNode(*root, kNodeTypeMesh, "mesh", makeMesh({door, frame}));
    addMeshNode(*mesh, kNodeTypeSkinnedMesh, "body", makeMesh({skin}));
    // Added after the first mesh under the same root, so its "door" replaces the one already
    // collected.
    addMeshNode(*root, kNodeTypeMesh, "later", makeMesh({secondDoor}));

    NodeMaterialMap materials;
    // The result is 4 while the map ends with 2 entries, so it must not be read as the number of
    // names collected.
    EXPECT_EQ(CollectNodeMaterials(materials, root.get()), 4u);
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials["door"], secondDoor);
    EXPECT_EQ(materials["frame"], frame);
    EXPECT_EQ(materials.count("skin"), 0u); // skinned meshes are not the static mesh kind
    EXPECT_EQ(CollectNodeMaterials(materials, nullptr), 0u);
}

class CMaterialComponentTest : public ::testing::Test {
protected:
    // The mesh is in the tree and the root is attached before OnSceneNodeLoaded, because that call
    // is where the component gathers the materials it later finds by name.
    void SetUp() override {
        addMeshNode(*root, kNodeTypeMesh, "mesh", makeMesh({door, frame, plain}));
        object.AttachSceneNode(root);
        component = new CMaterialComponent(&object);
        object.AddComponent(component);
        component->OnSceneNodeLoaded();
    }
    // Starts from an empty list, so the returned count must equal the number of materials found.
    std::vector<std::string> Find(const char* name) const {
        std::vector<Ptr<CMaterial>> found;
        const size_t count = component->FindMaterials(name, found);
        EXPECT_EQ(count, found.size());
        return Names(found);
    }

    // Members are built in this order and destroyed in reverse, so the engine core exists before
    // any node or material and outlives them all.
    ScopedEngineCore core;
    GlobalEventManager global;
    CLevel level;
    Ptr<ISceneNode> root{new CEmptySceneNode(0)};
    Ptr<CMaterial> door = makeLooksMaterial("_door_frame");
    Ptr<CMaterial> frame = makeLooksMaterial("frame");
    Ptr<CMaterial> plain = makePlainMaterial("plain");
    CGameObject object{1};
    CMaterialComponent* component = nullptr;
};

TEST_F(CMaterialComponentTest, NamesAddressOneMaterialOrAllOfThem) {
    const std::vector<std::string> all = {"_door_frame", "frame", "plain"};
    const struct {
        const char* name;
        std::vector<std::string> found;
    } cases[] = {
        {"all", all},
        {"ALL", all},
        {"All", all},
        {"al", {}},
        {"all ", {}},
        {"frame", {"frame"}},
        {"Frame", {}},
        {"0door frame", {"_door_frame"}}, // a leading 0 and every blank become underscores
        {"_door_frame", {"_door_frame"}},
        {"door frame", {}},
        {"", {}},
    };
    // Only the word "all" ignores case, and it must match in full: "al" and "all " find nothing.
    // Other names are case sensitive. "0door frame" becomes "_door_frame" and matches, while "door
    // frame" becomes "door_frame", which no material has.
    for (const auto& c : cases) {
        EXPECT_EQ(Find(c.name), c.found) << c.name;
    }
    std::vector<Ptr<CMaterial>> found{door};
    // One material matches, yet the result is 2: it counts the door that was already in the list.
    EXPECT_EQ(component->FindMaterials("frame", found), 2u); // appends
}

TEST_F(CMaterialComponentTest, ZeroElsewhereInTheNameStays) {
    const Ptr<CMaterial> numbered = makeLooksMaterial("door0_2");
    addMeshNode(*root, kNodeTypeMesh, "more", makeMesh({numbered}));
    // The new mesh came after the load in SetUp, so the component has to gather its materials
    // again before the name can be found.
    component->OnSceneNodeLoaded();
    // Only a leading 0 is replaced. Here the 0 stays and just the blank turns into an underscore.
    EXPECT_EQ(Find("door0 2"), std::vector<std::string>{"door0_2"});
}

TEST_F(CMaterialComponentTest, TechniquesAndParametersChangeOnlyWhereTheRendererHasThem) {
    // "all" includes the plain material, which lacks this technique; it is passed over and the
    // others still change.
    component->SetTechnique("all", "hit");
    EXPECT_EQ(door->getTechnique(), LT_HIT);
    EXPECT_EQ(frame->getTechnique(), LT_HIT);
    EXPECT_EQ(plain->getTechnique(), 0); // the plain renderer has no "hit"
    component->SetTechnique("frame", "glossy");
    EXPECT_EQ(frame->getTechnique(), LT_GLOSSY);
    EXPECT_EQ(door->getTechnique(), LT_HIT);

    component->SetParameter("all", "Glow", 0.5f);
    EXPECT_FLOAT_EQ(Glow(*door), 0.5f);
    EXPECT_FLOAT_EQ(Glow(*plain), 0.5f);
    component->SetParameter("ALL", "Offset", vector3df(1.0f, 2.0f, 3.0f));
    vector3df offset;
    ASSERT_TRUE(frame->getParameterVector3(LP_OFFSET, 0, offset));
    EXPECT_EQ(offset, vector3df(1.0f, 2.0f, 3.0f));
    component->SetParameter("frame", "Tint", SColor(10, 20, 30, 40));
    SColor tint;
    ASSERT_TRUE(frame->getParameterColor(LP_TINT, 0, tint));
    EXPECT_EQ(tint, SColor(10, 20, 30, 40));
    // tint still holds the frame's colour, so the read has to succeed and overwrite it before the
    // comparison means anything. The door keeps the default because only "frame" was addressed.
    ASSERT_TRUE(door->getParameterColor(LP_TINT, 0, tint));
    EXPECT_EQ(tint, SColor());
    component->SetParameter("frame", "Missing", 1.0f); // no such parameter: nothing to do
}

TEST_F(CMaterialComponentTest, AnAnimationStartsAtFromAndEndsAtToThenGoes) {
    // The duration is in seconds but Update takes milliseconds. From 1 to 3 in 0.5 s, 100 ms is a
    // fifth of the way, 1 + 2 * 0.2 = 1.4, and 400 ms in total gives 1 + 2 * 0.8 = 2.6.
    component->SetParameterAnimatedFloat("all", "Glow", 1.0f, 3.0f, 0.5f);
    // The start value is written by the call itself, before any Update.
    EXPECT_FLOAT_EQ(Glow(*door), 1.0f);
    EXPECT_FLOAT_EQ(Glow(*plain), 1.0f);
    component->Update(100);
    EXPECT_FLOAT_EQ(Glow(*door), 1.4f);
    component->Update(300);
    EXPECT_FLOAT_EQ(Glow(*door), 2.6f);
    ASSERT_EQ(component->GetAnimations().size(), 1u);
    // The total is now 700 ms of 500. The value stops at 3 instead of running on to 3.8.
    component->Update(300); // past the end: the end value, and the animation is done
    EXPECT_FLOAT_EQ(Glow(*door), 3.0f);
    EXPECT_FLOAT_EQ(Glow(*plain), 3.0f);
    EXPECT_TRUE(component->GetAnimations().empty());
}

TEST_F(CMaterialComponentTest, ZeroOrNegativeDurationSetsTheEndValueNextFrame) {
    // Neither duration can serve as a divisor for progress, so the animation counts as finished at
    // its first update, even one of 0 ms. The start value still shows until then.
    for (const float duration : {0.0f, -1.0f}) {
        component->SetParameterAnimatedFloat("frame", "Glow", 1.0f, 4.0f, duration);
        EXPECT_FLOAT_EQ(Glow(*frame), 1.0f);
        component->Update(0);
        EXPECT_FLOAT_EQ(Glow(*frame), 4.0f);
        EXPECT_TRUE(component->GetAnimations().empty());
    }
}

TEST_F(CMaterialComponentTest, OfTwoAnimationsOfOneParameterTheFirstStoredWins) {
    component->SetParameterAnimatedFloat("frame", "Glow", 0.0f, 1.0f, 1.0f);
    component->SetParameterAnimatedFloat("frame", "Glow", 10.0f, 20.0f, 2.0f);
    component->Update(500);
    // The first is half way from 0 to 1. The second would give 10 + 10 * 0.25 = 12.5, but its
    // value does not show while the first is stored.
    EXPECT_FLOAT_EQ(Glow(*frame), 0.5f);
    ASSERT_EQ(component->GetAnimations().size(), 2u);
    EXPECT_FLOAT_EQ(component->GetAnimations()[1].elapsed, 0.5f); // both run
    component->Update(600);
    // At 1.1 s the first is over, yet its end value still wins in the update that removes it; the
    // second would have given 15.5.
    EXPECT_FLOAT_EQ(Glow(*frame), 1.0f);
    ASSERT_EQ(component->GetAnimations().size(), 1u);
    component->Update(100);
    // The second kept its own time while it was hidden: 1.2 s of 2 gives 10 + 10 * 0.6 = 16, a
    // jump from 1.
    EXPECT_FLOAT_EQ(Glow(*frame), 16.0f); // the second alone now
}

// Neither call stores an animation. The first name matches no material; the second matches the
// plain one alone, so no other material can supply the parameter.
TEST_F(CMaterialComponentTest, AnimationNeedsAMatchAndTheFirstMaterialsParameter) {
    component->SetParameterAnimatedFloat("nothing", "Glow", 1.0f, 2.0f, 1.0f);
    component->SetParameterAnimatedFloat("plain", "Offset", 1.0f, 2.0f, 1.0f);
    EXPECT_TRUE(component->GetAnimations().empty());
}

TEST_F(CMaterialComponentTest, AfterUnloadNoNameMatchesUntilTheNodeIsLoadedAgain) {
    component->SetParameterAnimatedFloat("frame", "Glow", 0.0f, 1.0f, 1.0f);
    // Unloading drops the running animation together with the materials, so nothing goes on
    // writing to the old ones.
    component->OnSceneNodeUnloaded();
    EXPECT_TRUE(Find("all").empty());
    EXPECT_TRUE(Find("frame").empty());
    EXPECT_TRUE(component->GetAnimations().empty());
    // The same root is still attached, so loading again finds the same materials.
    component->OnSceneNodeLoaded();
    EXPECT_EQ(Find("frame"), std::vector<std::string>{"frame"});
}

TEST(CColorMaskComponentTest, TintsEveryMaterialWithTheParameterOnceAtInit) {
    ScopedEngineCore core;
    GlobalEventManager global;
    CLevel level;
    const Ptr<ISceneNode> root(new CEmptySceneNode(0));
    const Ptr<CMaterial> body = makeLooksMaterial("body");
    const Ptr<CMaterial> plain = makePlainMaterial("plain");
    const Ptr<CMaterial> skin = makeLooksMaterial("skin");
    addMeshNode(*root, kNodeTypeMesh, "mesh", makeMesh({body, plain}));
    // Unlike CollectNodeMaterials, the mask also reaches the materials of skinned meshes, which is
    // why the skin is expected to be tinted.
    addMeshNode(*root, kNodeTypeSkinnedMesh, "skinned", makeMesh({skin}));
    CGameObject object(1);
    object.AttachSceneNode(root);
    CComponentColorMask record;
    record.parameterName = "Tint";
    record.color = {200, 100, 50, 255};
    auto* mask = new CColorMaskComponent(&object);
    // The record is set before Init, since Init is what applies its colour to the materials.
    mask->SetData(&record);
    object.AddComponent(mask);
    mask->Init();

    SColor tint;
    ASSERT_TRUE(body->getParameterColor(LP_TINT, 0, tint));
    EXPECT_EQ(tint, SColor(200, 100, 50, 255));
    ASSERT_TRUE(skin->getParameterColor(LP_TINT, 0, tint));
    EXPECT_EQ(tint, SColor(200, 100, 50, 255));
    EXPECT_FLOAT_EQ(Glow(*plain), 0.0f); // no "Tint": untouched

    // A model given later is not tinted by the mask.
    const Ptr<CMaterial> later = makeLooksMaterial("later");
    addMeshNode(*root, kNodeTypeMesh, "added", makeMesh({later}));
    // The tint happens at Init only. An update does not look for new materials, so this one keeps
    // the default colour.
    mask->Update(16);
    ASSERT_TRUE(later->getParameterColor(LP_TINT, 0, tint));
    EXPECT_EQ(tint, SColor());
}

} // namespace
