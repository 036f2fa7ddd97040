/*
 * Checks lookup tables from the generator's numbers up to the shared textures. A generator turns
 * three attenuation factors and a mode into a name and a row of floats; the manager takes a
 * generator, looks its name up and either returns the texture it has or has the driver make one.
 * The tests read the floats both straight from the generator and back out of the texture. Identity
 * rests on the name alone, so a change of factors matters only when it changes the name. The last
 * test drives the manager without a driver, to follow how it hands out ids.
 */
#include "vantor/video/CLightAttenuationLookupTableGenerator.h"
#include "vantor/video/CLookupTableManager.h"

#include "tests/support/MemoryTexture.h"
#include "vantor/video/CNullDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::MemoryTexture;

// A null driver that makes one-dimensional textures, held in memory.
class TableDriver : public CNullDriver {
public:
    // A light table is a 512 x 1 texture, which is both one-dimensional and not square, so the
    // driver announces support for both.
    TableDriver() : CNullDriver(nullptr, {4, 4}) {
        m_capabilities.set(kCapabilityTextureType + ETT_1D);
        m_capabilities.set(kCapabilityNonSquareTextures);
    }
    Ptr<ITexture> createTextureImpl(const char* /*name*/, const STextureDesc& description) override {
        // The count tells a texture that was found again from one that was made anew.
        ++created;
        return Ptr<ITexture>(new MemoryTexture(description));
    }
    int created = 0;
};

Ptr<CLightAttenuationLookupTableGenerator> light(float constant, float linear, float quadratic, int mode = 0) {
    return Ptr<CLightAttenuationLookupTableGenerator>(
        new CLightAttenuationLookupTableGenerator(mode, constant, linear, quadratic));
}

std::vector<float> tableValues(const ITexture& texture) {
    // The cast holds because TableDriver makes no other kind of texture. The bytes are copied into
    // floats rather than read through a cast pointer, and a tail shorter than one float would be
    // dropped.
    const std::vector<uint8_t>& bytes = static_cast<const MemoryTexture&>(texture).level(0, 0);
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

TEST(LightAttenuationLookupTable, NamesKeepTheFactorsIntegerPartsAndTheMode) {
    // A name is "Att", eight hex digits for each factor and two for the mode: 3 + 24 + 2 = 29
    // characters. Factors lose their fraction and are held to the 32-bit range: 300.9 gives
    // 0000012c, -4 gives 00000000, 70000 gives 00011170 and 1e12 gives ffffffff.
    const struct {
        float constant, linear, quadratic;
        int mode;
        const char* name;
    } cases[] = {
        {1.0f, 0.5f, 0.25f, 0, "Att00000001000000000000000000"},
        {1.0f, 0.1f, 0.9f, 0, "Att00000001000000000000000000"},
        {2.0f, 0.5f, 0.25f, 0, "Att00000002000000000000000000"},
        {300.9f, -4.0f, 70000.0f, 1, "Att0000012c000000000001117001"},
        {1e12f, 0.0f, 0.0f, 0x1F, "Attffffffff00000000000000001f"},
    };
    for (const auto& c : cases) {
        Ptr<CLightAttenuationLookupTableGenerator> generator = light(c.constant, c.linear, c.quadratic, c.mode);
        generator->updateName();
        EXPECT_EQ(std::string(generator->getName().c_str()), c.name);
        EXPECT_EQ(generator->getName().size(), 29u);
    }
}

TEST(LightAttenuationLookupTable, ValuesByMode) {
    // Mode 0: a linear fall-off from 1 in steps of 1 / count.
    std::vector<float> values(512);
    // Mode 0 ignores the factors 1, 2 and 3: value i is 1 - i / 512, so value 1 is 511 / 512 =
    // 0.998046875. These fractions are exact in a float, which is why plain equality works.
    light(1.0f, 2.0f, 3.0f)->generate(values.data(), 512);
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[1], 0.998046875f);
    EXPECT_EQ(values[511], 1.0f / 512);

    // Mode 1 over 8 values: the attenuation at 0, 333.3, 666.7 and 1000 units, then the differences, then
    // the closing value.
    const float c = 2.0f, l = 0.01f, q = 0.0001f;
    const auto attenuation = [&](float d) { return 1.0f / (c + l * d + q * d * d); };
    // The -9 cannot come out of the formula, so an entry the generator skips shows up.
    values.assign(8, -9.0f);
    light(c, l, q, 1)->generate(values.data(), 8);
    const float a1 = attenuation(1.0f / 3 * 1000), a2 = attenuation(2.0f / 3 * 1000), a3 = attenuation(1000);
    // The first half holds samples, the second half the step from each sample to the next. With
    // these factors the sample at 0 is 1 / 2 and the one at 1000 is 1 / (2 + 10 + 100) = 1 / 112.
    // The last sample has no successor, and its entry is minus twice the sample.
    const std::vector<float> expected = {0.5f, a1, a2, a3, a1 - 0.5f, a2 - a1, a3 - a2, -a3 - a3};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(values[i], expected[i]) << i;
    }

    // Two values: only the first and the last are written.
    float pair[2] = {-9.0f, -9.0f};
    light(4.0f, 0.0f, 0.0f, 1)->generate(pair, 2);
    EXPECT_EQ(pair[0], 0.25f);
    EXPECT_EQ(pair[1], -0.25f - 0.25f);
}

