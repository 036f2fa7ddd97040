// Scenes built from a database: the root node with its registries, the collada nodes, cameras and lights.
#include "vantor/collada/CRootSceneNode.h"

#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CColladaLightSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/CSceneManagerRootNode.h"
#include "vantor/scene/ISceneNodeAnimator.h"
#include "vantor/video/CLight.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CNullDriver.h"

#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/CBdaeWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace vantor::collada;
using tools::CBdaeWriter;
using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::CLightSceneNode;
using vantor::scene::ISceneNode;
using vantor::video::CLight;
using vantor::video::CMaterial;
using vantor::video::CMaterialRenderer;

// A scene "Main": node "ship" (name "Ship", at (1, 2, 3), user properties "props") with a child "mast" at
// (0, 5, 0), a billboard; node "rig" holding the camera "eye", which follows "#ship", and the light "lamp" on
// rendering layer 7. Up axis Z. Also an ambient light "sky" and a material "hull".
std::string WriteSceneDatabase() {
    // A table reaches the file's structure only when its handle is written into the record that
    // owns it, as with the cameras into the root below. A table that is filled but not linked
    // would not be found by a reader.
    CBdaeWriter writer;
    const auto root = writer.root();
    // Value 2 stands for Z: the scene test reads the camera's up vector back as (0, 0, 1).
    writer.set(root, SResRoot::upAxis, 2);

    const auto cameras = writer.addTable<SCamera>(1);
    writer.set(cameras[0], SCamera::name, "eye");
    writer.set(cameras[0], SCamera::yFov, 0.8f);
    writer.set(cameras[0], SCamera::aspectRatio, 1.5f);
    writer.set(cameras[0], SCamera::zNear, 0.5f);
    writer.set(cameras[0], SCamera::zFar, 400.0f);
    // The case differs from the node's id "ship", so the camera gets its target only if the lookup
    // ignores case.
    writer.set(cameras[0], SCamera::target, "#SHIP");
    writer.set(root, SResRoot::cameras, cameras);

    const auto lights = writer.addTable<SLight>(2);
    writer.set(lights[0], SLight::name, "lamp");
    // The kind decides the light type: 1 is read back as a point light, and the 0 of "sky" as an
    // ambient one.
    writer.set(lights[0], SLight::kind, 1);
    // Red sits in the lowest byte: 0xFF gives r = 1.0, the next byte 0x80 = 128 gives g = 128/255,
    // and the third byte 0x00 gives b = 0.
    writer.set(lights[0], SLight::color, 0xFF0080FFu);
    writer.set(lights[0], SLight::intensity, 2.5f);
    const auto attenuation = writer.addTable<SFloatValue>(3);
    writer.set(attenuation[0], SFloatValue::value, 1.0f);
    writer.set(attenuation[1], SFloatValue::value, 0.25f);
    writer.set(attenuation[2], SFloatValue::value, 0.5f);
    // The light stores only the place of the first value, so the three floats must lie one after
    // another. They come back as the attenuation (1, 0.25, 0.5).
    writer.set(lights[0], SLight::parameters, attenuation[0].place);
    // No node has an instance of this light, so building the scene does not create it; the ambient
    // test constructs it by hand.
    writer.set(lights[1], SLight::name, "sky");
    writer.set(lights[1], SLight::kind, 0);
    writer.set(lights[1], SLight::color, 0xFFFFFFFFu);
    writer.set(root, SResRoot::lights, lights);

    const auto materials = writer.addTable<SMaterial>(1);
    writer.set(materials[0], SMaterial::id, "hull");
    writer.set(root, SResRoot::materials, materials);

    const auto nodes = writer.addTable<SNode>(2);
    const auto children = writer.addTable<SNode>(1);
    writer.set(nodes[0], SNode::id, "ship");
    writer.set(nodes[0], SNode::name, "Ship");
    writer.set(nodes[0], SNode::position, {1, 2, 3});
    // The identity quaternion, with w last. With no turn and a scale of 1, a child's absolute
    // position is the plain sum of the offsets above it.
    writer.set(nodes[0], SNode::rotation, {0, 0, 0, 1});
    writer.set(nodes[0], SNode::scale, {1, 1, 1});
    writer.set(nodes[0], SNode::visible, 1);
    // The user properties are a string record of their own, and the node refers to it by its
    // place.
    const auto properties = writer.add<SStringEntry>();
    writer.set(properties, SStringEntry::text, "props");
    writer.set(nodes[0], SNode::extra, properties.place);
    writer.set(nodes[0], SNode::children, children);
    writer.set(children[0], SNode::id, "mast");
    writer.set(children[0], SNode::position, {0, 5, 0});
    writer.set(children[0], SNode::rotation, {0, 0, 0, 1});
    writer.set(children[0], SNode::scale, {1, 1, 1});
    writer.set(children[0], SNode::visible, 1);
    // This flag alone changes the type of the built node from ESNT_COLLADA_NODE to
    // ESNT_COLLADA_BILLBOARD.
    writer.set(children[0], SNode::billboard, 1);

    writer.set(nodes[1], SNode::id, "rig");
    writer.set(nodes[1], SNode::rotation, {0, 0, 0, 1});
    writer.set(nodes[1], SNode::scale, {1, 1, 1});
    writer.set(nodes[1], SNode::visible, 1);
    const auto instances = writer.addTable<SInstance>(2);
    // An instance is two records: the entry in the node's table gives the kind, and its data field
    // leads to the object instance with the reference. Kind and data must agree, since the kind
    // tells which sort of object the reference names.
    const auto cameraInstance = writer.add<SObjectInstance>();
    writer.set(cameraInstance, SObjectInstance::reference, "#eye");
    writer.set(instances[0], SInstance::kind, kCameraInstance);
    writer.set(instances[0], SInstance::data, cameraInstance.place);
    const auto lightInstance = writer.add<SObjectInstance>();
    writer.set(lightInstance, SObjectInstance::reference, "#lamp");
    writer.set(lightInstance, SObjectInstance::renderingLayer, 7);
    writer.set(instances[1], SInstance::kind, kLightInstance);
    writer.set(instances[1], SInstance::data, lightInstance.place);
    writer.set(nodes[1], SNode::instances, instances);

    // The last name becomes the name of the root node; the nodes of the table become the root's
    // children.
    tools::AddVisualScene(writer, nodes, "main", "Main");
    return writer.write();
}

