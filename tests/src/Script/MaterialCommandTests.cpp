// The commands by which level scripts restyle an object's materials, run by a level's script host: each reaches
// the material behaviour of the object with that id, and does nothing without the object or the behaviour.
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Objects/CMaterialComponent.h"

#include "ScriptHostFixture.h"
#include "tests/src/Objects/LooksTestScene.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

namespace scripttest {
namespace {

using namespace vesk::test;
using vantor::video::SColor;

// Builds a running level with two objects: number 5 carries a mesh with two materials and a
// material component, and number 6 carries neither. Tests run commands as script chunks and then
// read the materials directly, since the component changes these same material objects. The zone,
// the level and the objects are tied together in SetUp, and deleting the level in TearDown takes
// them down again.
class MaterialCommandTest : public ScriptHostTest {
protected:
    void SetUp() override {
        ScriptHostTest::SetUp();
        level = new CLevel;
        level->GetZoneManager()->AddZone(&zone);
        zone.AddActiveRef();
        object = new CGameObject(1);
        object->SetId(5);
        object->SetZone(&zone);
        // Lists the object under its id once it is in the zone; the second call below does the
        // same for the other one. The script commands find their objects through that list.
        level->PreUpdate();
        addMeshNode(*root, kNodeTypeMesh, "mesh", makeMesh({door, frame}));
        object->AttachSceneNode(root);
        material = new CMaterialComponent(object);
        object->AddComponent(material);
        // The component gathers the materials from the scene node here, so the mesh must be
        // attached first. A mesh added later is not known to it until this is called again.
        material->OnSceneNodeLoaded();
        // In the level and found by its id, but without a material component, which separates a
        // missing behaviour from a missing object.
        bare = new CGameObject(1);
        bare->SetId(6);
        bare->SetZone(&zone);
        level->PreUpdate();
    }
    void TearDown() override {
        delete GetLevel();
        ScriptHostTest::TearDown();
    }
    SColor Tint(const vantor::video::CMaterial& of) const {
        SColor tint;
        of.getParameterColor(LP_TINT, 0, tint);
        return tint;
    }

