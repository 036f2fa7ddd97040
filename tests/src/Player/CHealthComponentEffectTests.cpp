// The health component's effect materials on an object's mesh: built from the scene database the data
// names, the hurt point centred on a hit, the hurt flash and the death fade with both kinds of driver.
#include "Player/CHealthComponent.h"

#include "GameThread/GameThreadState.h"
#include "Objects/MeshNodeTypes.h"

#include "HealthMaterials.h"
#include "HealthTestWorld.h"
#include "tests/src/Objects/RenderTestScene.h"

#include "vantor/video/CNullDriver.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using vantor::Ptr;

// A driver of the fixed-function profile (OpenGL ES 1.1).
class FixedFunctionDriver : public vantor::video::CNullDriver {
public:
    FixedFunctionDriver() : CNullDriver(nullptr, {64, 64}) {}
    // This mask is what sends the death fade down its other branch, where it changes the diffuse
    // colour and not the shader's blend factor.
    uint32_t getProfileMask() const override { return vantor::video::EDP_FIXED_FUNCTION; }
};

class FixedFunctionDevice : public tests::BundleDevice {
public:
    // The base constructor runs first, so this assignment replaces whatever driver it set up.
    explicit FixedFunctionDevice(bkf::Fs& fs) : BundleDevice(fs) { m_videoDriver = new FixedFunctionDriver; }
};

class HealthEffectTest : public tests::HealthWorldTest {
protected:
    void SetUp() override {
        HealthWorldTest::SetUp();
        // The default is a pointer to a member of this fixture, so TearDown has to clear it before
        // the fixture is destroyed.
        vantor::collada::CColladaFactory::setDefault(&factory);
        WriteData("fx.bdae", tests::WriteHealthEffectScene());
    }
    void TearDown() override {
        // The objects go first, while the factory that served their effect materials is still the
        // default.
        objects.clear();
        vantor::collada::CColladaFactory::setDefault(nullptr);
        HealthWorldTest::TearDown();
    }

    // The three effects share one scene file and are told apart by material name, so a test can
    // drop one effect by changing a single field.
    static CComponentHealth EffectData() {
        CComponentHealth data = HealthData();
        data.hurtPointFile = "fx.bdae";
        data.hurtPointMaterialName = "hurt";
        data.deathFadeFile = "fx.bdae";
        data.deathFadeMaterialName = "fade";
        data.flashFile = "fx.bdae";
        data.flashMaterialName = "flash";
        // In milliseconds; the flash test divides the time left by this value.
        data.flashDuration = 400;
        return data;
    }
    // An object with one mesh under its node, its effect packs added when its node loads.
    CHealthComponent& MakeWithMesh(const CComponentHealth& data = EffectData()) {
        CGameObject& object = MakeObject();
        vesk::test::addMeshNode(*object.GetSceneNode(), kNodeTypeMesh, "body",
                                vesk::test::makeMesh({vesk::test::makeAnimatedMaterial({1, 1, 1, 1})}));
        CHealthComponent& health = MakeHealthy(data, &object);
        // The load comes last because the packs are added at this moment: the mesh has to hang
        // under the node and the health component has to be on the object by then.
        object.LoadSceneNode();
        return health;
    }
    // Reads the first mesh node's first pack list. The result refers to the live material, so a
    // test can fetch it once and watch it change over later updates. A pack index of -1 becomes a
    // huge size_t, which at() rejects with an exception.
    static const vantor::video::CMaterial& PackMaterial(const CHealthComponent& health, int pack) {
        return *health.GetOwner()->GetMaterialNodes().at(0).packs.at(0).at(static_cast<size_t>(pack)).material;
    }

    tests::HealthMaterialFactory factory;
};

