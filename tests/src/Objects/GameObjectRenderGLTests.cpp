// A game object set up from its mesh record builds its scene file into the engine's scene, drawn onto a
// Mesa context and read back: the mesh shows in its material, a material pack switched in from another
// scene file replaces the look and its blend factor moves over frames, and restoring brings the look back.
#include "Objects/CGameObject.h"

#include "Events/GlobalEventManager.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Objects/Records/CComponentMesh.h"
#include "RenderTestScene.h"

#include "vantor/collada/CColladaFactory.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include "tests/support/GLTestContext.h"
#include "tests/vantor/collada/DatabaseFixture.h"
#include "tests/vantor/scene/GLSceneTestDriver.h"
#include "tools/bdae/MeshDatabase.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using vantor::Ptr;
using namespace vantor::collada;
using namespace vantor::video;

constexpr int kViewSize = 64;

// Materials of the test renderer whose "Color" is the record's "diffuseColor".
class AnimatedMaterialFactory : public CColladaFactory {
public:
    Ptr<CMaterial> createMaterial(const CColladaDatabase& /*database*/, IVideoDriver* /*driver*/,
                                  const TResRef<SMaterial>& record, CRootSceneNode* /*root*/) override {
        float color[4] = {};
        const CResRef stored = record.get(SMaterial::parameters)[0].get(SMaterialParameter::values);
        for (uint32_t i = 0; i < 4; ++i) {
            color[i] = stored.advanced(4 * i).as<SFloatValue>().get(SFloatValue::value);
        }
        return vesk::test::makeAnimatedMaterial(color);
    }
};

// One panel 4 wide at z = 5 in the material of the name.
std::string WritePanelScene(const std::string& material, const std::array<float, 4>& color) {
    tools::SMeshDatabaseSource source;
    source.meshes = {tools::MakeGridMesh("panel", 1, 4.0f)};
    source.materials = {{material, color}};
    source.nodes = {{"panel-node", {0, 0, 5}, {0, 0, 0, 1}, 0, {0}}};
    return tools::WriteMeshDatabase(source);
}

// The sandbox's device, drawing through the scene tests' GL driver into the Mesa context.
class RenderDevice : public tests::DatabaseDevice {
public:
    RenderDevice(bkf::Fs& fs, const Ptr<vesk::test::GLSceneTestDriver>& driver) : DatabaseDevice(fs) {
        m_videoDriver = driver;
        m_sceneManager = new vantor::scene::CSceneManager(driver.get(), nullptr, new vantor::scene::CSceneGraphCuller);
    }
};

class GameObjectRenderGLTest : public tests::DatabaseTest {
protected:
    // The Mesa context, the device with its scene and a camera looking down +z with a 90 degree field of view;
    // false when this machine has no EGL display.
    bool StartScene() {
        context = tests::GLTestContext::create(platform::gl::EAGLRenderingAPI::OpenGLES2, kViewSize, kViewSize);
        if (context == nullptr) {
            return false;
        }
        gl = &detail::CProgrammableGLFunctionPointerSet::functions();
        gl->viewport(0, 0, kViewSize, kViewSize);
        driver = new vesk::test::GLSceneTestDriver(*gl, kViewSize);
        renderDevice = new RenderDevice(fs, driver);
        SetEngineDevice(renderDevice);
        scene = renderDevice->getSceneManager();
        SetSceneManager(scene);
        CColladaFactory::setDefault(&factory);
        const Ptr<vantor::scene::CCameraSceneNode> camera(new vantor::scene::CCameraSceneNode(1, {0, 0, 0}, {0, 0, 1}));
        scene->getRootSceneNode()->addChild(camera);
        camera->setFovy(std::numbers::pi_v<float> / 2);
        camera->setAspect(1.0f);
        scene->setActiveCamera(camera);
        return true;
    }

    // The object made from a mesh record of the file, put into the world.
    void MakeObject(const char* fileName) {
        CComponentMesh record;
        record.fileName = fileName;
        object.SetMesh(&record, nullptr, 0);
        ASSERT_TRUE(object.GetSceneNode());
        scene->getRootSceneNode()->addChild(object.GetSceneNode());
        object.Init(nullptr);
        object.SetActive(true);
    }

    std::array<uint8_t, 3> DrawCentre() {
        driver->clearBuffers(ECB_COLOR);
        scene->onAnimate(16.0f, false);
        scene->drawAll(nullptr, false, true);
        return vesk::test::readPixelRGB(*gl, kViewSize / 2, kViewSize / 2);
    }

    void TearDown() override {
        SetSceneManager(nullptr);
        SetEngineDevice(nullptr);
        CColladaFactory::setDefault(nullptr);
        tests::DatabaseTest::TearDown();
    }