// A factory that makes material instances of one renderer and counts them.
class MaterialFactory : public CColladaFactory {
public:
    // The driver and the root are ignored and no owner is set, so a material made here stays in
    // the root's cache until it is removed by hand. OwnedMaterialFactory below covers the other
    // case.
    Ptr<vantor::video::CMaterial> createMaterial(const CColladaDatabase&, vantor::video::IVideoDriver*,
                                                 const TResRef<SMaterial>& record, CRootSceneNode*) override {
        // Counted on each call, so a test can tell a cached material from one that was built
        // again.
        ++made;
        return vantor::video::CMaterial::allocate(renderer, record.get(SMaterial::id));
    }
    // One renderer is shared by all materials of this factory.
    Ptr<vantor::video::CMaterialRenderer> renderer{new vantor::video::CMaterialRenderer("plain", {})};
    int made = 0;
};

// A factory whose light lookups know one light node, "outside", which is in no tree; it counts the lookups.
class LightFactory : public CColladaFactory {
public:
    LightFactory() { outside->setName("outside"); }
    // The reference is compared as it is, '#' included, and must not be null because a std::string
    // is built from it. Only the exact text "outside" gives the node; for other text the null
    // result tells the root that the lookup failed.
    Ptr<CLightSceneNode> findLightSceneNode(const CColladaDatabase&, CMaterial*, uint16_t, uint32_t,
                                            const char* reference) override {
        ++materialLookups;
        return std::string(reference) == "outside" ? outside : nullptr;
    }
    // Counted apart from the material lookups, so a test can see which of the two paths a waiting
    // parameter took.
    Ptr<CLightSceneNode> findLightSceneNode2(const CColladaDatabase&, CMaterialRenderer*, uint16_t, uint32_t,
                                             const char* reference) override {
        ++rendererLookups;
        return std::string(reference) == "outside" ? outside : nullptr;
    }
    Ptr<CLightSceneNode> outside{new CLightSceneNode};
    int materialLookups = 0;
    int rendererLookups = 0;
};

