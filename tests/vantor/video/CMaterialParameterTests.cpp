/*
 * Exercises the values a material holds for its shader parameters, in two settings. The first
 * fixture makes a renderer straight from a list of parameter definitions and checks setters,
 * conversions, textures, clones and ownership on a material of it. The second builds its renderer
 * through the driver's renderer manager, because hashing and batching need techniques with passes.
 * In both, values start as renderer defaults, are taken over by a material when it is allocated,
 * and are then addressed by parameter index and element. Both fixtures drop their pointers before
 * shutting the core down.
 */
#include "vantor/video/CMaterial.h"

#include "tests/support/MemoryTexture.h"
#include "tests/vantor/video/MaterialTestShader.h"
#include "vantor/core/SMatrixBlockPool.h"
#include "vantor/core/startup.h"
#include "vantor/video/CLight.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/CTextureView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::MaterialTestShader;
using vantor::testing::shaderParameter;

// Takes the type before the semantic, the reverse of the constructor's order, so that plain
// constants need neither a semantic nor an array size.
SShaderParameterDef parameter(const char* name, E_SHADER_PARAMETER_VALUE_TYPE type, uint16_t arraySize = 1,
                              uint8_t semantic = ESPS_CONSTANT) {
    return SShaderParameterDef(name, semantic, type, arraySize, 0xFFFFFFFF);
}

// Format and size are fixed, so two of these textures differ just in type and name, the two
// properties the sampler and hash tests vary.
Ptr<ITexture> memoryTexture(E_TEXTURE_TYPE type, const char* name = "memory") {
    STextureDesc description;
    description.type = type;
    description.format = EPF_R8G8B8A8;
    description.width = 4;
    description.height = 4;
    return Ptr<ITexture>(new vantor::testing::MemoryTexture(description, name));
}

class MaterialParameterTest : public ::testing::Test {
protected:
    // Positions in the definition list that SetUp passes to the renderer. Both must keep the same
    // order, or a test would address a parameter of another type.
    enum : uint16_t { kFloat, kColor, kColorf, kVector, kInt, kMatrix, kSampler, kLight, kColors };

    void SetUp() override {
        ASSERT_TRUE(core::startup());
        // The vector has three elements, the matrix and the last colour array two, and the rest
        // one; the range checks in the tests rely on these sizes.
        renderer = new CMaterialRenderer("values", {parameter("f", ESPVT_FLOAT), parameter("c", ESPVT_COLOR),
                                                    parameter("cf", ESPVT_COLORF), parameter("v", ESPVT_FLOAT4, 3),
                                                    parameter("i", ESPVT_INT), parameter("m", ESPVT_FLOAT4X4, 2),
                                                    parameter("s", ESPVT_SAMPLER2D, 1, ESPS_TEXTURE),
                                                    parameter("l", ESPVT_LIGHT), parameter("cfs", ESPVT_COLORF, 2)});
        material = CMaterial::allocate(renderer, "m");
    }
    void TearDown() override {
        material = nullptr;
        renderer = nullptr;
        EXPECT_TRUE(core::shutdown());
    }

    // Clears both change sets the way a driver commit and a hash update would.
    void commit() {
        // The change set has one bit for each of 64 techniques, so it is emptied one technique at
        // a time.
        for (uint8_t t = 0; t < 64; ++t) {
            material->clearParametersChanged(t);
        }
        material->updateTechniqueHash(0, 0);
    }

    Ptr<CMaterialRenderer> renderer;
    Ptr<CMaterial> material;
};

TEST_F(MaterialParameterTest, SettersMarkChangesOnlyForDifferentValues) {
    EXPECT_EQ(material->getParametersChanged(), ~uint64_t{0});
    commit();
    // The result says that index, element and type were valid, not that something changed: writing
    // the 0.0 already held returns true and marks nothing.
    ASSERT_TRUE(material->setParameterFloat(kFloat, 0, 0.0f)); // the default
    EXPECT_EQ(material->getParametersChanged(), 0u);
    ASSERT_TRUE(material->setParameterFloat(kFloat, 0, 2.5f));
    EXPECT_EQ(material->getParametersChanged(), ~uint64_t{0});
    EXPECT_EQ(material->getHashStale(), ~uint64_t{0});

    commit();
    ASSERT_TRUE(material->setParameterColorf(kColorf, 0, SColorf(0.5f, 0.5f, 0.5f, 1.0f)));
    commit();
    // Floats near 0.5 are about 6e-8 apart, so adding 5e-7 gives a really different number. That
    // lets the exact comparison below prove that the write took place although no change was
    // marked.
    ASSERT_TRUE(material->setParameterColorf(kColorf, 0, SColorf(0.5f + 5e-7f, 0.5f, 0.5f, 1.0f)));
    EXPECT_EQ(material->getParametersChanged(), 0u); // within the tolerance...
    SColorf stored;
    ASSERT_TRUE(material->getParameterColorf(kColorf, 0, stored));
    EXPECT_EQ(stored.r, 0.5f + 5e-7f); // ...but stored

    // A matrix always counts as a change.
    commit();
    // Element 1 still holds its default, the identity, so the mark comes from the write itself and
    // not from a differing value.
    ASSERT_TRUE(material->setParameterMatrix(kMatrix, 1, core::matrix4()));
    EXPECT_EQ(material->getParametersChanged(), ~uint64_t{0});
}