    AnimatedMaterialFactory factory;
    std::unique_ptr<tests::GLTestContext> context;
    const detail::SGLFunctions* gl = nullptr;
    Ptr<vesk::test::GLSceneTestDriver> driver;
    Ptr<RenderDevice> renderDevice;
    vantor::scene::CSceneManager* scene = nullptr;
    GlobalEventManager global;
    CLevel level;
    CGameObject object{7};
};

TEST_F(GameObjectRenderGLTest, MeshShowsAndMaterialPacksSwitchTheLookOverFrames) {
    if (!StartScene()) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    WriteData("crate.bdae", WritePanelScene("white", {1, 1, 1, 1}));
    WriteData("damage.bdae", WritePanelScene("flash", {1, 0, 0, 1}));
    MakeObject("crate.bdae");
    EXPECT_EQ(DrawCentre(), (std::array<uint8_t, 3>{255, 255, 255}));

    object.SwitchToMaterialPack("damage.bdae", "flash");
    ASSERT_EQ(object.GetSwitchedMaterialPack(), 1);
    EXPECT_EQ(DrawCentre(), (std::array<uint8_t, 3>{255, 0, 0}));

    object.SetBlendFactorTarget(0, 0.1f, 200.0f);
    object.Update(100);
    EXPECT_FLOAT_EQ(object.GetBlendFactor(), -0.26f);
    object.Update(100);
    object.Update(100); // the time ran out: the value stays where it got to
    EXPECT_FLOAT_EQ(object.GetBlendFactor(), -0.26f + 100 * (0.1f + 0.26f) * 0.001f);
    const Ptr<CMaterial> flash = object.GetMaterialNodes()[0].packs[0][1].material;
    EXPECT_FLOAT_EQ(vesk::test::floatParameter(*flash, vesk::test::AP_BLEND), object.GetBlendFactor());

    object.RestoreMaterialPack();
    EXPECT_EQ(DrawCentre(), (std::array<uint8_t, 3>{255, 255, 255}));
    object.SwitchToMaterialPack("other.bdae", "missing"); // the loaded pack is reused whatever is named
    EXPECT_EQ(DrawCentre(), (std::array<uint8_t, 3>{255, 0, 0}));
    EXPECT_EQ(object.GetMaterialPackCount(), 2);
    EXPECT_EQ(object.LoadMaterialPack("damage.bdae", "missing", {}), -1);
    EXPECT_EQ(object.LoadMaterialPack("absent.bdae", "flash", {}), -1);
}

TEST_F(GameObjectRenderGLTest, LightmapBlendsToTheSecondTextureAndThenReplacesTheFirst) {
    if (!StartScene()) {
        GTEST_SKIP() << "no EGL display on this machine";
    }
    WriteData("room.bdae", WritePanelScene("wall", {1, 1, 1, 1}));
    CTextureManager& textures = *driver->getTextureManager();
    const Ptr<ITexture> day = textures.addTexture("day", {4, 4}, EPF_R8G8B8A8, false).texture;
    const Ptr<ITexture> night = textures.addTexture("night", {4, 4}, EPF_R8G8B8A8, false).texture;
    ASSERT_NE(night, nullptr);
    MakeObject("room.bdae");
    object.InitMaterials({});
    ASSERT_EQ(object.GetMaterialNodes().size(), 1u);
    const Ptr<CMaterial> wall = object.GetMaterialNodes()[0].mesh->getMaterial(0);
    ASSERT_NE(wall, nullptr);
    wall->setParameterTexture(vesk::test::AP_LIGHTMAP, 0, day.get());
    object.Init(nullptr); // the lightmap materials are taken again with their textures
    ASSERT_EQ(object.GetLightmapMaterials().size(), 1u);
    EXPECT_EQ(object.GetLightmapMaterials()[0].lightmap, day);

    const auto texture = [&wall](uint16_t id) {
        Ptr<ITexture> bound;
        wall->getParameterTexture(id, 0, bound);
        return bound;
    };
    object.StartLightmapBlend("maps/Night.png", 100.0f);
    EXPECT_EQ(wall->getTechnique(), 1); // "main_LMB"
    EXPECT_EQ(texture(vesk::test::AP_LIGHTMAP2), night);
    object.Update(25);
    EXPECT_FLOAT_EQ(vesk::test::floatParameter(*wall, vesk::test::AP_LM_BLEND), 0.25f);
    object.Update(75); // exactly at the end: fully blended, still blending
    EXPECT_FLOAT_EQ(vesk::test::floatParameter(*wall, vesk::test::AP_LM_BLEND), 1.0f);
    EXPECT_EQ(wall->getTechnique(), 1);
    object.Update(16); // no time is left, so no step ends the blend
    EXPECT_EQ(wall->getTechnique(), 1);

    object.StartLightmapBlend("maps/night.png", 1.0f);
    object.Update(16); // past the end: the second lightmap becomes the only one
    EXPECT_EQ(wall->getTechnique(), 0);
    EXPECT_EQ(texture(vesk::test::AP_LIGHTMAP), night);
}

} // namespace
