/*
 * Follows a light from its scene node to the driver. The first tests cover the node alone: how
 * type and radius shape its box and culling, how the light shares the node's world matrix, and how
 * its values survive a round trip through attributes. The later ones cover the driver's limited
 * light slots and the way into them: culling registers the lights in view for the light pass, and
 * rendering a light node puts its light into the next free slot. The final tests run whole draws,
 * where the light pass empties the slots and passes on the ambient colour.
 */
#include "vantor/scene/CLightSceneNode.h"

#include "vantor/core/SMatrixBlockPool.h"
#include "vantor/core/startup.h"
#include "vantor/io/CAttributes.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/CNullDriver.h"

#include "tests/vantor/scene/SceneTestNodes.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

using vantor::Ptr;
using vantor::core::aabbox3df;
using vantor::core::vector3df;
using vantor::video::CLight;
using vantor::video::SColorf;
using namespace vantor::scene;

namespace {

// A driver with four dynamic-light slots, as a device with four lights has.
class LightSlotDriver : public vantor::video::CNullDriver {
public:
    LightSlotDriver() : CNullDriver(nullptr, {64, 64}) { registerGlobalParameters(4, 4, 0, 0); }
};

// A scene manager over the driver whose active camera stands at the origin looking down -z.
Ptr<CSceneManager> makeSceneWithCamera(vantor::video::IVideoDriver* driver) {
    // The local references to culler and camera end with this function; the manager and its root
    // node keep both alive for the caller.
    const Ptr<CSceneGraphCuller> culler(new CSceneGraphCuller);
    const Ptr<CSceneManager> manager(new CSceneManager(driver, nullptr, culler.get()));
    const Ptr<CCameraSceneNode> camera(new CCameraSceneNode(-1, {0, 0, 0}, {0, 0, -1}));
    manager->getRootSceneNode()->addChild(camera);
    manager->setActiveCamera(camera);
    return manager;
}

void expectBox(const aabbox3df& box, float low, float high) {
    EXPECT_EQ(box.MinEdge, vector3df(low, low, low));
    EXPECT_EQ(box.MaxEdge, vector3df(high, high, high));
}

TEST(CLightSceneNode, VolumeAndCullingFollowTheLightType) {
    const Ptr<CLightSceneNode> node(new CLightSceneNode(1, {0, 0, 0}, SColorf(1, 1, 1, 1), 10.0f));
    expectBox(node->getBoundingBox(), -50.0f, 50.0f);
    EXPECT_EQ(node->getAutomaticCulling(), EAC_BOX);

    // A new radius alone waits for updateLightVolume; a new type is taken at the next box request.
    node->getLight()->setRadius(2.0f);
    expectBox(node->getBoundingBox(), -50.0f, 50.0f);
    // Asking for the world box here fills its cache with the old volume, so the check after
    // updateLightVolume can show that the cache was dropped. The node stands at the origin, so
    // both boxes have the same numbers.
    expectBox(node->getTransformedBoundingBox(), -50.0f, 50.0f);
    node->updateLightVolume();
    expectBox(node->getBoundingBox(), -2.0f, 2.0f);
    // The cached world box follows the new volume.
    expectBox(node->getTransformedBoundingBox(), -2.0f, 2.0f);

    node->getLight()->setType(vantor::video::ELT_DIRECTIONAL);
    // The box has to be requested before the culling mode is read, since this request is what
    // takes in the new type and switches culling off.
    expectBox(node->getBoundingBox(), 0.0f, 0.0f);
    EXPECT_EQ(node->getAutomaticCulling(), EAC_OFF);

    // An ambient light changes neither; a point light without a range is never culled and keeps its box.
    node->getLight()->setType(vantor::video::ELT_POINT);
    // The directional light left a zero box and no culling. Going back to a point light first
    // restores -2 to 2 and EAC_BOX, so that an ambient light changing nothing can be told from one
    // that resets them.
    node->updateLightVolume();
    node->getLight()->setType(vantor::video::ELT_AMBIENT);
    node->updateLightVolume();
    expectBox(node->getBoundingBox(), -2.0f, 2.0f);
    EXPECT_EQ(node->getAutomaticCulling(), EAC_BOX);
    node->getLight()->setType(vantor::video::ELT_SPOT);
    // FLT_MAX stands for no range. No useful box can hold such a light, so culling goes off and
    // the box keeps the last values of the point light.
    node->getLight()->setRadius(FLT_MAX);
    node->updateLightVolume();
    expectBox(node->getBoundingBox(), -2.0f, 2.0f);
    EXPECT_EQ(node->getAutomaticCulling(), EAC_OFF);
    EXPECT_EQ(node->getType(), ESNT_LIGHT);
}

TEST(CLightSceneNode, ColourSetsDiffuseAndALighterSpecular) {
    const Ptr<CLightSceneNode> node(new CLightSceneNode(1, {0, 0, 0}, SColorf(1.0f, 0.5f, 0.0f, 1.0f), 3.0f));
    // The specular colour lies 30 percent of the way from the diffuse colour to white: 0.5 becomes
    // 0.5 * 0.7 + 0.3 = 0.65, 0 becomes 0.3 and 1 stays 1.
    const SColorf& specular = node->getLight()->getSpecularColor();
    EXPECT_FLOAT_EQ(specular.r, 1.0f);
    EXPECT_FLOAT_EQ(specular.g, 0.65f);
    EXPECT_FLOAT_EQ(specular.b, 0.3f);
    EXPECT_FLOAT_EQ(specular.a, 1.0f);
    EXPECT_FLOAT_EQ(node->getLight()->getDiffuseColor().g, 0.5f);
    EXPECT_FLOAT_EQ(node->getLight()->getRadius(), 3.0f);
}

TEST(CLightSceneNode, LightFollowsTheNodeAndKeepsItsLastPlaceWhenTheNodeGoes) {
    Ptr<CLight> light;
    const std::size_t freeBlocks = [] {
        // Make sure the pool has a block to hand out, so the count below can show the one taken.
        vantor::core::SMatrixBlockPool::give(vantor::core::SMatrixBlockPool::take());
        return vantor::core::SMatrixBlockPool::getFreeCount();
    }();
    {
        // The node lives in this inner block while the reference outside keeps its light, so the
        // block's end shows what becomes of a light that outlives its node.
        const Ptr<CLightSceneNode> node(new CLightSceneNode);
        light = node->getLight();
        node->setPosition({3, 4, 5});
        node->updateAbsolutePositionTree(false);
        ASSERT_TRUE(light->hasExternalTransform());
        // The addresses are compared, not the values: the light reads the node's own matrix, so a
        // moved node needs no call to update its light.
        EXPECT_EQ(light->getTransform(), &node->getAbsoluteTransformation());

        const Ptr<ISceneNode> copy = node->clone();
        const auto* lightCopy = static_cast<CLightSceneNode*>(copy.get())->getLight().get();
        EXPECT_NE(lightCopy, light.get());
        // A cloned light must point at the clone's matrix. Sharing the original's would make it
        // follow the wrong node and leave it with a dead pointer once that node is gone.
        EXPECT_EQ(lightCopy->getTransform(), &copy->getAbsoluteTransformation());
        EXPECT_EQ(copy->getPosition(), vector3df(3, 4, 5));
    }
    ASSERT_NE(light->getTransform(), nullptr);
    EXPECT_FALSE(light->hasExternalTransform());
    EXPECT_EQ(light->getTransform()->getTranslation(), vector3df(3, 4, 5));
    // When its node went, the light took one block from the pool to hold its own copy of the
    // matrix. With an empty pool at the start, freeBlocks - 1 would wrap around, as the count is
    // unsigned.
    EXPECT_EQ(vantor::core::SMatrixBlockPool::getFreeCount(), freeBlocks - 1);
    light = nullptr;
    EXPECT_EQ(vantor::core::SMatrixBlockPool::getFreeCount(), freeBlocks);
}

TEST(CLightSceneNode, AttributesRoundTripInsideTheLightGroup) {
    const Ptr<CLightSceneNode> node(new CLightSceneNode(4, {1, 2, 3}, SColorf(0.25f, 0.5f, 0.75f, 1.0f), 6.0f));
    // The type has to differ from that of a new node: reading it back then counts as a type
    // change, which makes the next box request work out the volume.
    node->getLight()->setType(vantor::video::ELT_SPOT);
    const Ptr<vantor::io::CAttributes> attributes(new vantor::io::CAttributes);
    node->serializeAttributes(attributes.get(), nullptr);
    attributes->openGroup("Light");
    EXPECT_STREQ(attributes->getEnum("Type"), "Spot");
    EXPECT_FLOAT_EQ(attributes->getFloat("Radius"), 6.0f);
    // The group is closed again so that deserializeAttributes starts from the top level, as after
    // writing.
    attributes->closeGroup();

    const Ptr<CLightSceneNode> read(new CLightSceneNode);
    read->deserializeAttributes(attributes.get(), nullptr);
    EXPECT_EQ(read->getLight()->getType(), vantor::video::ELT_SPOT);
    EXPECT_FLOAT_EQ(read->getLight()->getRadius(), 6.0f);
    EXPECT_FLOAT_EQ(read->getLight()->getDiffuseColor().b, 0.75f);
    EXPECT_EQ(read->getPosition(), vector3df(1, 2, 3));
    // Reading refreshes the volume only through the type change: radius 6 of a spot light.
    expectBox(read->getBoundingBox(), -18.0f, 18.0f);
}

TEST(DynamicLights, SlotsFillUpToTheDriverCountAndClear) {
    const Ptr<LightSlotDriver> driver(new LightSlotDriver);
    Ptr<CLight> lights[5];
    for (int i = 0; i < 5; ++i) {
        lights[i] = CLight::allocate();
        // The return value is the number of lights held after the call: 1, 2, 3, 4, and 4 again
        // for the fifth light, which finds no slot and is dropped.
        EXPECT_EQ(driver->addDynamicLight(lights[i]), i < 4 ? i + 1 : 4);
    }
    EXPECT_EQ(driver->getDynamicLight(3), lights[3]);
    EXPECT_EQ(driver->getDynamicLight(4), nullptr);
    driver->clearDynamicLights();
    EXPECT_EQ(driver->getDynamicLightCount(), 0);
    EXPECT_EQ(driver->getDynamicLight(0), nullptr);
    // One reference is left, the one in the array, so clearing also released the driver's hold on
    // the light.
    EXPECT_EQ(lights[0]->getReferenceCount(), 1);
}

// A camera at the origin looking down -Z, 90 degrees wide, far plane 100; lights ahead of it and behind it.
TEST(CLightSceneNode, OnlyLightsWithinTheViewAreHandedToTheDriver) {
    const Ptr<LightSlotDriver> driver(new LightSlotDriver);
    const Ptr<CSceneGraphCuller> culler(new CSceneGraphCuller);
    const Ptr<vesk::test::RecordingSceneManager> manager(
        new vesk::test::RecordingSceneManager(driver.get(), culler.get()));
    const Ptr<CCameraSceneNode> camera(new CCameraSceneNode(-1, {0, 0, 0}, {0, 0, -1}));
    camera->setFovy(1.5707964f);
    camera->setZFar(100.0f);
    manager->getRootSceneNode()->addChild(camera);
    camera->setAspect(1.0f);
    // Hidden, the camera adds no registration of its own to the list checked below, but still
    // serves as the active camera.
    camera->setVisible(false);
    manager->setActiveCamera(camera);

    const Ptr<CLightSceneNode> ahead(new CLightSceneNode(1, {0, 0, -20}, SColorf(1, 0, 0, 1), 2.0f));
    const Ptr<CLightSceneNode> behind(new CLightSceneNode(2, {0, 0, 20}, SColorf(0, 1, 0, 1), 2.0f));
    const Ptr<CLightSceneNode> sun(new CLightSceneNode(3, {0, 0, 50}, SColorf(1, 1, 1, 1), 2.0f));
    sun->getLight()->setType(vantor::video::ELT_DIRECTIONAL);
    // This takes in the directional type and turns culling off, which is why the sun is registered
    // although it stands behind the camera at z = 50.
    sun->updateLightVolume();
    for (const auto& light : {ahead, behind, sun}) {
        manager->getRootSceneNode()->addChild(light);
    }
    // The order matters: world positions first, then the camera's view matrix, then culling, which
    // compares the light boxes with that view.
    manager->getRootSceneNode()->updateAbsolutePositionTree(true);
    camera->recalculateViewMatrix();
    manager->cullAndRegister(nullptr);

    std::vector<ISceneNode*> registered;
    for (const auto& registration : manager->registrations) {
        EXPECT_EQ(registration.pass, ESNRP_LIGHT);
        EXPECT_EQ(registration.sortKey, kNodeRenderingLayer);
        registered.push_back(registration.node);
    }
    EXPECT_EQ(registered, (std::vector<ISceneNode*>{ahead.get(), sun.get()}));

    for (ISceneNode* node : registered) {
        // Rendering a light node draws nothing; it adds the light to the driver. The slots
        // therefore follow the order of registration: ahead in 0, sun in 1.
        node->render(nullptr);
    }
    ASSERT_EQ(driver->getDynamicLightCount(), 2);
    EXPECT_EQ(driver->getDynamicLight(0), ahead->getLight());
    EXPECT_EQ(driver->getDynamicLight(1), sun->getLight());
    EXPECT_EQ(driver->getDynamicLight(0)->getTransform()->getTranslation(), vector3df(0, 0, -20));
    manager->getRootSceneNode()->removeAll();
}

// Each draw hands the driver the lights of that frame only: the light pass starts from empty slots.
TEST(CLightSceneNode, EachDrawStartsFromEmptyLightSlots) {
    const Ptr<LightSlotDriver> driver(new LightSlotDriver);
    const Ptr<CSceneManager> manager = makeSceneWithCamera(driver.get());
    const Ptr<CLightSceneNode> light(new CLightSceneNode(1, {0, 0, -20}, SColorf(1, 0, 0, 1), 2.0f));
    manager->getRootSceneNode()->addChild(light);

    for (int frame = 0; frame < 3; ++frame) {
        // Without the clearing at the start of the light pass, the same light would be added again
        // and the count would run 1, 2, 3 over the frames.
        manager->drawAll(nullptr, false, true);
        ASSERT_EQ(driver->getDynamicLightCount(), 1) << "frame " << frame;
        EXPECT_EQ(driver->getDynamicLight(0), light->getLight());
    }
    manager->getRootSceneNode()->removeAll();
}

// The light pass also hands the driver the scene's ambient colour, as its global parameter, every draw.
TEST(CLightSceneNode, TheAmbientColourReachesTheDriverOnEachDraw) {
    // Startup and shutdown enclose an inner block, so driver, scene and camera are gone before
    // shutdown is called and its result checked.
    ASSERT_TRUE(vantor::core::startup());
    {
        const Ptr<LightSlotDriver> driver(new LightSlotDriver);
        const Ptr<CSceneManager> manager = makeSceneWithCamera(driver.get());
        // Two levels are drawn in turn, so a value written once and then left alone would fail on
        // the second draw.
        for (const float level : {0.25f, 0.75f}) {
            manager->setAmbientLight(SColorf(level, 0.5f, 1.0f, 1.0f));
            manager->drawAll(nullptr, false, true);
            vantor::video::E_SHADER_PARAMETER_VALUE_TYPE type{};
            const uint8_t* value =
                driver->getGlobalMaterialParameterManager()->getParameterValues(driver->getSceneAmbientLightId(), type);
            ASSERT_NE(value, nullptr);
            ASSERT_EQ(type, vantor::video::ESPVT_COLORF);
            float ambient[4] = {};
            // The parameter comes as raw bytes, so the floats are copied out instead of read
            // through a cast pointer. The type is checked first, as it tells that four floats are
            // there.
            std::memcpy(ambient, value, sizeof ambient);
            EXPECT_FLOAT_EQ(ambient[0], level);
            EXPECT_FLOAT_EQ(ambient[1], 0.5f);
            EXPECT_FLOAT_EQ(ambient[2], 1.0f);
        }
        manager->getRootSceneNode()->removeAll();
    }
    EXPECT_TRUE(vantor::core::shutdown());
}

} // namespace