TEST_F(MaterialParameterTest, AccessorsRefuseOtherTypesIndicesAndElements) {
    EXPECT_FALSE(material->setParameterFloat(kInt, 0, 1.0f));
    // The converting setter refuses as well: conversion works inside the colour family and does
    // not extend from float to int.
    EXPECT_FALSE(material->setParameterCvtFloat(kInt, 0, 1.0f));
    EXPECT_FALSE(material->setParameterFloat(99, 0, 1.0f));
    EXPECT_FALSE(material->setParameterFloat(kFloat, 1, 1.0f));
    const float four[4] = {1, 2, 3, 4};
    // Three elements make 0 to 2 the valid range, so 3 is refused and 2 is accepted.
    EXPECT_FALSE(material->setParameterVector4(kVector, 3, four));
    EXPECT_TRUE(material->setParameterVector4(kVector, 2, four));
    EXPECT_FALSE(material->setParameterCvtColor(kFloat, 0, SColor(1, 2, 3, 4)));
    // A null light does not get past the type check: the parameter is a sampler.
    EXPECT_FALSE(material->setParameterLight(kSampler, 0, nullptr));
}

TEST_F(MaterialParameterTest, ColourFamilyConverts) {
    // Bytes to floats: × 1/255.
    ASSERT_TRUE(material->setParameterCvtColor(kColorf, 0, SColor(255, 0, 128, 255)));
    SColorf floats;
    ASSERT_TRUE(material->getParameterColorf(kColorf, 0, floats));
    EXPECT_FLOAT_EQ(floats.r, 1.0f);
    EXPECT_FLOAT_EQ(floats.g, 0.0f);
    // 128 / 255 is about 0.50196, which has no exact float, hence the tolerance.
    EXPECT_NEAR(floats.b, 0.5019608f, 1e-6f);

    struct Case {
        uint16_t index;
        SColorf value;
        SColor bytes;
    };
    // Floats to bytes: × 255 truncated toward zero, not clamped (-2.55 truncates to -2, whose low byte is 254).
    const Case cases[] = {
        {kColorf, SColorf(0.5f, 0.5f, 0.5f, 1.0f), SColor(127, 127, 127, 255)},
        {kVector, SColorf(1.0f, 0.1f, 0.0f, 0.999f), SColor(255, 25, 0, 254)},
        {kColor, SColorf(0.2f, 0.4f, 0.6f, 0.8f), SColor(51, 102, 153, 204)},
        {kColorf, SColorf(2.0f, -0.01f, 0.0f, 1.0f), SColor(254, 254, 0, 255)},
    };
    // Values go in as floats and come out as bytes. The byte colour truncates when it is written,
    // the float parameters when they are read, and the results agree. For example 0.5 × 255 =
    // 127.5 gives 127, 0.1 × 255 = 25.5 gives 25, and 2.0 × 255 = 510 keeps its low byte, 510 -
    // 256 = 254.
    for (const Case& c : cases) {
        ASSERT_TRUE(material->setParameterCvtColorf(c.index, 0, c.value)) << c.index;
        SColor bytes;
        ASSERT_TRUE(material->getParameterCvtColor(c.index, 0, bytes));
        EXPECT_EQ(bytes, c.bytes) << c.index;
    }
    // The setter without Cvt wants the stored type exactly, so the bytes that were converted above
    // are refused here.
    EXPECT_FALSE(material->setParameterColor(kColorf, 0, SColor()));
}