// A material with two light elements.
Ptr<CMaterialRenderer> LightRenderer() {
    // The renderer has a single parameter, so its index is 0 in every call of the tests below; the
    // elements 0 and 1 select one of its two lights.
    return Ptr<CMaterialRenderer>(
        new CMaterialRenderer("lit", {vantor::video::SShaderParameterDef("lights", vantor::video::ESPS_LIGHT,
                                                                         vantor::video::ESPVT_LIGHT, 2, 0xFFFFFFFF)}));
}

// Gives the light bound to an element of parameter 0, or null if there is none. The local Ptr lets
// go on return, so the result is only borrowed: it can be compared as long as the material or a
// light node still holds the light.
CLight* LightOf(const CMaterial& material, uint32_t element) {
    Ptr<CLight> light;
    material.getParameterLight(0, element, light);
    return light.get();
}

// Keeps the time of each call in order, which shows both how often and with which value the root
// ran it.
class CountingAnimator : public vantor::scene::ISceneNodeAnimator {
public:
    void animateNode(ISceneNode*, float elapsedMs) override { times.push_back(elapsedMs); }
    Ptr<ISceneNodeAnimator> createClone() override { return nullptr; }
    std::vector<float> times;
};

class CRootSceneNodeTest : public tests::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // Written again before each test, since the tests open the database by this name.
        WriteData("scene.bdae", WriteSceneDatabase());
    }
    // The database object is a temporary that ends with the statement, so the root returned must
    // live on without it. A factory passed in is called again later, for materials and lights, and
    // therefore has to outlive the root; the tests declare it first.
    Ptr<CRootSceneNode> BuildScene(CColladaFactory* factory = nullptr) {
        return CColladaDatabase("scene.bdae", factory).constructScene(nullptr);
    }
};

