// The local hit effect: a hit switches the skinned mesh's material to the hit technique and drives
// "HurtDist" along its curve until the progress passes the end, then gives the technique back; retriggers,
// ends below or equal to the start, techniques the renderer lacks and the switched-off behaviour.
#include "Objects/CEffectsLocalComponent.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentEffectsLocal.h"
#include "LooksTestScene.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::CEmptySceneNode;
using vantor::scene::ISceneNode;
using vantor::video::CMaterial;
using namespace vesk::test;

// Puts one glossy skinned mesh under an object and lets a test alter the record before Make()
// builds the component from it. Results are read back from the shared material: its technique, the
// hit position and "HurtDist".
class CEffectsLocalComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        record.techniqueName = "hit";
        record.startValue = 0.0f;
        record.endValue = 1.0f;
        record.retriggerThreshold = 0.5f;
        record.useHitPosition = true;
        record.positionParameterName = "HitPos";
        material->setTechnique(LT_GLOSSY);
        // The mesh sits two levels below the root, so the component has to search the tree instead
        // of looking only at the root's children.
        const Ptr<ISceneNode> holder(new CEmptySceneNode(0));
        root->addChild(holder);
        addMeshNode(*holder, kNodeTypeSkinnedMesh, "body", makeMesh({material}));
        object.AttachSceneNode(root);
    }
    // The record must be set before Init and the scene node callback. New event receivers take
    // effect only in the event manager's update, so without the last call a hit would not reach
    // the component. The qualified name picks that update rather than the object's own.
    CEffectsLocalComponent& Make() {
        effect = new CEffectsLocalComponent(&object);
        effect->SetData(&record);
        object.AddComponent(effect);
        effect->Init();
        effect->OnSceneNodeLoaded();
        object.EventManager::Update();
        return *effect;
    }
    void Hit(float x) {
        EvBulletHitObject hit;
        hit.pointA[0] = x;
        object.SendEvent(hit);
    }
    // Frames of 125 ms: a progress step of exactly 0.125.
    void Run(int ms) {
        // Makes one update per started 125 ms, so Run(500) is four updates. Because 0.125 is exact
        // in binary, the progress adds up without rounding and the tests can rely on landing
        // exactly on 1.0.
        for (int t = 0; t < ms; t += 125) {
            effect->Update(125);
        }
    }
    float HurtDist() const { return floatParameter(*material, LP_HURT_DIST); }
    float HitX() const {
        vector3df position;
        material->getParameterVector3(LP_HIT_POSITION, 0, position);
        return position.X;
    }

    // Declared first, so the core exists before the material, nodes and object are made and
    // outlives them.
    ScopedEngineCore core;
    GlobalEventManager global;
    CLevel level;
    CComponentEffectsLocal record;
    Ptr<CMaterial> material = makeLooksMaterial("skin");
    Ptr<ISceneNode> root{new CEmptySceneNode(0)};
    CGameObject object{1};
    CEffectsLocalComponent* effect = nullptr;
};

TEST_F(CEffectsLocalComponentTest, AHitRunsTheCurveThenGivesTheTechniqueBack) {
    CEffectsLocalComponent& component = Make();
    ASSERT_TRUE(object.HasReceiver(EVENT_BULLET_HIT_OBJECT, &component));
    Hit(7.0f);
    EXPECT_TRUE(component.IsRunning());
    EXPECT_EQ(material->getTechnique(), LT_HIT);
    EXPECT_FLOAT_EQ(HitX(), 7.0f);
    EXPECT_FLOAT_EQ(HurtDist(), 0.0f);
    Run(500); // each step sets the value of the progress before it: 0.375 at the last
    EXPECT_FLOAT_EQ(HurtDist(), 0.375f * 0.375f * 2.5f);
    // Five more updates set the values for progress 0.5 to 1.0, so the last one gives 1.0 * 1.0 *
    // 2.5. Reaching the end exactly does not finish the run; the progress now stands at 1.125, and
    // the next update notices it.
    Run(625);
    EXPECT_FLOAT_EQ(HurtDist(), 2.5f);
    EXPECT_EQ(material->getTechnique(), LT_HIT);
    component.Update(125); // the progress passed the end
    EXPECT_FALSE(component.IsRunning());
    EXPECT_EQ(material->getTechnique(), LT_GLOSSY);
    EXPECT_EQ(component.GetSavedTechnique(), -1);
}

