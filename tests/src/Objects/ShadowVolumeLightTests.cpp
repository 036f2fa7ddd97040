// Lights of a zone and the shadow volumes of objects: the light behaviour makes its light node and lists zone
// lights, and every frame an object's visible shadow volumes are cast by the zone's nearest active light.
#include "Objects/CGameObject.h"

#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CLightComponent.h"
#include "Level/CZone.h"
#include "Objects/Records/CComponentLight.h"
#include "RenderTestScene.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using vantor::Ptr;
using vantor::scene::CEmptySceneNode;
using vantor::scene::CShadowVolumeSceneNode;
using vantor::scene::ISceneNode;
using namespace vesk::test;

const float kShadowWhite[4] = {1, 1, 1, 1};

// zoneLight goes into detached and changes nothing else. The other values can be traced into the
// light made from the record: alpha 128 becomes 128 / 255, about 0.502, the multiplier 1.5 the
// intensity, and the radius 8 an attenuation factor of 1 / 8.
CComponentLight LightRecord(bool zoneLight) {
    CComponentLight record;
    record.color = {255, 0, 0, 128};
    record.colorMultiplier = 1.5f;
    record.radius = 8.0f;
    record.detached = zoneLight;
    return record;
}

// The light objects are given pointers to zoneLightRecord and zone, so lights is declared last:
// members are destroyed in reverse order, and the objects go before what they were given.
class ShadowVolumeLightTest : public ::testing::Test {
protected:
    // An active light object of the zone at the position.
    CGameObject& AddZoneLight(const vantor::core::vector3df& position) {
        // Held by pointer, so that a returned reference stays good when the vector grows; a test
        // keeps its first light while it adds a second.
        lights.push_back(std::make_unique<CGameObject>(1));
        CGameObject& light = *lights.back();
        auto* component = new CLightComponent(&light);
        component->SetData(&zoneLightRecord);
        component->CreateData(nullptr);
        light.AddComponent(component);
        light.SetPosition(position);
        light.Init(&zone);
        light.SetActive(true);
        return light;
    }

    // Looks the component up by its type id, which is what makes the downcast valid. The object
    // must hold a light component that has made its node. The pointer is borrowed and serves to
    // compare identity.
    static const vantor::video::CLight* LightOf(const CGameObject& light) {
        const auto* component = static_cast<const CLightComponent*>(light.GetComponent(CLightComponent::kTypeId));
        return component->GetLightNode()->getLight().get();
    }

    ScopedEngineCore core;
    GlobalEventManager global;
    CLevel level;
    CZone zone;
    CComponentLight zoneLightRecord = LightRecord(true);
    std::vector<std::unique_ptr<CGameObject>> lights;
};