    // Declared ahead of the node and the materials so that it is built before them and destroyed
    // after them.
    ScopedEngineCore core;
    GlobalEventManager global;
    CZone& zone = *new CZone;
    CLevel* level = nullptr;
    vantor::Ptr<vantor::scene::ISceneNode> root{new vantor::scene::CEmptySceneNode(0)};
    // Scripts address this one as '0door', while the other goes by its own name.
    vantor::Ptr<vantor::video::CMaterial> door = makeLooksMaterial("_door");
    vantor::Ptr<vantor::video::CMaterial> frame = makeLooksMaterial("frame");
    CGameObject* object = nullptr;
    CGameObject* bare = nullptr;
    CMaterialComponent* material = nullptr;
};

TEST_F(MaterialCommandTest, CommandsReachTheObjectsMaterials) {
    // Mixes the ways of choosing materials: two calls name the door, two the frame, and 'all'
    // reaches both. The checks on the material that was not named are what show that a call stayed
    // with its target.
    ASSERT_EQ(Run("GameObject_Material_SetTechnique(5, '0door', 'hit')\n"
                  "GameObject_Material_SetParameterFloat(5, 'all', 'Glow', 0.25)\n"
                  "GameObject_Material_SetParameterVector3(5, 'frame', 'Offset', 1, 2, 3)\n"
                  "GameObject_Material_SetParameterColor(5, 'frame', 'Tint', 400, 10, -5, 30)\n"
                  "GameObject_Material_SetParameterColorf(5, '0door', 'Tint', 0.5, 1.5, 0.2, -1)\n"),
              0)
        << Log();
    EXPECT_EQ(door->getTechnique(), LT_HIT);
    EXPECT_EQ(frame->getTechnique(), LT_MAIN);
    EXPECT_FLOAT_EQ(floatParameter(*door, LP_GLOW), 0.25f);
    EXPECT_FLOAT_EQ(floatParameter(*frame, LP_GLOW), 0.25f);
    vantor::core::vector3df offset;
    frame->getParameterVector3(LP_OFFSET, 0, offset);
    EXPECT_EQ(offset, vantor::core::vector3df(1.0f, 2.0f, 3.0f));
    // Alpha first, then red, green and blue; each clamped.
    EXPECT_EQ(Tint(*frame), SColor(10, 0, 30, 255));
    // The fractions are scaled by 255 and cut to whole numbers: alpha 0.5 gives 127, red 1.5 is
    // held at 255, green 0.2 gives 51 and blue -1 is held at 0.
    EXPECT_EQ(Tint(*door), SColor(255, 51, 0, 127));
}

// Because the plain material sorts first, a command that stopped at the first material lacking the
// parameter would leave the door and the frame unchanged. The checks on those two prove that it
// goes on.
TEST_F(MaterialCommandTest, AMaterialWithoutTheParameterIsSkippedAndAnUnknownNameChangesNothing) {
    // A plain material sorts first among the object's materials and has neither the tint nor the offset.
    const vantor::Ptr<vantor::video::CMaterial> plain = makePlainMaterial("Abare");
    addMeshNode(*root, kNodeTypeMesh, "more", makeMesh({plain}));
    // Gathers the materials again, so that the new mesh's material joins the other two.
    material->OnSceneNodeLoaded();
    // 'ALL' is accepted like 'all'. No material is called gate, so the last three calls must leave
    // no trace, even though they ask for values that differ from those set before.
    ASSERT_EQ(Run("GameObject_Material_SetParameterColor(5, 'all', 'Tint', 300, -5, 128, 255)\n"
                  "GameObject_Material_SetParameterVector3(5, 'ALL', 'Offset', 4, 5, 6)\n"
                  "GameObject_Material_SetTechnique(5, 'all', 'hit')\n"
                  "GameObject_Material_SetParameterFloat(5, 'gate', 'Glow', 0.5)\n"
                  "GameObject_Material_SetParameterColor(5, 'gate', 'Tint', 1, 2, 3, 4)\n"
                  "GameObject_Material_SetTechnique(5, 'gate', 'glossy')\n"),
              0)
        << Log();
    for (const auto& looks : {door, frame}) {
        SCOPED_TRACE(looks->getName());
        EXPECT_EQ(Tint(*looks), SColor(0, 128, 255, 255)) << "alpha 255; red, green and blue 0, 128 and 255";
        vantor::core::vector3df offset;
        looks->getParameterVector3(LP_OFFSET, 0, offset);
        EXPECT_EQ(offset, vantor::core::vector3df(4.0f, 5.0f, 6.0f));
        EXPECT_EQ(looks->getTechnique(), LT_HIT) << "an unknown material name changes nothing";
        EXPECT_FLOAT_EQ(floatParameter(*looks, LP_GLOW), 0.0f);
    }
    // The plain material also lacks the technique, so it keeps its first one, and its own first
    // parameter is not written by mistake.
    EXPECT_EQ(plain->getTechnique(), 0);
    EXPECT_FLOAT_EQ(floatParameter(*plain, 0), 0.0f);
}

TEST_F(MaterialCommandTest, TheAnimatedFloatTakesMilliseconds) {
    ASSERT_EQ(Run("GameObject_Material_SetParameterAnimatedFloat(5, 'frame', 'Glow', 1, 3, 500)"), 0) << Log();
    // The start value is set by the command itself, before any update has run.
    EXPECT_FLOAT_EQ(floatParameter(*frame, LP_GLOW), 1.0f);
    // Half of the 500 ms have passed, so the value is halfway from 1 to 3: 1 + 2 * 250 / 500 = 2.
    material->Update(250);
    EXPECT_FLOAT_EQ(floatParameter(*frame, LP_GLOW), 2.0f);
}

TEST_F(MaterialCommandTest, MissingObjectsAndBehavioursAreIgnored) {
    // Object 77 does not exist and object 6 has no material component. The last call has no
    // arguments at all and still counts as finding nothing, not as a script error.
    ASSERT_EQ(Run("GameObject_Material_SetParameterFloat(77, 'all', 'Glow', 1)\n"
                  "GameObject_Material_SetParameterFloat(6, 'all', 'Glow', 1)\n"
                  "GameObject_Material_SetTechnique(6, 'all', 'hit')\n"
                  "GameObject_Material_SetParameterAnimatedFloat()\n"),
              0)
        << Log();
    EXPECT_FLOAT_EQ(floatParameter(*frame, LP_GLOW), 0.0f);
    // Object 5 has the same parameter and technique, so a command that fell back to some other
    // object would show here.
    EXPECT_EQ(door->getTechnique(), LT_MAIN);
}

TEST_F(MaterialCommandTest, TheBlendValueGoesToRecordZeroOnly) {
    // The first call sets 0.75. The second names index 1 and the third a missing object, and
    // either would leave a different number behind if it got through. The push and pop calls
    // merely have to pass without an error.
    ASSERT_EQ(Run("GameObject_MaterialChangeParam(5, 0, 0.75, 0)\n"
                  "GameObject_MaterialChangeParam(5, 1, 0.25, 0)\n"
                  "GameObject_MaterialChangeParam(77, 0, 0.5, 0)\n"
                  "GameObject_MaterialPush(77, 'looks.bdae', 'hit') GameObject_MaterialPop(77) GameObject_MaterialPop(6)\n"),
              0)
        << Log();
    EXPECT_FLOAT_EQ(object->GetBlendFactor(), 0.75f) << "a time of 0 sets the value at once; index 1 is no record";
    ASSERT_EQ(Run("GameObject_MaterialChangeParam(5, 0, 0.25, 500)"), 0);
    // No update runs between the command and this check, so the change towards 0.25 has not begun
    // to show.
    EXPECT_FLOAT_EQ(object->GetBlendFactor(), 0.75f) << "a timed change eases in with the object's updates";
}

} // namespace
} // namespace scripttest
