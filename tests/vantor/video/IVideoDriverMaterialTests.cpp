/*
 * Checks how the driver registers its global material parameters and how shader parameters are
 * matched to them. SlotDriver sets the numbers of light, fog and framebuffer slots, and
 * ParameterShader supplies a parameter table without any shader code. Ids within a group are
 * consecutive, so the tests reach a parameter by adding an offset to the group's first id. The
 * engine has to be started before a driver is made, which the fixture does for each test.
 */
#include "tests/vantor/CapturingLogSink.h"
#include "vantor/core/startup.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/IShader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;

// The null driver registers one light slot itself; registering again adds the slots beyond it.
class SlotDriver : public CNullDriver {
public:
    explicit SlotDriver(uint16_t slots, uint16_t framebuffers = 0) : CNullDriver(nullptr, {64, 64}) {
        // The same number is used for lights and fogs, so SlotDriver(4) has four of each.
        registerGlobalParameters(slots, slots, 8, framebuffers);
    }
};

// A shader whose stage 0 holds the given parameters.
class ParameterShader : public IShader {
public:
    ParameterShader(IVideoDriver* driver, const std::vector<SShaderParameterDef>& parameters)
        : IShader(driver, "parameters", 0) {
        // The table has to be allocated at its full size before the loop writes into it. Its order
        // is the caller's order, so a position in the list is the parameter index used when
        // resolving.
        allocateTables(0, static_cast<uint16_t>(parameters.size()), 0);
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            getParameters(0)[i] = parameters[i];
        }
    }
    void invalidate() override {}
};

// Names are pooled while the engine runs.
class IVideoDriverMaterials : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(core::startup()); }
    // GoogleTest calls this after the test body has returned, so the driver and shaders held there
    // are gone before the engine shuts down.
    void TearDown() override { EXPECT_TRUE(core::shutdown()); }
};

// Returns a std::string so that the comparisons with literals go by content.
std::string nameOf(const CGlobalMaterialParameterManager& manager, uint16_t id) {
    return manager.getParameterDefinition(id).getName();
}

TEST_F(IVideoDriverMaterials, TheDriverRegistersItsGlobalParametersInOrder) {
    // Asks for 10 framebuffer pairs on purpose, to run into the limit checked below.
    Ptr<SlotDriver> driver(new SlotDriver(4, 10));
    const CGlobalMaterialParameterManager& manager = *driver->getGlobalMaterialParameterManager();
    for (uint16_t i = 0; i < 4; ++i) {
        const uint16_t light = driver->getDynamicLightParameterId(i);
        EXPECT_EQ(nameOf(manager, light), "DynamicLight" + std::to_string(i));
        Ptr<CLight> value;
        ASSERT_TRUE(manager.getParameterLight(light, 0, value));
        // An unused light slot holds the default light and not null.
        EXPECT_EQ(value, driver->getDefaultLight());
    }
    EXPECT_EQ(nameOf(manager, driver->getSceneAmbientLightId()), "SceneAmbientLight");
    const uint16_t fog = driver->getFirstFogId();
    EXPECT_EQ(nameOf(manager, fog), "FogColor0");
    EXPECT_EQ(nameOf(manager, fog + 1), "FogDensity0");
    EXPECT_EQ(nameOf(manager, fog + 2), "FogStartEnd0");
    // Each fog takes three ids in a row, colour, density and range, so fog n starts at the first
    // id plus 3n.
    EXPECT_EQ(nameOf(manager, fog + 3), "FogColor1");
    float density = 0.0f;
    EXPECT_TRUE(manager.getParameterFloat(fog + 1, 0, density));
    EXPECT_EQ(density, 1.0f);
    core::vector3df range;
    EXPECT_TRUE(manager.getParameterVector3(fog + 2, 0, range));
    EXPECT_EQ(range, core::vector3df(0.0f, 1.0f, 1.0f));
    // At most eight framebuffer pairs.
    EXPECT_EQ(driver->getFramebufferParameterCount(), 8u);
    const uint16_t framebuffer = driver->getFirstFramebufferParameterId();
    // Pairs are laid out as colour then depth, so pair 7 has its colour at 2 * 7 = 14 and its
    // depth at 15.
    EXPECT_EQ(nameOf(manager, framebuffer + 14), "FramebufferColor7");
    EXPECT_EQ(nameOf(manager, framebuffer + 15), "FramebufferDepth7");
    EXPECT_EQ(driver->getStencilBits(), 8);
}