TEST_F(HealthEffectTest, TheThreeMaterialsBecomePacksAndAMissingOneIsSkipped) {
    CComponentHealth data = EffectData();
    // The scene has no material of this name, so the lookup fails although the file is there.
    data.flashMaterialName = "nothing";
    data.hurtPointFile = "";
    CHealthComponent& health = MakeWithMesh(data);
    EXPECT_EQ(health.GetHurtPointPack(), -1);
    // Pack 0 is what the mesh shows without an effect. The fade takes 1 here and not 2, because
    // skipped materials leave no gap in the numbering.
    EXPECT_EQ(health.GetDeathFadePack(), 1);
    EXPECT_EQ(health.GetFlashPack(), -1);

    CHealthComponent& full = MakeWithMesh();
    EXPECT_EQ(full.GetHurtPointPack(), 1);
    EXPECT_EQ(full.GetDeathFadePack(), 2);
    EXPECT_EQ(full.GetFlashPack(), 3);
    full.GetOwner()->UnloadSceneNode();
    // The packs belong to the loaded node, so unloading it sets the index back to -1 and a stale
    // one cannot be used.
    EXPECT_EQ(full.GetHurtPointPack(), -1);
}

TEST_F(HealthEffectTest, TheHurtPointRisesToItsMiddleAndFadesAgain) {
    // The time runs down from 1500 and the factor is a triangle with its top at 750: at 1125 it is
    // (1500 - 1125) / 750 = 0.5, and at 375 it is 375 / 750 = 0.5. A time below 0 gives 0, not a
    // negative factor.
    const std::vector<std::pair<int32_t, float>> factors = {
        {1500, 0.0f}, {1125, 0.5f}, {750, 1.0f}, {375, 0.5f}, {0, 0.0f}, {-1, 0.0f}, {749, 749.0f / 750.0f}};
    for (const auto& [time, factor] : factors) {
        EXPECT_FLOAT_EQ(CHealthComponent::HurtPointFactor(time), factor) << time;
    }

    CHealthComponent& health = MakeWithMesh();
    CGameObject& object = *health.GetOwner();
    TDamageInfo damage = Hit(10.0f);
    damage.hitPoint = {1.0f, 2.0f, 3.0f};
    health.TakeDamage(&damage, false, false);
    const vantor::video::CMaterial& hurt = PackMaterial(health, health.GetHurtPointPack());
    EXPECT_EQ(object.GetCurrentMaterialPack(), health.GetHurtPointPack());
    vantor::core::vector3df point;
    ASSERT_TRUE(hurt.getParameterVector3(tests::HEP_HURT_POINT, 0, point));
    EXPECT_EQ(point, damage.hitPoint);
    // At the moment of the hit the factor is 0, so the fixed 100 stands in for a division by zero.
    EXPECT_EQ(tests::EffectFloat(hurt, tests::HEP_HURT_DISTANCE_INV), 100.0f);

    // 1 / (factor x 0.5) while the factor is above 0, else 100.
    const std::vector<std::pair<int, float>> steps = {
        {0, 100.0f}, {375, 4.0f}, {375, 2.0f}, {375, 4.0f}, {375, 100.0f}};
    // The elapsed times add up, leaving 1500, 1125, 750, 375 and 0. At 1125 the factor 0.5 gives 1
    // / (0.5 x 0.5) = 4, and at 750 the factor 1 gives 2.
    for (const auto& [elapsed, expected] : steps) {
        object.Update(elapsed);
        EXPECT_FLOAT_EQ(tests::EffectFloat(hurt, tests::HEP_HURT_DISTANCE_INV), expected);
    }
    // With exactly 0 left the hurt pack is still shown; one more millisecond takes the time below
    // 0 and brings back pack 0.
    EXPECT_EQ(object.GetCurrentMaterialPack(), health.GetHurtPointPack());
    object.Update(1);
    EXPECT_EQ(object.GetCurrentMaterialPack(), 0);
}