TEST_F(MaterialParameterTest, ArraysConvertFromStridedSources) {
    const uint32_t bytes[2] = {SColor(255, 0, 0, 255).color, SColor(0, 255, 0, 0).color};
    // A stride of 0 means elements packed back to back, here 4 bytes for each colour, and the
    // element count comes from the parameter.
    ASSERT_TRUE(material->setParameterArrayCvt(kColors, ESPVT_COLOR, bytes, 0));
    SColorf second;
    ASSERT_TRUE(material->getParameterColorf(kColors, 1, second));
    EXPECT_FLOAT_EQ(second.g, 1.0f);
    EXPECT_FLOAT_EQ(second.a, 0.0f);

    const float source[3][5] = {{1, 2, 3, 4, -1}, {5, 6, 7, 8, -1}, {9, 10, 11, 12, -1}};
    // Each row ends in a padding float. With a stride of 20 bytes the third element starts at
    // source[2], so 9 to 12 are stored and the -1 values are stepped over.
    ASSERT_TRUE(material->setParameterArrayCvt(kVector, ESPVT_FLOAT4, source, sizeof source[0]));
    float value[4];
    ASSERT_TRUE(material->getParameterVector4(kVector, 2, value));
    EXPECT_EQ(value[0], 9.0f);
    EXPECT_EQ(value[3], 12.0f);
    EXPECT_FALSE(material->setParameterArrayCvt(kVector, ESPVT_FLOAT3, source, 0));
    // The raw setter copies without converting and so refuses the very source that the converting
    // one accepted for this parameter.
    EXPECT_FALSE(material->setParameterRaw(kColors, ESPVT_COLOR, bytes, 0));
}

TEST_F(MaterialParameterTest, TexturesMustMatchTheSamplerKind) {
    const Ptr<ITexture> flat = memoryTexture(ETT_2D);
    const Ptr<ITexture> cube = memoryTexture(ETT_CUBE_MAP);
    EXPECT_FALSE(material->setParameterTexture(kSampler, 0, cube.get()));
    ASSERT_TRUE(material->setParameterTexture(kSampler, 0, flat.get()));
    // The two holders are the local pointer and the material.
    EXPECT_EQ(flat->getReferenceCount(), 2);
    Ptr<ITexture> read;
    ASSERT_TRUE(material->getParameterTexture(kSampler, 0, read));
    EXPECT_EQ(read, flat);
    // The pointer read back holds a reference of its own. It must go first, or the count after
    // clearing the parameter would be 2 instead of 1.
    read = nullptr;
    ASSERT_TRUE(material->setParameterTexture(kSampler, 0, nullptr));
    EXPECT_EQ(flat->getReferenceCount(), 1);

    // Renderer defaults follow the same rule.
    EXPECT_FALSE(renderer->setParameterTexture(kSampler, 0, cube.get()));
    ASSERT_TRUE(renderer->setParameterTexture(kSampler, 0, flat.get()));
    const Ptr<CMaterial> fresh = CMaterial::allocate(renderer, "fresh");
    EXPECT_EQ(flat->getReferenceCount(), 3); // the default and the new material
    // The new material took its own reference when it was allocated, so clearing the default
    // releases one holder and not both.
    ASSERT_TRUE(renderer->setParameterTexture(kSampler, 0, nullptr));
    EXPECT_EQ(flat->getReferenceCount(), 2);
}

TEST_F(MaterialParameterTest, ClonesOwnTheirValues) {
    core::matrix4 moved;
    // Element 12 serves as a marker: 5 in the original and 7 in the copy would show through in
    // each other if the two shared matrix storage.
    moved.M[12] = 5.0f;
    ASSERT_TRUE(material->setParameterMatrix(kMatrix, 0, moved));
    const Ptr<CLight> light = CLight::allocate();
    ASSERT_TRUE(material->setParameterLight(kLight, 0, light.get()));
    material->setTechnique(3);

    const Ptr<CMaterial> copy = CMaterial::clone(*material);
    EXPECT_STREQ(copy->getName(), "m");
    EXPECT_EQ(copy->getTechnique(), 3);
    // Held by the local pointer, the material and its clone.
    EXPECT_EQ(light->getReferenceCount(), 3);
    core::matrix4 other;
    other.M[12] = 7.0f;
    ASSERT_TRUE(copy->setParameterMatrix(kMatrix, 0, other));
    core::matrix4 read;
    ASSERT_TRUE(material->getParameterMatrix(kMatrix, 0, read));
    EXPECT_EQ(read.M[12], 5.0f);
    ASSERT_TRUE(material->getParameterMatrix(kMatrix, 1, read));
    EXPECT_EQ(read, core::matrix4()); // never set: identity

    // A temporary clone is handed out with a count of zero and is ended by destroyTemporary
    // instead of by a last release. The light's count is 3 again afterwards, so the temporary
    // leaves no reference behind.
    CMaterial* temporary = CMaterial::cloneTemporary(*copy, "t");
    EXPECT_EQ(temporary->getReferenceCount(), 0);
    ASSERT_TRUE(temporary->getParameterMatrix(kMatrix, 0, read));
    EXPECT_EQ(read.M[12], 7.0f);
    CMaterial::destroyTemporary(temporary);
    EXPECT_EQ(light->getReferenceCount(), 3);

    // Besides restoring values and technique, a reset lets go of the light, which leaves the local
    // pointer and the clone as its holders.
    material->reset();
    EXPECT_EQ(material->getTechnique(), 0);
    EXPECT_EQ(light->getReferenceCount(), 2);
    ASSERT_TRUE(material->getParameterMatrix(kMatrix, 0, read));
    EXPECT_EQ(read, core::matrix4());
}

