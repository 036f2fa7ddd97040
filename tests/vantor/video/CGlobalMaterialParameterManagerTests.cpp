/*
 * Checks how CGlobalMaterialParameterManager registers named parameters, guards their typed
 * values, shares ownership of textures and lights, and dumps its content. A test adds a parameter,
 * keeps the id it gets back and passes that id with an element index to the setters and getters,
 * which report a refusal by returning false. Reference counts show when the manager holds an
 * object and when it lets go. Refused registrations are observed through the captured log.
 */
#include "vantor/video/CGlobalMaterialParameterManager.h"

#include "tests/vantor/CapturingLogSink.h"
#include "vantor/core/startup.h"
#include "vantor/io/CAttributes.h"
#include "vantor/video/CNullDriver.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>

namespace {

using namespace vantor;
using namespace vantor::video;

class GlobalParameterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(core::startup());
        driver = new CNullDriver(nullptr, {4, 4});
        // A manager of its own: the driver's holds the driver's parameters already.
        manager = std::make_unique<CGlobalMaterialParameterManager>(driver.get());
        parameters = manager.get();
    }
    // The order matters: the values go first, which drops references to textures and lights, then
    // the manager, which was built on the driver pointer, then the driver. The core is shut down
    // last, when the fixture holds none of them any more.
    void TearDown() override {
        manager->releaseAllParameterValues();
        manager.reset();
        driver = nullptr;
        EXPECT_TRUE(core::shutdown());
    }
    // The returned pointer holds the one reference, so a test can read a count of 2 as its own
    // reference plus the manager's.
    Ptr<ITexture> texture(E_TEXTURE_TYPE type) {
        STextureDesc description;
        description.type = type;
        description.format = EPF_R8G8B8A8;
        description.width = description.height = 4;
        return Ptr<ITexture>(new CNullDriver::CTexture("t", driver.get(), description));
    }

    // Declared first, so it captures from before SetUp until after the other members are
    // destroyed.
    vantor::testing::ScopedCapturingLogSink sink;
    Ptr<CNullDriver> driver;
    std::unique_ptr<CGlobalMaterialParameterManager> manager;
    CGlobalMaterialParameterManager* parameters = nullptr;
};

TEST_F(GlobalParameterTest, ANameIsRegisteredOnceAndBadAddsAreRefused) {
    const auto fog = parameters->addParameter("FogColor", ESPS_FOG_COLOR, ESPVT_COLORF, 1);
    EXPECT_TRUE(fog.added);
    // A known name wins over the differing value type: the caller gets the existing id, and the
    // reference count stays at 1 because adding again does not take a reference.
    const auto again = parameters->addParameter("FogColor", ESPS_FOG_COLOR, ESPVT_FLOAT, 1);
    EXPECT_FALSE(again.added);
    EXPECT_EQ(again.id, fog.id);
    EXPECT_EQ(parameters->getParameterID("FogColor"), fog.id);
    EXPECT_EQ(parameters->getParameterReferenceCount(fog.id), 1u);
    parameters->addParameterReference(fog.id);
    EXPECT_EQ(parameters->getParameterReferenceCount(fog.id), 2u);

    struct SCase {
        const char* name;
        uint8_t semantic;
        E_SHADER_PARAMETER_VALUE_TYPE type;
        uint16_t size;
        const char* text;
        const char* hint;
    };
    // Each row spoils a different argument, so the hint tells which check refused it. The text is
    // the parameter's name, except in the first row, where it is the method's.
    const SCase refused[] = {
        {"", ESPS_CONSTANT, ESPVT_FLOAT, 1, "addParameter", "invalid parameter name"},
        {"a", ESPS_NONE, ESPVT_FLOAT, 1, "a", "unknown parameter type"},
        {"b", ESPS_CONSTANT, ESPVT_NONE, 1, "b", "unknown parameter value type"},
        {"c", ESPS_CONSTANT, ESPVT_FLOAT, 0, "c", "null array size"},
    };
    for (const SCase& test : refused) {
        // Emptied for each row so that the size check counts the messages of this one call.
        sink->messages.clear();
        const auto result = parameters->addParameter(test.name, test.semantic, test.type, test.size);
        EXPECT_EQ(result.id, 0xFFFF) << test.hint;
        EXPECT_FALSE(result.added);
        ASSERT_EQ(sink->messages.size(), 1u) << test.hint;
        EXPECT_EQ(sink->messages[0].text, test.text);
        EXPECT_EQ(sink->messages[0].hint, test.hint);
        EXPECT_EQ(sink->messages[0].level, ELL_ERROR);
    }
}