TEST_F(IVideoDriverMaterials, DynamicLightsFillTheSlotsAndClearBackToTheDefault) {
    Ptr<SlotDriver> driver(new SlotDriver(4));
    const CGlobalMaterialParameterManager& manager = *driver->getGlobalMaterialParameterManager();
    std::vector<Ptr<CLight>> lights;
    for (int i = 0; i < 5; ++i) {
        lights.push_back(CLight::allocate());
        // The result is the number of lights now in use: 1, 2, 3 and 4, then 4 again because the
        // fifth light finds no free slot and is not added.
        EXPECT_EQ(driver->addDynamicLight(lights.back()), i < 4 ? i + 1 : 4);
    }
    Ptr<CLight> bound;
    ASSERT_TRUE(manager.getParameterLight(driver->getDynamicLightParameterId(3), 0, bound));
    EXPECT_EQ(bound, lights[3]);

    driver->clearDynamicLights();
    // Two lights after a clear show that filling starts again at slot 0, and that a slot beyond
    // the count reads as null even though four slots exist.
    driver->addDynamicLight(lights[0]);
    driver->addDynamicLight(lights[1]);
    EXPECT_EQ(driver->getDynamicLight(1), lights[1]);
    EXPECT_EQ(driver->getDynamicLight(2), nullptr);
    driver->clearDynamicLights();
    for (uint16_t i = 0; i < 4; ++i) {
        // Looks at the parameters themselves, since a light left behind there would still reach
        // shaders after the clear.
        ASSERT_TRUE(manager.getParameterLight(driver->getDynamicLightParameterId(i), 0, bound));
        EXPECT_EQ(bound, driver->getDefaultLight()) << i;
    }
}

TEST_F(IVideoDriverMaterials, ShaderParametersResolveToTheDriversGlobals) {
    // Set up before the driver so that the resolving calls below are captured.
    vantor::testing::ScopedCapturingLogSink sink;
    Ptr<SlotDriver> driver(new SlotDriver(8, 2));
    Ptr<ParameterShader> shader(new ParameterShader(
        driver.get(), {SShaderParameterDef("light", ESPS_LIGHT_POSITION, ESPVT_FLOAT4, 1, 0, 3),
                       SShaderParameterDef("fogDensity", ESPS_FOG_DENSITY, ESPVT_FLOAT, 1, 1, 2),
                       SShaderParameterDef("ambient", ESPS_SCENE_AMBIENT_LIGHT, ESPVT_COLORF, 1, 2),
                       SShaderParameterDef("depth", ESPS_FRAMEBUFFER_DEPTH, ESPVT_SAMPLER2D, 1, 3, 1),
                       SShaderParameterDef("global_wind", ESPS_CONSTANT, ESPVT_FLOAT3, 1, 4),
                       SShaderParameterDef("plain", ESPS_CONSTANT, ESPVT_FLOAT, 1, 5)}));
    shader->setLowestLightIndex(1);
    // Light index 3 of a shader whose lights start at 1: the third light, after the material's own.
    EXPECT_EQ(driver->resolveGlobalParameter(shader.get(), 0, 0, 0), driver->getDynamicLightParameterId(2));
    // The last argument shifts the light down: 3 - 1 - 1 = 1, where the call above gave 3 - 1 - 0
    // = 2.
    EXPECT_EQ(driver->resolveGlobalParameter(shader.get(), 0, 0, 1), driver->getDynamicLightParameterId(1));
    // Has to come before the next call, because that one logs the message.
    EXPECT_FALSE(sink->contains("binding dynamic light"));
    // Here 3 - 1 - 3 = -1 lies below the first slot, so the result falls back to the first light
    // and a message is logged.
    EXPECT_EQ(driver->resolveGlobalParameter(shader.get(), 0, 0, 3), driver->getFirstDynamicLightId());
    EXPECT_TRUE(sink->contains("binding dynamic light with ID value less than IDs of lights in material instance"));

    // Fog 2 starts at 2 * 3 = 6, and density is the second of its three ids, which gives 7.
    EXPECT_EQ(driver->resolveGlobalParameter(shader.get(), 1, 0, 0), driver->getFirstFogId() + 7);
    EXPECT_EQ(driver->resolveGlobalParameter(shader.get(), 2, 0, 0), driver->getSceneAmbientLightId());
    // Depth of pair 1 is at 2 * 1 + 1 = 3.
    EXPECT_EQ(driver->resolveGlobalParameter(shader.get(), 3, 0, 0), driver->getFirstFramebufferParameterId() + 3);

    const CGlobalMaterialParameterManager& manager = *driver->getGlobalMaterialParameterManager();
    // The "global_" prefix marks a constant as global, and the parameter is known to the manager
    // by the rest of the name. Resolving it again must give the same id and not a second entry.
    const uint16_t wind = driver->resolveGlobalParameter(shader.get(), 4, 0, 0);
    ASSERT_NE(wind, 0xFFFF);
    EXPECT_EQ(manager.getParameterID("wind"), wind);
    EXPECT_EQ(driver->resolveGlobalParameter(shader.get(), 4, 0, 0), wind);
    // A constant without the prefix is not global and gives 0xFFFF, the value for no parameter.
    EXPECT_EQ(driver->resolveGlobalParameter(shader.get(), 5, 0, 0), 0xFFFF);
    // The table holds indices 0 to 5, so 6 is just past its end and also gives 0xFFFF.
    EXPECT_EQ(driver->resolveGlobalParameter(shader.get(), 6, 0, 0), 0xFFFF);
}

} // namespace