TEST(LookupTableManager, TablesAreSharedByName) {
    Ptr<TableDriver> driver(new TableDriver);
    CLookupTableManager& tables = *driver->getLookupTableManager();

    Ptr<CLightAttenuationLookupTableGenerator> first = light(1.0f, 0.5f, 0.25f);
    Ptr<ITexture> texture = tables.get(first.get());
    ASSERT_NE(texture, nullptr);
    const STextureDesc desc = texture->getTextureDesc();
    EXPECT_EQ(desc.type, ETT_1D);
    EXPECT_EQ(desc.format, EPF_LF);
    EXPECT_EQ(desc.width, 512u);
    EXPECT_EQ(desc.height, 1u);
    EXPECT_FALSE(desc.hasMipmaps);
    const std::vector<float> values = tableValues(*texture);
    ASSERT_EQ(values.size(), 512u);
    EXPECT_EQ(values[1], 0.998046875f);
    EXPECT_EQ(tables.getGenerator(first->getName().c_str()), first.get());

    // Equal integer parts share the texture; a changed factor makes a new name and a new texture.
    EXPECT_EQ(tables.get(light(1.0f, 0.1f, 0.9f).get()), texture);
    // The factors 0.1 and 0.9 have integer part 0, just as 0.5 and 0.25 do, so the name matches
    // and no texture is made.
    EXPECT_EQ(driver->created, 1);
    first->setAttenuation(2.0f, 0.5f, 0.25f);
    Ptr<ITexture> second = tables.get(first.get());
    EXPECT_NE(second, texture);
    EXPECT_EQ(driver->created, 2);
    // Ids follow the order of creation: the first table has id 0, this one id 1.
    EXPECT_EQ(tables.find("Att00000002000000000000000000"), 1);
    EXPECT_EQ(tables.find("Att00000009000000000000000000"), CLookupTableManager::kInvalidId);

    // A table still in use stays unless forced.
    EXPECT_FALSE(tables.remove(0));
    EXPECT_TRUE(tables.remove(0, true));
    EXPECT_EQ(tables.find("Att00000001000000000000000000"), CLookupTableManager::kInvalidId);
    // Once the last user lets go, releasing the driver's resources removes the table.
    second = nullptr;
    driver->releaseResources();
    EXPECT_EQ(tables.getCount(), 0);
}

TEST(LookupTableManager, FreedIdsAreReusedLowestFirst) {
    CLookupTableManager tables(nullptr);
    std::vector<Ptr<ITexture>> textures;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "table" + std::to_string(i);
        // The test keeps no pointer to the textures it adds, so the removals below succeed without
        // force.
        EXPECT_EQ(tables.add(name.c_str(), Ptr<ITexture>(new ITexture(name.c_str()))), i);
    }
    EXPECT_TRUE(tables.remove(3));
    EXPECT_EQ(tables.add("again", Ptr<ITexture>(new ITexture("again"))), 3);
    EXPECT_TRUE(tables.remove(5));
    EXPECT_TRUE(tables.remove(4));
    // With 5 and 4 gone, ids 0 to 3 are left, and the next table gets 4 rather than 5.
    EXPECT_EQ(tables.getCollection().getSize(), 4u);
    EXPECT_EQ(tables.add("next", Ptr<ITexture>(new ITexture("next"))), 4);
    // Without a driver nothing new can be made.
    EXPECT_EQ(tables.get(light(1.0f, 0.0f, 0.0f).get()), nullptr);
}

} // namespace