TEST_F(GlobalParameterTest, ValuesAreCheckedByTypeAndElement) {
    const uint16_t colors = parameters->addParameter("Colors", ESPS_COLOR, ESPVT_COLORF, 8).id;
    // Eight colours of four floats are 8 * 16 = 128 bytes. The figure holds because this manager
    // starts without the driver's parameters.
    EXPECT_EQ(parameters->getValueBlockSize(), 128u);
    EXPECT_TRUE(parameters->setParameterColorf(colors, 7, SColorf(1, 0, 0, 1)));
    // Valid elements are 0 to 7, so 8 is the first index outside the array.
    EXPECT_FALSE(parameters->setParameterColorf(colors, 8, SColorf(1, 0, 0, 1)));
    EXPECT_FALSE(parameters->setParameterFloat(colors, 0, 1.0f)) << "another value type";
    EXPECT_FALSE(parameters->setParameterFloat(0xFFFF, 0, 1.0f));

    const uint16_t matrix = parameters->addParameter("World", ESPS_MODEL_MATRIX, ESPVT_FLOAT4X4, 1).id;
    core::matrix4 read;
    // Starts away from identity, so the check below proves that the getter wrote the matrix.
    read.setTranslation({9, 9, 9});
    EXPECT_TRUE(parameters->getParameterMatrix(matrix, 0, read));
    EXPECT_TRUE(read.isIdentity()) << "never set";
    core::matrix4 moved;
    moved.setTranslation({1, 2, 3});
    EXPECT_TRUE(parameters->setParameter(matrix, 0, ESPVT_FLOAT4X4, moved.M));
    EXPECT_TRUE(parameters->getParameterMatrix(matrix, 0, read));
    EXPECT_EQ(read, moved);

    const uint16_t image = parameters->addParameter("Image", ESPS_TEXTURE, ESPVT_SAMPLER2D, 1).id;
    const Ptr<ITexture> flat = texture(ETT_2D);
    // A 2D sampler refuses a cube map, even though both are textures.
    EXPECT_FALSE(parameters->setParameterTexture(image, 0, texture(ETT_CUBE_MAP)));
    EXPECT_TRUE(parameters->setParameterTexture(image, 0, flat));
    EXPECT_EQ(flat->getReferenceCount(), 2);
    // Null is a valid value here: it empties the element and gives back the manager's reference.
    EXPECT_TRUE(parameters->setParameterTexture(image, 0, nullptr));
    EXPECT_EQ(flat->getReferenceCount(), 1);

    // Large enough for the biggest of the three types, a 3x3 matrix of nine floats.
    const uint8_t bytes[36] = {};
    for (const auto type : {ESPVT_UBYTE, ESPVT_FLOAT2X2, ESPVT_FLOAT3X3}) {
        // The type number keeps the names apart; a repeated name would answer the id of the
        // earlier parameter.
        const uint16_t id = parameters->addParameter(("p" + std::to_string(type)).c_str(), ESPS_CONSTANT, type, 1).id;
        EXPECT_FALSE(parameters->setParameter(id, 0, type, bytes)) << getShaderParameterValueTypeName(type);
    }
}

// Light values are reached through their id: adding parameters moves the value block, never the lights.
TEST_F(GlobalParameterTest, AddingParametersNeverInvalidatesLightsTakenBefore) {
    const uint16_t lights = parameters->addParameter("DynamicLight", ESPS_LIGHT, ESPVT_LIGHT, 8).id;
    Ptr<CLight> sun = CLight::allocate();
    sun->setType(ELT_DIRECTIONAL);
    ASSERT_TRUE(parameters->setParameterLight(lights, 3, sun));
    // Adds 200 * 4 elements of 16 bytes, 12800 bytes in all, to make the value block grow well
    // past its size when the light was set.
    for (int i = 0; i < 200; ++i) {
        parameters->addParameter(("Extra" + std::to_string(i)).c_str(), ESPS_CONSTANT, ESPVT_FLOAT4, 4);
    }
    Ptr<CLight> read;
    ASSERT_TRUE(parameters->getParameterLight(lights, 3, read));
    EXPECT_EQ(read, sun);
    // Three holders: sun, read and the manager.
    EXPECT_EQ(sun->getReferenceCount(), 3);

    // Releasing the values drops the lights they held.
    read = nullptr;
    parameters->releaseAllParameterValues();
    EXPECT_EQ(sun->getReferenceCount(), 1);
    // Releasing the values keeps the definitions: the id and element are still accepted, and the
    // light is now null.
    ASSERT_TRUE(parameters->getParameterLight(lights, 3, read));
    EXPECT_EQ(read, nullptr);
}

TEST_F(GlobalParameterTest, TheDumpWritesDefinitionsAndContent) {
    const uint16_t fog = parameters->addParameter("FogDensity", ESPS_FOG_DENSITY, ESPVT_FLOAT, 1).id;
    parameters->setParameterFloat(fog, 0, 0.5f);
    const uint16_t pair = parameters->addParameter("Pair", ESPS_CONSTANT, ESPVT_FLOAT2, 2).id;
    parameters->setParameterVector2(pair, 1, {3, 4});
    Ptr<io::CAttributes> dump(new io::CAttributes);
    parameters->serializeAttributes(dump.get(), nullptr);
    // Reads go to the group that is open, so each openGroup needs its closeGroup before a sibling
    // can be reached. Two closes lead from Param_0 back to the top, where Content is found.
    dump->openGroup("Definitions");
    EXPECT_EQ(dump->getInt("ParameterCount"), 2);
    // Definitions are numbered, starting with the first parameter added, while the groups under
    // Content carry the parameter's name.
    dump->openGroup("Param_0");
    EXPECT_EQ(dump->getString("Name"), "FogDensity");
    EXPECT_EQ(dump->getString("Type"), "Fog Density");
    dump->closeGroup();
    dump->closeGroup();
    dump->openGroup("Content");
    dump->openGroup("FogDensity");
    EXPECT_EQ(dump->getFloat("value"), 0.5f);
    EXPECT_EQ(dump->getString("Value Type"), "float");
    dump->closeGroup();
    dump->openGroup("Pair");
    // Array elements are stored under their index in brackets, whereas the single FogDensity value
    // is stored under "value".
    EXPECT_EQ(dump->getVector2D("[1]"), core::vector2df(3, 4));
    EXPECT_EQ(dump->getInt("Array Size"), 2);
}

} // namespace