TEST_F(HealthEffectTest, TheHurtFlashFillsItsFactorAndEndsOnPackZero) {
    CHealthComponent& health = MakeWithMesh();
    CGameObject& object = *health.GetOwner();
    health.SetHurtFlash(true);
    const vantor::video::CMaterial& flash = PackMaterial(health, health.GetFlashPack());
    vantor::core::vector2df factor;
    ASSERT_TRUE(flash.getParameterVector2(tests::HEP_TEX_FACTOR, 0, factor));
    // Y is 0.5 minus the share of the duration that is left, so a fresh flash starts at 0.5 - 400
    // / 400 = -0.5.
    EXPECT_EQ(factor, vantor::core::vector2df(0.0f, -0.5f));
    EXPECT_EQ(object.GetCurrentMaterialPack(), health.GetFlashPack());
    object.Update(100);
    flash.getParameterVector2(tests::HEP_TEX_FACTOR, 0, factor);
    EXPECT_FLOAT_EQ(factor.Y, 0.5f - 300.0f / 400.0f);
    // 300 ms are left, so 301 steps past the end and not onto it.
    object.Update(301);
    EXPECT_FALSE(health.IsHurtEffectActive());
    EXPECT_EQ(object.GetCurrentMaterialPack(), 0);
}

TEST_F(HealthEffectTest, TheDeathFadeBlendsWithShadersOrFadesTheColourWithoutThem) {
    // The shader pass comes first because it runs on the device the fixture set up, which the
    // second pass replaces.
    for (const bool fixedFunction : {false, true}) {
        SCOPED_TRACE(fixedFunction ? "OpenGL ES 1.1" : "OpenGL ES 2.0");
        if (fixedFunction) {
            // The device is swapped before the object is made, so its materials and its fade both
            // meet the fixed-function driver.
            SetEngineDevice(vantor::Ptr<vantor::CDevice>(new FixedFunctionDevice(fs)));
        }
        CHealthComponent& health = MakeWithMesh();
        CGameObject& object = *health.GetOwner();
        health.Kill();
        const vantor::video::CMaterial& fade = PackMaterial(health, health.GetDeathFadePack());
        EXPECT_EQ(object.GetCurrentMaterialPack(), health.GetDeathFadePack());
        // The blend factor climbs from -0.2 to 0.3 over 1500 ms, which puts it at 0.05 halfway.
        // The starting value is written with both kinds of driver.
        EXPECT_FLOAT_EQ(tests::EffectFloat(fade, tests::HEP_BLEND_FACTOR), -0.2f);
        EXPECT_FALSE(health.IsDeathFadeDone());

        float colour[4] = {};
        object.Update(750);
        if (fixedFunction) {
            ASSERT_TRUE(fade.getParameterVector4(tests::HEP_DIFFUSE, 0, colour));
            // Alpha is the share of time left, 750 / 1500 = 0.5. Red stays at 1, so the body turns
            // transparent without getting darker.
            EXPECT_FLOAT_EQ(colour[3], 0.5f);
            EXPECT_FLOAT_EQ(colour[0], 1.0f);
        } else {
            EXPECT_FLOAT_EQ(tests::EffectFloat(fade, tests::HEP_BLEND_FACTOR), 0.05f);
        }
        // This lands exactly on 0, where the object still has to be active.
        object.Update(750);
        EXPECT_TRUE(object.IsActive()) << "the fade ends when its time falls below 0";
        object.Update(1);
        if (fixedFunction) {
            fade.getParameterVector4(tests::HEP_DIFFUSE, 0, colour);
            // The time left is -1 by now, so this also shows that alpha stops at 0; the blend
            // factor likewise stops at 0.3.
            EXPECT_FLOAT_EQ(colour[3], 0.0f);
        } else {
            EXPECT_FLOAT_EQ(tests::EffectFloat(fade, tests::HEP_BLEND_FACTOR), 0.3f);
        }
        EXPECT_TRUE(health.IsDeathFadeDone());
        EXPECT_FALSE(object.IsActive());
    }
}

} // namespace