TEST_F(MaterialParameterTest, DefaultsResetFirstElementsOnly) {
    const float grey[3][4] = {{0.5f, 0.5f, 0.5f, 0.5f}, {0.2f, 0.2f, 0.2f, 0.2f}, {0.1f, 0.1f, 0.1f, 0.1f}};
    ASSERT_TRUE(renderer->setParameterArrayCvt(kVector, ESPVT_FLOAT4, grey, 0));
    ASSERT_TRUE(renderer->setParameterCvtColor(kColor, 0, SColor(1, 2, 3, 4)));
    // Runs after the defaults were changed and overwrites the first element of each: the vector's
    // element 0 goes from 0.5 to 1.0 while element 1 keeps 0.2. The material has to be allocated
    // after this call to see the result.
    renderer->initDefaultParameterValues();
    const Ptr<CMaterial> fresh = CMaterial::allocate(renderer, "fresh");
    float value[4];
    ASSERT_TRUE(fresh->getParameterVector4(kVector, 0, value));
    EXPECT_EQ(value[0], 1.0f);
    ASSERT_TRUE(fresh->getParameterVector4(kVector, 1, value));
    EXPECT_EQ(value[0], 0.2f);
    SColor color;
    ASSERT_TRUE(fresh->getParameterColor(kColor, 0, color));
    EXPECT_EQ(color, SColor(0xFFFFFFFF));
}

// A material owner of the database kind: it holds one reference and lets go when asked.
class Owner : public IMaterialOwner {
public:
    // The pointer is noted before the reference is dropped, since dropping it may destroy the
    // material. From then on it is good for comparing addresses and nothing else.
    void releaseMaterial(CMaterial* material) override {
        released = material;
        held = nullptr;
    }
    Ptr<CMaterial> held;
    CMaterial* released = nullptr;
};

TEST_F(MaterialParameterTest, TheLastOtherHolderReleasesThroughTheOwner) {
    Owner owner;
    owner.held = material;
    material->setOwner(&owner);
    CMaterial* raw = material.get();
    // Makes the material take a matrix block before the free count is read, so that its return
    // shows up as exactly one more.
    ASSERT_TRUE(material->setParameterMatrix(kMatrix, 0, core::matrix4()));
    const std::size_t freeBlocks = core::SMatrixBlockPool::getFreeCount();
    // Gives up the fixture's reference and leaves the owner's as the last one. The material then
    // calls releaseMaterial, the owner clears its pointer, and that destroys the material.
    material = nullptr;
    EXPECT_EQ(owner.released, raw);
    EXPECT_EQ(owner.held, nullptr);
    EXPECT_EQ(core::SMatrixBlockPool::getFreeCount(), freeBlocks + 1); // the matrix block went back
}

// Techniques of one and two passes over one shader: a colour and a texture.
class MaterialBatchingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(core::startup());
        driver = new CNullDriver(nullptr, {64, 64});
        CMaterialRendererManager& manager = *driver->getMaterialRendererManager();
        const Ptr<IShader> shader(
            new MaterialTestShader(driver.get(), "s",
                                   {shaderParameter("DiffuseColor", ESPS_DIFFUSE_COLOR, ESPVT_COLOR),
                                    shaderParameter("texture0", ESPS_TEXTURE, ESPVT_SAMPLER2D, 1, 0)}));
        // Both techniques use the same shader and default state, so the number of passes is all
        // that separates them in the batching test.
        ASSERT_TRUE(manager.beginMaterialRenderer("batched", true));
        manager.beginTechnique("single", true);
        manager.addRenderPass(shader.get(), {});
        manager.endTechnique(true, 0);
        manager.beginTechnique("double", true);
        manager.addRenderPass(shader.get(), {});
        manager.addRenderPass(shader.get(), {});
        manager.endTechnique(true, 0);
        renderer = manager.getMaterialRenderer(manager.endMaterialRenderer());
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override {
        renderer = nullptr;
        driver = nullptr;
        EXPECT_TRUE(core::shutdown());
    }

    Ptr<CNullDriver> driver;
    Ptr<CMaterialRenderer> renderer;
};

