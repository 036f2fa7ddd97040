/*
 * Follows a light from allocation to destruction: the defaults and transform it starts with, a
 * round trip through an attribute dump, and what a clone takes over. The tests make their lights
 * with CLight::allocate and read the results back through the getters. Without a slot a new light
 * has a transform at once, taken from SMatrixBlockPool; with a slot it has none until the caller
 * installs one. The first test therefore watches the pool's free count around the light's scope.
 */
#include "vantor/video/CLight.h"

#include "vantor/core/SMatrixBlockPool.h"
#include "vantor/io/CAttributes.h"
#include "vantor/video/CNullDriver.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

using namespace vantor;
using namespace vantor::video;

TEST(CLight, ANewLightOwnsAnIdentityTransformAndTheDefaults) {
    const std::size_t freeBlocks = core::SMatrixBlockPool::getFreeCount();
    {
        const Ptr<CLight> light = CLight::allocate();
        ASSERT_NE(light->getTransform(), nullptr);
        EXPECT_TRUE(light->getTransform()->isIdentity());
        EXPECT_FALSE(light->hasExternalTransform());
        EXPECT_EQ(light->getType(), ELT_POINT);
        EXPECT_EQ(light->getFlags(), 0xD);
        // Comparing the bit pattern catches a default that is off by even one unit in the last
        // place.
        EXPECT_EQ(std::bit_cast<uint32_t>(light->getRadius()), 0x5E93CD3Au);
        EXPECT_EQ(light->getAttenuation(), core::vector3df(1, 0, 0));
        EXPECT_EQ(light->getDiffuseColor(), SColorf(1, 1, 1, 1));
        EXPECT_EQ(light->getAmbientColor(), SColorf(0, 0, 0, 1));
        EXPECT_EQ(light->getOuterConeAngle(), 45.0f);
        EXPECT_EQ(light->getIntensity(), 0.0f);
    }
    EXPECT_GE(core::SMatrixBlockPool::getFreeCount(), freeBlocks) << "the block went back to the pool";

    // With a slot the caller installs its own matrix; nothing goes back to the pool.
    core::matrix4** slot = nullptr;
    // Declared outside the inner scope so that the matrix outlives the light pointing at it and
    // can still be read afterwards.
    core::matrix4 placed;
    placed.setTranslation({1, 2, 3});
    {
        const Ptr<CLight> light = CLight::allocate(&slot);
        EXPECT_EQ(light->getTransform(), nullptr);
        // The slot is the address of the light's own transform pointer, so writing through it is
        // what makes getTransform() stop answering null.
        ASSERT_NE(slot, nullptr);
        *slot = &placed;
        EXPECT_EQ(light->getTransform()->getTranslation(), core::vector3df(1, 2, 3));
    }
    EXPECT_EQ(placed.getTranslation(), core::vector3df(1, 2, 3));
}

TEST(CLight, ADumpWritesTheLightAndReadsItBack) {
    const Ptr<CLight> light = CLight::allocate();
    light->setSpecularColor(SColorf(0.5f, 0.25f, 1, 1));
    light->setCone(10, 30, 4);
    Ptr<io::CAttributes> dump(new io::CAttributes);
    light->serializeAttributes(dump.get());
    EXPECT_EQ(dump->getString("Type"), "Point");
    EXPECT_EQ(dump->getFloat("OuterConeAngle"), 30.0f);
    EXPECT_EQ(dump->getFloat("Falloff"), 4.0f);
    EXPECT_TRUE(dump->getBool("CastShadows"));

    const Ptr<CLight> read = CLight::allocate();
    // Settles the spotlight table before the read, so that a stale bit found by the last check
    // would have to come from deserializing.
    read->updateSpotlightTable();
    // The dump is changed between writing and reading, because a new light is already a point
    // light that casts shadows: unchanged values would match even if nothing were read.
    dump->setEnum("Type", "Spot", getLightTypeNames());
    dump->setBool("CastShadows", false);
    read->deserializeAttributes(dump.get());
    EXPECT_EQ(read->getType(), ELT_SPOT);
    EXPECT_EQ(read->getSpecularColor(), SColorf(0.5f, 0.25f, 1, 1));
    EXPECT_EQ(read->getInnerConeAngle(), 10.0f);
    EXPECT_FALSE(read->castsShadows());
    EXPECT_EQ(read->getFlags() & CLight::ELF_SPOTLIGHT_TABLE_STALE, 0) << "reading makes nothing stale";
}

TEST(CLight, ACopyTakesTheValuesButNotTheTablesOrTheTransform) {
    const Ptr<CLight> source = CLight::allocate();
    source->setType(ELT_DIRECTIONAL);
    source->setAttenuation({1, 0.5f, 0.25f});
    source->setRadius(12);
    source->getTransform()->setTranslation({4, 5, 6});
    Ptr<CNullDriver> driver(new CNullDriver(nullptr, {4, 4}));
    STextureDesc description;
    description.format = EPF_R8G8B8A8;
    description.width = description.height = 4;
    // The test keeps no pointer of its own to the texture, which the drop at the end depends on.
    source->setSpotlightTable(driver->createTexture("spot", description));
    const Ptr<CLight> copy = CLight::clone(*source);
    EXPECT_EQ(copy->getType(), ELT_DIRECTIONAL);
    EXPECT_EQ(copy->getAttenuation(), core::vector3df(1, 0.5f, 0.25f));
    EXPECT_EQ(copy->getRadius(), 12.0f);
    EXPECT_TRUE(copy->getTransform()->isIdentity());
    EXPECT_EQ(copy->getSpotlightTable(), nullptr);
    EXPECT_EQ(copy->getFlags(), CLight::ELF_CASTS_SHADOWS);

    // The light drops a stale table that only it holds.
    source->updateSpotlightTable();
    EXPECT_EQ(source->getSpotlightTable(), nullptr);
}

} // namespace