TEST_F(CRootSceneNodeTest, SceneBuildsItsNodesCamerasAndLightsUnderTheRoot) {
    const Ptr<CRootSceneNode> root = BuildScene();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getType(), ESNT_COLLADA_ROOT);
    EXPECT_STREQ(root->getName(), "Main");
    // The root takes the file name of its database as its UID, while its name comes from the
    // visual scene.
    EXPECT_STREQ(root->getUID(), "scene.bdae");
    EXPECT_TRUE(root->isBuilt());

    const Ptr<ISceneNode> ship = root->getSceneNodeFromUID("ship");
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->getType(), ESNT_COLLADA_NODE);
    EXPECT_STREQ(ship->getName(), "Ship");
    EXPECT_STREQ(ship->getUserProperties(), "props");
    // A node without a scope gives an empty string here, not null.
    EXPECT_STREQ(ship->getScopeID(), "");
    EXPECT_EQ(ship->getAbsolutePosition(), vector3df(1, 2, 3));
    // The ship's (1, 2, 3) plus the mast's own offset (0, 5, 0).
    EXPECT_EQ(root->getSceneNodeFromUID("mast")->getAbsolutePosition(), vector3df(1, 7, 3));
    EXPECT_EQ(root->getSceneNodeFromUID("mast")->getType(), ESNT_COLLADA_BILLBOARD);

    // Cameras are found ignoring case, as the record's name is "eye". The light lookup below is
    // exact: "LAMP" does not find "lamp".
    const Ptr<CColladaCameraSceneNode> camera = root->findCamera("EYE");
    ASSERT_NE(camera, nullptr);
    // The camera hangs under the node that holds its instance, not directly under the root. The
    // same is checked for the light further down.
    EXPECT_STREQ(camera->getParent()->getUID(), "rig");
    EXPECT_EQ(camera->getTargetNode(), ship); // "#SHIP" found ignoring case
    EXPECT_EQ(camera->getUpVector(), vector3df(0, 0, 1));
    EXPECT_FLOAT_EQ(camera->getFovy(), 0.8f);
    EXPECT_FLOAT_EQ(camera->getAspect(), 1.5f);
    EXPECT_FLOAT_EQ(camera->getZFar(), 400.0f);

    EXPECT_EQ(root->findLight("LAMP"), nullptr);
    const Ptr<vantor::scene::CLightSceneNode> lamp = root->findLight("lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->getParent(), camera->getParent());
    EXPECT_EQ(lamp->getRenderingLayer(), 7);
    const vantor::video::CLight& light = *lamp->getLight();
    EXPECT_EQ(light.getType(), vantor::video::ELT_POINT);
    EXPECT_FLOAT_EQ(light.getDiffuseColor().r, 1.0f);
    EXPECT_FLOAT_EQ(light.getDiffuseColor().g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(light.getDiffuseColor().b, 0.0f);
    EXPECT_FLOAT_EQ(light.getIntensity(), 2.5f);
    EXPECT_EQ(light.getAttenuation(), vector3df(1.0f, 0.25f, 0.5f));

    // The root's box is the union of its children's: the ship's from its mast, the rig's (lights and cameras
    // only) its own default box.
    EXPECT_EQ(root->getBoundingBox().MinEdge, vector3df(-1, -1, -1));
    // Worked through: the mast's default box of -1 to 1, moved to (1, 7, 3), spans (0, 6, 2) to
    // (2, 8, 4). Joined with the rig's box, (-1, -1, -1) to (1, 1, 1), this gives a maximum of (2,
    // 8, 4), and the minimum comes from the rig.
    EXPECT_EQ(root->getBoundingBox().MaxEdge, vector3df(2, 8, 4));
    EXPECT_EQ(root->getSceneNodeFromUID("rig")->getBoundingBox().MaxEdge, vector3df(1, 1, 1));
}

TEST_F(CRootSceneNodeTest, AmbientLightRecordGivesAmbientColourOnly) {
    const CColladaDatabase database("scene.bdae");
    // An empty root is made through the factory, without building the scene, so that a light found
    // in it can only come from the constructLight call below.
    const Ptr<CRootSceneNode> root = database.getFactory()->createRootSceneNode(database);
    const Ptr<vantor::scene::CLightSceneNode> sky = database.constructLight(database.findLight("sky"), root.get());
    ASSERT_NE(sky, nullptr);
    // constructLight also enters the new light in the registry of the root it is given.
    EXPECT_EQ(root->findLight("sky"), sky);
    EXPECT_EQ(sky->getLight()->getType(), vantor::video::ELT_AMBIENT);
    EXPECT_FLOAT_EQ(sky->getLight()->getAmbientColor().g, 1.0f);
    // The record's white goes to the ambient colour alone; diffuse and specular must be zero, or
    // an ambient light would also add shading that depends on direction.
    EXPECT_FLOAT_EQ(sky->getLight()->getDiffuseColor().g, 0.0f);
    EXPECT_FLOAT_EQ(sky->getLight()->getSpecularColor().r, 0.0f);
    // An unknown name is no error for the caller to catch: the failed lookup can be passed
    // straight on and gives a null light.
    EXPECT_EQ(database.constructLight(database.findLight("none"), root.get()), nullptr);
}

TEST_F(CRootSceneNodeTest, ResetTransformationRestoresTheRecordsOfASubtree) {
    const Ptr<CRootSceneNode> root = BuildScene();
    const Ptr<ISceneNode> ship = root->getSceneNodeFromUID("ship");
    const Ptr<ISceneNode> mast = root->getSceneNodeFromUID("mast");
    ship->setPosition({9, 9, 9});
    mast->setScale({2, 2, 2});
    // With false only the ship itself goes back to its record, so the mast keeps its scale of 2.
    // With true the call goes down to the children as well.
    ship->resetTransformation(false);
    EXPECT_EQ(ship->getPosition(), vector3df(1, 2, 3));
    EXPECT_EQ(mast->getScale(), vector3df(2, 2, 2));
    ship->resetTransformation(true);
    EXPECT_EQ(mast->getScale(), vector3df(1, 1, 1));

    // A node without a record keeps its defaults and has no ids.
    const CColladaSceneNode plain(CColladaDatabase("scene.bdae"), TResRef<SNode>());
    // The UID of a node without a record is an empty string, while its extra data is null, so
    // callers have to treat the two differently.
    EXPECT_STREQ(plain.getUID(), "");
    EXPECT_EQ(plain.getExtraData(), nullptr);
    EXPECT_EQ(plain.getPosition(), vector3df(0, 0, 0));
}

TEST_F(CRootSceneNodeTest, MaterialInstancesAreBuiltOnceAndCached) {
    // Declared before the root and so destroyed after it: the root asks the factory for materials
    // long after the scene is built.
    MaterialFactory factory;
    const Ptr<CRootSceneNode> root = BuildScene(&factory);
    const Ptr<vantor::video::CNullDriver> driver(new vantor::video::CNullDriver(nullptr, {4, 4}));
    // Nothing is cached yet and there is no driver to build with, so the result is null and the
    // factory is not asked; otherwise the count below would not be 1.
    EXPECT_EQ(root->getMaterialInstanceByName("hull", nullptr), nullptr);
    const Ptr<vantor::video::CMaterial> hull = root->getMaterialInstanceByName("hull", driver.get());
    ASSERT_NE(hull, nullptr);
    EXPECT_STREQ(hull->getName(), "hull");
    EXPECT_EQ(root->getMaterialInstanceByName("hull", driver.get()), hull);
    // Once the material is cached, the driver no longer matters and null is accepted.
    EXPECT_EQ(root->getMaterialInstanceByName("hull", nullptr), hull);
    EXPECT_EQ(factory.made, 1);
    EXPECT_EQ(root->getMaterial(0), hull);
    // An index past the end gives null.
    EXPECT_EQ(root->getMaterial(1), nullptr);
    // This material has no owner set, so it has to be taken out of the cache explicitly. The local
    // Ptr keeps the object itself alive.
    root->removeMaterialInstance(hull.get());
    EXPECT_EQ(root->getMaterialCount(), 0u);
}

TEST_F(CRootSceneNodeTest, RootThatAnimatesWhenDrawnRunsItsAnimatorsOnlyAtRegistration) {
    const Ptr<CRootSceneNode> root = BuildScene();
    const Ptr<CountingAnimator> animator(new CountingAnimator);
    root->addAnimator(animator);

    root->onAnimate(10.0f);
    EXPECT_EQ(animator->times, std::vector<float>{10.0f});

    root->setAnimationMode(CRootSceneNode::kAnimateWhenDrawn);
    // In this mode the call only stores the time. The animators get it when the root is registered
    // for drawing, so a root that is not drawn costs no animation work.
    root->onAnimate(20.0f);
    EXPECT_EQ(animator->times.size(), 1u);
    root->onRegisterSceneNodeInternal(nullptr);
    // The 20 passed to onAnimate arrives here, although the registration itself is given no time.
    EXPECT_EQ(animator->times, (std::vector<float>{10.0f, 20.0f}));
    root->removeAnimators();
}

TEST_F(CRootSceneNodeTest, LightParametersBindToTheScenesLightsOrToThoseTheFactoryFinds) {
    LightFactory factory;
    const Ptr<CRootSceneNode> root = BuildScene(&factory);
    const Ptr<CLightSceneNode> lamp = root->findLight("lamp");
    const Ptr<CMaterialRenderer> renderer = LightRenderer();
    const Ptr<CMaterial> material = CMaterial::allocate(renderer, "m");

    // These calls only put the parameters on a waiting list; nothing is bound or looked up before
    // resolveLightParameters runs.
    root->addLightParameter(material, 0, 0, "#lamp");    // the scene's own light, no lookup
    root->addLightParameter(material, 0, 1, "outside");  // found by the factory, joins the scene
    root->addLightParameter(renderer, 0, 1, "#lamp");    // a renderer default
    root->addLightParameter(renderer, 0, 0, "#nowhere"); // neither the scene nor the factory knows it
    root->resolveLightParameters();

    EXPECT_EQ(LightOf(*material, 0), lamp->getLight().get());
    EXPECT_EQ(LightOf(*material, 1), factory.outside->getLight().get());
    // A light that the factory finds is adopted: it becomes a child of the root and goes to the
    // end of its list of lights.
    EXPECT_EQ(factory.outside->getParent(), root.get());
    EXPECT_EQ(root->getLights().back(), factory.outside);
    // The renderer's defaults show only in a material allocated after they were resolved, hence a
    // second material. Its element 0 stays empty because "#nowhere" was not found.
    const Ptr<CMaterial> fromDefaults = CMaterial::allocate(renderer, "n");
    EXPECT_EQ(LightOf(*fromDefaults, 1), lamp->getLight().get());
    EXPECT_EQ(LightOf(*fromDefaults, 0), nullptr);
    // Both "#lamp" entries are served by the scene's own lights, so just "outside" reaches the
    // material lookup and just "#nowhere" the renderer lookup.
    EXPECT_EQ(factory.materialLookups, 1);
    EXPECT_EQ(factory.rendererLookups, 1);
    EXPECT_TRUE(Logged("failed to resolve light parameter", 3));

    // The waiting list is emptied.
    root->resolveLightParameters();
    // Still 1 + 1: the entry that failed is dropped as well and not tried again.
    EXPECT_EQ(factory.materialLookups + factory.rendererLookups, 2);
}

// A database device whose scene manager holds the nodes the engine's factory looks light references up in.
class SceneDatabaseDevice : public tests::DatabaseDevice {
public:
    explicit SceneDatabaseDevice(bkf::Fs& fs) : DatabaseDevice(fs) {
        m_sceneManager = new vantor::scene::CSceneManager(nullptr, nullptr, new vantor::scene::CSceneGraphCuller);
    }
};

TEST_F(CRootSceneNodeTest, EngineFactoryFindsLightsByNameInTheDevicesScene) {
    // Lets go of the fixture's device before the next one is constructed. With a single assignment
    // the new device would be built while the old one was still held.
    device = nullptr;
    device = new SceneDatabaseDevice(fs);
    ISceneNode* sceneRoot = device->getSceneManager()->getRootSceneNode();
    const Ptr<CLightSceneNode> light(new CLightSceneNode);
    light->setName("sun");
    sceneRoot->addChild(light);
    const Ptr<ISceneNode> plain(new vantor::scene::CEmptySceneNode(-1));
    plain->setName("box");
    sceneRoot->addChild(plain);

    CColladaFactory factory;
    const CColladaDatabase database("scene.bdae");
    // The reference works with or without a leading '#'; the rest is compared with the node's
    // name, not with a UID.
    EXPECT_EQ(factory.findLightSceneNode(database, nullptr, 0, 0, "#sun"), light);
    EXPECT_EQ(factory.findLightSceneNode2(database, nullptr, 0, 0, "sun"), light);
    // A node of this name exists but is no light, so the result is null, just as for a name that
    // no node has.
    EXPECT_EQ(factory.findLightSceneNode(database, nullptr, 0, 0, "#box"), nullptr);
    EXPECT_EQ(factory.findLightSceneNode(database, nullptr, 0, 0, "#moon"), nullptr);
    sceneRoot->removeAll();
}

// A factory whose materials name the root as their owner, as the database's material builder does.
class OwnedMaterialFactory : public MaterialFactory {
public:
    Ptr<CMaterial> createMaterial(const CColladaDatabase& database, vantor::video::IVideoDriver* driver,
                                  const TResRef<SMaterial>& record, CRootSceneNode* root) override {
        // Built by the base class, so the counter goes up here too; only the owner is added.
        Ptr<CMaterial> material = MaterialFactory::createMaterial(database, driver, record, root);
        material->setOwner(root);
        return material;
    }
};

TEST_F(CRootSceneNodeTest, OwnedMaterialsLeaveTheCacheWithTheirLastHolderAndOutliveTheRoot) {
    OwnedMaterialFactory factory;
    const Ptr<vantor::video::CNullDriver> driver(new vantor::video::CNullDriver(nullptr, {4, 4}));
    Ptr<CRootSceneNode> root = BuildScene(&factory);
    Ptr<CMaterial> hull = root->getMaterialInstanceByName("hull", driver.get());
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->getOwner(), root.get());
    // The root's cache does not count as a holder of an owned material: when the last Ptr outside
    // goes, the entry leaves the cache too.
    hull = nullptr;
    EXPECT_EQ(root->getMaterialCount(), 0u);

    // A material still held when the root goes no longer points at it.
    hull = root->getMaterialInstanceByName("hull", driver.get());
    // Drops the only Ptr to the root and so destroys it. The root must clear the owner of
    // materials still in use, or the material would later report its release to a root that is
    // gone.
    root = nullptr;
    EXPECT_EQ(hull->getOwner(), nullptr);
    // The one reference left is the local Ptr; the cache's own has been given back.
    EXPECT_EQ(hull->getReferenceCount(), 1);
}