TEST_F(ShadowVolumeLightTest, LightNodesHangBelowTheirObjectOrBecomeItsNode) {
    CComponentLight objectLightRecord = LightRecord(false);
    CGameObject carried(1);
    carried.SetId(77);
    const Ptr<ISceneNode> body(new CEmptySceneNode(0));
    // The body is attached before CreateData runs, because the light node takes the node its
    // object has at that moment as its parent.
    carried.AttachSceneNode(body);
    CLightComponent onBody(&carried);
    onBody.SetData(&objectLightRecord);
    onBody.CreateData(nullptr);
    EXPECT_EQ(onBody.GetLightNode()->getParent(), body.get());
    EXPECT_FLOAT_EQ(onBody.GetLightNode()->getLight()->getDiffuseColor().a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(onBody.GetLightNode()->getLight()->getAttenuation().Y, 1.0f / 8.0f);
    // The multiplier is the light's intensity, by which the frame scales the colour it gives the shaders.
    EXPECT_FLOAT_EQ(onBody.GetLightNode()->getLight()->getIntensity(), 1.5f);
    EXPECT_EQ(onBody.GetLightNode()->getID(), 77) << "the node takes its object's id";

    CGameObject bare(1);
    // The same record on an object without a node: with nothing to hang below, the light node
    // becomes the object's own.
    CLightComponent alone(&bare);
    alone.SetData(&objectLightRecord);
    alone.CreateData(nullptr);
    EXPECT_EQ(bare.GetSceneNode().get(), alone.GetLightNode().get());

    CGameObject& zoneLight = AddZoneLight({0, 0, 0});
    zoneLight.Init(&zone); // a second Init lists it no second time
    const auto* component = static_cast<const CLightComponent*>(zoneLight.GetComponent(CLightComponent::kTypeId));
    EXPECT_EQ(zoneLight.GetSceneNode().get(), component->GetLightNode().get());
    EXPECT_EQ(zone.GetLights(), std::vector<CGameObject*>{&zoneLight});
}

TEST_F(ShadowVolumeLightTest, ALightWithoutARangeMakesNoLight) {
    // Zero is the edge of the refused range. The attenuation factor, one over the radius, would
    // not be finite for 0 and would be -0.5 for -2.
    for (const float radius : {0.0f, -2.0f}) {
        CComponentLight record = LightRecord(true);
        record.radius = radius;
        CGameObject dark(1);
        auto* component = new CLightComponent(&dark);
        component->SetData(&record);
        component->CreateData(nullptr);
        dark.AddComponent(component);
        dark.Init(&zone);
        EXPECT_FALSE(component->GetLightNode()) << radius;
        EXPECT_FALSE(dark.GetSceneNode()) << radius;
        EXPECT_TRUE(zone.GetLights().empty()) << radius;
    }
}

TEST_F(ShadowVolumeLightTest, EachVisibleShadowVolumeFollowsTheNearestActiveZoneLight) {
    const Ptr<ISceneNode> root(new CEmptySceneNode(0));
    const Ptr<TypedMeshNode> body =
        addMeshNode(*root, kNodeTypeMesh, "body", makeMesh({makeAnimatedMaterial(kShadowWhite)}));
    const Ptr<CShadowVolumeSceneNode> shadow(
        new CShadowVolumeSceneNode(nullptr, body->getMesh(), -1, CShadowVolumeSceneNode::kGameMode, 100.0f));
    body->addChild(shadow);
    // Pool slot 0 has to be filled before LoadSceneNode, since the object's pool index 0 refers to
    // it. The shadow node lies two levels below this root, so finding it takes more than a look at
    // the direct children.
    level.SetPooledSceneNode(0, root);

    CGameObject& west = AddZoneLight({-10, 0, 5});
    CGameObject& east = AddZoneLight({10, 0, 5});
    CGameObject object(1);
    object.SetNodePoolIndex(0);
    object.Init(&zone);
    object.SetActive(true);
    object.LoadSceneNode();
    ASSERT_EQ(object.GetShadowVolumeNodes().size(), 1u);
    EXPECT_EQ(object.GetShadowVolumeNodes()[0], shadow);

    // From x = -3 the west light is sqrt(49 + 25), about 8.6, away and the east one sqrt(169 +
    // 25), about 13.9. Both are farther than the record's radius of 8, so the choice goes by
    // distance and not by reach.
    object.SetPosition({-3, 0, 0});
    object.Update(16);
    ASSERT_EQ(shadow->getLights().size(), 1u);
    EXPECT_EQ(shadow->getLights()[0].get(), LightOf(west));
    EXPECT_EQ(shadow->getVolumeCount(), 1u);

    object.SetPosition({3, 0, 0}); // re-chosen every frame
    object.Update(16);
    ASSERT_EQ(shadow->getLights().size(), 1u);
    EXPECT_EQ(shadow->getLights()[0].get(), LightOf(east));

    shadow->setVisible(false); // a hidden volume keeps its lights
    // East is the light in use. Had the hidden volume been updated, it would have lost east to
    // west, the one still active.
    east.SetActive(false);
    object.Update(16);
    EXPECT_EQ(shadow->getLights()[0].get(), LightOf(east));

    shadow->setVisible(true);
    west.SetActive(false); // no active light in the zone: no light this frame
    // Both lights are inactive by now. The visible volume must drop its built geometry along with
    // its light, or the shadow of an earlier frame would remain.
    object.Update(16);
    EXPECT_TRUE(shadow->getLights().empty());
    EXPECT_EQ(shadow->getVolumeCount(), 0u);

    object.UnloadSceneNode();
    EXPECT_TRUE(object.GetShadowVolumeNodes().empty());
}

} // namespace