TEST_F(CEffectsLocalComponentTest, ASecondHitRestartsOnlyPastTheThreshold) {
    CEffectsLocalComponent& component = Make();
    Hit(1.0f);
    // Two steps bring the progress to 0.25, below the threshold of 0.5, so the second hit changes
    // neither the progress nor the position.
    Run(250);
    Hit(2.0f); // progress 0.25: ignored
    EXPECT_FLOAT_EQ(component.GetParams()->progress, 0.25f);
    EXPECT_FLOAT_EQ(HitX(), 1.0f);
    Run(375);
    Hit(3.0f); // progress 0.625: starts again from 0
    EXPECT_FLOAT_EQ(component.GetParams()->progress, 0.0f);
    EXPECT_FLOAT_EQ(HitX(), 3.0f);
    // At the restart the material already carries the hit technique. Saving that one would leave
    // the mesh with it for good once the run ends.
    EXPECT_EQ(component.GetSavedTechnique(), LT_GLOSSY); // still the technique from before the first hit
    // Ten updates from progress 0: nine set the values up to 1.0, and the tenth finds 1.125 and
    // ends the run.
    Run(1250);
    EXPECT_FALSE(component.IsRunning());
    EXPECT_EQ(material->getTechnique(), LT_GLOSSY);
}

TEST_F(CEffectsLocalComponentTest, AnEndBelowTheStartRunsTheSameDistanceAndStops) {
    record.startValue = 1.0f;
    record.endValue = 0.0f;
    record.retriggerThreshold = 0.0f;
    CEffectsLocalComponent& component = Make();
    Hit(0.0f);
    // Eight steps cover a distance of exactly 1.0, which is not yet past the end. The ninth goes
    // beyond it and the tenth stops the run, just as when the values rise.
    Run(1000);
    EXPECT_TRUE(component.IsRunning());
    Run(250);
    EXPECT_FALSE(component.IsRunning());
    EXPECT_EQ(material->getTechnique(), LT_GLOSSY);
}

TEST_F(CEffectsLocalComponentTest, AnEndEqualToTheStartEndsAtOnce) {
    record.endValue = 0.0f;
    CEffectsLocalComponent& component = Make();
    // A marker value: if the hit wrote even the first point of the curve, 9.0 would be gone.
    material->setParameterFloat(LP_HURT_DIST, 0, 9.0f);
    Hit(0.0f);
    EXPECT_FALSE(component.IsRunning());
    EXPECT_EQ(material->getTechnique(), LT_GLOSSY);
    EXPECT_FLOAT_EQ(HurtDist(), 9.0f);
}

TEST_F(CEffectsLocalComponentTest, ATechniqueTheRendererLacksLeavesTheMaterialsTechnique) {
    record.techniqueName = "missing";
    CEffectsLocalComponent& component = Make();
    // The run starts although there is no technique to switch to, so the parameter is still driven
    // and the end must leave the glossy technique in place.
    Hit(0.0f);
    EXPECT_TRUE(component.IsRunning());
    EXPECT_EQ(material->getTechnique(), LT_GLOSSY);
    Run(500);
    EXPECT_GT(HurtDist(), 0.0f);
    // Seven updates after the first four make eleven, one more than a full run needs.
    Run(875);
    EXPECT_FALSE(component.IsRunning());
    EXPECT_EQ(material->getTechnique(), LT_GLOSSY);
}

TEST_F(CEffectsLocalComponentTest, WithoutThePositionParameterItStaysListeningButInactive) {
    record.positionParameterName = "NoSuchParameter";
    CEffectsLocalComponent& component = Make();
    EXPECT_FALSE(component.IsActive());
    EXPECT_TRUE(object.HasReceiver(EVENT_BULLET_HIT_OBJECT, &component));
    // The event is delivered, but an inactive component neither starts a run nor touches the
    // material.
    Hit(0.0f);
    EXPECT_FALSE(component.IsRunning());
    EXPECT_EQ(material->getTechnique(), LT_GLOSSY);
}

TEST_F(CEffectsLocalComponentTest, ADisabledComponentNeverListensNorRuns) {
    record.disabled = 1;
    CEffectsLocalComponent& component = Make();
    EXPECT_FALSE(object.HasReceiver(EVENT_BULLET_HIT_OBJECT, &component));
    // Calls the handler directly, since a disabled component is not registered and an event sent
    // through the object would not test the handler's own refusal.
    const EvBulletHitObject hit;
    component.OnEvent(&hit, nullptr);
    component.Update(100);
    EXPECT_FALSE(component.IsRunning());
    EXPECT_EQ(material->getTechnique(), LT_GLOSSY);
}

TEST_F(CEffectsLocalComponentTest, UnloadingStopsListeningAndForgetsTheParameters) {
    CEffectsLocalComponent& component = Make();
    component.OnSceneNodeUnloaded();
    // Removing a receiver is also deferred to this update, so the check below would still find it
    // without the call.
    object.EventManager::Update();
    EXPECT_FALSE(object.HasReceiver(EVENT_BULLET_HIT_OBJECT, &component));
    EXPECT_FALSE(component.GetParams().has_value());
    // Loading again must register the receiver and rebuild the parameters, or the hit below would
    // have no effect.
    component.OnSceneNodeLoaded();
    object.EventManager::Update();
    Hit(0.0f);
    EXPECT_EQ(material->getTechnique(), LT_HIT);
}

} // namespace