TEST_F(CRootSceneNodeTest, InverseKinematicsAnimatorIsSolvedAfterEachAnimationOfTheRoot) {
    const Ptr<vantor::scene::CSceneManager> scene(
        new vantor::scene::CSceneManager(nullptr, nullptr, new vantor::scene::CSceneGraphCuller));
    const Ptr<CRootSceneNode> root = BuildScene();
    scene->getRootSceneNode()->addChild(root);
    const Ptr<CountingAnimator> solver(new CountingAnimator);
    root->setIKAnimator(solver);

    // The solver is not called directly: the scene manager animates its tree, and the root runs
    // the solver as part of that, once for each pass.
    scene->onAnimate(16.0f, false);
    scene->onAnimate(16.0f, false);
    EXPECT_EQ(solver->times.size(), 2u);
    root->setAnimationMode(CRootSceneNode::kAnimateWhenDrawn);
    scene->onAnimate(16.0f, false);
    // A root that animates when drawn leaves its solver alone too, and nothing registers it for
    // drawing here, so the count stays at 2.
    EXPECT_EQ(solver->times.size(), 2u);
    scene->getRootSceneNode()->removeAll();
}

TEST_F(CRootSceneNodeTest, NodeTreeThatLoopsEndsTheBuild) {
    CBdaeWriter writer;
    const auto nodes = writer.addTable<SNode>(2);
    writer.set(nodes[0], SNode::id, "a");
    writer.set(nodes[1], SNode::id, "b");
    // The child table is the very table that "b" stands in, so going down through "b" leads back
    // to "b" without end.
    writer.set(nodes[1], SNode::children, nodes); // b holds a and b again
    tools::AddVisualScene(writer, nodes, "loop", "Loop");
    WriteData("loop.bdae", writer.write());

    const Ptr<CRootSceneNode> root = CColladaDatabase("loop.bdae").constructScene(nullptr);
    // The loop is logged and cut off, but the build does not fail: the root comes back with the
    // nodes made up to then.
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(Logged("database loop.bdae: the node tree of scene \"loop\" does not end", 3));
    EXPECT_NE(root->getSceneNodeFromUID("b"), nullptr);
}

} // namespace