TEST_F(MaterialBatchingTest, HashesFollowValuesAndMultiPassTechniquesNeverBatch) {
    const Ptr<CMaterial> a = CMaterial::allocate(renderer, "a");
    const Ptr<CMaterial> b = CMaterial::allocate(renderer, "b");
    // The hash is kept per technique and has to be brought up to date before getTechniqueHash is
    // worth reading; a parameter write makes it stale again.
    a->updateTechniqueHash(0, CMaterial::kDefaultSkipMask);
    b->updateTechniqueHash(0, CMaterial::kDefaultSkipMask);
    EXPECT_FALSE(a->isHashStale(0));
    EXPECT_EQ(a->getTechniqueHash(0), b->getTechniqueHash(0));
    EXPECT_TRUE(a->areParametersEqual(0, 1, *b, 0, 0));

    ASSERT_TRUE(b->setParameterColor(renderer->getParameterID("DiffuseColor"), 0, SColor(1, 2, 3, 4)));
    b->updateTechniqueHash(0, CMaterial::kDefaultSkipMask);
    EXPECT_NE(a->getTechniqueHash(0), b->getTechniqueHash(0));
    EXPECT_FALSE(a->areParametersEqual(0, 1, *b, 0, 0));
    // Skipping the diffuse colour's semantic makes them equal again.
    EXPECT_TRUE(a->areParametersEqual(0, 1, *b, 0, uint64_t{1} << ESPS_DIFFUSE_COLOR));

    a->setTechnique(1);
    a->updateTechniqueHash(1, 0);
    // A technique of two passes gets this fixed value in place of a hash worked out from its
    // parameters.
    EXPECT_EQ(a->getTechniqueHash(1), 0xFFFFFFFFu);
}

// A view binds as its parent: materials holding one or the other hash alike; another texture does not. A
// texture enters the hash by its name, never its address, so the draw order the hash gives is the same in
// every run: two textures of one name hash alike (their materials still batch only when they hold the same).
TEST_F(MaterialBatchingTest, TexturesHashAsTheTextureTheDriverBindsByItsName) {
    const uint16_t texture = renderer->getParameterID("texture0");
    const Ptr<ITexture> parent = memoryTexture(ETT_2D, "wall.png");
    const Ptr<ITexture> other = memoryTexture(ETT_2D, "floor.png");
    const Ptr<ITexture> namesake = memoryTexture(ETT_2D, "wall.png");
    const Ptr<ITexture> view(new CTextureView("view", parent));
    const auto materialWith = [&](const Ptr<ITexture>& bound) {
        // Each texture goes into a fresh material of the same renderer, so the texture is the one
        // input that can make two hashes differ.
        const Ptr<CMaterial> material = CMaterial::allocate(renderer, "");
        EXPECT_TRUE(material->setParameterTexture(texture, 0, bound.get()));
        return material;
    };
    const auto hashWith = [&](const Ptr<ITexture>& bound) {
        return materialWith(bound)->computeTechniqueHash(0, CMaterial::kDefaultSkipMask);
    };
    EXPECT_EQ(hashWith(view), hashWith(parent));
    EXPECT_NE(hashWith(other), hashWith(parent));
    EXPECT_EQ(hashWith(namesake), hashWith(parent));
    EXPECT_FALSE(materialWith(namesake)->areParametersEqual(0, 1, *materialWith(parent), 0, 0));
    // The texture part is worked from the FNV-1a hash of the name's bytes, as the four bytes of an address were.
    uint32_t key = 2166136261u;
    for (const char c : std::string("wall.png")) {
        key = (key ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    uint8_t b[4];
    // Takes the bytes in memory order, so b[0] is the lowest byte of the key on a little-endian
    // machine.
    std::memcpy(b, &key, sizeof b);
    // The weights are 13³, 13², 13 and 1. The sum can reach 255 × 2380 = 606900, so the cast
    // matters: it keeps the low 16 bits, the width of the texture part.
    const auto textures = static_cast<uint16_t>(b[0] * 2197 + b[1] * 169 + b[2] * 13 + b[3]);
    // The texture part fills the upper half of the hash; the lower half is left out of this check.
    EXPECT_EQ(hashWith(parent) >> 16, textures);
}

} // namespace
